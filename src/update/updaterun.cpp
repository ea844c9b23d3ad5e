#include "updaterun.h"

#include "common/failure.h"
#include "common/guarded.h"
#include "common/installationfolders.h"
#include "common/runvalues.h"
#include "installation.h"
#include "installationfolder.h"
#include "leftovers.h"
#include "packages.h"
#include "platform/fileinfo.h"
#include "rollback.h"
#include "runsteps.h"
#include "updatehost.h"
#include "verify/packageverification.h"

namespace {

using update::FetchedPackage;

const QString S = platform::sep();

// Every package is checked against the key, so a run that cannot check one must not begin:
// it would empty the working folder for nothing.
void requirePublicKey(const UpdateRunContext& c) {
    const Text howToSet =
        Text::translate("Update", "Set one with the command tvayarlar-config set-public-key");
    if (c.publicKey.isEmpty())
        throw Failure(Text::translate("Update", "No public key for the update packages is set in "
                                                "\"%1\". %2")
                          .arg(c.configPath, howToSet));
    try {
        parsePublicKey(c.publicKey);
    } catch (const Failure& f) {
        throw Failure(
            Text::translate("Update", "%1 (in \"%2\"). %3").arg(f.text(), c.configPath, howToSet));
    }
}

// A swap cut short is put back before anything else: the leftover clean-up would otherwise take
// the old versions that it set aside.
void requireNoInterruptedSwap(const QString& here) {
    const update::Recovery recovery = update::rollBackInterruptedSwap(here);
    if (recovery.found && !recovery.complete)
        throw Failure(recovery.text);
}

// The fetching stages, each a package's steps in its own order: the transfer group, then the
// check and unpacking whatever the transfer did, the latest failure being the one that goes on.
class Run : private update::RunSteps {
  public:
    using RunSteps::RunSteps;

    void start();
    void tavlinStage();
    void mobilStage();
    void reportStage();
    void yazdirStage();
    void dllStage();
    void install();
};

void Run::start() {
    requireNoInterruptedSwap(here());
    update::removeLeftovers(here());
    c_.host.DeleteDirectory(c_.values.UpdateDir);
    (void)platform::createFolder(c_.values.UpdateDir);
    messages();
    c_.Arch = CreateArchiveReader();
    c_.host.DownloadFile(c_.values.RootUrl + QLatin1String(packages::logo),
                         here() + S + QLatin1String(packages::logo), fetchlimit::logo,
                         Durability::Installed);
}

void Run::tavlinStage() {
    FetchedPackage p{packages::tavlin, "tavlin"};
    runGuarded(
        [&] {
            status("Tavlin İndiriliyor..");
            download(p);
            messages();
        },
        [&] { checkAndUnpack(p); });
    installs(p, packages::tavlinProgram, packages::tavlinProgram);
    swapStatus("Tavlin Kopyalanıyor");
}

void Run::mobilStage() {
    FetchedPackage p{packages::mobil, "mobil"};
    runGuarded(
        [&] {
            status("Mobil ve Yedekleme Indiriliyor..");
            download(p);
            messages();
        },
        [&] { checkAndUnpack(p); });
    installs(p, packages::mobilProgram, packages::mobilProgram);
    installs(p, packages::backupProgram, packages::backupProgram);
    swapStatus("Mobil ve Yedekleme Kopyalanıyor");
}

void Run::reportStage() {
    FetchedPackage p{packages::report, "report"};
    runGuarded(
        [&] {
            status("Raporlar İndiliyor..");
            download(p);
            messages();
        },
        [&] { checkAndUnpack(p); });
    installsAll(p, folders::report);
    swapStatus("Raporlar Kopyalanıyor");
}

// The window is served before the transfer rather than after it.
void Run::yazdirStage() {
    FetchedPackage p{packages::yazdir, "yazdir"};
    runGuarded(
        [&] {
            status("Yazdırma İndiriliyor..");
            messages();
            download(p);
        },
        [&] { checkAndUnpack(p); });
    installs(p, packages::yazdirProgram, packages::yazdirProgram);
    swapStatus("Yazdırma Kopyalanıyor");
}

// The first status text comes before the transfer group, so it shows even while the transfer
// waits for the server. Nothing runs from a library: none of them terminates a program.
void Run::dllStage() {
    FetchedPackage p{packages::dll, "dll"};
    status("DLL dosyaları İndiriliyor..");
    messages();
    runGuarded(
        [&] {
            download(p);
            messages();
        },
        [&] { checkAndUnpack(p); });
    for (const char* lib : packages::libraries)
        installs(p, lib);
    swapStatus("DLL ler Kopyalanıyor");
}

void Run::install() {
    update::installRelease(c_, window(), releaseFiles(), swapStatuses(), release().release());
}

} // namespace

void runUpdate(UpdateRunContext& context) {
    requirePublicKey(context);
    requireProgramFolder(context.programFilePath);
    Run run(context);
    run.start();
    run.tavlinStage();
    if (context.values.isServerComputer())
        run.mobilStage();
    run.reportStage();
    if (platform::fileExists(installationFolder() + S + QLatin1String(packages::yazdirProgram)))
        run.yazdirStage();
    run.dllStage();
    run.install();
}
