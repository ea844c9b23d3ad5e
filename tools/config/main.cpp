// tvayarlar-config: writes the program's own settings into tvayarlar.toml.

#include "common/failure.h"
#include "config/appconfig.h"
#include "config/installstate.h"
#include "config/language.h"
#include "log/runlog.h"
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

// Gives this tool a tr() under the context "ConfigTool", the same context the Text::translate
// calls below use, so all its strings share one translation context.
struct ConfigTool {
    Q_DECLARE_TR_FUNCTIONS(ConfigTool)
};

// Printed on standard error, with exit status 2, whenever run finds no command with exactly its
// expected count of arguments.
QString usage() {
    return ConfigTool::tr(
        "usage: tvayarlar-config [--file PATH] COMMAND\n"
        "  set-access-code        read the access code from standard input (one line)\n"
        "  set-server-url URL     update server root URL, absolute http or https URL ending in "
        "\"/\"\n"
        "  set-public-key KEY     minisign public key of the update publisher\n"
        "  set-ca-file PATH       PEM certificates that are the only ones trusted for https\n"
        "  set-proxy VALUE        http://host:port, or http://user@host:port with the password "
        "on\n"
        "                         standard input (one line); none: no proxy; system: the "
        "system's\n"
        "  set-language tr|en     the language of the programs, instead of the system's\n"
        "  show                   print the settings (never the access code or its hash)\n"
        "  log [--runs N]         print the log of the program's last run (or last N runs)\n"
        "Default file: tvayarlar.toml beside the tvayarlar program in this command's folder.\n");
}

void out(const QString& text) {
    platform::writeText(platform::StdStream::Output, text);
}

void err(const QString& text) {
    platform::writeText(platform::StdStream::Error, text);
}

// A line typed (without echo at a terminal) or piped in, as UTF-8, wiped when it goes.
class SecretLine {
  public:
    // When readLine yields no length, meaning no line came, the constructor throws, so no
    // SecretLine exists without a line read.
    SecretLine(QStringView prompt, const Text& missing) {
        const auto length = platform::readLine(line_, platform::Echo::Off, prompt);
        if (!length)
            throw Failure(missing);
        length_ = *length;
    }
    // All 1024 bytes are zeroed, not only length_, so anything readLine left past the line's end
    // goes too; sodium_memzero is not dropped by the optimiser the way a plain memset before
    // destruction can be.
    ~SecretLine() { sodium_memzero(line_.data(), line_.size()); }
    // With copying deleted, the secret sits in the one buffer that the destructor wipes.
    SecretLine(const SecretLine&) = delete;
    SecretLine& operator=(const SecretLine&) = delete;

    // The view points into line_ and is valid only while this object lives; callers copy out of it
    // before it goes.
    std::string_view text() const { return {line_.data(), length_}; }

  private:
    std::array<char, 1024> line_{};
    std::size_t length_ = 0;
};

// Only the code's hash is kept.
std::string readAccessCode() {
    const SecretLine code(ConfigTool::tr("Access code: "),
                          Text::translate("ConfigTool", "No access code on standard input"));
    // Only the value hashAccessCode returns leaves this function; it is what run stores as
    // [access] code_hash.
    return hashAccessCode(std::string(code.text()));
}

// What set-proxy stores: empty for the system's settings; a password asked for, so that it
// never stands in a command line that others can see.
QString proxyValueToStore(const QString& given) {
    // The comparison is case-sensitive, so "System" goes on to proxySettingOf.
    if (given == QLatin1String("system"))
        return {};
    ProxySetting setting = proxySettingOf(given);
    if (setting.source != ProxySetting::Source::Fixed || setting.fixed.user.isEmpty() ||
        !setting.fixed.password.isEmpty())
        return given;
    const SecretLine password(ConfigTool::tr("Proxy password: "),
                              Text::translate("ConfigTool", "No proxy password on standard input"));
    // proxyUrl builds the stored URL with the typed password in it, so the file holds the password
    // although the command line never did.
    setting.fixed.password = QString::fromUtf8(password.text());
    return proxyUrl(setting.fixed);
}

// The key names stay untranslated because they are the file's own keys; the access code is only
// reported as set or not set, from whether its hash is empty.
void show(const QString& path) {
    const AppConfig c = loadConfig(path);
    const QString notSet = ConfigTool::tr("not set");
    out(ConfigTool::tr("file: %1\n").arg(path) +
        ConfigTool::tr("access code: %1\n")
            .arg(c.codeHash.empty() ? notSet : ConfigTool::tr("set")) +
        QStringLiteral("server_url: %1\n").arg(c.serverUrl) +
        QStringLiteral("public_key: %1\n").arg(c.publicKey.isEmpty() ? notSet : c.publicKey) +
        QStringLiteral("connect_timeout_s: %1\n").arg(c.connectTimeoutS) +
        QStringLiteral("read_timeout_s: %1\n").arg(c.readTimeoutS) +
        QStringLiteral("max_body_bytes: %1\n").arg(c.maxBodyBytes) +
        QStringLiteral("low_speed_bytes: %1\n").arg(c.lowSpeedBytes) +
        QStringLiteral("low_speed_time_s: %1\n").arg(c.lowSpeedTimeS) +
        QStringLiteral("ca_file: %1\n")
            .arg(c.caFile.isEmpty() ? ConfigTool::tr("not set (the system's certificates)")
                                    : c.caFile) +
        QStringLiteral("proxy: %1\n").arg(shownProxyValue(c.proxy)) +
        QStringLiteral("language: %1\n")
            .arg(c.language.isEmpty() ? ConfigTool::tr("not set (the system's language)")
                                      : c.language));
    // The release comes from the state file beside the configuration file; when none is read,
    // "none" is printed.
    const auto release = readInstalledRelease(stateFileBeside(path));
    out(ConfigTool::tr("installed release: %1\n")
            .arg(release ? QString::number(*release) : ConfigTool::tr("none")));
}

