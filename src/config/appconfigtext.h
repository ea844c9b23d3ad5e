#pragma once
// The text form of the configuration file: the part of TOML that the file needs (tables of
// keys with strings and integers, comments, blank lines), read strictly. Any other form is an
// error naming its line, never something guessed at.

#include "common/text.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A value of the file: a string or an integer.
using ConfigValue = std::variant<std::string, qint64>;

struct ConfigEntry {
    std::string table;
    std::string key;
    ConfigValue value;
    int line = 0;
};

struct ConfigTable {
    std::string name;
    int line = 0;
};

struct ConfigText {
    std::vector<ConfigTable> tables;  // in the order of their headers
    std::vector<ConfigEntry> entries; // in the order of the text
};

struct ConfigTextError {
    int line;
    const char* what;               // a text of the catalogue, "%1" and "%2" standing for names
    std::vector<std::string> names; // of a key or table, as written
};

// The reason of a ConfigTextError as the operator reads it.
Text configTextReason(const ConfigTextError& e);

// Raises ConfigTextError for text that is not UTF-8,
// a form outside the part described above, a key outside a table, or a table or key that
// appears twice.
ConfigText parseConfigText(QByteArrayView text);

// A TOML basic string that reads back as value: quotes, backslashes and control characters
// escaped, everything else as it is.
std::string quotedConfigString(std::string_view value);

// The text that parseConfigText reads back as entries: each table under one header, the
// tables in the order of their first entries, and in each its keys in their order. The
// tables and keys are bare names, as the reader gives them.
std::string configTextOf(const std::vector<ConfigEntry>& entries);
