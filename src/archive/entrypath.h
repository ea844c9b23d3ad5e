#pragma once
// Where an archive entry may be written.

#include <QStringList>
#include <optional>

// The folders and the file name of an entry's stored path, to be placed below the extraction
// folder; nothing when the path does not stay inside it: an empty or absolute path, a drive,
// or a ".." step anywhere. "/" and "\" both separate folders, as on the system the packages
// are made for; empty and "." steps are dropped.
std::optional<QStringList> entryPathInside(const QString& storedName);
