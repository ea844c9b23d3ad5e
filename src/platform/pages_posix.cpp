/*
 * Maps private anonymous read-write memory, asks for huge pages once it is mapped, and gives it
 * back with munmap of the same size.
 */
#include "pages.h"

#include <sys/mman.h>

namespace platform {

void* mapPages(std::size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    ::madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void unmapPages(void* pages, std::size_t size) {
    ::munmap(pages, size);
}

} // namespace platform
