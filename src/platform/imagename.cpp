/*
 * Compares executable names with a file name, folding the case of ASCII letters only.
 */
#include "imagename.h"

#include <algorithm>

namespace platform {

namespace {

bool sameImageName(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    // Only a-z are folded, by subtracting 32 to reach A-Z, so "é" and "É" stay different.
    const auto fold = [](char16_t c) -> char16_t { return c >= u'a' && c <= u'z' ? c - 32 : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a.at(i).unicode()) != fold(b.at(i).unicode()))
            return false;
    return true;
}

} // namespace

bool imageNameMatches(const QString& name, const QString& exeFileName) {
    // For "C:\bin\App.exe" cut is 6 and "App.exe" is compared; without "\" or ":" cut is -1 and
    // mid(0) keeps the whole name.
    const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u':'));
    return sameImageName(name.mid(cut + 1), exeFileName) || sameImageName(name, exeFileName);
}

} // namespace platform
