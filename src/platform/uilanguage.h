#pragma once
// The language of the user's interface as the system sets it.

namespace platform {

enum class Language { English, Turkish };

// Windows: the user's UI language. Elsewhere the first non-empty of LANGUAGE (its first entry),
// LC_ALL, LC_MESSAGES and LANG. Turkish for Turkish, English for anything else.
Language systemLanguage();

} // namespace platform
