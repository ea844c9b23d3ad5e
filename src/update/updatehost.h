#pragma once
// The window's own operations that an installation run calls (WindowHost, in the program and
// in the tests alike).

#include "net/downloadfile.h"
#include "platform/syserror.h"

#include <QString>
#include <QtGlobal>

#include <limits>

// The largest bodies the run fetches. A package is bounded by the HTTP settings alone; a
// signature is a few hundred bytes, and the logo, which nothing verifies, a picture.
namespace fetchlimit {
inline constexpr qint64 package = std::numeric_limits<qint64>::max();
inline constexpr qint64 signature = qint64{64} * 1024;
inline constexpr qint64 logo = qint64{16} * 1024 * 1024;
} // namespace fetchlimit

class UpdateHost {
  public:
    virtual ~UpdateHost() = default;
    // A body over maxBytes fails as too large.
    virtual void DownloadFile(const QString& url, const QString& dosya, qint64 maxBytes,
                              Durability durability) = 0;
    virtual void DeleteDirectory(const QString& Name) = 0;
    // Starts a program through the shell, with no arguments, in the current folder; gives the
    // system's reason when it cannot.
    virtual platform::SysError startProgram(const QString& path) = 0;
};
