/*
 * Moves the legacy text files into the archive folder, then removes the update folder.
 */
#include "archivelegacyfiles.h"

#include "common/runvalues.h"
#include "files/deletedirectory.h"
#include "platform/filecopy.h"
#include "platform/fileinfo.h"
#include "platform/removal.h"
#include "settings/legacyfiles.h"

namespace housekeeping {

void archiveLegacyFiles(ToolWindow& window, const RunValues& values) {
    // i-- > 0 counts from size-1 down to 0 without unsigned wrap, giving the reverse order.
    for (std::size_t i = legacyfiles::all.size(); i-- > 0;) {
        const QLatin1String name(legacyfiles::all[i]);
        const QString source = platform::currentFolder() + platform::sep() + name;
        // A falsy result means the copy worked, and only then is the source deleted; the
        // deletion's result is ignored.
        if (!platform::copyFileReplacing(source, values.OldTextDir + name))
            (void)platform::deleteFile(source);
    }
    files::DeleteDirectory(window, values.UpdateDir);
}

} // namespace housekeeping
