#include "appconfig.h"

#include "appconfigtext.h"
#include "common/failure.h"
#include "common/filefailure.h"
#include "net/proxyserver.h"
#include "platform/fileinfo.h"
#include "platform/wholefile.h"
#include "verify/packageverification.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <limits>
#include <sodium.h>

namespace {

// Far more than the few lines the file needs; a larger file is not ours.
constexpr qint64 maxConfigBytes = qint64{1024} * 1024;

// One key of the file: where it lives, and how its value enters the configuration (throwing
// Failure with the reason for a value that is not allowed).
struct Field {
    const char* table;
    const char* key;
    std::function<void(AppConfig&, const ConfigValue&)> apply;
};

[[noreturn]] void notAllowed(const Field& f) {
    throw Failure(Text::translate("Config", "%1.%2 has a value that is not allowed")
                      .arg(QLatin1String(f.table), QLatin1String(f.key)));
}

template <class T> Field integerField(const char* table, const char* key, T AppConfig::*member) {
    Field f{table, key, {}};
    f.apply = [f, member](AppConfig& c, const ConfigValue& v) {
        const qint64* n = std::get_if<qint64>(&v);
        if (n == nullptr || *n < 1 || *n > std::numeric_limits<T>::max())
            notAllowed(f);
        c.*member = T(*n);
    };
    return f;
}

Field textField(const char* table, const char* key,
                const std::function<void(AppConfig&, const QString&)>& set) {
    Field f{table, key, {}};
    f.apply = [f, set](AppConfig& c, const ConfigValue& v) {
        const std::string* s = std::get_if<std::string>(&v);
        if (s == nullptr)
            notAllowed(f);
        set(c, QString::fromStdString(*s));
    };
    return f;
}

// A text that check() must allow before it is taken.
Field checkedTextField(const char* table, const char* key, QString AppConfig::*member,
                       void (*check)(const QString&)) {
    return textField(table, key, [member, check](AppConfig& c, const QString& v) {
        check(v);
        c.*member = v;
    });
}

// Every key the file may hold, in the order the file is written.
const std::vector<Field>& schema() {
    static const std::vector<Field> fields{
        textField("access", "code_hash",
                  [](AppConfig& c, const QString& v) {
                      checkCodeHash(v.toStdString());
                      c.codeHash = v.toStdString();
                  }),
        checkedTextField("update", "server_url", &AppConfig::serverUrl, checkServerUrl),
        checkedTextField("update", "public_key", &AppConfig::publicKey, checkPublicKey),
        integerField("http", "connect_timeout_s", &AppConfig::connectTimeoutS),
        integerField("http", "read_timeout_s", &AppConfig::readTimeoutS),
        integerField("http", "max_body_bytes", &AppConfig::maxBodyBytes),
        integerField("http", "low_speed_bytes", &AppConfig::lowSpeedBytes),
        integerField("http", "low_speed_time_s", &AppConfig::lowSpeedTimeS),
        checkedTextField("http", "ca_file", &AppConfig::caFile, checkCaFile),
        checkedTextField("http", "proxy", &AppConfig::proxy, checkProxy),
        checkedTextField("ui", "language", &AppConfig::language, checkLanguage),
    };
    return fields;
}

const Field* findField(const std::string& table, const std::string& key) {
    for (const Field& f : schema())
        if (table == f.table && key == f.key)
            return &f;
    return nullptr;
}

bool knownTable(const std::string& table) {
    const auto& s = schema();
    return std::any_of(s.begin(), s.end(), [&](const Field& f) { return table == f.table; });
}

Failure configFailure(const QString& path, int line, const Text& what) {
    return Failure(Text::translate("Config", "%1, line %2: %3").arg(path).arg(line).arg(what));
}

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// The file's entries, every one of them known and allowed; nothing for a missing file.
ConfigText readConfigText(const QString& path) {
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path, f.errorString());
    const auto tooLarge = [&] {
        return Failure(
            Text::translate("Config", "\"%1\" is too large for a configuration file").arg(path));
    };
    if (f.size() > maxConfigBytes)
        throw tooLarge();
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw cannotRead(path, f.errorString());
    if (bytes.size() > maxConfigBytes)
        throw tooLarge();
    try {
        return parseConfigText(bytes);
    } catch (const ConfigTextError& e) {
        throw configFailure(path, e.line, configTextReason(e));
    }
}

AppConfig configFrom(const QString& path, const ConfigText& text) {
    for (const ConfigTable& t : text.tables)
        if (!knownTable(t.name))
            throw configFailure(
                path, t.line,
                Text::translate("Config", "unknown section [%1]").arg(fromUtf8(t.name)));
    AppConfig c;
    for (const ConfigEntry& e : text.entries) {
        const Field* f = findField(e.table, e.key);
        if (f == nullptr)
            throw configFailure(path, e.line,
                                Text::translate("Config", "unknown key \"%1\" in [%2]")
                                    .arg(fromUtf8(e.key), fromUtf8(e.table)));
        try {
            f->apply(c, e.value);
        } catch (const Failure& failure) {
            throw configFailure(path, e.line, failure.text());
        }
    }
    return c;
}

