#pragma once
// One installation run of the update packages: download, verify, unpack, terminate what is
// replaced, install, and start the Tavlin program.

#include "archivereader.h"

#include <QString>
#include <memory>

class ToolWindow;
class UpdateHost;
struct RunValues;

struct UpdateRunContext {
    ToolWindow& window;
    UpdateHost& host;
    const RunValues& values;
    std::unique_ptr<I7zInArchive>& Arch; // the window's reader, replaced by every run
    QString publicKey;                   // the publisher's minisign key
    QString statePath{};                 // the installation's state file (installed release)
};

// Runs the whole sequence. A failed stage ends the run with its (latest) failure; only a run
// without failure shows the completion text, enables Button4 and starts the program.
void runUpdate(UpdateRunContext& context);
