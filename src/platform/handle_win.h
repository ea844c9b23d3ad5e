#pragma once
// Small pieces shared by the Windows implementations: UTF-16 path arguments, an owned handle
// and its hand-over to a descriptor.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "uniquefd.h"

#include <QString>

#include <fcntl.h>
#include <io.h>
#include <utility>

namespace platform::win {

inline const wchar_t* wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

inline QString fromWide(const wchar_t* text) {
    return QString::fromWCharArray(text);
}

class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE h) : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, nullptr);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    [[nodiscard]] HANDLE get() const { return h_; }
    [[nodiscard]] bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(h_, nullptr); }
    void reset() {
        if (valid())
            ::CloseHandle(h_);
        h_ = nullptr;
    }

  private:
    HANDLE h_ = nullptr;
};

// A system handle handed over to a C library descriptor (binary mode), which then owns it.
inline UniqueFd descriptorOf(UniqueHandle handle, int flags) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), flags | _O_BINARY);
    if (fd >= 0)
        handle.release();
    return UniqueFd(fd);
}

// The system handle behind a C library descriptor.
inline HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

} // namespace platform::win
