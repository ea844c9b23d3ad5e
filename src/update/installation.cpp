/*
 * Runs the install phases in order over a HeldTree rooted at the installation folder. First
 * prepareSwap() builds the journal and program list, then the swap statuses are shown, Swap::run()
 * puts the files in place, and commit() records the release and removes the journal. If the swap
 * fails after this run terminated the tavlin program, that program is started again before the
 * failure goes on. After a commit the program is started unless a copy already runs from the
 * folder, and the set-aside files are removed last.
 */
#include "installation.h"

#include "common/failure.h"
#include "common/toolwindow.h"
#include "config/installstate.h"
#include "installationfolder.h"
#include "killtask.h"
#include "packages.h"
#include "platform/fileinfo.h"
#include "swap.h"
#include "updatehost.h"

namespace update {

namespace {

const QString tavlin = QLatin1String(packages::tavlinProgram);

// Flushed, recorded, and committed by the journal's removal; a failure before that puts every
// file back.
void commit(Swap& swap, const UpdateRunContext& c, std::optional<quint64> release) {
    swap.flush();
    try {
        if (release)
            recordInstalledRelease(c.statePath, *release);
    } catch (const Failure& f) {
        swap.rollBackAndFail(f.text());
    }
    swap.removeJournal();
}

// A second copy beside a running till is never started; one that may be running from the
// folder, though it cannot be checked, counts.
bool tavlinRunsFrom(const QString& folder) {
    const RunningCopies copies = findRunningCopies(tavlin, folder);
    return !copies.processes.empty() || !copies.unreachable.empty();
}

} // namespace

void installRelease(UpdateRunContext& c, ServedWindow& window,
                    const std::vector<ReleaseFile>& files, const QStringList& swapStatuses,
                    std::optional<quint64> release) {
    const QString here = installationFolder();
    const QString tavlinPath = here + platform::sep() + tavlin;
    HeldTree tree(here);
    QStringList programs;
    SwapJournal prepared;
    runServingWindow(window, [&] { prepared = prepareSwap(tree, files, programs); });
    for (const QString& text : swapStatuses) {
        c.window.setStatusText(text);
        // processMessages() lets each status text show before the next one replaces it.
        window.processMessages();
    }
    Swap swap(tree, std::move(prepared), std::move(programs), c.events);
    try {
        runServingWindow(window, [&] {
            swap.run();
            commit(swap, c, release);
        });
    } catch (const Failure& f) {
        // A failure is rethrown unchanged when the tavlin program was not terminated by this swap.
        if (!swap.terminated(tavlin))
            throw;
        if (const platform::SysError e = c.host.startProgram(tavlinPath))
            throw Failure(f.text() + Text::translate("Update", " The Tavlin program \"%1\" could "
                                                               "not be started again: %2")
                                         .arg(tavlinPath, e.text()));
        throw;
    }
    // A default SysError means there is nothing to report. The start is skipped when a copy runs,
    // or may run, from the folder.
    const platform::SysError started =
        tavlinRunsFrom(here) ? platform::SysError() : c.host.startProgram(tavlinPath);
    c.window.setStatusText(QStringLiteral("İndirmeler Tamamlandı"));
    window.processMessages();
    c.window.setButtonEnabled(ToolButton::Button4, true);
    // The set-aside files are removed after the button is enabled, and a failed program start is
    // raised only after that.
    runServingWindow(window, [&] { swap.removeAside(); });
    if (started)
        throw Failure(Text::translate("Update", "The update was installed, but the Tavlin program "
                                                "\"%1\" could not be started: %2")
                          .arg(tavlinPath, started.text()));
}

} // namespace update
