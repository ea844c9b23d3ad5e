#pragma once

namespace platform {

// Makes the C library's character conversions UTF-8 (when the process's locale is not already
// UTF-8), so that libraries converting names between UTF-8 and the locale lose nothing.
void useUtf8CharacterConversions();

} // namespace platform
