#pragma once
// Ending the running copies of a program before its file is replaced.

#include "common/text.h"
#include "platform/processes.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace update {

// The rule for naming a program: the listed image's file name (after its last "/"), or the
// part of it after its last "\" or ":", equals exeFileName, ASCII letters compared without
// case, as Windows compares file names.
bool imageNameMatches(const QString& image, const QString& exeFileName);

// The running copies of a program.
struct RunningCopies {
    // Held, so that nothing else is reached through their ids; this user may terminate them.
    std::vector<platform::HeldProcess> processes;
    // Processes of the name that may be copies but cannot be held, checked or terminated by this
    // user (another user's, or one with higher rights), each as "process ID: reason".
    std::vector<Text> unreachable;
};

// The processes whose program file matches exeFileName and lies in folder itself (anywhere
// when folder is empty). One whose program file cannot be read, and so might lie there, is
// unreachable.
RunningCopies findRunningCopies(const QString& exeFileName, const QString& folder);

// Terminates the processes and waits up to five seconds for them to end; gives the first
// refusal, of a process that has not ended.
platform::SysError terminateAll(std::vector<platform::HeldProcess> processes);

// Terminates every running copy of exeFileName, in any folder, and waits for them as
// terminateAll() does. 1 when there was one and every copy was terminated; 0 when there was
// none, or one could not be.
qint32 KillTask(const QString& exeFileName);

} // namespace update
