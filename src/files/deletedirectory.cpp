#include "deletedirectory.h"

#include "common/toolwindow.h"
#include "platform/fileinfo.h"
#include "platform/folderlisting.h"
#include "platform/heldfolder.h"

namespace files {

namespace {

using platform::HeldFolder;

QString withoutTrailingPunctuation(QString text) {
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\r' ||
                               text.back() == u'\n' || text.back() == u'.'))
        text.chop(1);
    return text;
}

// Every folder of one walk: the one it is held by, its name there, and its path as shown.
struct Place {
    const HeldFolder& parent;
    QString name;
    QString path;
};

class Walk {
  public:
    Walk(ToolWindow& window, quint64 device) : window_(window), device_(device) {}

    void removeTree(const Place& place) const {
        {
            HeldFolder folder;
            // Opened without following a link: a folder swapped for a link since it was seen
            // is removed as the link it now is.
            const platform::SysError error = place.parent.openSubFolder(place.name, false, folder);
            if (error.isNotAFolder()) {
                (void)place.parent.removeFile(place.name);
                return;
            }
            if (error)
                return; // cannot be listed: left as it is, its parents report it
            removeEntries(folder, place.path);
        }
        removeFolder(place);
    }

  private:
    void removeEntries(const HeldFolder& folder, const QString& path) const {
        platform::FolderListing listing(folder);
        QString name;
        while (listing.next(name)) {
            HeldFolder::Entry entry;
            if (folder.entryOf(name, entry))
                continue;
            const Place child{folder, name, path + platform::sep() + name};
            if (entry.kind != HeldFolder::Kind::Folder)
                (void)folder.removeFile(name);
            else if (entry.device != device_)
                removeFolder(child); // another file system mounted here is never entered
            else
                removeTree(child);
        }
    }

    void removeFolder(const Place& place) const {
        if (const platform::SysError error = place.parent.removeFolder(place.name))
            window_.showMessageBox(Text::translate("Files", "CANT DELETE EMPTY DIRECTORY:%1 %2")
                                       .arg(place.path, withoutTrailingPunctuation(error.text())));
    }

    ToolWindow& window_;
    quint64 device_;
};

} // namespace

void DeleteDirectory(ToolWindow& window, const QString& Name) {
    QString path = Name;
    while (path.size() > 1 && platform::isSeparator(path.back()))
        path.chop(1);
    qsizetype slash = path.size() - 1;
    while (slash >= 0 && !platform::isSeparator(path.at(slash)))
        --slash;
    const QString name = path.mid(slash + 1);
    const QString parentPath = slash < 0    ? QStringLiteral(".")
                               : slash == 0 ? platform::sep()
                                            : path.left(slash);
    HeldFolder parent;
    HeldFolder::Entry entry;
    if (name.isEmpty() || HeldFolder::open(parentPath, parent) || parent.entryOf(name, entry))
        return;
    if (entry.kind == HeldFolder::Kind::Link)
        (void)parent.removeFile(name); // the link goes, whatever it points to stays
    else if (entry.kind == HeldFolder::Kind::Folder)
        Walk(window, entry.device).removeTree({parent, name, Name});
}

} // namespace files
