#pragma once
// The window's own operations that an installation run calls: in the program the main
// window, in tests a host built from the same real parts.

#include <QString>
#include <QtGlobal>

class UpdateHost {
  public:
    virtual ~UpdateHost() = default;
    virtual void DownloadFile(const QString& url, const QString& dosya) = 0;
    virtual qint32 KillTask(const QString& exeFileName) = 0;
    virtual void DeleteDirectory(const QString& Name) = 0;
    // Starts a program through the shell, with no arguments, in the current folder.
    virtual void startProgram(const QString& path) = 0;
};
