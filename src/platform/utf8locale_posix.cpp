/*
 * Switches only LC_CTYPE to C.UTF-8, and only when the current codeset is not already UTF-8.
 */
#include "utf8locale.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace platform {

void useUtf8CharacterConversions() {
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0)
        return;
    // If C.UTF-8 is not there, setlocale fails and the locale stays as it was.
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace platform
