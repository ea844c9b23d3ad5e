#pragma once
// The running processes, and ending one of them.

#include "syserror.h"
#include "uniquefd.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

namespace platform {

struct ProcessEntry {
    qint64 id = 0;
    // The program file as the system lists it: a full path where it tells one, else a name.
    QString image;
};

// Every process the system lists.
std::vector<ProcessEntry> listProcesses();

// A process held by a handle of ours: while it is held, its id cannot pass to another process
// unseen, so what is read and done through the hold concerns that process only.
class HeldProcess {
  public:
    HeldProcess() = default;

    static SysError open(qint64 id, HeldProcess& out);
    // The failure of open() for an id that no process has (any more).
    static bool isNoSuchProcess(SysError error);
    [[nodiscard]] qint64 id() const { return id_; }
    // Its program file, read through the hold; empty once it has ended or cannot be read.
    [[nodiscard]] QString image() const;
    // Whether this user may end it, asked without ending it.
    SysError mayTerminate() const;
    // Ends it at once (SIGKILL; TerminateProcess on Windows).
    SysError terminate() const;
    // It has ended (its parent may not have collected it yet).
    [[nodiscard]] bool hasEnded() const;

  private:
    friend void awaitEnd(std::vector<HeldProcess>& processes, std::chrono::milliseconds limit);
    qint64 id_ = 0;
#ifdef _WIN32
    struct CloseHandle {
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, CloseHandle> handle_;
#else
    UniqueFd pidfd_;
#endif
};

// Waits until every one of the processes has ended or the time is up.
void awaitEnd(std::vector<HeldProcess>& processes, std::chrono::milliseconds limit);

} // namespace platform
