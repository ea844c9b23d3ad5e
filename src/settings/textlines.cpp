/*
 * Cuts text into lines at CR or LF, and treats a CR directly followed by an LF as one line end.
 */
#include "textlines.h"

QStringList splitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            ++i;
            continue;
        }
        lines << text.mid(start, i - start).toString();
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = ++i;
    }
    // A final line end adds no empty line: "a\r\n" gives one line, and an empty text gives none.
    if (start < text.size())
        lines << text.mid(start).toString();
    return lines;
}
