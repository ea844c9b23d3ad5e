/*
 * On each attempt the events are asked before the system, so an answer given by a test is retried
 * like a system error while the file is in use.
 */
#include "swaprename.h"

#include "platform/renameretry.h"

namespace update {

platform::SysError renameInSwap(const platform::HeldFolder& folder, const QString& from,
                                const QString& to, const QString& target, RunEvents::Rename step,
                                RunEvents* events) {
    return platform::retryWhileInUse([&] {
        if (events != nullptr)
            if (const platform::SysError e = events->renaming(target, step))
                return e;
        return folder.moveTo(from, folder, to);
    });
}

} // namespace update
