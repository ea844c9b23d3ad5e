#include "updaterun.h"

#include "common/failure.h"
#include "common/guarded.h"
#include "common/installationfolders.h"
#include "common/runvalues.h"
#include "common/toolwindow.h"
#include "config/installstate.h"
#include "installationfolder.h"
#include "leftovers.h"
#include "packages.h"
#include "platform/fileinfo.h"
#include "runsteps.h"
#include "updatehost.h"
#include "verify/packageverification.h"

#include <QStringList>

namespace {

using update::StagePackage;

const QString S = platform::sep();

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

// The stages, each a package's steps in its own order.
class Run : private update::RunSteps {
  public:
    using RunSteps::RunSteps;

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
    QString terminatedTavlin_; // the program file, once this run has terminated it
};

void Run::start() {
    update::removeLeftovers(here());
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
    StagePackage p{packages::tavlin};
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
            terminate(p, packages::tavlinProgram);
            messages();
            copy(p, {packages::tavlinProgram});
            close();
            reportNotInstalled(p);
        });
}

// Two programs: both are terminated, then both copied, with no step of the run between; the
// window is only kept answering while that work goes on.
void Run::mobilStage() {
    StagePackage p{packages::mobil};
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
            terminate(p, packages::mobilProgram);
            terminate(p, packages::backupProgram);
            copy(p, {packages::mobilProgram, packages::backupProgram});
            close();
            reportNotInstalled(p);
        });
}

// The templates are extracted straight into the report folder: the extraction is the
// installation, so its status text opens the unpacking group, and nothing is terminated or
// copied.
void Run::reportStage() {
    StagePackage p{packages::report};
    runStage(
        [&] {
            status("Raporlar İndiliyor..");
            download(p);
            messages();
        },
        [&] {
            status("Raporlar Kopyalanıyor");
            messages();
            unpackInto(p, here() + S + folders::report + S);
        },
        [&] { close(); });
}

// The window is served before the transfer rather than after it, and the archive is closed
// before the copy: the copy reads the extracted file, not the archive. The printing program is
// terminated last, right before that copy.
void Run::yazdirStage() {
    StagePackage p{packages::yazdir};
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
            terminate(p, packages::yazdirProgram);
            copy(p, {packages::yazdirProgram});
            reportNotInstalled(p);
        });
}

// The first status text comes before the transfer group, so it shows even while the transfer
// waits for the server. The libraries have a folder of their own under the working folder, so
// that no entry of an earlier package is taken for one; nothing running is terminated for
// them, and the archive is closed before the ten copies.
void Run::dllStage() {
    StagePackage p{packages::dll};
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
    if (const auto runRelease = release().release())
        recordInstalledRelease(c_.statePath, *runRelease);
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
