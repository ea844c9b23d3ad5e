/*
 * Swap carries out a prepared journal. run() sets up the program stop and writes the journal, and
 * throws away the prepared temporaries if either fails. It then terminates the programs and
 * renames each file aside and its new version into place. Any Failure from then on goes through
 * rollBackAndFail(), which puts the files back, removes the journal only when that succeeded and
 * raises. flush(), removeJournal() and removeAside() follow a successful run() in that order.
 */
#include "swap.h"

#include "common/failure.h"
#include "log/runlog.h"
#include "preparation.h"
#include "rollback.h"
#include "swaprename.h"

#include <QFileInfo>

namespace update {

namespace {

using platform::HeldFolder;

[[noreturn]] void cannotReplace(const HeldTree& tree, const QString& target,
                                platform::SysError error) {
    throw Failure(Text::translate("Update", "The update could not be installed: \"%1\" could "
                                            "not be replaced (%2).")
                      .arg(tree.pathOf(target), error.text()));
}

// Read after the rename into place, so the size is that of the new version.
void logInstalled(const HeldTree& tree, const QString& target) {
    runlog::event(QStringLiteral("installed: %1, %2 bytes")
                      .arg(target, QString::number(QFileInfo(tree.pathOf(target)).size())));
}

} // namespace

Swap::Swap(HeldTree& tree, SwapJournal prepared, QStringList programs, RunEvents* events)
    : tree_(tree), journal_(std::move(prepared)), programs_(std::move(programs)), events_(events) {}

void Swap::run() {
    // Nothing has been renamed yet, so dropping the prepared files is enough; any exception is
    // rethrown unchanged.
    try {
        stop_.emplace(programs_, tree_.root());
        writeJournal(tree_.root(), journal_);
    } catch (...) {
        discardPrepared(tree_, journal_);
        throw;
    }
    try {
        stop_->terminate(events_);
        renameAll();
    } catch (const Failure& f) {
        rollBackAndFail(f.text());
    }
}

void Swap::renameAll() {
    // Files are handled in journal order; when one fails, the ones before it are already in place
    // and are put back by the roll-back.
    for (const SwapFile& f : journal_.files) {
        const HeldFolder* folder = nullptr;
        if (const platform::SysError e = tree_.folder(folderPartOf(f.target), false, folder))
            cannotReplace(tree_, f.target, e);
        const QString name = namePartOf(f.target);
        // An empty aside means no old version exists, so only the rename into place is made.
        if (!f.aside.isEmpty())
            if (const platform::SysError e = renameInSwap(*folder, name, f.aside, f.target,
                                                          RunEvents::Rename::aside, events_))
                cannotReplace(tree_, f.target, e);
        if (const platform::SysError e = renameInSwap(*folder, f.temporary, name, f.target,
                                                      RunEvents::Rename::intoPlace, events_))
            cannotReplace(tree_, f.target, e);
        logInstalled(tree_, f.target);
    }
}

void Swap::removeJournal() {
    const HeldFolder* root = nullptr;
    platform::SysError e = tree_.folder(QString(), false, root);
    if (!e)
        e = root->removeFile(QLatin1String(journalName));
    // While the journal stays, a later start would roll the swap back, so failing to remove it
    // rolls back now.
    if (e)
        rollBackAndFail(Text::translate("Update", "The update could not be installed: its "
                                                  "journal \"%1\" cannot be removed (%2).")
                            .arg(journalPath(tree_.root()), e.text()));
    (void)root->flush();
}

void Swap::removeAside() {
    for (const SwapFile& f : journal_.files) {
        const HeldFolder* folder = nullptr;
        // Best effort: a folder or removal error skips that file and goes on to the next.
        if (!f.aside.isEmpty() && !tree_.folder(folderPartOf(f.target), false, folder))
            (void)folder->removeFile(f.aside);
    }
}

void Swap::rollBackAndFail(const Text& what) {
    const auto failure = rollBack(tree_, journal_, events_);
    // After an incomplete roll-back the journal stays, so rollBackInterruptedSwap() at the next
    // start can try again.
    if (!failure) {
        const HeldFolder* root = nullptr;
        if (!tree_.folder(QString(), false, root) && !root->removeFile(QLatin1String(journalName)))
            (void)root->flush();
    }
    throw Failure(what + Text(QStringLiteral(" ")) + rollBackOutcome(tree_, failure));
}

} // namespace update
