#pragma once
// Memory for one large buffer straight from the system, backed by huge pages where the
// system allows, so that filling a buffer of hundreds of MiB does not stop at every 4 KiB
// page. Small buffers come from the ordinary heap.

#include <cstddef>
#include <memory>

namespace platform {

class LargeBuffer {
  public:
    LargeBuffer() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit LargeBuffer(std::size_t size);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    void release() noexcept;
    // NOLINTNEXTLINE(modernize-avoid-c-arrays): sized at run time
    std::unique_ptr<char[]> heap_;
    char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
};

} // namespace platform
