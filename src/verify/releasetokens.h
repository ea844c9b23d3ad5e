#pragma once
// The release tokens of a package signature's trusted comment: "release:<N>", a whole number
// from 1 to 10^18 - 1 without sign or leading zeros, and the optional
// "expires:<YYYY-MM-DDThh:mm:ssZ>", a UTC time after which the signature is refused.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// What a verified signature says about its package's release.
struct SignedRelease {
    quint64 release = 0;
    std::optional<QDateTime> expires; // UTC
};

// Nothing when text is not a release number of that form.
std::optional<quint64> parseReleaseNumber(const QString& text);

// Nothing when text is not a valid UTC time of that exact form.
std::optional<QDateTime> parseExpiryTime(const QString& text);

// The form that parseExpiryTime() reads.
QString expiryText(const QDateTime& time);

// The values of the tokens "key:<value>" among the blank- or tab-separated tokens of comment.
QStringList tokenValues(const QString& comment, const QString& key);
