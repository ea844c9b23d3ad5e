// Whole installation runs against a real static HTTP server serving a signed update set, with
// real running programs to terminate and real files to install.

#include "common/runvalues.h"
#include "platform/killtask.h"
#include "platform/shellopen.h"
#include "rar5/rar5writer.h"
#include "support/minisignkey.h"
#include "support/recordingwindow.h"
#include "support/staticserver.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"
#include "update/deletedirectory.h"
#include "update/downloadfile.h"
#include "update/httpclient.h"
#include "update/transferprogress.h"
#include "update/updatehost.h"
#include "update/updaterun.h"

#include <QProcess>
#include <QTest>

#include <memory>

namespace {

const QStringList libraries{"fbclient.dll", "gds32.dll",   "libcrypto-1_1.dll", "libeay32.dll",
                            "libmysql.dll", "libssh2.dll", "libssl-1_1.dll",    "midas.dll",
                            "ssleay.dll",   "ssleay32.dll"};
const QStringList programs{"tavlin.exe", "mobil.exe", "tvbck.exe", "yazdir.exe"};

// What the update server holds, and what may be wrong with it.
enum class Damage {
    None,
    MissingYazdir,
    MissingTavlin,
    ReportNotRar5,
    DllBadSignature,
    TavlinClimbs
};

rar5::Entry file(const QString& name, const QByteArray& data, std::uint32_t mode = 0644) {
    return {.name = name.toStdString(), .data = data.toStdString(), .mode = mode};
}

// The new Tavlin program leaves a mark in its working folder when it is started.
const QByteArray newTavlin = "#!/bin/sh\necho started > started.txt\n";

void buildUpdateSet(const TempFolder& www, const MinisignKey& key, Damage damage) {
    www.write(QStringLiteral("logo1024.png"), "logo-1");
    std::vector<std::pair<QString, std::vector<rar5::Entry>>> packages{
        {"tavlin.rar", {file("tavlin.exe", newTavlin, 0755)}},
        {"mobil.rar", {file("mobil.exe", "new mobil", 0755), file("tvbck.exe", "new tvbck", 0755)}},
        {"report.rar", {file("satis/fis.fr3", "new fis"), file("z/gun/gun_sonu.fr3", "new z")}},
        {"yazdir.rar", {file("yazdir.exe", "new yazdir", 0755)}},
        {"dll.rar", {}}};
    for (const QString& lib : libraries)
        packages[4].second.push_back(file(lib, "new " + lib.toLatin1()));
    if (damage == Damage::TavlinClimbs)
        packages[0].second.push_back(file("../evil.txt", "outside"));

    QDir().mkpath(www.file(QStringLiteral("2026")));
    for (const auto& [name, entries] : packages) {
        const QString path = www.file(QStringLiteral("2026/") + name);
        if ((damage == Damage::MissingYazdir && name == "yazdir.rar") ||
            (damage == Damage::MissingTavlin && name == "tavlin.rar"))
            continue;
        if (damage == Damage::ReportNotRar5 && name == "report.rar")
            www.write(QStringLiteral("2026/report.rar"), "PK\x03\x04 not a RAR archive");
        else
            rar5::writeArchive(path.toStdString(), entries);
        key.sign(path, QStringLiteral("file:") + name);
        if (damage == Damage::DllBadSignature && name == "dll.rar") {
            QByteArray bytes = www.read(QStringLiteral("2026/dll.rar"));
            bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 0x01);
            www.write(QStringLiteral("2026/dll.rar"), bytes);
        }
    }
}

// The window's operations, made of the same real parts as in the program.
class TestHost : public UpdateHost {
  public:
    explicit TestHost(ToolWindow& window) : window_(window) { bindTransferProgress(http_, window); }
    void DownloadFile(const QString& url, const QString& dosya) override {
        ::DownloadFile(http_, url, dosya);
    }
    qint32 KillTask(const QString& exeFileName) override {
        killed << exeFileName;
        return platform::KillTask(exeFileName);
    }
    void DeleteDirectory(const QString& Name) override { update::DeleteDirectory(window_, Name); }
    void startProgram(const QString& path) override {
        started << path;
        platform::shellOpen(path);
    }
    QStringList killed;
    QStringList started;

