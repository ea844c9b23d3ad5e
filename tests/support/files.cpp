#include "files.h"

#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

namespace {
constexpr QDir::Filters everyKind = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
}

QByteArray readWholeFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | everyKind, QDir::Name);
}

QStringList treeBelow(const QString& root, QDir::Filters filters) {
    QStringList found;
    const QDir base(root);
    QDirIterator it(root, filters | everyKind, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << base.relativeFilePath(it.next());
    found.sort();
    return found;
}

void setMode(const QString& path, mode_t mode) {
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        qFatal("cannot chmod %s", qPrintable(path));
}
