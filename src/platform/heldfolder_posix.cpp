/*
 * The POSIX side of HeldFolder keeps an open descriptor on one folder and names every target
 * relative to it with the *at system calls. Wherever a name is opened or examined, O_NOFOLLOW or
 * AT_SYMLINK_NOFOLLOW is passed. Only openCreating and open take a full path; they give the first
 * HeldFolder, and openSubFolder and createUniqueSubFolder give further ones below it. Each call
 * answers an empty SysError on success, or SysError::last() after the failing system call.
 */
#include "heldfolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QByteArray native(const QString& name) {
    return QFile::encodeName(name);
}

// O_NOFOLLOW makes the open fail when name is a symbolic link, so a link put in its place is never
// entered; O_DIRECTORY makes it fail on anything that is not a folder.
UniqueFd openFolderAt(int dirFd, const QByteArray& name) {
    return UniqueFd(
        ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

HeldFolder::Kind kindOfMode(mode_t mode) {
    if (S_ISLNK(mode))
        return HeldFolder::Kind::Link;
    if (S_ISDIR(mode))
        return HeldFolder::Kind::Folder;
    return S_ISREG(mode) ? HeldFolder::Kind::File : HeldFolder::Kind::Other;
}

// Any nonzero result counts as failure.
SysError resultOf(int callResult) {
    return callResult == 0 ? SysError() : SysError::last();
}

} // namespace

SysError HeldFolder::openCreating(const QString& path, HeldFolder& out) {
    const QByteArray full = native(path);
    // An empty path would give mkdir and open an empty name; it is reported as not found.
    if (full.isEmpty())
        return SysError::notFound();
    SysError mkdirError;
    // Each prefix ending before a '/' is made, then the whole path; the search starts at index 1
    // so the leading '/' of an absolute path gives no empty prefix. For "/a/b" this tries "/a",
    // then "/a/b". EEXIST is expected for existing parents; any other mkdir error is kept, the
    // last one winning.
    for (qsizetype end = full.indexOf('/', 1);; end = full.indexOf('/', end + 1)) {
        const QByteArray prefix = end < 0 ? full : full.left(end);
        if (::mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST)
            mkdirError = SysError::last();
        if (end < 0)
            break;
    }
    // The open decides success: a kept mkdir error is reported only when no folder could be
    // opened, since mkdir of an existing but unwritable parent may fail without harm.
    UniqueFd fd(::open(full.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return mkdirError ? mkdirError : SysError::last();
    out = HeldFolder(std::move(fd));
    return {};
}

SysError HeldFolder::open(const QString& path, HeldFolder& out) {
    const QByteArray full = native(path);
    if (full.isEmpty())
        return SysError::notFound();
    // Without O_NOFOLLOW, a path ending in a link to a folder opens that folder; O_DIRECTORY still
    // refuses anything else.
    UniqueFd fd(::open(full.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return SysError::last();
    out = HeldFolder(std::move(fd));
    return {};
}

SysError HeldFolder::kindOf(const QString& name, Kind& kind) const {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW describes a link itself, so a link gives Kind::Link whatever it points
    // to.
    if (::fstatat(fd_.get(), native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        kind = kindOfMode(st.st_mode);
    else if (errno == ENOENT)
        kind = Kind::Missing;
    else
        return SysError::last();
    return {};
}

// Unlike kindOf, a missing name is an error here. st_dev lets two entries be compared for their
// file system; renameat cannot move between two.
SysError HeldFolder::entryOf(const QString& name, Entry& out) const {
    struct stat st {};
    if (::fstatat(fd_.get(), native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return SysError::last();
    out = {kindOfMode(st.st_mode), quint64(st.st_dev)};
    return {};
}

SysError HeldFolder::openSubFolder(const QString& name, bool create, HeldFolder& out) const {
    const QByteArray n = native(name);
    UniqueFd fd = openFolderAt(fd_.get(), n);
    // Creation is tried only after ENOENT: a file or link in the way gives another errno and is
    // reported, never replaced. EEXIST from mkdirat means the folder appeared meanwhile, so the
    // open is simply repeated, again with O_NOFOLLOW.
    if (!fd.valid() && errno == ENOENT && create) {
        if (::mkdirat(fd_.get(), n.constData(), 0777) != 0 && errno != EEXIST)
            return SysError::last();
        fd = openFolderAt(fd_.get(), n);
    }
    if (!fd.valid())
        return SysError::last();
    out = HeldFolder(std::move(fd));
    return {};
}

SysError HeldFolder::createUniqueSubFolder(const QString& prefix, QString& name,
                                           HeldFolder& out) const {
    // Up to 101 random names are tried (attempts 0 to 100); only EEXIST, a taken name, leads to
    // another try.
    for (int attempt = 0;; ++attempt) {
        const QString candidate = prefix + uniqueSuffix();
        if (::mkdirat(fd_.get(), native(candidate).constData(), 0700) == 0) {
            name = candidate;
            // Reopened by name without create, so a link swapped in after mkdirat is refused
            // rather than followed.
            return openSubFolder(candidate, false, out);
        }
        if (errno != EEXIST || attempt == 100)
            return SysError::last();
    }
}

SysError HeldFolder::createFile(const QString& name, unsigned mode, WriteFile& out) const {
    // O_EXCL fails on any existing name, a link included even if it points nowhere, so nothing
    // that already exists is opened for writing.
    UniqueFd fd(::openat(fd_.get(), native(name).constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
    if (!fd.valid())
        return SysError::last();
    out = WriteFile(std::move(fd));
    return {};
}

SysError HeldFolder::moveTo(const QString& name, const HeldFolder& to,
                            const QString& newName) const {
    // The two names are taken relative to their own held folders; renameat fails with EXDEV when
    // those lie on different file systems.
    return resultOf(
        ::renameat(fd_.get(), native(name).constData(), to.fd_.get(), native(newName).constData()));
}

SysError HeldFolder::flushFile(const QString& name) const {
    // On Linux fsync works on a read-only descriptor; O_NOFOLLOW keeps a link there from sending
    // the flush to another file.
    const UniqueFd fd(
        ::openat(fd_.get(), native(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return SysError::last();
    return resultOf(::fsync(fd.get()));
}

SysError HeldFolder::flush() const {
    // EINVAL means this folder's file system cannot sync it, and is taken as success.
    return ::fsync(fd_.get()) == 0 || errno == EINVAL ? SysError() : SysError::last();
}

SysError HeldFolder::removeFile(const QString& name) const {
    // Flag 0 unlinks any non-folder, a link as itself, and fails on a folder; AT_REMOVEDIR below
    // removes only an empty folder.
    return resultOf(::unlinkat(fd_.get(), native(name).constData(), 0));
}

SysError HeldFolder::removeFolder(const QString& name) const {
    return resultOf(::unlinkat(fd_.get(), native(name).constData(), AT_REMOVEDIR));
}

} // namespace platform
