#pragma once
// Reading the one-value-per-line text files of older installations, as the memo control of
// the Windows program loaded them.

#include <QString>
#include <QStringList>

// The most text the memo takes, in UTF-16 code units: 16 Mi, about a thousand times the size
// of the largest legacy file an installation ever had.
inline constexpr qsizetype memoCapacity = qsizetype(16) * 1024 * 1024;

// A value is at most this many UTF-16 code units; a longer line gives its first ones.
inline constexpr qsizetype maxValueLength = 4096;

// The whole text of the file, decoded by its byte-order mark (UTF-8, UTF-16LE, UTF-16BE,
// tested in that order; the mark is dropped) or, without one, in the ANSI code page.
// Raises Failure "Cannot open file "<path>". <reason>" or "Text exceeds memo capacity".
QString loadLegacyText(const QString& path, qsizetype capacity = memoCapacity);

// Line number (from 1) of the lines; past the end it is the empty text.
QString legacyLine(const QStringList& lines, int number);
