#pragma once
// The journal of a swap: which files it replaces, and under which names of ours their new and
// old versions wait. It lies beside the program while the swap goes on, written and put on the
// disk before the first rename and removed once the swap is committed, so that a swap cut
// short (the process killed, the power gone) can be rolled back when the program starts again.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace update {

// One file of the swap, below the installation folder with "/" between the parts. The names are
// of the form platform::ReplacementFile::isTemporaryName() tells, in the file's own folder.
struct SwapFile {
    QString target;
    QString temporary; // the new version until it is renamed into place
    QString aside;     // where the old version is renamed to; empty when there is none
};

struct SwapJournal {
    QStringList createdFolders; // made for new files, outermost first
    std::vector<SwapFile> files;
};

// The journal's name, in the installation folder.
inline constexpr const char* journalName = "tvayarlar-update.journal";
QString journalPath(const QString& installationFolder);

QByteArray journalText(const SwapJournal& journal);
// Nothing when text is not a journal of that form, with names of exactly those kinds.
std::optional<SwapJournal> parseJournal(const QByteArray& text);

// Writes the journal through a temporary file, on the disk with its folder entry before it
// returns; raises a Failure naming the file.
void writeJournal(const QString& installationFolder, const SwapJournal& journal);

} // namespace update
