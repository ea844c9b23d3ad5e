#include "utf8locale.h"

namespace platform {

// libarchive on Windows turns UTF-8 entry names into UTF-16 with the system's own conversion,
// not the C library's locale, so there is nothing to set.
void useUtf8CharacterConversions() {}

} // namespace platform
