#pragma once
// The program's own settings, kept in "tvayarlar.toml" beside the program file.

#include "appconfigtext.h"
#include "common/text.h"

#include <QString>
#include <QtGlobal>
#include <string>

struct AppConfig {
    std::string codeHash; // Argon2id hash of the access code; empty: none set
    QString serverUrl = QStringLiteral("http://127.0.0.1:8080/");
    QString publicKey; // minisign public key of the publisher; empty: none set
    int connectTimeoutS = 10;
    int readTimeoutS = 30;
    qint64 maxBodyBytes = 2147483647;
    // A transfer that receives fewer than lowSpeedBytes in any lowSpeedTimeS seconds fails.
    qint64 lowSpeedBytes = 1024;
    int lowSpeedTimeS = 60;
    QString caFile;   // certificates for https; empty: the system's certificate store
    QString language; // "tr" or "en"; empty: the system's user-interface language
    // "none", "http://host:port" or "http://user:password@host:port"; empty: the system's
    QString proxy;

    bool operator==(const AppConfig&) const = default;
};

QString configPathBeside(const QString& programFilePath);

// Reads the file; a missing file gives the defaults. Throws Failure naming the file and the
// line for text that does not parse, an unknown section or key, or a value that is not
// allowed.
AppConfig loadConfig(const QString& path);

// Sets one key of the file and writes it back atomically from the known keys, keeping every
// other key's value. A new file is readable and writable by its owner only; an existing file
// keeps its mode. The value, a string or an integer as the key takes it, is checked as loading
// checks it.
void saveConfigValue(const QString& path, const std::string& table, const std::string& key,
                     const ConfigValue& value);

// The warning to show at start-up when users other than the owner may change the file (who
// writes it chooses the update server and the key); empty when they may not, or when there is
// no file.
Text configPermissionWarning(const QString& path);

// Input checks shared by the configuration command and the loader; each throws Failure.
void checkServerUrl(const QString& url);
void checkPublicKey(const QString& key);
void checkCodeHash(const std::string& hash);
void checkCaFile(const QString& path);
void checkLanguage(const QString& language);
void checkProxy(const QString& value);
std::string hashAccessCode(const std::string& code);
