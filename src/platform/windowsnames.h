#pragma once
// Names as the file systems of Windows take them. The packages are made for Windows, so the
// archive check applies these rules on every system; the Windows calls apply them to every
// name they are given.

#include <QString>
#include <QStringView>

namespace platform {

// Whether name can stand as one step of a Windows path as written: not empty; no character
// below U+0020 nor any of < > : " / \ | ? * (a ":" would name a data stream of a file); no "."
// or blank at its end, which Windows drops ("." and ".." included); and not a device name
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without an extension). Its length
// is not looked at here.
bool isWindowsName(QStringView name);

// The form in which Windows compares names: every UTF-16 unit in upper case by itself, as the
// file system's own table has it, so that "i" and "ı" are one name and "ß" stays "ß".
QString windowsNameKey(QStringView name);

} // namespace platform
