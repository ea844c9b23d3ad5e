/*
 * Deletes a folder tree depth first, deleting files and recursing into subfolders, then removes
 * each folder once it has been emptied. Each folder that cannot be removed is reported with the
 * system's error text.
 */
#include "deletedirectory.h"

#include "common/toolwindow.h"
#include "platform/fileinfo.h"
#include "platform/folderlisting.h"
#include "platform/removal.h"

namespace update {

namespace {

// Strips trailing spaces, CR, LF and dots from the system text, so "x.\r\n" becomes "x" inside the
// one-line message.
QString withoutTrailingPunctuation(QString text) {
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\r' ||
                               text.back() == u'\n' || text.back() == u'.'))
        text.chop(1);
    return text;
}

} // namespace

void DeleteDirectory(ToolWindow& window, const QString& Name) {
    {
        platform::FolderListing listing(Name);
        if (!listing.isOpen())
            return;
        platform::FolderListing::Entry entry;
        while (listing.next(entry)) {
            // "." and ".." are skipped; recursing into them would walk the folder itself or its
            // parent.
            if (entry.isFolder && (entry.name == u"." || entry.name == u".."))
                continue;
            const QString child = Name + platform::sep() + entry.name;
            if (entry.isFolder)
                DeleteDirectory(window, child);
            else
                platform::deleteFile(child);
        }
    }
    if (const int error = platform::removeFolder(Name))
        window.showMessageBox(QStringLiteral("CANT DELETE EMPTY DIRECTORY:") + Name +
                              QLatin1Char(' ') +
                              withoutTrailingPunctuation(platform::systemErrorText(error)));
}

} // namespace update
