/*
 * Writes the new version of each release file to a fresh temporary name beside its target,
 * skipping targets that are already equal byte for byte, then flushes every temporary to the disk.
 * prepareSwap runs one Preparation over the files in order and only then calls flushAll, so
 * nothing is flushed until every copy is written. Preparation appends to the journal and program
 * list it is given. Each failure leaves through fail as a Failure, and prepareSwap then passes the
 * journal built so far to discardPrepared before rethrowing.
 */
#include "preparation.h"

#include "common/failure.h"
#include "platform/readfile.h"
#include "platform/replacementfile.h"
#include "platform/writefile.h"

#include <cstring>
#include <vector>

namespace update {

namespace {

using platform::HeldFolder;
using platform::SysError;

constexpr qint64 blockSize = qint64{64} * 1024;

// Whether the two files hold the same bytes; false too when either cannot be read.
bool sameBytes(const QString& a, const QString& b) {
    platform::ReadFile first;
    platform::ReadFile second;
    // If either file fails to open, the two count as different, so the target is copied again
    // rather than skipped.
    if (platform::ReadFile::open(a, first) || platform::ReadFile::open(b, second))
        return false;
    std::vector<char> x(blockSize);
    std::vector<char> y(blockSize);
    // Compares block by block at equal offsets, and a read shorter than blockSize marks the end.
    // Two files of 65536 bytes match on the first pass; on the second both read 0 bytes, memcmp of
    // zero bytes succeeds, and 0 < blockSize gives true. Files of different length differ in n and
    // m at some block.
    for (qint64 offset = 0;; offset += blockSize) {
        qint64 n = 0;
        qint64 m = 0;
        if (first.readAt(offset, x.data(), blockSize, n) ||
            second.readAt(offset, y.data(), blockSize, m))
            return false;
        if (n != m || std::memcmp(x.data(), y.data(), std::size_t(n)) != 0)
            return false;
        if (n < blockSize)
            return true;
    }
}

// A name of ours that nothing in folder has yet.
QString freshName(const HeldFolder& folder, const QString& besides = {}) {
    // Draws names until one differs from besides and kindOf succeeds with Missing; a name whose
    // kind cannot be read is passed over too.
    for (;;) {
        QString name = platform::ReplacementFile::temporaryName();
        HeldFolder::Kind kind{};
        if (name != besides && !folder.kindOf(name, kind) && kind == HeldFolder::Kind::Missing)
            return name;
    }
}

SysError copyBytes(platform::ReadFile& in, platform::WriteFile& out) {
    std::vector<char> block(blockSize);
    for (;;) {
        qint64 n = 0;
        if (const SysError e = in.read(block.data(), blockSize, n))
            return e;
        // Close is reached only at the end of the input, and its error counts as a failed copy.
        if (n == 0)
            return out.close();
        if (const SysError e = out.write(block.data(), n))
            return e;
    }
}

// Writes the staged file into a new file of ours in folder, named temporary; nothing is left
// of it when that fails.
SysError writeCopy(const QString& staged, const HeldFolder& folder, QString& temporary) {
    platform::ReadFile in;
    unsigned mode = 0;
    if (const SysError e = platform::ReadFile::open(staged, in))
        return e;
    if (const SysError e = in.fileMode(mode))
        return e;
    temporary = freshName(folder);
    platform::WriteFile out;
    if (const SysError e = folder.createFile(temporary, mode, out))
        return e;
    const SysError e = copyBytes(in, out);
    if (e)
        (void)folder.removeFile(temporary);
    return e;
}

class Preparation {
  public:
    Preparation(HeldTree& tree, SwapJournal& prepared, QStringList& programs)
        : tree_(tree), prepared_(prepared), programs_(programs) {}

    void prepare(const ReleaseFile& f);
    void flushAll();

  private:
    [[noreturn]] void fail(const QString& target, const Text& reason, bool denied = false) const;
    [[noreturn]] void fail(const QString& target, SysError error) const;

