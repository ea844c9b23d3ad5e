#pragma once
// Splitting text into lines the way the Windows text controls and profile functions do.

#include <QStringList>
#include <QStringView>

// A line ends at CR LF, at a CR alone or at an LF alone (so LF CR is two line ends); the end
// after the last line is optional.
QStringList splitLines(QStringView text);
