/*
 * Turns a SwapJournal into UTF-8 lines and back: a header line, then one tab-separated line per
 * created folder or file. Parsing is strict, and any odd line rejects the whole text.
 * writeJournal() parses its own text before writing, to refuse names that would not survive the
 * round trip. It then writes through a ReplacementFile, flushed before it replaces the journal.
 */
#include "swapjournal.h"

#include "common/failure.h"
#include "platform/fileinfo.h"
#include "platform/replacementfile.h"

#include <QByteArrayList>

namespace update {

namespace {

const QByteArray header = QByteArrayLiteral("tvayarlar swap journal 1");
const QByteArray folderLine = QByteArrayLiteral("folder");
const QByteArray fileLine = QByteArrayLiteral("file");

// A path below the installation folder that stays there: no empty, "." or ".." part, no other
// separator, and nothing that would break the journal's lines.
bool isPathBelow(const QString& path) {
    if (path.isEmpty())
        return false;
    // "a//b", "./a" and "a/../b" are all refused.
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        for (const QChar c : part)
            if (c == u'\\' || c.unicode() < 32)
                return false;
    }
    return true;
}

bool isOurName(const QString& name) {
    return platform::ReplacementFile::isTemporaryName(name);
}

} // namespace

QString journalPath(const QString& installationFolder) {
    return installationFolder + platform::sep() + QLatin1String(journalName);
}

QByteArray journalText(const SwapJournal& journal) {
    QByteArray text = header + '\n';
    for (const QString& folder : journal.createdFolders)
        text += folderLine + '\t' + folder.toUtf8() + '\n';
    for (const SwapFile& f : journal.files)
        text += fileLine + '\t' + f.target.toUtf8() + '\t' + f.temporary.toUtf8() + '\t' +
                f.aside.toUtf8() + '\n';
    return text;
}

std::optional<SwapJournal> parseJournal(const QByteArray& text) {
    QByteArrayList lines = text.split('\n');
    // Every line ends in '\n', so a complete text splits with an empty last element; a text cut
    // mid-line has a non-empty last element and is refused rather than read as a shorter journal.
    if (lines.size() < 2 || lines.front() != header || !lines.back().isEmpty())
        return std::nullopt;
    SwapJournal journal;
    // Skips the header and the empty element after the last newline.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QByteArrayList fields = lines[i].split('\t');
        QStringList values;
        // split() gives at least one field, so fields.front() is always there; values leaves out
        // the tag.
        for (qsizetype f = 1; f < fields.size(); ++f)
            values << QString::fromUtf8(fields[f]);
        if (fields.front() == folderLine && values.size() == 1 && isPathBelow(values[0])) {
            journal.createdFolders << values[0];
        } else if (fields.front() == fileLine && values.size() == 3 && isPathBelow(values[0]) &&
                   isOurName(values[1]) && (values[2].isEmpty() || isOurName(values[2]))) {
            journal.files.push_back({values[0], values[1], values[2]});
        } else {
            return std::nullopt;
        }
    }
    return journal;
}

void writeJournal(const QString& installationFolder, const SwapJournal& journal) {
    const QString path = journalPath(installationFolder);
    const QByteArray text = journalText(journal);
    const auto readBack = parseJournal(text);
    // Comparing counts as well checks that each entry came back as exactly one entry.
    if (!readBack || readBack->files.size() != journal.files.size() ||
        readBack->createdFolders.size() != journal.createdFolders.size())
        throw Failure(Text::translate("Update", "The update's journal \"%1\" cannot hold the name "
                                                "of a file that the update installs")
                          .arg(path));
    platform::ReplacementFile file;
    platform::SysError e = platform::ReplacementFile::create(path, file);
    // Each step runs only if the ones before succeeded, and the first error's text goes into the
    // Failure.
    if (!e)
        e = file.write(text.constData(), text.size());
    if (!e)
        e = file.flush();
    if (!e)
        e = file.replace(true);
    if (e)
        throw Failure(Text::translate("Update", "The update's journal \"%1\" cannot be written: %2")
                          .arg(path, e.text()));
}

} // namespace update
