/*
 * Checks one name against the naming rules of Windows and builds the upper-case key in which
 * Windows compares names. The device-name test compares that key, so device names written in lower
 * case or with Turkish letters are caught as well.
 */
#include "windowsnames.h"

#include <array>

namespace platform {

namespace {

bool isRefusedCharacter(char16_t c) {
    return c < u' ' || QStringView(u"<>:\"/\\|?*").contains(QChar(c));
}

bool isDeviceName(QStringView name) {
    // The part before the first dot, with blanks at its end removed, is what gets matched against
    // device names. So "con .txt" and "nul.tar.gz" both count. With no dot, indexOf gives -1 and
    // left keeps the whole name.
    QStringView base = name.left(name.indexOf(u'.'));
    while (base.endsWith(u' '))
        base.chop(1);
    const QString key = windowsNameKey(base);
    static constexpr std::array plain{u"CON", u"PRN", u"AUX", u"NUL"};
    for (const char16_t* device : plain)
        if (key == QStringView(device))
            return true;
    const bool numbered = key.size() == 4 && (key.startsWith(u"COM") || key.startsWith(u"LPT"));
    // COM and LPT take one more character: a digit 1 to 9, or a superscript one, two or three.
    // "COM1" and "LPT³" count; "COM0" and "COM10" do not.
    return numbered && QStringView(u"123456789\u00B9\u00B2\u00B3").contains(key.back());
}

} // namespace

bool isWindowsName(QStringView name) {
    if (name.isEmpty() || name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    for (const QChar c : name)
        if (isRefusedCharacter(c.unicode()))
            return false;
    return !isDeviceName(name);
}

QString windowsNameKey(QStringView name) {
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        // Case is mapped unit by unit, with no locale. A lone surrogate unit stays as it is, and a
        // unit whose upper case lies beyond U+FFFF keeps its own form, so the key is always as
        // long as the name.
        const char32_t upper = QChar::toUpper(char32_t(c.unicode()));
        key += upper <= 0xFFFF ? QChar(char16_t(upper)) : c;
    }
    return key;
}

} // namespace platform
