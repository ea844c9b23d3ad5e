// Extracting a package: whatever the bytes, nothing outside the target folder changes, no
// link is created, a failure leaves the target as it was, and an archive cut short never
// succeeds with less than the whole.

#include "archive/archivereader.h"
#include "common/failure.h"
#include "fuzzsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>

#include <sys/stat.h>

namespace {

// Everything below root, links not followed: a folder, a link, or a file with its bytes.
QMap<QString, QByteArray> snapshot(const QString& root) {
    QMap<QString, QByteArray> found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        FUZZ_CHECK(::lstat(QFile::encodeName(path).constData(), &st) == 0);
        QByteArray& what = found[QDir(root).relativeFilePath(path)];
        if (S_ISLNK(st.st_mode))
            what = "link";
        else if (S_ISDIR(st.st_mode))
            what = "folder";
        else if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
            what = "not a plain file";
        else
            what = "file " + fuzz::readFile(path);
    }
    return found;
}

struct Outcome {
    bool extracted = false;
    QMap<QString, QByteArray> target;
};

// Extracts bytes as a package into a fresh target holding one old file, beside an outside
// folder; checks what must hold whatever the outcome.
Outcome extract(const QByteArray& bytes) {
    const QString work = fuzz::scratch() + QStringLiteral("/work");
    fuzz::removeTree(work);
    FUZZ_CHECK(QDir().mkpath(work + QStringLiteral("/target")) &&
               QDir().mkpath(work + QStringLiteral("/outside")));
    fuzz::writeFile(work + QStringLiteral("/target/old.txt"), "old");
    fuzz::writeFile(work + QStringLiteral("/outside/secret.txt"), "secret");
    fuzz::writeFile(work + QStringLiteral("/pkg.rar"), bytes);
    const QMap<QString, QByteArray> before = snapshot(work);

    Outcome outcome;
    const auto reader = CreateArchiveReader();
    try {
        reader->OpenArchive(work + QStringLiteral("/pkg.rar"));
        reader->ExtractAllTo(work + QStringLiteral("/target"));
        outcome.extracted = true;
    } catch (const Failure& f) {
        FUZZ_CHECK(!f.message().isEmpty());
    }
    reader->CloseArchive();

    const QMap<QString, QByteArray> after = snapshot(work);
    for (auto it = after.begin(); it != after.end(); ++it) {
        FUZZ_CHECK(it.value() != "link" && it.value() != "not a plain file");
        FUZZ_CHECK(it.key().startsWith(QStringLiteral("target/")) ||
                   before.value(it.key()) == it.value());
    }
    for (auto it = before.begin(); it != before.end(); ++it)
        FUZZ_CHECK(after.contains(it.key()));
    if (!outcome.extracted)
        FUZZ_CHECK(after == before);
    outcome.target = snapshot(work + QStringLiteral("/target"));
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    const Outcome whole = extract(input);
    if (!whole.extracted)
        return 0;
    // Cut where the input itself says: a cut after the end-of-archive block changes nothing,
    // any other cut must fail.
    for (const qsizetype cut : {input.size() - 1, input.size() / 2,
                                qsizetype(input.isEmpty() ? 0 : uint8_t(input.back())) * 7 %
                                    qMax<qsizetype>(input.size(), 1)}) {
        const Outcome part = extract(input.left(cut));
        FUZZ_CHECK(!part.extracted || part.target == whole.target);
    }
    return 0;
}