// N of "log --runs N", or 0 when the arguments are not that.
int logRuns(const QStringList& args) {
    bool ok = false;
    // ok stays false unless there are exactly three arguments with "--runs" second. "log --runs 5"
    // gives 5; "log --runs 0", "log --runs x" and "log x y" give 0.
    const int n = args.size() == 3 && args[1] == QLatin1String("--runs") ? args[2].toInt(&ok) : 0;
    return ok && n > 0 ? n : 0;
}

// The log is the one beside the program whose configuration file this is.
void showLog(const QString& configPath, int runs) {
    const QString log = platform::fileBeside(configPath, runlog::fileName());
    const QStringList lines = runlog::lastRuns(log, runs);
    // An empty log is reported on standard error, yet run still returns 0.
    if (lines.isEmpty())
        err(ConfigTool::tr("There is no run in the log \"%1\".\n").arg(log));
    for (const QString& line : lines)
        out(line + QLatin1Char('\n'));
}

int run(QStringList args) {
    // "--file PATH" is honoured only as the first two arguments; its path is made absolute before
    // any use.
    QString path = configPathBeside(QCoreApplication::applicationFilePath());
    if (args.size() >= 2 && args.front() == QLatin1String("--file")) {
        path = platform::absoluteNativePath(args[1]);
        args = args.mid(2);
    }
    // The language is installed before any translated text is made, so usage and messages already
    // follow the chosen configuration.
    installLanguage(chosenLanguage(path));
    // With no arguments left, value(0) is an empty string, which matches no command and leads to
    // usage.
    const QString command = args.value(0);
    if (command == QLatin1String("set-access-code") && args.size() == 1) {
        saveConfigValue(path, "access", "code_hash", readAccessCode());
        out(ConfigTool::tr("access code set in %1\n").arg(path));
    } else if (command == QLatin1String("set-server-url") && args.size() == 2) {
        // The check runs before saveConfigValue, so the file is written only once checkServerUrl
        // has returned.
        checkServerUrl(args[1]);
        saveConfigValue(path, "update", "server_url", args[1].toStdString());
    } else if (command == QLatin1String("set-public-key") && args.size() == 2) {
        checkPublicKey(args[1]);
        // checkPublicKey sees the argument as typed; the stored key is trimmed.
        saveConfigValue(path, "update", "public_key", args[1].trimmed().toStdString());
    } else if (command == QLatin1String("set-ca-file") && args.size() == 2) {
        // The program reads the file from its own folder, so the path must not depend on ours.
        const QString caFile = platform::absoluteNativePath(args[1]);
        // The file is read before the save, so a path is stored only after readCaFile has
        // returned; its count of certificates is printed.
        const auto certificates = readCaFile(caFile);
        saveConfigValue(path, "http", "ca_file", caFile.toStdString());
        out(ConfigTool::tr("%1 trusted certificate(s) in %2\n")
                .arg(certificates.size())
                .arg(caFile));
    } else if (command == QLatin1String("set-proxy") && args.size() == 2) {
        const QString value = proxyValueToStore(args[1]);
        saveConfigValue(path, "http", "proxy", value.toStdString());
        // The stored value is printed through shownProxyValue, the same form show uses.
        out(QStringLiteral("proxy: %1\n").arg(shownProxyValue(value)));
    } else if (command == QLatin1String("set-language") && args.size() == 2) {
        // The value is stored as given, with no check here.
        saveConfigValue(path, "ui", "language", args[1].toStdString());
    } else if (command == QLatin1String("show") && args.size() == 1) {
        show(path);
    } else if (command == QLatin1String("log") && (args.size() == 1 || logRuns(args) > 0)) {
        // "log" alone shows one run.
        showLog(path, args.size() == 1 ? 1 : logRuns(args));
    } else {
        err(usage());
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // OpenSSL is initialised before the application object and before any command runs.
    initialiseOpenSsl();
    QCoreApplication app(argc, argv);
    // libsodium must start before SecretLine's wipe or the hashing; sodium_init returns a negative
    // value only when it fails.
    if (sodium_init() < 0) {
        err(ConfigTool::tr("tvayarlar-config: libsodium could not start\n"));
        return 1;
    }
    // Any Failure from a command ends here with the tool's name on standard error and status 1;
    // unknown usage gives 2 and success 0.
    try {
        return run(QCoreApplication::arguments().mid(1));
    } catch (const Failure& f) {
        err(QStringLiteral("tvayarlar-config: %1\n").arg(f.message()));
        return 1;
    }
}
