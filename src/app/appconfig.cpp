/*
 * Reads and writes the program's TOML settings file with toml++, and holds the checks it shares
 * with the configuration command. Loading starts from the AppConfig defaults and overwrites only
 * the keys present in the file; a bad value becomes a Failure naming the file and the line. Saving
 * parses the file again, changes one key and writes the whole table back through QSaveFile, so the
 * other keys survive but the text is rewritten from the parsed table.
 */
#include "appconfig.h"

#include "common/failure.h"
#include "update/packageverification.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <array>
#include <sodium.h>
#include <sstream>
#include <toml++/toml.h>

namespace {

Failure configFailure(const QString& path, const toml::source_region& where, const QString& what) {
    return Failure(QStringLiteral("%1, line %2: %3").arg(path).arg(where.begin.line).arg(what));
}

toml::table parseFile(const QString& path) {
    QFile f(path);
    // A missing file gives an empty table, so every value keeps its default; a file that exists
    // but cannot be opened throws.
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    const std::string text = f.readAll().toStdString();
    try {
        return toml::parse(text, path.toStdString());
    } catch (const toml::parse_error& e) {
        throw configFailure(
            path, e.source(),
            QString::fromUtf8(e.description().data(), qsizetype(e.description().size())));
    }
}

template <class T>
void readValue(const QString& path, const toml::table& root, const char* table, const char* key,
               T& out) {
    // The key is looked up as "table.key"; an absent key leaves out untouched.
    const toml::node* node = root.at_path(std::string(table) + "." + key).node();
    if (node == nullptr)
        return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto v = node->value<std::string>()) {
            out = *v;
            return;
        }
    } else {
        if (auto v = node->value<int64_t>()) {
            // Integers must be positive and fit T: 0, a negative number, or 3000000000 for an int
            // field all fall through to the throw.
            if (*v > 0 && *v <= std::numeric_limits<T>::max()) {
                out = T(*v);
                return;
            }
        }
    }
    // Reached for a value of the wrong type or a refused number, and points at that value's own
    // line.
    throw configFailure(path, node->source(),
                        QStringLiteral("%1.%2 has a value that is not allowed")
                            .arg(QLatin1String(table), QLatin1String(key)));
}

void checkAt(const QString& path, const toml::table& root, const char* dotted,
             void (*check)(const QString&), const QString& value) {
    try {
        check(value);
    } catch (const Failure& f) {
        // The check's own message is kept and prefixed with the file and the line of the dotted
        // key; the node is dereferenced, so callers call this only when the key exists.
        throw configFailure(path, root.at_path(dotted).node()->source(), f.message());
    }
}

} // namespace

QString configPathBeside(const QString& programFilePath) {
    return QFileInfo(programFilePath).absolutePath() + QStringLiteral("/tvayarlar.toml");
}

AppConfig loadConfig(const QString& path) {
    const toml::table root = parseFile(path);
    AppConfig c;
    // Starts from the default, so an absent key keeps it.
    std::string url = c.serverUrl.toStdString();
    std::string key;
    readValue(path, root, "access", "code_hash", c.codeHash);
    readValue(path, root, "update", "server_url", url);
    readValue(path, root, "update", "public_key", key);
    readValue(path, root, "http", "connect_timeout_s", c.connectTimeoutS);
    readValue(path, root, "http", "read_timeout_s", c.readTimeoutS);
    readValue(path, root, "http", "max_body_bytes", c.maxBodyBytes);
    std::string caFile;
    readValue(path, root, "http", "ca_file", caFile);
    c.caFile = QString::fromStdString(caFile);
    c.serverUrl = QString::fromStdString(url);
    c.publicKey = QString::fromStdString(key);
    // Only values actually present in the file are checked; the defaults are not.
    if (root.at_path("update.server_url"))
        checkAt(path, root, "update.server_url", checkServerUrl, c.serverUrl);
    if (root.at_path("update.public_key"))
        checkAt(path, root, "update.public_key", checkPublicKey, c.publicKey);
    return c;
}

void saveConfigValue(const QString& path, const std::string& table, const std::string& key,
                     const std::string& value) {
    toml::table root = parseFile(path);
    // A missing table, or a key of that name holding something other than a table, is replaced by
    // an empty table.
    if (!root.contains(table) || !root[table].is_table())
        root.insert_or_assign(table, toml::table{});
    root[table].as_table()->insert_or_assign(key, value);

    std::ostringstream text;
    text << root << '\n';
    QSaveFile out(path);
    const std::string bytes = text.str();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !out.commit())
        throw Failure(QStringLiteral("Cannot write \"%1\". %2").arg(path, out.errorString()));
}

void checkServerUrl(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const bool knownScheme =
        u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https");
    if (!u.isValid() || !knownScheme || u.host().isEmpty() || !url.endsWith(QLatin1Char('/')) ||
        u.hasQuery() || u.hasFragment() || !u.userInfo().isEmpty())
        throw Failure(
            QStringLiteral("The server URL must be an absolute http or https URL ending in "
                           "\"/\", such as https://updates.example/ (got \"%1\")")
                .arg(url));
}

void checkPublicKey(const QString& key) {
    // Parsing is the check: any Failure parsePublicKey throws passes up unchanged.
    parsePublicKey(key);
}

std::string hashAccessCode(const std::string& code) {
    if (code.empty())
        throw Failure(QStringLiteral("The access code must not be empty"));
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    // Uses libsodium's interactive limits; the result is a NUL-terminated string carrying its own
    // parameters and salt, which crypto_pwhash_str_verify reads back.
    if (crypto_pwhash_str(hash.data(), code.data(), code.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Failure(QStringLiteral("Not enough memory to hash the access code"));
    return hash.data();
}
