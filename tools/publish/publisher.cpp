/*
 * Builds a release in a temporary staging folder inside the output and only then moves it into
 * place. publishRelease plans the packages from the release folder and refuses a release that is
 * not higher than the one recorded by the marker. It then writes each package as a store-method
 * RAR5 archive, signs it, checks every staged package against the release and copies the logo.
 * Only after the marker is written into staging does putInPlace rename the packages, their
 * .minisig signatures, the logo and, last, the marker into the output. The QTemporaryDir removes
 * staging when publishRelease returns or throws.
 */
#include "publisher.h"

#include "common/filefailure.h"
#include "filesystempath.h"
#include "interruption.h"
#include "outputcheck.h"
#include "outputplacement.h"
#include "rar5/rar5writer.h"
#include "releaselayout.h"
#include "signing/minisignsigner.h"
#include "verify/releasetokens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Subfolder of the output that holds the packages, their signatures and the marker; placements and
// publishedRelease both build paths from it, so they must agree.
const QString packagesFolder = QStringLiteral("2026");
// Written into the packages' folder last: the release of the last publish that completed.
const QString releaseMarker = QStringLiteral("release");

// Adds the expiry only when one is set: name "tavlin.rar", release 7 and no expiry give
// "file:tavlin.rar release:7".
QString trustedComment(const QString& name, const PublishRequest& r) {
    QString comment = QStringLiteral("file:%1 release:%2").arg(name).arg(r.release);
    if (r.expires)
        comment += QStringLiteral(" expires:") + expiryText(*r.expires);
    return comment;
}

// Reads the whole source into memory, so the entry holds the bytes as they are at this moment. The
// source's executable bit chooses 0755 over 0644, and its modification time is cut to 32-bit
// seconds.
rar5::Entry fileEntry(const QString& source, const QString& stored) {
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly))
        throw cannotOpenFile(source, f.errorString());
    const QByteArray data = f.readAll();
    // readAll does not report a failed read by itself; the device's error state is what tells a
    // short read from a complete one.
    if (f.error() != QFileDevice::NoError)
        throw cannotRead(source, f.errorString());
    const QFileInfo info(source);
    rar5::Entry e;
    e.name = stored.toStdString();
    e.data = data.toStdString();
    e.mode = std::uint32_t(info.isExecutable() ? 0755 : 0644);
    e.mtime = std::uint32_t(info.lastModified().toSecsSinceEpoch());
    return e;
}

// Collects all entries in memory, then writes the archive in one call. contentBytes sums the
// stored data sizes, and packageBytes is the archive's size on disk after writing.
PublishedPackage writePackage(const PackagePlan& plan, const PublishRequest& r,
                              const QString& path) {
    PublishedPackage out{plan.name, int(plan.files.size())};
    std::vector<rar5::Entry> entries;
    for (const PackageFile& f : plan.files) {
        entries.push_back(fileEntry(QDir(r.releaseFolder).filePath(f.source), f.stored));
        out.contentBytes += qint64(entries.back().data.size());
    }
    // The RAR5 writer throws standard exceptions; they become a Failure, the type that
    // publishRelease's callers are told to expect.
    try {
        rar5::writeArchive(fileSystemPath(path), entries);
    } catch (const std::exception& e) {
        throw Failure(QString::fromStdString(e.what()));
    }
    out.packageBytes = QFileInfo(path).size();
    return out;
}

// Whole percent, right-aligned to three places: done 512 of total 2048 gives "[ 25%]". A total of
// 0 shows "[100%]" instead of dividing by zero.
QString percent(qint64 done, qint64 total) {
    return QStringLiteral("[%1%]").arg(total > 0 ? done * 100 / total : 100, 3);
}

// Equal releases are refused too, so publishing release 5 over 5 needs force. With no readable
// marker, for example on a first publish, nothing is refused.
void refuseOlder(const PublishRequest& r) {
    const auto published = publishedRelease(r.outputFolder);
    if (published && r.release <= *published && !r.force)
        throw Failure(Text::translate("Publish",
                                      "The output folder already holds release %1; release %2 "
                                      "must be higher (--force publishes it all the same, and "
                                      "installations that have a higher release refuse it)")
                          .arg(*published)
                          .arg(r.release));
}

} // namespace

