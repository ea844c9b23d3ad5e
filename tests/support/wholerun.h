#pragma once
// The surroundings of a whole installation run: an update server serving a signed update set,
// a shop computer's Tavlin folder with its programs running, and the window's operations as
// the program has them.

#include "common/runvalues.h"
#include "net/httpclient.h"
#include "rar5/rar5writer.h"
#include "support/minisignkey.h"
#include "support/recordingwindow.h"
#include "support/scriptedhttpserver.h"
#include "support/staticserver.h"
#include "support/tempfolder.h"
#include "update/updaterun.h"
#include "update/windowhost.h"

#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The four programs, and every file that a complete run installs, relative to the shop folder.
QStringList programNames();
QStringList libraryNames();
QStringList templateNames();

rar5::Entry fileEntry(const QString& name, const QByteArray& data, std::uint32_t mode = 0644);

// The stand-in program (tvtest-program) with a mark for version ("old" or "new") appended.
QByteArray programBytes(const QString& name, const char* version);

// The release that the update set of a whole run carries.
inline constexpr quint64 wholeRunRelease = 2026121701;

// Writes the package name into the server's package folder and signs it for the release.
void writePackage(const TempFolder& www, const MinisignKey& key, const QString& name,
                  const std::vector<rar5::Entry>& entries, quint64 release = wholeRunRelease);

// The logo and the five packages, holding the new programs, templates and libraries.
void writeUpdateSet(const TempFolder& www, const MinisignKey& key,
                    quint64 release = wholeRunRelease);

// A run's host that passes every call on, noting the programs started.
class RecordingHost : public UpdateHost {
  public:
    explicit RecordingHost(UpdateHost& host) : host_(host) {}
    void DownloadFile(const QString& url, const QString& dosya, qint64 maxBytes,
                      Durability durability) override;
    void DeleteDirectory(const QString& Name) override;
    platform::SysError startProgram(const QString& path) override;
    QStringList started;     // every program that the run started, or tried to
    bool failStarts = false; // a start fails as when the program is not there

  private:
    UpdateHost& host_;
};

// A shop computer's Tavlin folder: the old programs (running), libraries and templates.
class ShopComputer {
  public:
    explicit ShopComputer(bool withYazdir);
    ~ShopComputer();
    ShopComputer(const ShopComputer&) = delete;
    ShopComputer& operator=(const ShopComputer&) = delete;

    // The process ids that copies of the program name have noted at their start, oldest first.
    QList<qint64> startedPids(const QString& name) const;
    qint64 originalPid(const QString& name) const;
    // Every file below the shop folder but the working folder, with its content.
    std::map<QString, QByteArray> files() const;

    TempFolder markers; // where the programs note their starts
    TempFolder dir;

  private:
    std::map<QString, std::unique_ptr<QProcess>> running_;
    std::map<QString, qint64> originalPids_; // kept after the process has ended
};

bool processAlive(qint64 pid);

// What a run lets a test see from the inside, and decide: the answer of a rename. The calls come
// from the run's worker thread, and are read once the run has ended.
class RecordingEvents : public RunEvents {
  public:
    explicit RecordingEvents(const StaticServer& server) : server_(server) {}
    void packageOpened(const QString& path) override;
    void terminating(const QString& program) override;
    platform::SysError renaming(const QString& target, Rename step) override;

    struct Termination {
        QString program;
        qsizetype requestsBefore; // the requests that the server had answered by then
    };
    std::vector<Termination> terminations;
    QStringList renamed; // the target of every rename tried
    std::function<void(const QString& path)> onPackageOpened;
    std::function<platform::SysError(const QString& target, Rename step)> onRename;

  private:
    const StaticServer& server_;
};

// An update server, a shop computer and the window's parts, ready for runUpdate().
struct RunFixture {
    RunFixture(const MinisignKey& key, bool withYazdir, const QString& serverHost);
    ~RunFixture();
    RunFixture(const RunFixture&) = delete;
    RunFixture& operator=(const RunFixture&) = delete;
    // Runs the update and returns its failure's message, empty when it completed.
    QString run();

    TempFolder www;
    TempFolder programFolder; // beside the program: the installation's state file
    StaticServer server{www.path()};
    ShopComputer shop;
    CurrentFolder here{shop.dir.path()};
    RecordingWindow window;
    HttpClient http; // the window's HTTP component, its transfer events bound to the window
    WindowHost windowHost{http, window};
    RecordingHost host{windowHost};
    RecordingEvents events{server};
    RunValues values;
    std::unique_ptr<I7zInArchive> Arch;
    UpdateRunContext context{window, host, values, Arch, {}, {}, {}, {}, &events};
    // Where a row scripts the server's replies instead of serving the set as it lies.
    std::unique_ptr<ScriptedHttpServer> scripted;
    // Another program that a row keeps running beside the shop's; killed with the fixture.
    std::unique_ptr<QProcess> holder;
};
