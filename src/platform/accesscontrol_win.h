#pragma once
// Who may change a file, by its security descriptor.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform::win {

// Whether the descriptor's access control list gives a write right (to the data, to append, to
// delete, or to change the list or the owner) to anyone but the descriptor's owner, the
// Administrators and SYSTEM, or whether it has no list at all, which lets everyone do
// everything. Denying entries are not weighed against it: a right that one of them takes back
// still counts. Entries that only pass on to what is created below do not count.
bool othersMayWrite(PSECURITY_DESCRIPTOR descriptor);

} // namespace platform::win
