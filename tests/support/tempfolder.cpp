/*
 * Gives tests a scratch folder that is removed with its object, a scoped change of the current
 * folder, and a check for platforms where mode bits deny nothing. TempFolder resolves relative
 * names with file() below a QTemporaryDir. Its destructor body gives every entry back to the owner
 * before the QTemporaryDir member is destroyed and removes the tree. CurrentFolder notes the
 * previous folder and returns to it on destruction.
 */
#include "tempfolder.h"

#include "files.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#ifndef _WIN32
#include <unistd.h>
#endif

// QTemporaryDir replaces XXXXXX with a unique part; a folder it cannot create is fatal to the test
// process.
TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/tvayarlar-test-XXXXXX")) {
    if (!dir_.isValid())
        qFatal("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
    // Tests take rights away; give them back so that the folder can be removed.
    QDirIterator it(path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The folder itself gets owner read, write and execute first, then each entry below it.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    while (it.hasNext()) {
        const QString entry = it.next();
        // Links are left alone, because setting permissions through a link acts on its target,
        // which may lie outside the folder.
        if (!QFileInfo(entry).isSymLink())
            QFile::setPermissions(entry, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void TempFolder::write(const QString& relative, const QByteArray& bytes) const {
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).path());
    QFile f(target);
    // A short write is fatal, just as a failed open is.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(target));
}

QByteArray TempFolder::read(const QString& relative) const {
    return readWholeFile(file(relative));
}

bool TempFolder::exists(const QString& relative) const {
    return QFileInfo::exists(file(relative));
}

// The previous folder is taken before the change, so the destructor can return to it.
CurrentFolder::CurrentFolder(const QString& path) : previous_(QDir::currentPath()) {
    if (!QDir::setCurrent(path))
        qFatal("cannot enter %s", qPrintable(path));
}

CurrentFolder::~CurrentFolder() {
    QDir::setCurrent(previous_);
}

bool modesCannotDeny() {
#ifdef _WIN32
    return true;
#else
    // An effective id of 0 passes the mode checks, so removing rights would produce no failure to
    // test.
    return ::geteuid() == 0;
#endif
}

// On Windows the fixed reason is given and rootReason goes unused.
const char* whyModesCannotDeny(const char* rootReason) {
#ifdef _WIN32
    (void)rootReason;
    return "Windows keeps no mode bits that deny access";
#else
    return rootReason;
#endif
}
