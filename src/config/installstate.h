#pragma once
// What an installation remembers from one update run to the next: the release of its last
// complete run. It is kept in "tvayarlar-state.toml" beside the program, never in the Tavlin
// settings file.

#include <QString>
#include <QtGlobal>

#include <optional>

// The state file in the folder of the given file (the program, or its configuration).
QString stateFileBeside(const QString& filePath);

// The last completed release; nothing when the file does not exist or holds none yet. A file
// that cannot be read or holds something else raises a Failure naming the file (and line).
std::optional<quint64> readInstalledRelease(const QString& statePath);

// Records release as the last completed one, replacing the file atomically and keeping its
// other keys. Raises a Failure naming the file when it cannot be written.
void recordInstalledRelease(const QString& statePath, quint64 release);
