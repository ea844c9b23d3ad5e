/*
 * Processes are found by walking the all-digit entries of /proc and naming each from its exe link,
 * or from its comm file when the link cannot be read. A match is opened as a pidfd, its name is
 * checked again, and SIGKILL is sent through the pidfd. The pidfds of signalled processes are kept
 * so awaitEnd can poll them until the processes end. result is rewritten at every match, so only
 * the last matching process decides it.
 */
#include "killtask.h"

#include "imagename.h"
#include "uniquefd.h"

#include <QByteArray>
#include <QFile>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <vector>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace platform {

namespace {

// readlink adds no terminator and does not report the full length, so a result filling the buffer
// may be cut short; the buffer doubles until the answer is shorter. Any failure gives an empty
// array.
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
    UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return {};
    std::array<char, 256> buf{};
    ssize_t n = 0;
    // One read of at most 256 bytes, repeated only when a signal interrupted it.
    do
        n = ::read(fd.get(), buf.data(), buf.size());
    while (n < 0 && errno == EINTR);
    return n > 0 ? QByteArray(buf.data(), n) : QByteArray();
}

// Empty when the process is gone or tells nothing.
QString imageName(const QByteArray& pid) {
    const QByteArray proc = "/proc/" + pid;
    QByteArray exe = readLink(proc + "/exe");
    if (!exe.isEmpty()) {
        // The link text gains " (deleted)", 10 characters, when the executable was removed or
        // replaced while running; it is chopped so the name still matches.
        if (exe.endsWith(" (deleted)"))
            exe.chop(10);
        return QFile::decodeName(exe.mid(exe.lastIndexOf('/') + 1));
    }
    // Used for kernel threads and processes whose exe link cannot be read, such as another user's;
    // comm ends in a newline.
    QByteArray comm = readSmallFile(proc + "/comm");
    if (comm.endsWith('\n'))
        comm.chop(1);
    return QFile::decodeName(comm);
}

// Only names made of digits alone are processes; "self" and the other /proc entries are skipped,
// and an empty name is refused.
bool isProcessId(const char* name) {
    if (*name == '\0')
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

// Waits until every process behind the pidfds has ended or the time is up.
void awaitEnd(std::vector<UniqueFd>& pending, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers all pidfds; each pass polls every pending one at once with the time
    // left, and ends when that time is 0 ms or less.
    const auto deadline = Clock::now() + limit;
    while (!pending.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return;
        std::vector<pollfd> fds;
        fds.reserve(pending.size());
        for (const UniqueFd& fd : pending)
            fds.push_back({fd.get(), POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        // EINTR only repeats the loop with the time recomputed; any other poll error stops the
        // waiting.
        if (ready < 0 && errno != EINTR)
            return;
        // A pidfd turns readable when its process ends, and any nonzero revents, an error bit
        // included, drops it; walking from the end keeps the indices still to visit in place.
        for (std::size_t i = fds.size(); i-- > 0;)
            if (fds[i].revents != 0)
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace

qint32 KillTask(const QString& exeFileName) {
    qint32 result = 0;
    std::vector<UniqueFd> killed;
    {
        // The directory stream is closed at the end of this block, before the waiting starts.
        const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), &::closedir);
        if (!proc)
            return 0;
        while (const dirent* entry = ::readdir(proc.get())) {
            if (!isProcessId(entry->d_name))
                continue;
            const QByteArray pid(entry->d_name);
            const QString name = imageName(pid);
            if (name.isEmpty() || !imageNameMatches(name, exeFileName))
                continue;
            // The name is read again once the pidfd holds the process: had the id passed to
            // another process in between, either that one's name is checked here, or the
            // signal finds the pidfd's process gone; no other process is ever hit.
            UniqueFd pidfd(::pidfd_open(static_cast<pid_t>(pid.toLong()), 0));
            if (!pidfd.valid() || !imageNameMatches(imageName(pid), exeFileName)) {
                result = 0;
                continue;
            }
            // The signal reaches only the process the pidfd was opened on; if that one has already
            // ended, the call fails and result becomes 0.
            if (::pidfd_send_signal(pidfd.get(), SIGKILL, nullptr, 0) == 0) {
                result = 1;
                killed.push_back(std::move(pidfd));
            } else {
                result = 0;
            }
        }
    }
    // Only processes whose signal was accepted are waited for.
    awaitEnd(killed, std::chrono::seconds(5));
    return result;
}

} // namespace platform
