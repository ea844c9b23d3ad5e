#include "pages.h"

#include "handle_win.h"

namespace platform {

// Large pages need a privilege that a shop's user account does not hold.
void* mapPages(std::size_t size) {
    return ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void unmapPages(void* pages, std::size_t) {
    ::VirtualFree(pages, 0, MEM_RELEASE);
}

} // namespace platform
