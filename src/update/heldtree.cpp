/*
 * Keeps open handles of folders below a root, keyed by their path relative to the root with "/" as
 * separator. The root is held under the empty key from construction on. folder() finds a handle or
 * opens it by first resolving its parent the same way, optionally creating the folder and
 * recording the ones it creates. removeEmptyFolders takes such a record and removes those folders
 * again, and flushAll flushes every held handle.
 */
#include "heldtree.h"

#include "common/failure.h"
#include "platform/fileinfo.h"

namespace update {

// "a/b/c" gives "a/b"; "a" gives the empty text, the root's key.
QString folderPartOf(const QString& relative) {
    const qsizetype cut = relative.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : relative.left(cut);
}

QString namePartOf(const QString& relative) {
    return relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
}

// Throws when the root cannot be opened, so a constructed tree always holds the root that the
// recursion in folder() ends at.
HeldTree::HeldTree(QString root) : root_(std::move(root)) {
    platform::HeldFolder folder;
    if (const platform::SysError e = platform::HeldFolder::open(root_, folder))
        throw Failure(Text::translate("Update", "The installation folder \"%1\" cannot be "
                                                "opened: %2")
                          .arg(root_, e.text()));
    held_.emplace(QString(), std::move(folder));
}

platform::SysError HeldTree::folder(const QString& relative, bool create,
                                    const platform::HeldFolder*& out, QStringList* created) {
    if (const auto found = held_.find(relative); found != held_.end()) {
        out = &found->second;
        return {};
    }
    const platform::HeldFolder* parent = nullptr;
    if (const platform::SysError e = folder(folderPartOf(relative), create, parent, created))
        return e;
    const QString name = namePartOf(relative);
    platform::HeldFolder::Kind kind{};
    // The kind is read before openSubFolder may create the folder, so only folders that were
    // missing beforehand are recorded as created.
    if (const platform::SysError e = parent->kindOf(name, kind))
        return e;
    platform::HeldFolder sub;
    if (const platform::SysError e = parent->openSubFolder(name, create, sub))
        return e;
    // The recursion records a parent before its child, so created lists folders outermost first.
    if (kind == platform::HeldFolder::Kind::Missing && created != nullptr)
        *created << relative;
    out = &held_.emplace(relative, std::move(sub)).first->second;
    return {};
}

QString HeldTree::pathOf(const QString& relative) const {
    return relative.isEmpty() ? root_
                              : root_ + platform::sep() +
                                    QString(relative).replace(QLatin1Char('/'), platform::sep());
}

void HeldTree::removeEmptyFolders(const QStringList& folders) {
    // Walked backwards so that children are removed before their parents.
    for (qsizetype i = folders.size(); i-- > 0;) {
        const QString& made = folders[i];
        const platform::HeldFolder* parent = nullptr;
        // The parent is looked up without creating anything. The handle is forgotten only when the
        // removal succeeds; a folder that cannot be removed, for example because it is not empty,
        // stays held.
        if (!folder(folderPartOf(made), false, parent) && !parent->removeFolder(namePartOf(made)))
            held_.erase(made);
    }
}

void HeldTree::flushAll() const {
    // Flush errors are ignored.
    for (const auto& [relative, folder] : held_)
        (void)folder.flush();
}

} // namespace update
