#pragma once
// The code page that stands for the Windows ANSI code page of a Turkish system: Windows-1254,
// from a table of our own, so that every platform converts alike.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Every byte decodes to one character; the bytes that the code page leaves undefined come back
// as the control characters of the same number, so decoding and encoding again keeps them.
QString decodeAnsi(QByteArrayView bytes);

// One byte per character; a character that the code page cannot hold (a surrogate pair
// counts as one) becomes one "?", as the Windows conversion functions do by default.
QByteArray encodeAnsi(QStringView text);
