#pragma once
// The window's operations for an installation run, made of the real parts: DownloadFile
// through the window's HTTP component, DeleteDirectory with the window's message box, and the
// shell for starting a program. The main window hands one to every run; the tests wrap it to
// record what the run asks for.

#include "updatehost.h"

class HttpClient;
class ToolWindow;

class WindowHost final : public UpdateHost {
  public:
    WindowHost(HttpClient& http, ToolWindow& window) : http_(http), window_(window) {}

    void DownloadFile(const QString& url, const QString& dosya, qint64 maxBytes,
                      Durability durability) override;
    void DeleteDirectory(const QString& Name) override;
    platform::SysError startProgram(const QString& path) override;

  private:
    HttpClient& http_;
    ToolWindow& window_;
};
