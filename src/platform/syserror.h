#pragma once
// How every operation of this layer that can fail reports it: the system's own code for the
// failure (errno on Linux, the GetLastError code on Windows), or none. Nothing here throws;
// the callers turn a SysError into the operator's text with text().

#include <QString>

namespace platform {

class [[nodiscard]] SysError {
  public:
    constexpr SysError() = default;
    constexpr explicit SysError(int code) : code_(code) {}

    // The calling thread's last failure, as the system keeps it.
    static SysError last();
    // The system's code for a name that does not exist.
    static SysError notFound();
    // The system's code for an operation that the file's permissions do not allow.
    static SysError accessDenied();

    [[nodiscard]] constexpr int code() const { return code_; }
    [[nodiscard]] constexpr bool failed() const { return code_ != 0; }
    // True when the operation failed, so that `if (const SysError e = ...)` reads as "on error".
    constexpr explicit operator bool() const { return failed(); }
    // The system's text for the failure, in the form strerror gives (no final full stop).
    [[nodiscard]] QString text() const;
    // The failure of opening a folder where a link, or anything but a folder, stands.
    [[nodiscard]] bool isNotAFolder() const;

  private:
    int code_ = 0;
};

} // namespace platform
