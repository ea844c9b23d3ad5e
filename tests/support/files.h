#pragma once
// File-system helpers that tests share: whole-file reads, folder listings, modes.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// The whole content of a file, or nothing when it cannot be read.
QByteArray readWholeFile(const QString& path);

// The names in one folder, hidden ones included, sorted.
QStringList folderEntries(const QString& folder);

// Every path below root that the filters take, relative to root and sorted, hidden ones
// included; links are listed, not followed.
QStringList treeBelow(const QString& root, QDir::Filters filters = QDir::AllEntries);

// Makes link a symbolic link to target (a folder link when target is a folder); false when
// the system refuses.
bool makeSymLink(const QString& target, const QString& link);

// The system lets this user make symbolic links: Linux does; Windows only with a right that
// few accounts hold, and wine not at all.
bool symLinksAvailable();
inline constexpr const char* noSymLinks = "the system makes no symbolic links for this user";

// Sets a path's permission bits; a test cannot go on when that fails.
void setMode(const QString& path, mode_t mode);
