#include "updaterun.h"

#include "common/failure.h"
#include "common/guarded.h"
#include "common/runvalues.h"
#include "common/toolwindow.h"
#include "packageverification.h"
#include "platform/filecopy.h"
#include "platform/fileinfo.h"
#include "updatehost.h"

#include <QStringList>

#include <array>

namespace {

const QString S = platform::sep();

// The three groups of a stage: unpacking runs whatever the transfer did, installing whatever
// the unpacking did, and the latest failure is the one that goes on.
template <class Transfer, class Unpack, class Install>
void runStage(Transfer&& transfer, Unpack&& unpack, Install&& install) {
    runGuarded([&] { runGuarded(transfer, unpack); }, install);
}

class Run {
  public:
    explicit Run(UpdateRunContext& c) : c_(c) {}

    void start();
    void stage1();
    void stage2();
    void stage3();
    void stage4();
    void stage5();
    void finish();

  private:
    // One package of the current stage.
    struct Package {
        QString name;
        bool installable = false; // verified and extracted whole in this run
        QStringList notInstalled{};
    };

    QString packagePath(const Package& p) const { return c_.values.UpdateDir + S + p.name; }
    void status(const char* text) { c_.window.setStatusText(QString::fromUtf8(text)); }
    void messages() { c_.window.processMessages(); }
    // The package, then its signature beside it.
    void download(const Package& p) {
        const QString signature = QStringLiteral(".minisig");
        c_.host.DownloadFile(c_.values.BaseUrl + p.name, packagePath(p));
        c_.host.DownloadFile(c_.values.BaseUrl + p.name + signature, packagePath(p) + signature);
    }
    // Checked before it is opened; installable only once all of it is in place.
    void unpackInto(Package& p, const QString& folder) {
        VerifyPackage(packagePath(p), c_.publicKey);
        c_.Arch->OpenArchive(packagePath(p));
        c_.Arch->ExtractAllTo(folder);
        p.installable = true;
    }
    void close() { c_.Arch->CloseArchive(); }
    void kill(const char* exe) { c_.host.KillTask(QString::fromLatin1(exe)); }
    void copy(Package& p, const QString& sourceName, const QString& destinationName);
    void copy(Package& p, const char* name) {
        copy(p, S + QLatin1String(name), S + QLatin1String(name));
    }
    static void reportNotInstalled(const Package& p);

    static QString here() { return platform::currentFolder(); }

    UpdateRunContext& c_;
};

void Run::copy(Package& p, const QString& sourceName, const QString& destinationName) {
    if (!p.installable)
        return;
    const QString destination = here() + destinationName;
    const platform::CopyResult r =
        platform::copyFileReplacing(c_.values.UpdateDir + sourceName, destination);
    if (!r)
        p.notInstalled << QStringLiteral("%1 (%2)").arg(destination, r.reason);
}

void Run::reportNotInstalled(const Package& p) {
    if (!p.notInstalled.isEmpty())
        throw Failure(QStringLiteral("The update from %1 could not be installed completely. "
                                     "Not installed: %2")
                          .arg(p.name, p.notInstalled.join(QStringLiteral("; "))));
}

void Run::start() {
    c_.host.DeleteDirectory(c_.values.UpdateDir);
    platform::createFolder(c_.values.UpdateDir);
    messages();
    c_.Arch = CreateArchiveReader();
    QString root = c_.values.BaseUrl;
    root.chop(int(qstrlen("2026/")));
    c_.host.DownloadFile(root + QStringLiteral("logo1024.png"),
                         here() + S + QStringLiteral("logo1024.png"));
}

void Run::stage1() {
    Package p{QStringLiteral("tavlin.rar")};
    runStage(
        [&] {
            status("Tavlin İndiriliyor..");
            download(p);
            messages();
        },
        [&] { unpackInto(p, c_.values.UpdateDir); },
        [&] {
            status("Tavlin Kopyalanıyor");
            kill("tavlin.exe");
            messages();
            copy(p, "tavlin.exe");
            close();
            reportNotInstalled(p);
        });
}

void Run::stage2() {
    Package p{QStringLiteral("mobil.rar")};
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
            kill("mobil.exe");
            kill("tvbck.exe");
            copy(p, "mobil.exe");
            copy(p, "tvbck.exe");
            close();
            reportNotInstalled(p);
        });
}

void Run::stage3() {
    Package p{QStringLiteral("report.rar")};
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

void Run::stage4() {
    Package p{QStringLiteral("yazdir.rar")};
    runStage(
        [&] {
            status("Yazdırma İndiriliyor..");
            messages();
            download(p);
        },
        [&] {
            kill("yazdir.exe");
            unpackInto(p, c_.values.UpdateDir);
        },
        [&] {
            status("Yazdırma Kopyalanıyor");
            messages();
            close();
            copy(p, "yazdir.exe");
            reportNotInstalled(p);
        });
}

void Run::stage5() {
    static constexpr std::array libraries{
        "fbclient.dll", "gds32.dll",      "libcrypto-1_1.dll", "libeay32.dll", "libmysql.dll",
        "libssh2.dll",  "libssl-1_1.dll", "midas.dll",         "ssleay.dll",   "ssleay32.dll"};
    Package p{QStringLiteral("dll.rar")};
    status("DLL dosyaları İndiriliyor..");
    messages();
    runStage(
        [&] {
            download(p);
            messages();
        },
        [&] { unpackInto(p, c_.values.UpdateDir + S + QStringLiteral("dll") + S); },
        [&] {
            status("DLL ler Kopyalanıyor");
            messages();
            close();
            for (const char* lib : libraries)
                copy(p, S + QStringLiteral("dll") + S + QLatin1String(lib), S + QLatin1String(lib));
            reportNotInstalled(p);
        });
}

void Run::finish() {
    status("İndirmeler Tamamlandı");
    messages();
    c_.window.setButtonEnabled(ToolButton::Button4, true);
    c_.host.startProgram(here() + S + QStringLiteral("tavlin.exe"));
}

} // namespace

void runUpdate(UpdateRunContext& context) {
    Run run(context);
    run.start();
    run.stage1();
    if (context.values.isServerComputer())
        run.stage2();
    run.stage3();
    if (platform::fileExists(platform::currentFolder() + S + QStringLiteral("yazdir.exe")))
        run.stage4();
    run.stage5();
    run.finish();
}