// Reads at most 64 bytes of the marker and trims the newline that writeMarker adds. A marker that
// cannot be opened gives nothing; turning the text into a number is left to parseReleaseNumber.
std::optional<quint64> publishedRelease(const QString& outputFolder) {
    QFile marker(QDir(outputFolder).filePath(packagesFolder + QLatin1Char('/') + releaseMarker));
    if (!marker.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseReleaseNumber(QString::fromLatin1(marker.read(64)).trimmed());
}

namespace {

// Total of the source sizes, used as the 100% mark of both progress passes; a missing file counts
// as 0.
qint64 contentSize(const std::vector<PackagePlan>& plan, const QString& releaseFolder) {
    qint64 total = 0;
    for (const PackagePlan& p : plan)
        for (const PackageFile& f : p.files)
            total += QFileInfo(QDir(releaseFolder).filePath(f.source)).size();
    return total;
}

// Writes and signs every package into staging, then checks each as a client would.
PublishSummary writeAndCheck(const std::vector<PackagePlan>& plan, const PublishRequest& r,
                             const MinisignSecretKey& key, const QDir& staging,
                             const PublishProgress& progress) {
    const qint64 total = contentSize(plan, r.releaseFolder);
    // An explicit public key lets the check use a key given apart from the signer; when it is
    // empty, the signing key's own public key is used.
    const QString publicKey = r.publicKey.isEmpty() ? key.publicKeyText() : r.publicKey;
    PublishSummary summary;
    qint64 done = 0;
    // Write-and-sign pass: each package is finished and signed before the next starts, and an
    // interruption is honoured after the current one.
    for (const PackagePlan& p : plan) {
        const QString path = staging.filePath(p.name);
        summary.packages.push_back(writePackage(p, r, path));
        signFile(key, path, trustedComment(p.name, r));
        done += summary.packages.back().contentBytes;
        progress(Text::translate("Publish", "%1 %2 written and signed")
                     .arg(percent(done, total), p.name)
                     .shown());
        stopIfInterrupted();
    }
    // Progress restarts at zero for the check pass. It walks the plan in the same order, so
    // summary.packages[i] belongs to plan[i].
    done = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        checkPackage(staging.filePath(plan[i].name), plan[i], r.releaseFolder, publicKey,
                     r.release);
        done += summary.packages[i].contentBytes;
        progress(Text::translate("Publish",
                                 "%1 %2 checked: verified, extracted, identical to the release")
                     .arg(percent(done, total), plan[i].name)
                     .shown());
        stopIfInterrupted();
    }
    const QString logo = staging.filePath(logoName);
    // QFile::copy does not overwrite an existing file; the staging folder is freshly made, so the
    // copy meets nothing in its way. compareFiles then confirms that the copy matches the source.
    if (!QFile::copy(QDir(r.releaseFolder).filePath(logoName), logo))
        throw Failure(Text::translate("Publish", "Cannot copy \"%1\"").arg(logoName));
    compareFiles(QDir(r.releaseFolder).filePath(logoName), logo);
    summary.logoBytes = QFileInfo(logo).size();
    return summary;
}

// Writes the number in decimal with a newline, so 12 becomes "12\n". A failing open, write or
// flush raises, and publishRelease then stops before anything is placed.
void writeMarker(const QString& path, quint64 release) {
    QFile marker(path);
    if (!marker.open(QIODevice::WriteOnly) ||
        marker.write(QByteArray::number(release) + '\n') < 0 || !marker.flush())
        throw cannotWrite(path, marker.errorString());
}

// The packages with their signatures, the logo, and the marker last.
std::vector<Placement> placements(const std::vector<PackagePlan>& plan) {
    // putInPlace works through this list in order, so the marker comes after everything else. For
    // a plan holding only a.rar, the list is a.rar, a.rar.minisig, the logo at the output root,
    // and then the marker.
    std::vector<Placement> out;
    for (const PackagePlan& p : plan)
        for (const QString& name : {p.name, p.name + QStringLiteral(".minisig")})
            out.push_back({name, packagesFolder + QLatin1Char('/') + name});
    out.push_back({logoName, logoName});
    out.push_back({releaseMarker, packagesFolder + QLatin1Char('/') + releaseMarker});
    return out;
}

} // namespace

// Planning and refuseOlder run before anything is created in the output, so a release that is
// incomplete or refused leaves the output untouched.
PublishSummary publishRelease(const PublishRequest& r, const MinisignSecretKey& key,
                              const PublishProgress& progress) {
    const std::vector<PackagePlan> plan = planRelease(r.releaseFolder);
    refuseOlder(r);
    if (!QDir().mkpath(r.outputFolder))
        throw Failure(Text::translate("Publish", "Cannot create \"%1\"").arg(r.outputFolder));
    // Inside the output on the same file system, so that putting in place is a rename; on Linux
    // only its owner may read it, and it goes when the publish ends, also when interrupted.
    QTemporaryDir staging(
        QDir(r.outputFolder).filePath(QStringLiteral(".tvayarlar-publish-XXXXXX")));
    if (!staging.isValid())
        throw Failure(Text::translate("Publish", "Cannot create a folder in \"%1\": %2")
                          .arg(r.outputFolder, staging.errorString()));
    const QDir staged(staging.path());
    PublishSummary summary = writeAndCheck(plan, r, key, staged, progress);
    // The marker is staged like the other files and placed last, after the final interruption
    // check.
    writeMarker(staged.filePath(releaseMarker), r.release);
    // Last point at which an interruption is honoured; from here putInPlace either places
    // everything or restores what it replaced.
    stopIfInterrupted();
    putInPlace(placements(plan), staging.path(), r.outputFolder);
    return summary;
}
