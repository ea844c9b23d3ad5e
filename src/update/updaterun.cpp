#include "updaterun.h"

#include "common/failure.h"
#include "common/guarded.h"
#include "common/runvalues.h"
#include "common/toolwindow.h"
#include "config/installstate.h"
#include "installationfolder.h"
#include "leftovers.h"
#include "packages.h"
#include "platform/filecopy.h"
#include "platform/fileinfo.h"
#include "updatehost.h"
#include "verify/packageverification.h"
#include "verify/releaserule.h"

#include <QStringList>

#include <chrono>
#include <future>

namespace {

const QString S = platform::sep();

// How often the window is served while work on whole files goes on.
constexpr std::chrono::milliseconds servingPeriod{15};
using Clock = std::chrono::steady_clock;

// The three groups of a stage: unpacking runs whatever the transfer did, installing whatever
// the unpacking did, and the latest failure is the one that goes on.
template <class Transfer, class Unpack, class Install>
void runStage(Transfer&& transfer, Unpack&& unpack, Install&& install) {
    runGuarded([&] { runGuarded(transfer, unpack); }, install);
}

// Every package is checked against the key, so a run that cannot check one must not begin:
// it would empty the working folder and terminate programs for nothing.
void requirePublicKey(const UpdateRunContext& c) {
    const QString howToSet = QStringLiteral("Set one with the command tvayarlar-config "
                                            "set-public-key");
    if (c.publicKey.isEmpty())
        throw Failure(QStringLiteral("No public key for the update packages is set in \"%1\". %2")
                          .arg(c.configPath, howToSet));
    try {
        parsePublicKey(c.publicKey);
    } catch (const Failure& f) {
        throw Failure(
            QStringLiteral("%1 (in \"%2\"). %3").arg(f.message(), c.configPath, howToSet));
    }
}

class Run {
  public:
    explicit Run(UpdateRunContext& c) : c_(c), release_(readInstalledRelease(c.statePath)) {}

    void start();
    void tavlinStage();
    void mobilStage();
    void reportStage();
    void yazdirStage();
    void dllStage();
    void finish();
    // After a failure: the till program runs again when this run terminated it.
    void restartTavlin();

  private:
    // One package of the current stage.
    struct Package {
        explicit Package(const char* packageName) : name(QLatin1String(packageName)) {}
        QString name;
        bool installable = false; // verified and extracted whole in this run
        QStringList notInstalled{};
    };

    QString packagePath(const Package& p) const { return c_.values.UpdateDir + S + p.name; }
    void status(const char* text) { c_.window.setStatusText(QString::fromUtf8(text)); }
    void messages() {
        c_.window.processMessages();
        lastServed_ = Clock::now();
    }
    // Work on whole files (checking and unpacking a package, a copy, a termination) runs on a
    // worker thread while this one serves the window at least every servingPeriod, also across
    // a row of short steps; otherwise the window would not answer for as long as a large
    // package takes. The work touches no widget, and the run's buttons are locked meanwhile.
    template <class Work> void serving(Work&& work) {
        std::future<void> done = std::async(std::launch::async, std::forward<Work>(work));
        while (done.wait_until(lastServed_ + servingPeriod) != std::future_status::ready)
            messages();
        done.get();
        if (Clock::now() - lastServed_ >= servingPeriod)
            messages();
    }
    // The package, then its signature beside it.
    void download(const Package& p) {
        const QString signature = QStringLiteral(".minisig");
        c_.host.DownloadFile(c_.values.BaseUrl + p.name, packagePath(p), fetchlimit::package,
                             Durability::Scratch);
        c_.host.DownloadFile(c_.values.BaseUrl + p.name + signature, packagePath(p) + signature,
                             fetchlimit::signature, Durability::Scratch);
    }
    // Checked before it is opened; installable only once all of it is in place.
    void unpackInto(Package& p, const QString& folder) {
        serving([&] {
            release_.verify(packagePath(p), c_.publicKey);
            c_.Arch->OpenArchive(packagePath(p));
            c_.Arch->ExtractAllTo(folder);
        });
        p.installable = true;
    }
    void close() { c_.Arch->CloseArchive(); }
    // A program is stopped only for a replacement that is ready to take its place.
    void kill(const Package& p, const char* exe) {
        if (p.installable)
            serving([&] { c_.host.KillTask(QString::fromLatin1(exe)); });
    }
    // Files of the working folder copied over the installation's in one step: all written,
    // then all flushed, then all renamed into place.
    void copy(Package& p, const QStringList& sourceNames, const QStringList& destinationNames);
    void copy(Package& p, std::initializer_list<const char*> names) {
        QStringList paths;
        for (const char* name : names)
            paths << S + QLatin1String(name);
        copy(p, paths, paths);
    }
    static void reportNotInstalled(const Package& p);

    static QString here() { return installationFolder(); }

