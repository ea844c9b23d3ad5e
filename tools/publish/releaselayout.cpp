/*
 * Maps a release folder onto the five packages and checks that each file they need exists as a
 * plain file that is not a link. Problems are collected across all packages and the logo instead
 * of thrown at the first one, so a single Failure lists everything. The report templates are found
 * by walking report/ and are stored with that prefix removed.
 */
#include "releaselayout.h"

#include "common/failure.h"
#include "update/packages.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <array>

namespace {

// Every file below report/, stored relative to it; links are refused.
std::vector<PackageFile> templates(const QDir& release, QStringList& problems) {
    std::vector<PackageFile> files;
    // Hidden and system entries are included so that nothing below report/ is passed over; links
    // and special files become problems.
    QDirIterator it(release.filePath(QStringLiteral("report")),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext()) {
        const QFileInfo item(it.next());
        const QString relative = release.relativeFilePath(item.filePath());
        if (item.isSymLink() || (!item.isFile() && !item.isDir()))
            problems << Text::translate("Publish", "%1 (neither a file nor a folder)")
                            .arg(relative)
                            .shown();
        else if (item.isFile())
            found << relative;
    }
    // Sorting makes the package's entry order independent of the order in which the folder walk
    // returns items.
    found.sort();
    for (const QString& f : found)
        files.push_back({f, f.mid(int(qstrlen("report/")))});
    if (files.empty())
        problems << Text::translate("Publish", "report/ with the report templates").shown();
    return files;
}

} // namespace

std::vector<PackagePlan> planRelease(const QString& releaseFolder) {
    const QDir release(QFileInfo(releaseFolder).absoluteFilePath());
    if (!release.exists())
        throw Failure(Text::translate("Publish", "The release folder \"%1\" does not exist")
                          .arg(releaseFolder));
    QStringList problems;
    // Records a problem but still returns the entry, so planning goes on and later problems are
    // reported too.
    const auto file = [&](const QString& source, const QString& stored) {
        const QFileInfo info(release.filePath(source));
        if (!info.isFile() || info.isSymLink())
            problems << source;
        return PackageFile{source, stored};
    };
    const auto program = [&](const char* name) {
        return file(QLatin1String(name), QLatin1String(name));
    };
    std::vector<PackagePlan> plan{
        {QLatin1String(packages::tavlin), {program(packages::tavlinProgram)}},
        {QLatin1String(packages::mobil),
         {program(packages::mobilProgram), program(packages::backupProgram)}},
        {QLatin1String(packages::report), templates(release, problems)},
        {QLatin1String(packages::yazdir), {program(packages::yazdirProgram)}},
        {QLatin1String(packages::dll), {}}};
    // plan[4] is the dll package: its sources lie in dll/, but its entries are stored at the
    // package root.
    for (const char* lib : packages::libraries)
        plan[4].files.push_back(file(QStringLiteral("dll/") + QLatin1String(lib), lib));
    // Checks only that the logo is present; the returned entry is dropped because the logo is not
    // put into a package.
    file(logoName, logoName);
    if (!problems.isEmpty())
        throw Failure(Text::translate("Publish",
                                      "The release in \"%1\" is incomplete or unusable; missing or "
                                      "not a plain file: %2")
                          .arg(releaseFolder, problems.join(QStringLiteral(", "))));
    return plan;
}
