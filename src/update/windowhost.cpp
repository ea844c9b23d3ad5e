/*
 * Forwards each update operation to its real part: the free DownloadFile with the window's HTTP
 * client, folder deletion with the window, and the shell's open.
 */
#include "windowhost.h"

#include "files/deletedirectory.h"
#include "platform/shellopen.h"

void WindowHost::DownloadFile(const QString& url, const QString& dosya, qint64 maxBytes,
                              Durability durability) {
    ::DownloadFile(http_, url, dosya, maxBytes, durability);
}

void WindowHost::DeleteDirectory(const QString& Name) {
    files::DeleteDirectory(window_, Name);
}

platform::SysError WindowHost::startProgram(const QString& path) {
    return platform::shellOpen(path);
}
