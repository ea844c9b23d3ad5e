/*
 * Checks one published package the way a client would, in a fixed order: the signature through
 * VerifyPackage, then the signed release number, then extraction into a temporary folder. After
 * that, the sorted list of extracted files must equal the plan's stored names, and each file is
 * compared byte for byte with its source in the release folder. The first difference raises a
 * Failure that names it.
 */
#include "outputcheck.h"

#include "archive/archivereader.h"
#include "common/failure.h"
#include "files/inputfile.h"
#include "verify/packageverification.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cstring>

#include <vector>

namespace {

// Hidden and system files are listed too, so no extra file escapes the comparison; folders
// themselves are not listed, so an empty extra folder is not seen.
QStringList filesBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

void compareFiles(const QString& expected, const QString& actual) {
    InputFile a(expected);
    InputFile b(actual);
    std::vector<char> blockA(std::size_t{1} << 20), blockB(blockA.size());
    for (;;) {
        const qint64 n = a.read(blockA.data(), qint64(blockA.size()));
        qint64 m = 0;
        // b is read until it holds n bytes or returns 0, because one read may return fewer bytes
        // than asked.
        while (m < n) {
            const qint64 got = b.read(blockB.data() + m, n - m);
            if (got == 0)
                break;
            m += got;
        }
        // Once a is at its end (n is 0), one more byte read from b shows whether b is longer.
        // Example: with a 3 bytes and b 4, the first pass matches 3 bytes, then n is 0 and b still
        // yields a byte, so they differ.
        if (n != m || std::memcmp(blockA.data(), blockB.data(), std::size_t(n)) != 0 ||
            (n == 0 && b.read(blockB.data(), 1) != 0))
            throw Failure(
                Text::translate("Publish", R"("%1" differs from "%2")").arg(actual, expected));
        if (n == 0)
            return;
    }
}

void checkPackage(const QString& packagePath, const PackagePlan& plan, const QString& releaseFolder,
                  const QString& publicKey, quint64 release) {
    const SignedRelease signedRelease = VerifyPackage(packagePath, publicKey);
    if (signedRelease.release != release)
        throw Failure(Text::translate("Publish", "%1 is signed for release %2, not %3")
                          .arg(plan.name)
                          .arg(signedRelease.release)
                          .arg(release));
    // The temporary folder and all that is extracted into it are removed when out goes, also when
    // a Failure is thrown.
    QTemporaryDir out;
    if (!out.isValid())
        throw Failure(Text::translate("Publish", "No temporary folder to check %1 in: %2")
                          .arg(plan.name, out.errorString()));
    auto reader = CreateArchiveReader();
    reader->OpenArchive(packagePath);
    reader->ExtractAllTo(out.path());
    reader->CloseArchive();

    QStringList expected;
    for (const PackageFile& f : plan.files)
        expected << f.stored;
    expected.sort();
    const QStringList found = filesBelow(out.path());
    // Exact, case-sensitive equality of two sorted lists: both a missing file and an extra one
    // fail here.
    if (found != expected)
        throw Failure(Text::translate("Publish",
                                      "%1 does not hold the files of the release: it holds \"%2\", "
                                      "expected \"%3\"")
                          .arg(plan.name, found.join(QStringLiteral("\", \"")),
                               expected.join(QStringLiteral("\", \""))));
    for (const PackageFile& f : plan.files)
        compareFiles(QDir(releaseFolder).filePath(f.source), out.filePath(f.stored));
}
