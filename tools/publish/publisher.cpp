#include "publisher.h"

#include "common/filefailure.h"
#include "outputcheck.h"
#include "rar5/rar5writer.h"
#include "releaselayout.h"
#include "signing/minisignsigner.h"
#include "verify/releasetokens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>

namespace {

const QString packagesFolder = QStringLiteral("2026");

QString trustedComment(const QString& name, const PublishRequest& r) {
    QString comment = QStringLiteral("file:%1 release:%2").arg(name).arg(r.release);
    if (r.expires)
        comment += QStringLiteral(" expires:") + expiryText(*r.expires);
    return comment;
}

// The path as the file system calls take it: a narrow string would go through the ANSI code
// page on Windows, which has no letter for much of Turkish.
std::filesystem::path fileSystemPath(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    return std::u8string(utf8.begin(), utf8.end());
}

rar5::Entry fileEntry(const QString& source, const QString& stored) {
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly))
        throw cannotOpenFile(source, f.errorString());
    const QByteArray data = f.readAll();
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

PublishedPackage writePackage(const PackagePlan& plan, const PublishRequest& r,
                              const QString& path) {
    PublishedPackage out{plan.name, int(plan.files.size())};
    std::vector<rar5::Entry> entries;
    for (const PackageFile& f : plan.files) {
        entries.push_back(fileEntry(QDir(r.releaseFolder).filePath(f.source), f.stored));
        out.contentBytes += qint64(entries.back().data.size());
    }
    try {
        rar5::writeArchive(fileSystemPath(path), entries);
    } catch (const std::exception& e) {
        throw Failure(QString::fromStdString(e.what()));
    }
    out.packageBytes = QFileInfo(path).size();
    return out;
}

void moveReplacing(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(fileSystemPath(from), fileSystemPath(to), error);
    if (error)
        throw Failure(QStringLiteral("Cannot put \"%1\" in place: %2")
                          .arg(to, QString::fromStdString(error.message())));
}

QString percent(qint64 done, qint64 total) {
    return QStringLiteral("[%1%]").arg(total > 0 ? done * 100 / total : 100, 3);
}

void refuseOlder(const PublishRequest& r) {
    const auto published = publishedRelease(r.outputFolder);
    if (published && r.release <= *published && !r.force)
        throw Failure(QStringLiteral("The output folder already holds release %1; release %2 "
                                     "must be higher (--force publishes it all the same, and "
                                     "installations that have a higher release refuse it)")
                          .arg(*published)
                          .arg(r.release));
}

} // namespace

std::optional<quint64> publishedRelease(const QString& outputFolder) {
    const QDir packages(QDir(outputFolder).filePath(packagesFolder));
    std::optional<quint64> highest;
    for (const QString& name :
         packages.entryList({QStringLiteral("*.minisig")}, QDir::Files | QDir::Hidden)) {
        QFile f(packages.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString comment = QString::fromUtf8(f.readAll().split('\n').value(2).trimmed());
        for (const QString& value : tokenValues(comment, QStringLiteral("release")))
            if (const auto n = parseReleaseNumber(value); n && (!highest || *n > *highest))
                highest = n;
    }
    return highest;
}

namespace {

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
    const QString publicKey = r.publicKey.isEmpty() ? key.publicKeyText() : r.publicKey;
    PublishSummary summary;
    qint64 done = 0;
    for (const PackagePlan& p : plan) {
        const QString path = staging.filePath(p.name);
        summary.packages.push_back(writePackage(p, r, path));
        signFile(key, path, trustedComment(p.name, r));
        done += summary.packages.back().contentBytes;
        progress(QStringLiteral("%1 %2 written and signed").arg(percent(done, total), p.name));
    }
    done = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        checkPackage(staging.filePath(plan[i].name), plan[i], r.releaseFolder, publicKey,
                     r.release);
        done += summary.packages[i].contentBytes;
        progress(QStringLiteral("%1 %2 checked: verified, extracted, identical to the release")
                     .arg(percent(done, total), plan[i].name));
    }
    const QString logo = staging.filePath(logoName);
    if (!QFile::copy(QDir(r.releaseFolder).filePath(logoName), logo))
        throw Failure(QStringLiteral("Cannot copy \"%1\"").arg(logoName));
    compareFiles(QDir(r.releaseFolder).filePath(logoName), logo);
    summary.logoBytes = QFileInfo(logo).size();
    return summary;
}

void putInPlace(const std::vector<PackagePlan>& plan, const QDir& staging, const QDir& output) {
    for (const PackagePlan& p : plan)
        for (const QString& name : {p.name, p.name + QStringLiteral(".minisig")})
            moveReplacing(staging.filePath(name), output.filePath(packagesFolder + "/" + name));
    moveReplacing(staging.filePath(logoName), output.filePath(logoName));
}

} // namespace

PublishSummary publishRelease(const PublishRequest& r, const MinisignSecretKey& key,
                              const PublishProgress& progress) {
    const std::vector<PackagePlan> plan = planRelease(r.releaseFolder);
    refuseOlder(r);
    const QDir output(r.outputFolder);
    if (!QDir().mkpath(output.filePath(packagesFolder)))
        throw Failure(QStringLiteral("Cannot create \"%1\"").arg(output.filePath(packagesFolder)));
    // Beside the output on the same file system, so that putting in place is a rename.
    QTemporaryDir staging(output.filePath(QStringLiteral(".tvayarlar-publish-XXXXXX")));
    if (!staging.isValid())
        throw Failure(QStringLiteral("Cannot create a folder in \"%1\": %2")
                          .arg(r.outputFolder, staging.errorString()));
    PublishSummary summary = writeAndCheck(plan, r, key, QDir(staging.path()), progress);
    putInPlace(plan, QDir(staging.path()), output);
    return summary;
}
