#pragma once
// A temporary folder that is removed with everything in it, and helpers to fill it.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Path without a trailing separator.
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return path() + QLatin1Char('/') + relative; }

    // Writes bytes to a path below the folder, creating parent folders.
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;

  private:
    QTemporaryDir dir_;
};

// Makes the current folder another one for the life of the object.
class CurrentFolder {
  public:
    explicit CurrentFolder(const QString& path);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

  private:
    QString previous_;
};

// True where taking mode bits away denies no access, so that permission failures cannot be made
// real: as root, and on Windows, which keeps no such bits.
bool modesCannotDeny();
// The reason to give for skipping then: rootReason, or the Windows one.
const char* whyModesCannotDeny(const char* rootReason);
