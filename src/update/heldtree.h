#pragma once
// The installation folder and the folders below it that an installation writes in, each
// opened once and never through a link (platform::HeldFolder), so that whatever is put in the
// way while the run goes on cannot lead a write somewhere else.

#include "platform/heldfolder.h"

#include <QString>
#include <QStringList>

#include <map>

namespace update {

// A path below the installation folder, "/" between the parts: the folder part ("" for the
// installation folder itself) and the last part.
QString folderPartOf(const QString& relative);
QString namePartOf(const QString& relative);

class HeldTree {
  public:
    // Raises a Failure naming the folder when it cannot be opened.
    explicit HeldTree(QString root);

    // The folder below the root. With create, missing folders are made, and their paths noted in
    // created, outermost first.
    platform::SysError folder(const QString& relative, bool create,
                              const platform::HeldFolder*& out, QStringList* created = nullptr);
    [[nodiscard]] const QString& root() const { return root_; }
    // The path as the operator reads it: the root, then the parts, with the system's separator.
    [[nodiscard]] QString pathOf(const QString& relative) const;
    // Removes those of the folders (outermost first, as folder() notes them) that are empty.
    void removeEmptyFolders(const QStringList& folders);
    // Puts the entries of every folder opened so far on the disk.
    void flushAll() const;

  private:
    QString root_;
    std::map<QString, platform::HeldFolder> held_;
};

} // namespace update
