#pragma once
// The program's own settings, kept in "tvayarlar.toml" beside the program file.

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
    QString caFile; // [http] ca_file: the only trusted certificates for https; empty: the system's
};

QString configPathBeside(const QString& programFilePath);

// Reads the file; a missing file gives the defaults. Throws Failure naming the file and the
// line for text that does not parse or a value that is not allowed.
AppConfig loadConfig(const QString& path);

// Changes the given keys of the file and writes it back atomically, keeping every other key.
void saveConfigValue(const QString& path, const std::string& table, const std::string& key,
                     const std::string& value);

// Input checks shared by the configuration command and the loader; each throws Failure.
void checkServerUrl(const QString& url);
void checkPublicKey(const QString& key);
std::string hashAccessCode(const std::string& code);
