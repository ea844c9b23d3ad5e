/*
 * Holds one process-wide log state behind a mutex: start sets the path and run number, event
 * appends one timestamped line per call, and stop clears the path so events are dropped. Before
 * each append makeRoom moves the file to ".1" when the line would pass capBytes. The first failed
 * write is kept as a warning that takeWarning hands out once. lastRunIn and lastRuns read lines
 * back by their "#N" run tag.
 */
#include "runlog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <mutex>

namespace runlog {
namespace {

// The last run's number is read from the end of a file; no line is longer than this.
constexpr qint64 tailBytes = qint64{64} * 1024;

struct State {
    std::mutex mutex;
    QString path;
    int run = 0;
    // Set by the first failure so later ones do not replace its warning; start clears it.
    bool failed = false;
    std::optional<Text> warning;
};

State& state() {
    static State s;
    return s;
}

// The run number of a line "yyyy-MM-dd HH:mm:ss.zzz #N ...", or nothing.
std::optional<int> runOfLine(const QString& line) {
    // Two non-blank words (date and time), then "#", the digits and a space.
    static const QRegularExpression form(QStringLiteral("^\\S+ \\S+ #(\\d+) "));
    const QRegularExpressionMatch m = form.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    // Digits beyond the int range fail toInt and give nothing.
    const int n = m.captured(1).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QStringList linesOf(const QString& path, qint64 fromEndAtMost) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the last bytes are read, so the first line may be cut; empty lines are dropped by the
    // split.
    if (f.size() > fromEndAtMost)
        f.seek(f.size() - fromEndAtMost);
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int lastRunIn(const QString& path) {
    const QStringList lines = linesOf(path, tailBytes);
    // From the newest line back, the first tagged line gives the last run; 0 when none is tagged.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (const auto run = runOfLine(lines[i]))
            return *run;
    return 0;
}

// Keeps the file at or below the cap: the whole file moves to ".1" before a line that would
// pass it.
bool makeRoom(const QString& path, qint64 lineBytes) {
    const QFileInfo info(path);
    // For example a 1,048,500-byte file and a 100-byte line make 1,048,600, above 1,048,576, so
    // the file is moved; a missing file needs no room.
    if (!info.exists() || info.size() + lineBytes <= capBytes)
        return true;
    const QString previous = previousPath(path);
    // QFile::rename does not replace an existing file, so the old ".1" is removed first.
    QFile::remove(previous);
    return QFile::rename(path, previous);
}

void noteFailure(State& s, const Text& reason) {
    if (s.failed)
        return;
    s.failed = true;
    s.warning = Text::translate("Log", "The log \"%1\" cannot be written: %2. The tools work on "
                                       "without it.")
                    .arg(s.path, reason);
}

} // namespace

QString fileName() {
    return QStringLiteral("tvayarlar.log");
}

QString previousPath(const QString& path) {
    return path + QStringLiteral(".1");
}

void start(const QString& path) {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.path = path;
    s.failed = false;
    s.warning.reset();
    int last = lastRunIn(path);
    // A file just moved aside or new holds no tags, so the previous file gives the number; a log
    // with none starts at run 1.
    if (last == 0)
        last = lastRunIn(previousPath(path));
    s.run = last + 1;
}

void stop() {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.path.clear();
}

int runNumber() {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    return s.run;
}

void event(const QString& text) {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    if (s.path.isEmpty())
        return;
    QString line = text;
    // CR and LF become spaces so each event stays one line, as the splitting and runOfLine need.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
         QStringLiteral(" #%1 ").arg(s.run) + line + QLatin1Char('\n'))
            .toUtf8();
    // When the full file cannot be moved aside, the line is dropped rather than passing the cap.
    if (!makeRoom(s.path, bytes.size())) {
        noteFailure(s, Text::translate("Log", "the full log cannot be renamed"));
        return;
    }
    QFile f(s.path);
    // The file is opened, written and flushed for every line, so each line reaches the file by
    // itself.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() ||
        !f.flush())
        noteFailure(s, Text(f.errorString()));
}

std::optional<Text> takeWarning() {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    // The warning is handed out and cleared; failed stays set, so no new warning comes before the
    // next start.
    return std::exchange(s.warning, std::nullopt);
}

QString urlForLog(const QString& url) {
    return QUrl(url).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QStringList lastRuns(const QString& path, int runs) {
    // The previous file's lines come first, then the current file's, giving oldest-first order.
    QStringList lines = linesOf(previousPath(path), capBytes) + linesOf(path, capBytes);
    QList<int> seen;
    qsizetype first = lines.size();
    // From the newest line back, each new run number is counted, and the loop stops at the first
    // number past the limit. With runs 2 and tags 3,3,4,5,5, the 3 stops it and first is the 4's
    // line; untagged lines after first are kept, and runs 0 gives nothing.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const auto run = runOfLine(lines[i]);
        if (!run)
            continue;
        if (!seen.contains(*run)) {
            if (seen.size() == runs)
                break;
            seen.push_back(*run);
        }
        first = i;
    }
    return lines.mid(first);
}

} // namespace runlog
