#pragma once
// Memory straight from the system, in whole pages.

#include <cstddef>

namespace platform {

// size bytes of zeroed memory, huge pages where the system gives them; nullptr on failure.
void* mapPages(std::size_t size);
void unmapPages(void* pages, std::size_t size);

} // namespace platform
