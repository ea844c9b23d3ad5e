#pragma once
// The run's log: tvayarlar.log beside the program, one English line per event, each with its
// local time to the millisecond and the run's number. Every line is appended and flushed by
// itself, from any thread. A log that cannot be written stops nothing: the first failure waits
// in takeWarning() for the window to show it once.

#include "common/text.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace runlog {

inline constexpr qint64 capBytes = qint64{1024} * 1024;

// "tvayarlar.log"; the previous file is kept once as "tvayarlar.log.1".
QString fileName();
QString previousPath(const QString& path);

// Starts this run's part of the log at path: its number follows the last run found there.
void start(const QString& path);
// Ends it: later events are dropped until the next start.
void stop();
int runNumber();

// Appends one line; nothing when no log is started.
void event(const QString& text);

// The warning about the first failed write, once; nothing afterwards or when all went well.
std::optional<Text> takeWarning();

// A URL as the log may hold it: no user, password, query or fragment.
QString urlForLog(const QString& url);

// The lines of the last runs found in the log at path and the file kept before it, oldest
// first.
QStringList lastRuns(const QString& path, int runs);

} // namespace runlog
