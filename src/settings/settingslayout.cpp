/*
 * Derives the settings file path by replacing the program file's extension with ".ini", or
 * appending ".ini" when the name has none.
 */
#include "settingslayout.h"

#include "platform/fileinfo.h"

QString settingsFilePathFor(const QString& programFilePath) {
    const qsizetype nameStart = programFilePath.lastIndexOf(platform::sep()) + 1;
    const qsizetype dot = programFilePath.lastIndexOf(QLatin1Char('.'));
    // A dot that lies only in a folder name is ignored: the folder "v1.2" + sep + "tool" gives
    // "v1.2" + sep + "tool.ini".
    const qsizetype stemEnd = dot >= nameStart ? dot : programFilePath.size();
    return programFilePath.left(stemEnd) + QStringLiteral(".ini");
}
