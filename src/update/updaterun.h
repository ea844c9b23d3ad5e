#pragma once
// One installation run of the update packages: download, verify, unpack, terminate what is
// replaced, install, and start the Tavlin program.

#include "archive/archivereader.h"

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
    QString configPath;                  // the configuration file that holds the key
    QString statePath;                   // the installation's state file (installed release)
    // Only programs whose files lie in this folder or below it are terminated; empty: any
    // program of the name. A test names its own folder, so that it leaves the programs of
    // other runs on the machine alone.
    QString terminationFolder{};
};

// Runs the whole sequence. Without a usable public key it fails before touching anything.
// A program is terminated only right before its verified, wholly extracted replacement is
// copied. A failed stage ends the run with its (latest) failure, after starting the Tavlin
// program again when this run terminated it; only a run without failure shows the completion
// text, enables Button4 and starts the program.
void runUpdate(UpdateRunContext& context);
