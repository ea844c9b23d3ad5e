/*
 * Turns a stored entry name into a list of path steps that cannot leave the folder it is joined
 * to, or nothing when the name is rooted, has a drive prefix, climbs with "..", or has no steps.
 */
#include "entrypath.h"

#include <QRegularExpression>

std::optional<QStringList> entryPathInside(const QString& storedName) {
    if (storedName.startsWith(QLatin1Char('/')) || storedName.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    // An ASCII letter followed by a colon, such as "C:x", is taken as a drive prefix and rejected.
    if (storedName.size() >= 2 && storedName[1] == QLatin1Char(':') && storedName[0].isLetter() &&
        storedName[0].unicode() < 128)
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList steps;
    // Both separators split, and empty steps vanish, so "a//b\c" gives a, b, c. A "." step is
    // dropped, so "./" alone leaves no steps and gives nothing.
    for (const QString& step : storedName.split(separators, Qt::SkipEmptyParts)) {
        if (step == QLatin1String(".."))
            return std::nullopt;
        if (step != QLatin1String("."))
            steps.append(step);
    }
    if (steps.isEmpty())
        return std::nullopt;
    return steps;
}