  private:
    ToolWindow& window_;
    HttpClient http_;
};

// A shop computer's Tavlin folder with the old programs running from it.
struct Shop {
    explicit Shop(bool withYazdir) {
        for (const QString& name : programs) {
            if (name == "yazdir.exe" && !withYazdir)
                continue;
            QFile::copy(QStringLiteral("/bin/sleep"), dir.file(name));
            auto p = std::make_unique<QProcess>();
            p->start(dir.file(name), {"600"});
            if (!p->waitForStarted(5000))
                qFatal("cannot start %s", qPrintable(name));
            running[name] = std::move(p);
        }
        for (const QString& lib : libraries)
            dir.write(lib, "old " + lib.toLatin1());
        dir.write(QStringLiteral("report/satis/fis.fr3"), "old fis");
        dir.write(QStringLiteral("report/kendi.fr3"), "own template");
    }
    ~Shop() {
        for (auto& [name, p] : running) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    bool stillRunning(const QString& name) {
        return running.count(name) && !running[name]->waitForFinished(100);
    }
    TempFolder dir;
    std::map<QString, std::unique_ptr<QProcess>> running;
};

struct Scenario {
    const char* name;
    QString serverHost;
    bool withYazdir;
    Damage damage;
    bool unreachable;
    QStringList statuses;
    QStringList requests; // package file names asked for after the logo
    QStringList killed;
    QString failure; // a part of the message; empty: the run completes
};

const QStringList allStatuses{"Tavlin İndiriliyor..",
                              "Tavlin Kopyalanıyor",
                              "Mobil ve Yedekleme Indiriliyor..",
                              "Mobil ve Yedekleme Kopyalanıyor",
                              "Raporlar İndiliyor..",
                              "Raporlar Kopyalanıyor",
                              "Yazdırma İndiriliyor..",
                              "Yazdırma Kopyalanıyor",
                              "DLL dosyaları İndiriliyor..",
                              "DLL ler Kopyalanıyor",
                              "İndirmeler Tamamlandı"};

QStringList without(QStringList list, const QStringList& drop) {
    for (const QString& d : drop)
        list.removeAll(d);
    return list;
}

QStringList withSignatures(const QStringList& packages) {
    QStringList out;
    for (const QString& p : packages)
        out << p << p + ".minisig";
    return out;
}

const QStringList mobilTexts{"Mobil ve Yedekleme Indiriliyor..", "Mobil ve Yedekleme Kopyalanıyor"};
const QStringList yazdirTexts{"Yazdırma İndiriliyor..", "Yazdırma Kopyalanıyor"};

const std::vector<Scenario> scenarios{
    {"server with printing program",
     "localhost",
     true,
     Damage::None,
     false,
     allStatuses,
     withSignatures({"tavlin.rar", "mobil.rar", "report.rar", "yazdir.rar", "dll.rar"}),
     {"tavlin.exe", "mobil.exe", "tvbck.exe", "yazdir.exe"},
     {}},
    {"client computer",
     "LOCALHOST",
     true,
     Damage::None,
     false,
     without(allStatuses, mobilTexts),
     withSignatures({"tavlin.rar", "report.rar", "yazdir.rar", "dll.rar"}),
     {"tavlin.exe", "yazdir.exe"},
     {}},
    {"no printing program",
     "localhost",
     false,
     Damage::None,
     false,
     without(allStatuses, yazdirTexts),
     withSignatures({"tavlin.rar", "mobil.rar", "report.rar", "dll.rar"}),
     {"tavlin.exe", "mobil.exe", "tvbck.exe"},
     {}},
    {"server unreachable",
     "localhost",
     true,
     Damage::None,
     true,
     {},
     {},
     {},
     "Socket Error # 10061\r\nConnection refused."},
    {"printing package missing",
     "192.168.1.5",
     true,
     Damage::MissingYazdir,
     false,
     without(allStatuses, mobilTexts).mid(0, 6),
     withSignatures({"tavlin.rar", "report.rar"}) << "yazdir.rar",
     {"tavlin.exe", "yazdir.exe"},
     "/update//yazdir.rar"},
    {"main package missing",
     "192.168.1.5",
     false,
     Damage::MissingTavlin,
     false,
     allStatuses.mid(0, 2),
     {"tavlin.rar"},
     {"tavlin.exe"},
     "/update//tavlin.rar"},
    {"report package not RAR5",
     "192.168.1.5",
     false,
     Damage::ReportNotRar5,
     false,
     {"Tavlin İndiriliyor..", "Tavlin Kopyalanıyor", "Raporlar İndiliyor..",
      "Raporlar Kopyalanıyor"},
     withSignatures({"tavlin.rar", "report.rar"}),
     {"tavlin.exe"},
     "Unrecognized archive format"},
    {"library package badly signed",
     "192.168.1.5",
     false,
     Damage::DllBadSignature,
     false,
     without(without(allStatuses, mobilTexts), yazdirTexts).mid(0, 6),
     withSignatures({"tavlin.rar", "report.rar", "dll.rar"}),
     {"tavlin.exe"},
     "verification"},
    {"entry climbs out",
     "192.168.1.5",
     false,
     Damage::TavlinClimbs,
     false,
     allStatuses.mid(0, 2),
     withSignatures({"tavlin.rar"}),
     {"tavlin.exe"},
     "../evil.txt"},
};

bool waitForFile(const QString& path) {
    for (int i = 0; i < 100 && !QFile::exists(path); ++i)
        QTest::qWait(50);
    return QFile::exists(path);
}

// An update server, a shop computer and the window's parts, ready for runUpdate().
struct RunFixture {
    RunFixture(const MinisignKey& key, Damage damage, bool withYazdir, const QString& serverHost,
               bool unreachable = false)
        : shop(withYazdir) {
        buildUpdateSet(www, key, damage);
        values.UpdateDir = shop.dir.path() + "/update/";
        values.BaseUrl =
            (unreachable ? QStringLiteral("http://127.0.0.1:1/") : server.rootUrl()) + "2026/";
        values.ServerHost = serverHost;
        context.publicKey = key.publicKey();
    }
    // Runs the update and returns its failure's message, empty when it completed.
    QString run() {
        return failureOf([&] { runUpdate(context); });
    }
    TempFolder www;
    StaticServer server{www.path()};
    Shop shop;
    CurrentFolder here{shop.dir.path()};
    RecordingWindow window;
    TestHost host{window};
    RunValues values;
    std::unique_ptr<I7zInArchive> Arch;
    UpdateRunContext context{window, host, values, Arch, {}};
};

} // namespace

