// The names of unique folders, the same on every system; the folder calls are the system's
// own (heldfolder_posix.cpp, heldfolder_win.cpp).

#include "heldfolder.h"

#include <QRandomGenerator>

namespace platform {

namespace {
constexpr int base = 36;
constexpr qsizetype longestSuffix = 13; // a 64-bit number in base 36
} // namespace

QString HeldFolder::uniqueSuffix() {
    return QString::number(QRandomGenerator::global()->generate64(), base);
}

bool HeldFolder::isUniqueSubFolderName(QStringView name, QStringView prefix) {
    if (!name.startsWith(prefix))
        return false;
    const QStringView suffix = name.sliced(prefix.size());
    if (suffix.isEmpty() || suffix.size() > longestSuffix)
        return false;
    for (const QChar c : suffix) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z')))
            return false;
    }
    return true;
}

} // namespace platform
