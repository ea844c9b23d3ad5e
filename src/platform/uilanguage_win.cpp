/*
 * Only the primary language of the user's UI language is compared, so every Turkish variant counts
 * as Turkish.
 */
#include "uilanguage.h"

#include <windows.h>

namespace platform {

Language systemLanguage() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_TURKISH ? Language::Turkish
                                                                     : Language::English;
}

} // namespace platform
