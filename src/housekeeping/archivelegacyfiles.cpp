#include "archivelegacyfiles.h"

#include "common/runvalues.h"
#include "files/deletedirectory.h"
#include "platform/filecopy.h"
#include "platform/fileinfo.h"
#include "platform/removal.h"

#include <array>

namespace housekeeping {

void archiveLegacyFiles(ToolWindow& window, const RunValues& values) {
    static const std::array<QLatin1String, 7> files = {
        QLatin1String("saat.txt"),      QLatin1String("menu.txt"),   QLatin1String("kagit.txt"),
        QLatin1String("instagram.txt"), QLatin1String("yazici.txt"), QLatin1String("inpos.txt"),
        QLatin1String("baglanti.txt")};
    for (const QLatin1String name : files) {
        const QString source = platform::currentFolder() + platform::sep() + name;
        if (!platform::copyFileReplacing(source, values.OldTextDir + name))
            (void)platform::deleteFile(source);
    }
    files::DeleteDirectory(window, values.UpdateDir);
}

} // namespace housekeeping
