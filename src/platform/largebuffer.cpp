/*
 * Gives one writable block of size bytes: from the heap below 4 MiB, from mapPages at or above it.
 * mapped_ records which, so that release() returns the block the way it came. Moves hand the block
 * over and leave the source empty, and both the destructor and move assignment go through
 * release().
 */
#include "largebuffer.h"

#include "pages.h"

#include <new>
#include <utility>

namespace platform {

namespace {
// 4 * 1024 * 1024 = 4194304 bytes; a size of exactly this is mapped.
constexpr std::size_t mapFrom = std::size_t{4} * 1024 * 1024;
}

LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
    if (size < mapFrom) {
        // NOLINTNEXTLINE(modernize-avoid-c-arrays): sized at run time
        heap_ = std::make_unique_for_overwrite<char[]>(size);
        data_ = heap_.get();
        return;
    }
    void* p = mapPages(size);
    // mapPages reports failure with nullptr, turned here into the exception the header promises.
    if (p == nullptr)
        throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    mapped_ = true;
}

LargeBuffer::~LargeBuffer() {
    release();
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : heap_(std::move(other.heap_)), data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)), mapped_(std::exchange(other.mapped_, false)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        // The old block is given back before the other's is taken over, so it is not lost.
        release();
        heap_ = std::move(other.heap_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

void LargeBuffer::release() noexcept {
    // Only mapped memory needs unmapPages with its size; heap memory goes with heap_.reset().
    if (mapped_)
        unmapPages(data_, size_);
    heap_.reset();
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

} // namespace platform
