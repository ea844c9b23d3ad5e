#pragma once
// The phases of an installation run after every package has been fetched, checked and
// unpacked: prepare, swap, commit (preparation.h, swap.h), and the start of the Tavlin program.

#include "preparation.h"
#include "runservingwindow.h"
#include "updaterun.h"

#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace update {

// Installs the files, showing swapStatuses (the packages' "… Kopyalanıyor" texts) right before
// the swap, and records release once they are all in place. Raises the failure of a phase; when
// this run terminated the Tavlin program, it is started again first.
void installRelease(UpdateRunContext& c, ServedWindow& window,
                    const std::vector<ReleaseFile>& files, const QStringList& swapStatuses,
                    std::optional<quint64> release);

} // namespace update
