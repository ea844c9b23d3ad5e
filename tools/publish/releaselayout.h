#pragma once
// What a release folder holds and which package carries what: the programs, the report
// templates and the ten libraries, each package holding at its root what its stage installs.

#include <QString>
#include <QStringList>

#include <vector>

struct PackageFile {
    QString source; // relative to the release folder
    QString stored; // the entry's name in the package
};

struct PackagePlan {
    QString name; // "tavlin.rar", ...
    std::vector<PackageFile> files;
};

// The logo, which lies beside the packages' folder and is not a package.
inline const QString logoName = QStringLiteral("logo1024.png");

// The five packages of the release in releaseFolder, in the order of the run's stages. Raises a
// Failure naming everything that is missing (a program, a library, the templates, the logo)
// or that is neither a file nor a folder.
std::vector<PackagePlan> planRelease(const QString& releaseFolder);
