/*
 * Turns an archive entry's stored name into the folder and file steps to place below the target,
 * or nothing when the name would leave it.
 */
#include "entrypath.h"

std::optional<QStringList> entryPathInside(const QString& storedName) {
    if (storedName.startsWith(QLatin1Char('/')) || storedName.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    // An ASCII letter followed by a colon, as in "C:x" or "d:\a", is a drive, with or without a
    // separator after it.
    if (storedName.size() >= 2 && storedName[1] == QLatin1Char(':') && storedName[0].isLetter() &&
        storedName[0].unicode() < 128)
        return std::nullopt;
    // Split by hand: this runs on the update run's worker thread (update/runservingwindow.h).
    const QStringList parts = QString(storedName)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList steps;
    for (const QString& step : parts) {
        // A ".." anywhere refuses the whole name, even "a/../b" which would stay inside.
        if (step == QLatin1String(".."))
            return std::nullopt;
        if (step != QLatin1String("."))
            steps.append(step);
    }
    // A name of only separators and "." steps, such as "./", leaves no file name and is refused.
    if (steps.isEmpty())
        return std::nullopt;
    return steps;
}