    HeldTree& tree_;
    SwapJournal& prepared_;
    QStringList& programs_;
};

void Preparation::prepare(const ReleaseFile& f) {
    const HeldFolder* folder = nullptr;
    // Missing folders of the target are created here and listed in createdFolders, so that
    // discardPrepared and a roll-back can remove them again.
    if (const SysError e =
            tree_.folder(folderPartOf(f.target), true, folder, &prepared_.createdFolders))
        fail(f.target, e);
    const QString name = namePartOf(f.target);
    HeldFolder::Kind kind{};
    if (const SysError e = folder->kindOf(name, kind))
        fail(f.target, e);
    switch (kind) {
    case HeldFolder::Kind::Folder:
        fail(f.target, Text::translate("Update", "a folder stands in its place"));
    case HeldFolder::Kind::Link:
        fail(f.target,
             Text::translate("Update", "it is a link, and nothing is written through links"));
    case HeldFolder::Kind::Other:
        fail(f.target, Text::translate("Update", "it is not a regular file"));
    case HeldFolder::Kind::File:
        // An equal file returns before the journal or the program list is touched, so its program
        // is not stopped for it.
        if (sameBytes(f.staged, tree_.pathOf(f.target)))
            return;
        break;
    case HeldFolder::Kind::Missing:
        break;
    }
    QString temporary;
    if (const SysError e = writeCopy(f.staged, *folder, temporary))
        fail(f.target, e);
    // An aside name is only chosen here, not created, and it is kept distinct from the temporary.
    // A missing target gets an empty aside, which roll-back reads as a new file to remove.
    const QString aside =
        kind == HeldFolder::Kind::File ? freshName(*folder, temporary) : QString();
    // Pushed only after writeCopy has succeeded, so the journal lists only temporaries that were
    // written.
    prepared_.files.push_back({f.target, temporary, aside});
    // Each program appears once, in the order of its first changed file.
    if (!f.program.isEmpty() && !programs_.contains(f.program))
        programs_ << f.program;
}

void Preparation::flushAll() {
    for (const SwapFile& f : prepared_.files) {
        const HeldFolder* folder = nullptr;
        SysError e = tree_.folder(folderPartOf(f.target), false, folder);
        if (!e)
            e = folder->flushFile(f.temporary);
        if (e)
            fail(f.target, e);
    }
}

void Preparation::fail(const QString& target, const Text& reason, bool denied) const {
    Text text = Text::translate("Update", "The update cannot be installed: \"%1\" cannot be "
                                          "written (%2). No program, library or report template "
                                          "was changed.")
                    .arg(tree_.pathOf(target), reason);
    if (denied)
        text = text + Text::translate("Update", " This user may not write in \"%1\": start the "
                                                "program as a user who may (on Windows, as "
                                                "administrator).")
                          .arg(tree_.pathOf(folderPartOf(target)));
    throw Failure(text);
}

void Preparation::fail(const QString& target, SysError error) const {
    // A refusal is recognised by comparing the error's code with accessDenied's code.
    fail(target, Text(error.text()), error.code() == SysError::accessDenied().code());
}

} // namespace

SwapJournal prepareSwap(HeldTree& tree, const std::vector<ReleaseFile>& files,
                        QStringList& programs) {
    SwapJournal prepared;
    Preparation preparation(tree, prepared, programs);
    // catch (...) covers any exception, not only Failure: the temporaries and the folders that
    // were made are removed, then the exception is rethrown.
    try {
        for (const ReleaseFile& f : files)
            preparation.prepare(f);
        preparation.flushAll();
    } catch (...) {
        discardPrepared(tree, prepared);
        throw;
    }
    return prepared;
}

// Removal errors are ignored. Folders go after the files, so a folder made only for new files can
// be empty by then.
void discardPrepared(HeldTree& tree, const SwapJournal& prepared) {
    for (const SwapFile& f : prepared.files) {
        const HeldFolder* folder = nullptr;
        if (!tree.folder(folderPartOf(f.target), false, folder))
            (void)folder->removeFile(f.temporary);
    }
    tree.removeEmptyFolders(prepared.createdFolders);
}

} // namespace update