class TestUpdateRun : public QObject {
    Q_OBJECT
  private slots:
    void scenarios_data();
    void scenarios();
    void failedCopyIsReportedNotCompleted();
    void secondRunInSameWindow();

  private:
    MinisignKey key_;
};

void TestUpdateRun::scenarios_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < ::scenarios.size(); ++i)
        QTest::newRow(::scenarios[i].name) << int(i);
}

void TestUpdateRun::scenarios() {
    QFETCH(int, index);
    const Scenario& s = ::scenarios[size_t(index)];
    RunFixture f(key_, s.damage, s.withYazdir, s.serverHost, s.unreachable);
    Shop& shop = f.shop;
    RecordingWindow& window = f.window;
    const QString failure = f.run();

    QStringList statuses;
    for (const QString& e : window.filtered("status "))
        statuses << e.mid(7);
    QCOMPARE(statuses, s.statuses);
    QStringList requested = f.server.requests();
    if (!s.unreachable) {
        QCOMPARE(requested.value(0), QStringLiteral("/logo1024.png"));
        requested.removeFirst();
        QCOMPARE(shop.dir.read("logo1024.png"), QByteArray("logo-1"));
    }
    QStringList expectedRequests;
    for (const QString& r : s.requests)
        expectedRequests << "/2026/" + r;
    QCOMPARE(requested, expectedRequests);
    QCOMPARE(f.host.killed, s.killed);
    for (const QString& name : programs)
        QCOMPARE(shop.stillRunning(name), shop.running.count(name) && !s.killed.contains(name));
    QVERIFY2(s.failure.isEmpty() ? failure.isEmpty() : failure.contains(s.failure),
             qPrintable(failure));
    QVERIFY(window.messageBoxes.isEmpty());

    const bool complete = s.failure.isEmpty();
    QCOMPARE(window.isButtonEnabled(ToolButton::Button4), complete);
    QCOMPARE(f.host.started.size(), complete ? 1 : 0);
    if (complete) {
        QVERIFY(waitForFile(shop.dir.file("started.txt")));
        QCOMPARE(shop.dir.read("report/satis/fis.fr3"), QByteArray("new fis"));
        QCOMPARE(shop.dir.read("report/z/gun/gun_sonu.fr3"), QByteArray("new z"));
        QCOMPARE(shop.dir.read("report/kendi.fr3"), QByteArray("own template"));
        for (const QString& lib : libraries)
            QCOMPARE(shop.dir.read(lib), "new " + lib.toLatin1());
        QCOMPARE(shop.dir.read("mobil.exe") == "new mobil", s.killed.contains("mobil.exe"));
        QCOMPARE(shop.dir.exists("yazdir.exe"), s.withYazdir);
        if (s.withYazdir)
            QCOMPARE(shop.dir.read("yazdir.exe"), QByteArray("new yazdir"));
    } else {
        // A failed stage installs nothing of its own package; earlier stages keep theirs.
        const bool tavlinInstalled = s.damage == Damage::MissingYazdir ||
                                     s.damage == Damage::ReportNotRar5 ||
                                     s.damage == Damage::DllBadSignature;
        QCOMPARE(shop.dir.read("tavlin.exe") == newTavlin, tavlinInstalled);
        QVERIFY(!shop.dir.exists("evil.txt"));
        QVERIFY(!shop.dir.exists("started.txt"));
        for (const QString& lib : libraries)
            QCOMPARE(shop.dir.read(lib), "old " + lib.toLatin1());
        if (s.damage == Damage::ReportNotRar5)
            QCOMPARE(shop.dir.read("report/satis/fis.fr3"), QByteArray("old fis"));
    }
}

