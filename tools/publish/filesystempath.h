#pragma once
// Paths for the standard library's file calls, by UTF-8: a narrow string would go through the
// ANSI code page on Windows, which has no letter for much of Turkish.

#include <QString>

#include <filesystem>

inline std::filesystem::path fileSystemPath(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    return std::u8string(utf8.begin(), utf8.end());
}

inline QString pathText(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), qsizetype(utf8.size()));
}
