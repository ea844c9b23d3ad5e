// tvayarlar-config: writes the program's own settings into tvayarlar.toml.

#include "common/failure.h"
#include "config/appconfig.h"
#include "config/installstate.h"
#include "net/proxyserver.h"
#include "net/tls/cafile.h"
#include "net/tls/opensslinit.h"
#include "platform/console.h"
#include "platform/fileinfo.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>
#include <sodium.h>
#include <string>
#include <string_view>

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

void out(const QString& text) {
    platform::writeText(platform::StdStream::Output, text);
}

void err(const QString& text) {
    platform::writeText(platform::StdStream::Error, text);
}

// A line typed (without echo at a terminal) or piped in, as UTF-8, wiped when it goes.
class SecretLine {
  public:
    SecretLine(QStringView prompt, const QString& missing) {
        const auto length = platform::readLine(line_, platform::Echo::Off, prompt);
        if (!length)
            throw Failure(missing);
        length_ = *length;
    }
    ~SecretLine() { sodium_memzero(line_.data(), line_.size()); }
    SecretLine(const SecretLine&) = delete;
    SecretLine& operator=(const SecretLine&) = delete;

    std::string_view text() const { return {line_.data(), length_}; }

  private:
    std::array<char, 1024> line_{};
    std::size_t length_ = 0;
};

// Only the code's hash is kept.
std::string readAccessCode() {
    const SecretLine code(u"Access code: ", QStringLiteral("No access code on standard input"));
    return hashAccessCode(std::string(code.text()));
}

// What set-proxy stores: empty for the system's settings; a password asked for, so that it
// never stands in a command line that others can see.
QString proxyValueToStore(const QString& given) {
    if (given == QLatin1String("system"))
        return {};
    ProxySetting setting = proxySettingOf(given);
    if (setting.source != ProxySetting::Source::Fixed || setting.fixed.user.isEmpty() ||
        !setting.fixed.password.isEmpty())
        return given;
    const SecretLine password(u"Proxy password: ",
                              QStringLiteral("No proxy password on standard input"));
    setting.fixed.password = QString::fromUtf8(password.text());
    return proxyUrl(setting.fixed);
}

void show(const QString& path) {
    const AppConfig c = loadConfig(path);
    out(QStringLiteral("file: %1\n").arg(path) +
        QStringLiteral("access code: %1\n")
            .arg(c.codeHash.empty() ? QStringLiteral("not set") : QStringLiteral("set")) +
        QStringLiteral("server_url: %1\n").arg(c.serverUrl) +
        QStringLiteral("public_key: %1\n")
            .arg(c.publicKey.isEmpty() ? QStringLiteral("not set") : c.publicKey) +
        QStringLiteral("connect_timeout_s: %1\n").arg(c.connectTimeoutS) +
        QStringLiteral("read_timeout_s: %1\n").arg(c.readTimeoutS) +
        QStringLiteral("max_body_bytes: %1\n").arg(c.maxBodyBytes) +
        QStringLiteral("low_speed_bytes: %1\n").arg(c.lowSpeedBytes) +
        QStringLiteral("low_speed_time_s: %1\n").arg(c.lowSpeedTimeS) +
        QStringLiteral("ca_file: %1\n")
            .arg(c.caFile.isEmpty() ? QStringLiteral("not set (the system's certificates)")
                                    : c.caFile) +
        QStringLiteral("proxy: %1\n").arg(shownProxyValue(c.proxy)));
    const auto release = readInstalledRelease(stateFileBeside(path));
    out(QStringLiteral("installed release: %1\n")
            .arg(release ? QString::number(*release) : QStringLiteral("none")));
}

int run(QStringList args) {
    QString path = configPathBeside(QCoreApplication::applicationFilePath());
    if (args.size() >= 2 && args.front() == QLatin1String("--file")) {
        path = platform::absoluteNativePath(args[1]);
        args = args.mid(2);
    }
    const QString command = args.value(0);
    if (command == QLatin1String("set-access-code") && args.size() == 1) {
        saveConfigValue(path, "access", "code_hash", readAccessCode());
        out(QStringLiteral("access code set in %1\n").arg(path));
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
        out(QStringLiteral("%1 trusted certificate(s) in %2\n")
                .arg(certificates.size())
                .arg(caFile));
    } else if (command == QLatin1String("set-proxy") && args.size() == 2) {
        const QString value = proxyValueToStore(args[1]);
        saveConfigValue(path, "http", "proxy", value.toStdString());
        out(QStringLiteral("proxy: %1\n").arg(shownProxyValue(value)));
    } else if (command == QLatin1String("show") && args.size() == 1) {
        show(path);
    } else {
        err(QString::fromUtf8(usage));
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    initialiseOpenSsl();
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0) {
        err(QStringLiteral("tvayarlar-config: libsodium could not start\n"));
        return 1;
    }
    try {
        return run(QCoreApplication::arguments().mid(1));
    } catch (const Failure& f) {
        err(QStringLiteral("tvayarlar-config: %1\n").arg(f.message()));
        return 1;
    }
}