// The file's text from its entries, tables and keys in the schema's order.
std::string configFileText(const std::vector<ConfigEntry>& entries) {
    std::vector<ConfigEntry> ordered;
    for (const Field& f : schema()) {
        const auto e = std::find_if(entries.begin(), entries.end(), [&](const ConfigEntry& x) {
            return x.table == f.table && x.key == f.key;
        });
        if (e != entries.end())
            ordered.push_back(*e);
    }
    return configTextOf(ordered);
}

void writeConfigFile(const QString& path, const std::string& bytes) {
    // A new file is private before its first byte is written.
    if (const platform::SysError e = platform::writeWholeFile(
            path, QByteArrayView(bytes.data(), qsizetype(bytes.size())), 0600))
        throw cannotWrite(path, e.text());
}

bool isBase64Text(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
    });
}

} // namespace

QString configPathBeside(const QString& programFilePath) {
    return platform::fileBeside(programFilePath, QStringLiteral("tvayarlar.toml"));
}

AppConfig loadConfig(const QString& path) {
    return configFrom(path, readConfigText(path));
}

void saveConfigValue(const QString& path, const std::string& table, const std::string& key,
                     const ConfigValue& value) {
    const Field* field = findField(table, key);
    if (field == nullptr)
        throw Failure(Text::translate("Config", "There is no setting %1.%2")
                          .arg(fromUtf8(table), fromUtf8(key)));
    AppConfig checked;
    field->apply(checked, value);
    ConfigText text = readConfigText(path);
    configFrom(path, text);
    auto& entries = text.entries;
    std::erase_if(entries, [&](const ConfigEntry& e) { return e.table == table && e.key == key; });
    entries.push_back({table, key, value, 0});
    writeConfigFile(path, configFileText(entries));
}

Text configPermissionWarning(const QString& path) {
    if (!platform::othersMayWrite(path))
        return {};
    return Text::translate("Config",
                           "Users other than its owner can change the configuration file \"%1\", "
                           "and whoever changes it chooses the update server and its key. Make "
                           "it writable by its owner only (chmod 600).")
        .arg(path);
}

void checkServerUrl(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const bool knownScheme =
        u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https");
    if (!u.isValid() || !knownScheme || u.host().isEmpty() || !url.endsWith(QLatin1Char('/')) ||
        u.hasQuery() || u.hasFragment() || !u.userInfo().isEmpty())
        throw Failure(
            Text::translate("Config",
                            "The server URL must be an absolute http or https URL ending in "
                            "\"/\", such as https://updates.example/ (got \"%1\")")
                .arg(url));
}

void checkPublicKey(const QString& key) {
    parsePublicKey(key);
}

// The form libsodium writes: $argon2id$v=19$m=M,t=T,p=P$salt$hash, and a string libsodium
// itself can take apart.
void checkCodeHash(const std::string& hash) {
    static const std::string prefix = "$argon2id$v=19$m=";
    const auto dollar = hash.rfind('$');
    const auto saltDollar = dollar == std::string::npos || dollar == 0
                                ? std::string::npos
                                : hash.rfind('$', dollar - 1);
    const bool wellFormed =
        hash.size() < crypto_pwhash_STRBYTES && hash.rfind(prefix, 0) == 0 &&
        saltDollar != std::string::npos && saltDollar > prefix.size() &&
        isBase64Text(std::string_view(hash).substr(saltDollar + 1, dollar - saltDollar - 1)) &&
        isBase64Text(std::string_view(hash).substr(dollar + 1)) && sodium_init() >= 0 &&
        crypto_pwhash_str_needs_rehash(hash.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
    if (!wellFormed)
        throw Failure(Text::translate("Config",
                                      "access.code_hash is not an Argon2id hash; set the access "
                                      "code with the command tvayarlar-config set-access-code"));
}

void checkCaFile(const QString& path) {
    if (!path.isEmpty() && (!QDir::isAbsolutePath(path) || path.contains(QChar(0))))
        throw Failure(Text::translate("Config",
                                      "http.ca_file must be an absolute path, or empty for the "
                                      "system's certificate store (got \"%1\")")
                          .arg(path));
}

void checkLanguage(const QString& language) {
    if (language != QLatin1String("tr") && language != QLatin1String("en"))
        throw Failure(Text::translate("Config", R"(ui.language must be "tr" or "en" (got "%1"))")
                          .arg(language));
}

void checkProxy(const QString& value) {
    proxySettingOf(value);
}

std::string hashAccessCode(const std::string& code) {
    if (code.empty())
        throw Failure(Text::translate("Config", "The access code must not be empty"));
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str(hash.data(), code.data(), code.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Failure(Text::translate("Config", "Not enough memory to hash the access code"));
    return hash.data();
}
