/*
 * Copies files onto destinations through ReplacementFile, reading each source with ReadFile in 64
 * KiB blocks. copyFilesReplacing makes three passes over the list: it writes every copy, flushes
 * each one without an error, then replaces each one still without an error. Each copy's result
 * holds the first error it met, so a failed copy is skipped by the later passes. copyFileReplacing
 * runs a list of one.
 */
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
        // A read of zero bytes marks the end of the source.
        if (n == 0)
            return {};
        if (const SysError e = to.write(buf.data(), n))
            return e;
    }
}

// Opens source and writes all of it into a new replacement for destination.
SysError writeCopy(const QString& source, const QString& destination, ReplacementFile& out) {
    ReadFile in;
    if (const SysError e = ReadFile::open(source, in))
        return e;
    unsigned mode = 0;
    if (const SysError e = in.fileMode(mode))
        return e;
    if (const SysError e = ReplacementFile::create(destination, out))
        return e;
    if (const SysError e = copyBytes(in, out))
        return e;
    // The mode was read from the open source before the destination's replacement was created.
    return out.setMode(mode);
}

} // namespace

void copyFilesReplacing(std::vector<FileCopy>& copies) {
    // The replacement files must outlive all three passes, so each index keeps its own until it is
    // renamed.
    std::vector<ReplacementFile> outs(copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i)
        copies[i].result = writeCopy(copies[i].source, copies[i].destination, outs[i]);
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (!copies[i].result)
            copies[i].result = outs[i].flush();
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (!copies[i].result)
            copies[i].result = outs[i].replace(true);
}

SysError copyFileReplacing(const QString& source, const QString& destination) {
    std::vector<FileCopy> one{{source, destination}};
    copyFilesReplacing(one);
    return one.front().result;
}

} // namespace platform
