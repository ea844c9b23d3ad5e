/*
 * Parses the release and expiry tokens of a trusted comment with hand-written character checks,
 * and writes an expiry time in the same form it reads.
 */
#include "releasetokens.h"

#include <algorithm>

// Plain character checks rather than regular expressions: these run on the update run's worker
// thread (update/runservingwindow.h).

namespace {
const QString expiryFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// True when text has the shape, in which 'd' stands for any ASCII digit.
bool hasShape(const QString& text, QLatin1String shape) {
    if (text.size() != shape.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (shape[i] == 'd' ? !isAsciiDigit(text[i]) : text[i] != QLatin1Char(shape[i]))
            return false;
    return true;
}
} // namespace

std::optional<quint64> parseReleaseNumber(const QString& text) {
    // At most 18 ASCII digits, so 999999999999999999 is the largest and fits in quint64; a leading
    // zero, "0" included, fails.
    if (text.isEmpty() || text.size() > 18 || text.front() == QLatin1Char('0') ||
        !std::all_of(text.begin(), text.end(), isAsciiDigit))
        return std::nullopt;
    return text.toULongLong();
}

std::optional<QDateTime> parseExpiryTime(const QString& text) {
    // The shape is checked first; QDate and QTime then reject values that fit the shape but no
    // calendar or clock, such as month 13 or hour 25.
    if (!hasShape(text, QLatin1String("dddd-dd-ddTdd:dd:ddZ")))
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString expiryText(const QDateTime& time) {
    return time.toUTC().toString(expiryFormat);
}

QStringList tokenValues(const QString& comment, const QString& key) {
    // The prefix keeps the colon, so "releases:1" does not count as a release token, while
    // "release:" yields an empty value.
    const QString prefix = key + QLatin1Char(':');
    QStringList values;
    const QStringList tokens = QString(comment)
                                   .replace(QLatin1Char('\t'), QLatin1Char(' '))
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& token : tokens)
        if (token.startsWith(prefix))
            values << token.mid(prefix.size());
    return values;
}
