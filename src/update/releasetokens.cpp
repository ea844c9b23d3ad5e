/*
 * Parses release numbers and UTC expiry stamps of fixed forms, formats expiry stamps, and picks
 * the values of a key out of a comment.
 */
#include "releasetokens.h"

#include <QRegularExpression>

namespace {
const QString expiryFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");
} // namespace

std::optional<quint64> parseReleaseNumber(const QString& text) {
    // At most 18 digits and no leading zero, so toULongLong cannot overflow quint64, and 0 is
    // rejected.
    static const QRegularExpression form(QStringLiteral("^[1-9][0-9]{0,17}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toULongLong();
}

std::optional<QDateTime> parseExpiryTime(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    // The pattern checks only the shape; fromString rejects values such as month 13 or hour 25.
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
    static const QRegularExpression separators(QStringLiteral("[ \t]+"));
    const QString prefix = key + QLatin1Char(':');
    QStringList values;
    // Tokens are split on spaces and tabs: "r:7 x r:8" with key r gives {"7", "8"}, with repeats
    // kept.
    for (const QString& token : comment.split(separators, Qt::SkipEmptyParts))
        if (token.startsWith(prefix))
            values << token.mid(prefix.size());
    return values;
}
