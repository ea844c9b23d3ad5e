/*
 * Undoes a swap from its journal. rollBack walks the journal's files from last to first, puts each
 * one back and notes the first error, then removes the empty folders made for the swap and flushes
 * the tree. rollBackInterruptedSwap runs at start-up: it reads the journal in the installation
 * folder, rolls it back, deletes the journal only when every file was put back, and builds the
 * operator's text.
 */
#include "rollback.h"

#include "common/failure.h"
#include "files/inputfile.h"
#include "log/runlog.h"
#include "platform/removal.h"
#include "swaprename.h"

namespace update {

namespace {

using platform::HeldFolder;

// A kind that cannot be read counts as absent.
bool isThere(const HeldFolder& folder, const QString& name) {
    HeldFolder::Kind kind{};
    return !folder.kindOf(name, kind) && kind != HeldFolder::Kind::Missing;
}

void logPutBack(const QString& target, const platform::SysError& error, const char* done) {
    runlog::event(
        error ? QStringLiteral("roll-back: %1 could not be put back (%2)").arg(target, error.text())
              : QStringLiteral("roll-back: %1: %2").arg(target, QLatin1String(done)));
}

platform::SysError rollBackFile(const HeldFolder& folder, const SwapFile& f, RunEvents* events) {
    const QString name = namePartOf(f.target);
    platform::SysError error;
    if (!f.aside.isEmpty()) {
        // An aside that is absent leaves the file untouched; only the temporary is removed below.
        if (isThere(folder, f.aside)) {
            error = renameInSwap(folder, f.aside, name, f.target, RunEvents::Rename::back, events);
            logPutBack(f.target, error, "previous version back");
        }
    } else if (!isThere(folder, f.temporary) && isThere(folder, name)) {
        error = folder.removeFile(name);
        logPutBack(f.target, error, "new file removed");
    }
    // A leftover temporary is removed whatever happened above, and a failure to remove it is not
    // reported.
    if (isThere(folder, f.temporary))
        (void)folder.removeFile(f.temporary);
    return error;
}

Text cutShort(const QString& journal) {
    return Text::translate("Update", "An update was cut short while it replaced the installed "
                                     "files (its journal \"%1\" remained).")
        .arg(journal);
}

} // namespace

std::optional<FileFailure> rollBack(HeldTree& tree, const SwapJournal& journal, RunEvents* events) {
    runlog::event(QStringLiteral("roll-back of the swap in %1").arg(tree.root()));
    std::optional<FileFailure> first;
    // Counts down from the last file, undoing the swap in reverse order.
    for (std::size_t i = journal.files.size(); i-- > 0;) {
        const SwapFile& f = journal.files[i];
        const HeldFolder* folder = nullptr;
        platform::SysError error = tree.folder(folderPartOf(f.target), false, folder);
        if (!error)
            error = rollBackFile(*folder, f, events);
        if (error && !first)
            first = FileFailure{f.target, error};
    }
    // Folders go after the files, so folders made only for new files can be empty by then.
    tree.removeEmptyFolders(journal.createdFolders);
    tree.flushAll();
    runlog::event(first ? QStringLiteral("roll-back ended incomplete")
                        : QStringLiteral("roll-back ended: every file is as before"));
    return first;
}

Text rollBackOutcome(const HeldTree& tree, const std::optional<FileFailure>& failure) {
    if (!failure)
        return Text::translate("Update",
                               "Every file that it had replaced has its previous version again.");
    return Text::translate("Update", "Putting the previous version of \"%1\" back failed (%2); "
                                     "the program tries again when it starts next.")
        .arg(tree.pathOf(failure->target), failure->error.text());
}

Recovery rollBackInterruptedSwap(const QString& installationFolder) {
    const QString path = journalPath(installationFolder);
    Recovery r;
    // Only notFound means there is no journal; any other open error is taken as a journal to
    // handle.
    if (platform::ReadFile probe;
        platform::ReadFile::open(path, probe).code() == platform::SysError::notFound().code())
        return r;
    r.found = true;
    runlog::event(QStringLiteral("journal of a swap cut short found: %1").arg(path));
    std::optional<SwapJournal> journal;
    Text why = Text::translate("Update", "it is not a journal of this program");
    try {
        // A journal that parses to nullopt keeps the default reason. A Failure from reading,
        // parsing or the tree replaces it.
        journal = parseJournal(InputFile(path).readAll());
        HeldTree tree(installationFolder);
        if (journal) {
            const auto failure = rollBack(tree, *journal);
            r.complete = !failure;
            r.text = cutShort(path) + Text(QStringLiteral(" ")) + rollBackOutcome(tree, failure);
        }
    } catch (const Failure& f) {
        journal.reset();
        why = f.text();
    }
    if (!journal) {
        r.text = cutShort(path) +
                 Text::translate("Update", " It cannot be read (%1), so the installed files may "
                                           "be a mix of two releases. Remove the journal, then "
                                           "install the update again.")
                     .arg(why);
        return r;
    }
    // An incomplete roll-back keeps the journal, so the next start tries again. A journal that
    // cannot be deleted makes the recovery incomplete.
    if (r.complete) {
        if (const platform::SysError e = platform::deleteFile(path)) {
            r.complete = false;
            r.text = r.text +
                     Text::translate("Update", " The journal cannot be removed: %1.").arg(e.text());
            return r;
        }
        r.text = r.text + Text::translate("Update", " Press \"Dosyaları İndir\" to install the "
                                                    "update again.");
    }
    return r;
}

} // namespace update
