#pragma once
// What both systems' line readers share: the checks of a line once it is read.

#include "common/failure.h"

#include <cstddef>
#include <span>

namespace platform::consoleline {

// The failure of a line longer than the buffer it was read into.
Failure tooLong(std::size_t capacity);

// The failure of a line that is not UTF-8.
Failure notUtf8();

// The length of line without a final carriage return. Raises a Failure when it is not UTF-8.
std::size_t finished(std::span<const char> line);

} // namespace platform::consoleline
