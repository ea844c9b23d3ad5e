#pragma once
// The third phase of an installation, the only time that programs are closed: the journal is
// written, the programs whose files change are terminated, and each file is renamed aside and
// its new version renamed into place. A failure puts every file back.

#include "common/text.h"
#include "heldtree.h"
#include "programstop.h"
#include "runevents.h"
#include "swapjournal.h"

#include <QStringList>

#include <optional>

namespace update {

class Swap {
  public:
    // prepared: what prepareSwap() gave; programs: the programs it replaces.
    Swap(HeldTree& tree, SwapJournal prepared, QStringList programs, RunEvents* events);

    // Raises a Failure that names the program or the file that stopped it and says how putting
    // the files back ended; the temporaries are gone then.
    void run();

    // The commit: every folder put on the disk, then the journal removed (when that fails,
    // everything is put back and a Failure raised). Then the old versions go; one still in use
    // stays for a later run's leftover clean-up.
    void flush() const { tree_.flushAll(); }
    void removeJournal();
    void removeAside();

    // After a failure once the swap has run: puts every file back and raises a Failure of what
    // happened and how putting the files back ended.
    [[noreturn]] void rollBackAndFail(const Text& what);

    // Whether a running copy of program has been terminated for the swap.
    [[nodiscard]] bool terminated(const QString& program) const {
        return stop_ && stop_->terminated(program);
    }

  private:
    void renameAll();

    HeldTree& tree_;
    SwapJournal journal_;
    QStringList programs_;
    RunEvents* events_;
    std::optional<ProgramStop> stop_;
};

} // namespace update
