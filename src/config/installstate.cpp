/*
 * Keeps the release of the last complete update run in a small TOML state file, read and written
 * through the configuration text reader and writer. readState turns the whole file into entries,
 * findInstalled and setInstalled find and edit keys of the [installed] table, and
 * recordInstalledRelease writes every entry back with configTextOf, so keys of other tables are
 * kept. Each fault of reading or parsing becomes a Failure naming the file.
 */
#include "installstate.h"

#include "appconfigtext.h"
#include "common/failure.h"
#include "platform/fileinfo.h"
#include "platform/wholefile.h"
#include "verify/releasetokens.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>

namespace {

// The table both keys live under; findInstalled and setInstalled match only entries of this table.
const std::string installed = "installed";

Failure stateFailure(const QString& path, const Text& what) {
    return Failure(Text::translate("Config", "The update state file \"%1\" cannot be used: %2")
                       .arg(path, what));
}

// Every entry of the file, whatever its table; nothing for a missing file.
std::vector<ConfigEntry> readState(const QString& path) {
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw stateFailure(path, Text(f.errorString()));
    const QByteArray bytes = f.readAll();
    // readAll reports no error by itself, so the device's error state is checked after it.
    if (f.error() != QFileDevice::NoError)
        throw stateFailure(path, Text(f.errorString()));
    try {
        return parseConfigText(bytes).entries;
    } catch (const ConfigTextError& e) {
        // The reader's line and catalogue reason are folded into one Failure text that names the
        // file.
        throw stateFailure(
            path, Text::translate("Config", "line %1: %2").arg(e.line, configTextReason(e)));
    }
}

std::vector<ConfigEntry>::iterator findInstalled(std::vector<ConfigEntry>& entries,
                                                 const std::string& key) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](const ConfigEntry& e) { return e.table == installed && e.key == key; });
}

// Replaces the key's value where it stands, or adds the key at the end of its table.
void setInstalled(std::vector<ConfigEntry>& entries, const std::string& key, ConfigValue value) {
    const auto found = findInstalled(entries, key);
    if (found != entries.end()) {
        found->value = std::move(value);
        return;
    }
    const auto last = std::find_if(entries.rbegin(), entries.rend(),
                                   [](const ConfigEntry& e) { return e.table == installed; });
    entries.insert(last.base(), {installed, key, std::move(value), 0});
}

} // namespace

QString stateFileBeside(const QString& filePath) {
    return platform::fileBeside(filePath, QStringLiteral("tvayarlar-state.toml"));
}

std::optional<quint64> readInstalledRelease(const QString& statePath) {
    std::vector<ConfigEntry> entries = readState(statePath);
    const auto entry = findInstalled(entries, "release");
    if (entry == entries.end())
        return std::nullopt;
    // The integer is turned back into text and checked by parseReleaseNumber; a string value, or
    // an integer it does not accept, raises a Failure with the entry's line.
    const qint64* value = std::get_if<qint64>(&entry->value);
    const auto release =
        value != nullptr ? parseReleaseNumber(QString::number(*value)) : std::optional<quint64>();
    if (!release)
        throw stateFailure(
            statePath,
            Text::translate("Config", "line %1: installed.release is not a release number")
                .arg(entry->line));
    return release;
}

void recordInstalledRelease(const QString& statePath, quint64 release) {
    std::vector<ConfigEntry> entries = readState(statePath);
    setInstalled(entries, "release", qint64(release));
    // Both keys are replaced where they stand when present; completed holds the current UTC time
    // as expiryText writes it.
    setInstalled(entries, "completed", expiryText(QDateTime::currentDateTimeUtc()).toStdString());
    // Entries hold no comments, so the header line is dropped on reading and written again here,
    // once.
    const std::string text =
        "# Written by tvayarlar at the end of every complete update run.\n" + configTextOf(entries);
    // The release is already installed when this runs, so the failure text says it is and only the
    // record is missing.
    if (const platform::SysError e = platform::writeWholeFile(
            statePath, QByteArrayView(text.data(), qsizetype(text.size()))))
        throw Failure(
            Text::translate("Config",
                            "Release %1 is installed, but it could not be recorded in \"%2\": %3")
                .arg(release)
                .arg(statePath, e.text()));
}
