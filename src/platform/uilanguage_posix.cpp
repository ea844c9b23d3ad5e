#include "uilanguage.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace platform {
namespace {

QByteArray firstEntry(const QByteArray& list) {
    for (const QByteArray& entry : list.split(':'))
        if (!entry.isEmpty())
            return entry;
    return {};
}

} // namespace

Language systemLanguage() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        QByteArray value = qgetenv(name);
        if (qstrcmp(name, "LANGUAGE") == 0) // a list of languages, the first preferred
            value = firstEntry(value);
        if (value.isEmpty())
            continue;
        // tr, tr_TR, tr_TR.UTF-8, tr@euro: the language is what comes before any of "_.@".
        for (const char c : {'_', '.', '@'})
            if (const qsizetype at = value.indexOf(c); at >= 0)
                value.truncate(at);
        return value == "tr" ? Language::Turkish : Language::English;
    }
    return Language::English;
}

} // namespace platform
