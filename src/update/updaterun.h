#pragma once
// One installation run of the update packages, as one transaction: every package fetched,
// checked and unpacked first; then the new files written beside the installed ones; then, in
// one short swap, the programs whose files change terminated and every file replaced by
// renames; any failure in the swap puts every file back. The Tavlin program is started at the
// end.

#include "archive/archivereader.h"
#include "runevents.h"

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
    QString programFilePath;             // the program's own file, in the installation folder
    RunEvents* events = nullptr;         // a test's view into the run; the program has none
};

// Runs the whole sequence. Without a usable public key, or in a current folder that is not the
// program's, it fails before touching anything. A failure while fetching, checking or
// preparing leaves every installed file (but the logo) as it was and terminates nothing; one in
// the swap puts every file back and starts the Tavlin program again when this run terminated
// it. Only a complete run records its release, shows the completion text, enables Button4 and
// starts the Tavlin program, unless that runs from the installation folder already.
void runUpdate(UpdateRunContext& context);
