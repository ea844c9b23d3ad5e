#include "processes.h"

#include "dirstream_posix.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace platform {

namespace {

QByteArray readLink(const QByteArray& path) {
    QByteArray target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.constData(), target.data(), target.size());
        if (n < 0)
            return {};
        if (n < target.size()) {
            target.truncate(n);
            return target;
        }
        target.resize(target.size() * 2);
    }
}

QByteArray readSmallFile(const QByteArray& path) {
    const UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return {};
    std::array<char, 256> buf{};
    ssize_t n = 0;
    do
        n = ::read(fd.get(), buf.data(), buf.size());
    while (n < 0 && errno == EINTR);
    return n > 0 ? QByteArray(buf.data(), n) : QByteArray();
}

// The program file of the process, or its short name when the file cannot be read (a kernel
// thread, or a process of another user); empty when it is gone.
QString imageOf(qint64 id) {
    const QByteArray proc = "/proc/" + QByteArray::number(id);
    QByteArray exe = readLink(proc + "/exe");
    if (!exe.isEmpty()) {
        if (exe.endsWith(" (deleted)"))
            exe.chop(10);
        return QFile::decodeName(exe);
    }
    QByteArray comm = readSmallFile(proc + "/comm");
    if (comm.endsWith('\n'))
        comm.chop(1);
    return QFile::decodeName(comm);
}

bool isProcessId(const char* name) {
    if (*name == '\0')
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

} // namespace

std::vector<ProcessEntry> listProcesses() {
    std::vector<ProcessEntry> processes;
    const DirStream proc(::opendir("/proc"));
    if (!proc)
        return processes;
    while (const dirent* entry = ::readdir(proc.get())) {
        if (!isProcessId(entry->d_name))
            continue;
        const qint64 id = QByteArray(entry->d_name).toLongLong();
        processes.push_back({id, imageOf(id)});
    }
    return processes;
}

SysError HeldProcess::open(qint64 id, HeldProcess& out) {
    UniqueFd pidfd(::pidfd_open(static_cast<pid_t>(id), 0));
    if (!pidfd.valid())
        return SysError::last();
    out.id_ = id;
    out.pidfd_ = std::move(pidfd);
    return {};
}

bool HeldProcess::isNoSuchProcess(SysError error) {
    return error.code() == ESRCH;
}

// Read by the id: had the id passed to another process, that one's file is what is read, and
// terminate() then finds the held process gone; no other process is ever hit.
QString HeldProcess::image() const {
    return imageOf(id_);
}

// Signal 0 is checked like any other and delivers nothing.
SysError HeldProcess::mayTerminate() const {
    return ::pidfd_send_signal(pidfd_.get(), 0, nullptr, 0) == 0 ? SysError() : SysError::last();
}

SysError HeldProcess::terminate() const {
    return ::pidfd_send_signal(pidfd_.get(), SIGKILL, nullptr, 0) == 0 ? SysError()
                                                                       : SysError::last();
}

bool HeldProcess::hasEnded() const {
    pollfd fd{pidfd_.get(), POLLIN, 0};
    return ::poll(&fd, 1, 0) == 1;
}

void awaitEnd(std::vector<HeldProcess>& processes, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    while (!processes.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return;
        std::vector<pollfd> fds;
        fds.reserve(processes.size());
        for (const HeldProcess& p : processes)
            fds.push_back({p.pidfd_.get(), POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return;
        for (std::size_t i = fds.size(); i-- > 0;)
            if (fds[i].revents != 0)
                processes.erase(processes.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace platform
