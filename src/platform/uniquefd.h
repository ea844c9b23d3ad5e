#pragma once
// The one owner of a file descriptor: a POSIX descriptor on Linux, a C library descriptor
// (which owns its system handle) on Windows.

#include "syserror.h"

#include <utility>

namespace platform {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0)
            closeDescriptor(fd_);
        fd_ = -1;
    }
    // Closes now and tells how the close went; a close that fails may have lost written data.
    SysError close();

  private:
    static void closeDescriptor(int fd);
    int fd_ = -1;
};

} // namespace platform
