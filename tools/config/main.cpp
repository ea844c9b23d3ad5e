// tvayarlar-config: writes the program's own settings into tvayarlar.toml.

#include "common/failure.h"
#include "config/appconfig.h"
#include "config/installstate.h"
#include "net/proxyserver.h"
#include "net/tls/cafile.h"
#include "platform/fileinfo.h"

#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <sodium.h>
#include <string>

namespace {

const char* const usage =
    "usage: tvayarlar-config [--file PATH] COMMAND\n"
    "  set-access-code        read the access code from standard input (one line)\n"
    "  set-server-url URL     update server root URL, absolute http or https URL ending in \"/\"\n"
    "  set-public-key KEY     minisign public key of the update publisher\n"
    "  set-ca-file PATH       PEM certificates that are the only ones trusted for https\n"
    "  set-proxy VALUE        http://host:port, or http://user@host:port with the password on\n"
    "                         standard input (one line); none: no proxy; system: the system's\n"
    "  show                   print the settings (never the access code or its hash)\n"
    "Default file: tvayarlar.toml beside the tvayarlar program in this command's folder.\n";

std::string readInputLine(const QString& missing) {
    std::string line;
    if (!std::getline(std::cin, line) && line.empty())
        throw Failure(missing);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// What set-proxy stores: empty for the system's settings; a password read from standard input,
// so that it never stands in a command line that others on the computer can see.
QString proxyValueToStore(const QString& given) {
    if (given == QLatin1String("system"))
        return {};
    ProxySetting setting = proxySettingOf(given);
    if (setting.source != ProxySetting::Source::Fixed || setting.fixed.user.isEmpty() ||
        !setting.fixed.password.isEmpty())
        return given;
    setting.fixed.password = QString::fromStdString(
        readInputLine(QStringLiteral("No proxy password on standard input")));
    return proxyUrl(setting.fixed);
}

void show(const QString& path) {
    const AppConfig c = loadConfig(path);
    std::cout << "file: " << path.toStdString() << "\n"
              << "access code: " << (c.codeHash.empty() ? "not set" : "set") << "\n"
              << "server_url: " << c.serverUrl.toStdString() << "\n"
              << "public_key: " << (c.publicKey.isEmpty() ? "not set" : c.publicKey.toStdString())
              << "\n"
              << "connect_timeout_s: " << c.connectTimeoutS << "\n"
              << "read_timeout_s: " << c.readTimeoutS << "\n"
              << "max_body_bytes: " << c.maxBodyBytes << "\n"
              << "low_speed_bytes: " << c.lowSpeedBytes << "\n"
              << "low_speed_time_s: " << c.lowSpeedTimeS << "\n"
              << "ca_file: "
              << (c.caFile.isEmpty() ? "not set (the system's certificates)"
                                     : c.caFile.toStdString())
              << "\n"
              << "proxy: " << shownProxyValue(c.proxy).toStdString() << "\n";
    const auto release = readInstalledRelease(stateFileBeside(path));
    std::cout << "installed release: "
              << (release ? QString::number(*release).toStdString() : std::string("none")) << "\n";
}

int run(QStringList args) {
    QString path = configPathBeside(QCoreApplication::applicationFilePath());
    if (args.size() >= 2 && args.front() == QLatin1String("--file")) {
        path = platform::absoluteNativePath(args[1]);
        args = args.mid(2);
    }
    const QString command = args.value(0);
    if (command == QLatin1String("set-access-code") && args.size() == 1) {
        saveConfigValue(
            path, "access", "code_hash",
            hashAccessCode(readInputLine(QStringLiteral("No access code on standard input"))));
        std::cout << "access code set in " << path.toStdString() << "\n";
    } else if (command == QLatin1String("set-server-url") && args.size() == 2) {
        checkServerUrl(args[1]);
        saveConfigValue(path, "update", "server_url", args[1].toStdString());
    } else if (command == QLatin1String("set-public-key") && args.size() == 2) {
        checkPublicKey(args[1]);
        saveConfigValue(path, "update", "public_key", args[1].trimmed().toStdString());
    } else if (command == QLatin1String("set-ca-file") && args.size() == 2) {
        // The program reads the file from its own folder, so the path must not depend on ours.
        const QString caFile = platform::absoluteNativePath(args[1]);
        const auto certificates = readCaFile(caFile);
        saveConfigValue(path, "http", "ca_file", caFile.toStdString());
        std::cout << certificates.size() << " trusted certificate(s) in " << caFile.toStdString()
                  << "\n";
    } else if (command == QLatin1String("set-proxy") && args.size() == 2) {
        const QString value = proxyValueToStore(args[1]);
        saveConfigValue(path, "http", "proxy", value.toStdString());
        std::cout << "proxy: " << shownProxyValue(value).toStdString() << "\n";
    } else if (command == QLatin1String("show") && args.size() == 1) {
        show(path);
    } else {
        std::cerr << usage;
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0) {
        std::cerr << "tvayarlar-config: libsodium could not start\n";
        return 1;
    }
    try {
        return run(QCoreApplication::arguments().mid(1));
    } catch (const Failure& f) {
        std::cerr << "tvayarlar-config: " << f.message().toStdString() << "\n";
        return 1;
    }
}