void TestUpdateRun::failedCopyIsReportedNotCompleted() {
    RunFixture f(key_, Damage::None, false, "localhost");
    QFile::remove(f.shop.dir.file("midas.dll"));
    f.shop.dir.write("midas.dll/in-the-way.txt", "a folder stands where the library goes");
    const QString failure = f.run();
    QVERIFY2(failure.contains(f.shop.dir.file("midas.dll")), qPrintable(failure));
    QVERIFY(!failure.contains("ssleay"));
    QCOMPARE(f.window.status, QStringLiteral("DLL ler Kopyalanıyor"));
    for (const QString& lib : libraries)
        if (lib != "midas.dll")
            QCOMPARE(f.shop.dir.read(lib), "new " + lib.toLatin1());
    QVERIFY(!f.window.isButtonEnabled(ToolButton::Button4));
    QVERIFY(f.host.started.isEmpty());
}

void TestUpdateRun::secondRunInSameWindow() {
    RunFixture f(key_, Damage::None, false, "10.0.0.1");
    QCOMPARE(f.run(), QString());
    f.shop.dir.write("update/stray.txt", "left from the first run");
    f.www.write("logo1024.png", "logo-2");
    QCOMPARE(f.run(), QString());
    QVERIFY(f.Arch != nullptr);
    QVERIFY(!f.shop.dir.exists("update/stray.txt"));
    QCOMPARE(f.shop.dir.read("logo1024.png"), QByteArray("logo-2"));
    QVERIFY(f.window.isButtonEnabled(ToolButton::Button4));
    QCOMPARE(f.window.status, QStringLiteral("İndirmeler Tamamlandı"));
    QCOMPARE(f.host.started.size(), 2);
}

QTEST_GUILESS_MAIN(TestUpdateRun)
#include "test_updaterun.moc"