    UpdateRunContext& c_;
    Clock::time_point lastServed_ = Clock::now();
    QString terminatedTavlin_; // the program file, once this run has terminated it
    RunRelease release_;
};

void Run::copy(Package& p, const QStringList& sourceNames, const QStringList& destinationNames) {
    if (!p.installable)
        return;
    std::vector<platform::FileCopy> copies;
    for (qsizetype i = 0; i < sourceNames.size(); ++i)
        copies.push_back({c_.values.UpdateDir + sourceNames[i], here() + destinationNames[i]});
    serving([&] { platform::copyFilesReplacing(copies); });
    for (const platform::FileCopy& c : copies)
        if (c.result)
            p.notInstalled << QStringLiteral("%1 (%2)").arg(c.destination, c.result.text());
}

void Run::reportNotInstalled(const Package& p) {
    if (!p.notInstalled.isEmpty())
        throw Failure(QStringLiteral("The update from %1 could not be installed completely. "
                                     "Not installed: %2")
                          .arg(p.name, p.notInstalled.join(QStringLiteral("; "))));
}

void Run::start() {
    update::removeLeftovers(here(), c_.wholeFileNames + QStringList{QLatin1String(packages::logo)});
    c_.host.DeleteDirectory(c_.values.UpdateDir);
    (void)platform::createFolder(c_.values.UpdateDir);
    messages();
    c_.Arch = CreateArchiveReader();
    c_.host.DownloadFile(c_.values.RootUrl + QLatin1String(packages::logo),
                         here() + S + QLatin1String(packages::logo), fetchlimit::logo,
                         Durability::Installed);
}

// The model of the others: transfer, unpacking, then the status text, the termination right
// before the copy, and the close. The program is remembered once terminated, so that a later
// failure can start it again.
void Run::tavlinStage() {
    Package p{packages::tavlin};
    runStage(
        [&] {
            status("Tavlin İndiriliyor..");
            download(p);
            messages();
        },
        [&] { unpackInto(p, c_.values.UpdateDir); },
        [&] {
            status("Tavlin Kopyalanıyor");
            if (p.installable) // known before the program stops, so a failure can restart it
                terminatedTavlin_ = here() + S + QLatin1String(packages::tavlinProgram);
            kill(p, packages::tavlinProgram);
            messages();
            copy(p, {packages::tavlinProgram});
            close();
            reportNotInstalled(p);
        });
}

// Two programs: both are terminated, then both copied, with no step of the run between; the
// window is only kept answering while that work goes on.
void Run::mobilStage() {
    Package p{packages::mobil};
    runStage(
        [&] {
            status("Mobil ve Yedekleme Indiriliyor..");
            download(p);
            messages();
        },
        [&] { unpackInto(p, c_.values.UpdateDir); },
        [&] {
            status("Mobil ve Yedekleme Kopyalanıyor");
            messages();
            kill(p, packages::mobilProgram);
            kill(p, packages::backupProgram);
            copy(p, {packages::mobilProgram, packages::backupProgram});
            close();
            reportNotInstalled(p);
        });
}

// The templates are extracted straight into the report folder: the extraction is the
// installation, so its status text opens the unpacking group, and nothing is terminated or
// copied.
void Run::reportStage() {
    Package p{packages::report};
    runStage(
        [&] {
            status("Raporlar İndiliyor..");
            download(p);
            messages();
        },
        [&] {
            status("Raporlar Kopyalanıyor");
            messages();
            unpackInto(p, here() + S + QStringLiteral("report") + S);
        },
        [&] { close(); });
}

// The window is served before the transfer rather than after it, and the archive is closed
// before the copy: the copy reads the extracted file, not the archive. The printing program is
// terminated last, right before that copy.
void Run::yazdirStage() {
    Package p{packages::yazdir};
    runStage(
        [&] {
            status("Yazdırma İndiriliyor..");
            messages();
            download(p);
        },
        [&] { unpackInto(p, c_.values.UpdateDir); },
        [&] {
            status("Yazdırma Kopyalanıyor");
            messages();
            close();
            kill(p, packages::yazdirProgram);
            copy(p, {packages::yazdirProgram});
            reportNotInstalled(p);
        });
}

// The first status text comes before the transfer group, so it shows even while the transfer
// waits for the server. The libraries have a folder of their own under the working folder, so
// that no entry of an earlier package is taken for one; nothing running is terminated for
// them, and the archive is closed before the ten copies.
void Run::dllStage() {
    Package p{packages::dll};
    const QString dll = QStringLiteral("dll") + S;
    status("DLL dosyaları İndiriliyor..");
    messages();
    runStage(
        [&] {
            download(p);
            messages();
        },
        [&] { unpackInto(p, c_.values.UpdateDir + S + dll); },
        [&] {
            status("DLL ler Kopyalanıyor");
            messages();
            close();
            QStringList sources;
            QStringList destinations;
            for (const char* lib : packages::libraries) {
                sources << S + dll + QLatin1String(lib);
                destinations << S + QLatin1String(lib);
            }
            copy(p, sources, destinations);
            reportNotInstalled(p);
        });
}

void Run::finish() {
    if (const auto release = release_.release())
        recordInstalledRelease(c_.statePath, *release);
    status("İndirmeler Tamamlandı");
    messages();
    c_.window.setButtonEnabled(ToolButton::Button4, true);
    c_.host.startProgram(here() + S + QLatin1String(packages::tavlinProgram));
}

void Run::restartTavlin() {
    if (!terminatedTavlin_.isEmpty())
        c_.host.startProgram(terminatedTavlin_);
}

} // namespace

void runUpdate(UpdateRunContext& context) {
    requirePublicKey(context);
    Run run(context);
    run.start();
    try {
        run.tavlinStage();
        if (context.values.isServerComputer())
            run.mobilStage();
        run.reportStage();
        if (platform::fileExists(installationFolder() + S + QLatin1String(packages::yazdirProgram)))
            run.yazdirStage();
        run.dllStage();
        run.finish();
    } catch (...) {
        run.restartTavlin();
        throw;
    }
}
