#include "filecopy.h"

#include "readfile.h"
#include "replacementfile.h"

#include <array>

namespace platform {

namespace {

SysError copyBytes(ReadFile& from, ReplacementFile& to) {
    std::array<char, std::size_t{64} * 1024> buf;
    for (;;) {
        qint64 n = 0;
        if (const SysError e = from.read(buf.data(), buf.size(), n))
            return e;
        if (n == 0)
            return {};
        if (const SysError e = to.write(buf.data(), n))
            return e;
    }
}

} // namespace

SysError copyFileReplacing(const QString& source, const QString& destination) {
    ReadFile in;
    if (const SysError e = ReadFile::open(source, in))
        return e;
    unsigned mode = 0;
    if (const SysError e = in.fileMode(mode))
        return e;
    ReplacementFile out;
    if (const SysError e = ReplacementFile::create(destination, out))
        return e;
    if (const SysError e = copyBytes(in, out))
        return e;
    if (const SysError e = out.setMode(mode))
        return e;
    if (const SysError e = out.flush())
        return e;
    return out.replace(true);
}

} // namespace platform
