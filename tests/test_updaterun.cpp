// Whole installation runs against a real HTTP server serving a signed update set, with real
// running programs to terminate and real files to install.

#include "config/installstate.h"
#include "platform/fileinfo.h"
#include "platform/syserror.h"
#include "support/files.h"
#include "support/scriptedhttpserver.h"
#include "support/testcertificates.h"
#include "support/testhelpers.h"
#include "support/wholerun.h"
#include "update/packages.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <functional>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const QString tavlin = QLatin1String(packages::tavlinProgram);

QStringList operator+(const QStringList& a, const char* b) {
    return a + QStringList{QString::fromUtf8(b)};
}

const QStringList tavlinTexts{"Tavlin İndiriliyor..", "Tavlin Kopyalanıyor"};
const QStringList mobilTexts{"Mobil ve Yedekleme Indiriliyor..", "Mobil ve Yedekleme Kopyalanıyor"};
const QStringList reportTexts{"Raporlar İndiliyor..", "Raporlar Kopyalanıyor"};
const QStringList yazdirTexts{"Yazdırma İndiriliyor..", "Yazdırma Kopyalanıyor"};
const QStringList dllTexts{"DLL dosyaları İndiriliyor..", "DLL ler Kopyalanıyor"};
const char* const done = "İndirmeler Tamamlandı";

// The requests of a run: the logo, then each package followed by its signature.
QStringList requestsFor(const QStringList& packageNames, const QString& lastWithoutSignature = {}) {
    QStringList out{QStringLiteral("/") + packages::logo};
    for (const QString& p : packageNames)
        out << QLatin1String("/2026/") + p << QLatin1String("/2026/") + p + ".minisig";
    if (!lastWithoutSignature.isEmpty())
        out << QLatin1String("/2026/") + lastWithoutSignature;
    return out;
}

const QStringList logoFile{QLatin1String(packages::logo)};
const QStringList tavlinFiles{tavlin};
const QStringList mobilFiles{packages::mobilProgram, packages::backupProgram};
const QStringList yazdirFiles{packages::yazdirProgram};

// What a file below the shop holds once the new version is installed.
QByteArray newContent(const QString& file) {
    if (programNames().contains(file))
        return programBytes(file, "new");
    if (file == QLatin1String(packages::logo))
        return "new logo";
    return "new " + file.toLatin1();
}

void flipByteOf(const TempFolder& www, const QString& package) {
    const QString relative = QStringLiteral("2026/") + package;
    QByteArray bytes = www.read(relative);
    bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 0x01);
    www.write(relative, bytes);
}

void makeLink(const QString& target, const QString& link) {
    QVERIFY2(makeSymLink(target, link), qPrintable(link));
}

struct Scenario {
    const char* name;
    QString serverHost;
    bool withYazdir;
    std::function<void(RunFixture&, const MinisignKey&)> arrange; // what differs
    QStringList statuses;
    QStringList requests;
    QStringList killed;    // the programs terminated, in programNames() order
    QStringList installed; // shop files that hold their new version afterwards
    // How the message starts, empty when the run completes. "@SHOP@" stands for the shop as
    // the test names it, "@HERE@" for the shop and a separator as the program names it, "@SEP@"
    // for the separator that the program puts after the update folder.
    QString failure;
    std::function<void(RunFixture&)> check = {}; // what only this row shows
    QStringList removed = {};                    // shop files that the run removes
    bool unprivilegedOnly = false;               // root would write where the row forbids it
    bool needsLinks = false;                     // the row makes symbolic links
};

const QString client = QStringLiteral("192.168.1.5");

// The system's reason when a file is to be renamed over a folder.
#ifdef _WIN32
const QString folderInTheWay = platform::SysError(ERROR_ACCESS_DENIED).text();
#else
const QString folderInTheWay = platform::SysError(EISDIR).text();
#endif

std::vector<Scenario> scenarioTable();

} // namespace

class TestUpdateRun : public QObject {
    Q_OBJECT
  private slots:
    void scenarios_data();
    void scenarios();
    void secondRunInSameWindow();
    void unreadableCurrentFolderFailsTheRun();
    void olderReleaseRefused();
    void unreadableStateRefusesBeforeAnything();
    void publishedReleaseInstalls();
    void wholeRunOverHttps();

  private:
    MinisignKey key_;
};

void TestUpdateRun::scenarios_data() {
    QTest::addColumn<int>("index");
    const std::vector<Scenario> table = scenarioTable();
    for (size_t i = 0; i < table.size(); ++i)
        QTest::newRow(table[i].name) << int(i);
}

namespace {

QStringList statusTexts(const RecordingWindow& window) {
    QStringList out;
    for (const QString& e : window.filtered(QStringLiteral("status ")))
        out << e.mid(7);
    return out;
}

QStringList differences(const std::map<QString, QByteArray>& actual,
                        const std::map<QString, QByteArray>& expected) {
    QStringList out;
    for (const auto& [name, bytes] : actual)
        if (!expected.count(name) || expected.at(name) != bytes)
            out << name;
    for (const auto& [name, bytes] : expected)
        if (!actual.count(name))
            out << name + " (missing)";
    return out;
}

// The original copies of the shop's programs that were started.
std::map<QString, qint64> originalPids(const RunFixture& f) {
    std::map<QString, qint64> pids;
    for (const QString& name : programNames())
        if (f.shop.originalPid(name) != 0)
            pids[name] = f.shop.originalPid(name);
    return pids;
}

// The programs whose process has ended, in programNames() order.
QStringList ended(const std::map<QString, qint64>& pids) {
    QStringList out;
    for (const QString& name : programNames())
        if (pids.count(name) != 0 && !processAlive(pids.at(name)))
            out << name;
    return out;
}

void checkPrograms(RunFixture& f, const Scenario& s) {
    for (const QString& name : programNames())
        if (f.shop.originalPid(name) != 0)
            QVERIFY2(processAlive(f.shop.originalPid(name)) == !s.killed.contains(name),
                     qPrintable(name));
    // A terminated Tavlin program runs again, whatever the outcome; nothing else is started.
    const bool restarted = s.killed.contains(tavlin);
    QCOMPARE(f.host.started,
             restarted ? QStringList{nativePath(f.shop.dir.file(tavlin))} : QStringList());
    if (restarted) {
        QTRY_VERIFY(!f.shop.startedPids(tavlin).isEmpty() &&
                    f.shop.startedPids(tavlin).last() != f.shop.originalPid(tavlin));
        QVERIFY(processAlive(f.shop.startedPids(tavlin).last()));
    }
}

} // namespace

void TestUpdateRun::scenarios() {
    QFETCH(int, index);
    const Scenario s = scenarioTable()[size_t(index)];
    if (s.unprivilegedOnly && modesCannotDeny())
        QSKIP(whyModesCannotDeny("root writes into a read-only folder"));
    if (s.needsLinks && !symLinksAvailable())
        QSKIP(noSymLinks);
    RunFixture f(key_, s.withYazdir, s.serverHost);
    if (s.arrange)
        s.arrange(f, key_);
    if (QTest::currentTestFailed())
        return;
    std::map<QString, QByteArray> expected = f.shop.files();
    for (const QString& file : s.installed)
        expected[file] = newContent(file);
    for (const QString& file : s.removed)
        expected.erase(file);

    const QString failure = f.run();

    QString expectedFailure = s.failure;
    expectedFailure.replace(QStringLiteral("@SHOP@"), f.shop.dir.path())
        .replace(QStringLiteral("@HERE@"), nativePath(f.shop.dir.path()) + platform::sep())
        .replace(QStringLiteral("@SEP@"), platform::sep());
    QVERIFY2(s.failure.isEmpty() ? failure.isEmpty() : failure.startsWith(expectedFailure),
             qPrintable(failure));
    QCOMPARE(statusTexts(f.window), s.statuses);
    QCOMPARE(f.server.requests(), s.requests);
    QCOMPARE(ended(originalPids(f)), s.killed);
    QCOMPARE(differences(f.shop.files(), expected), QStringList());
    checkPrograms(f, s);
    QCOMPARE(f.window.isButtonEnabled(ToolButton::Button4), s.failure.isEmpty());
    QCOMPARE(f.window.messageBoxes, QStringList());
    // Only a complete run records its release.
    QCOMPARE(readInstalledRelease(f.context.statePath),
             s.failure.isEmpty() ? std::optional<quint64>(wholeRunRelease) : std::nullopt);
    if (s.check)
        s.check(f);
}

void TestUpdateRun::secondRunInSameWindow() {
    RunFixture f(key_, false, QStringLiteral("10.0.0.1"));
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

// A current folder that the system cannot tell (here: removed while it is current) must not
// turn every path of the run into one below the root.
void TestUpdateRun::unreadableCurrentFolderFailsTheRun() {
#ifdef _WIN32
    QSKIP("Windows keeps a folder that is a process's current folder from being removed");
#endif
    RunFixture f(key_, false, client);
    TempFolder parent;
    QDir().mkpath(parent.file(QStringLiteral("gone")));
    CurrentFolder inside(parent.file(QStringLiteral("gone")));
    QVERIFY(QDir().rmdir(parent.file(QStringLiteral("gone"))));

    const QString failure = f.run();

    QVERIFY2(failure.startsWith(QStringLiteral("The current folder, which is the Tavlin "
                                               "installation folder, cannot be read: ")),
             qPrintable(failure));
    QCOMPARE(f.server.requests(), QStringList());
    QCOMPARE(ended(originalPids(f)), QStringList());
    QVERIFY(f.host.started.isEmpty());
}

// After a complete run, a server that offers an older release, validly signed, gets nothing
// installed and nothing terminated; the installation keeps the release it recorded.
void TestUpdateRun::olderReleaseRefused() {
    RunFixture f(key_, false, client);
    QCOMPARE(f.run(), QString());
    writeUpdateSet(f.www, key_, wholeRunRelease - 1);
    const std::map<QString, QByteArray> before = f.shop.files();
    const qsizetype startedBefore = f.host.started.size();
    std::map<QString, qint64> running = originalPids(f);
    QTRY_COMPARE(f.shop.startedPids(tavlin).size(), 2); // the first run started it again
    running[tavlin] = f.shop.startedPids(tavlin).last();

    const QString failure = f.run();

    QVERIFY2(failure.contains(QStringLiteral("tavlin.rar\" failed verification: its release "
                                             "2026121700 is older than release 2026121701, which "
                                             "this installation already has")),
             qPrintable(failure));
    QCOMPARE(differences(f.shop.files(), before), QStringList());
    QCOMPARE(ended(running), QStringList());
    QCOMPARE(f.host.started.size(), startedBefore);
    QCOMPARE(readInstalledRelease(f.context.statePath), std::optional<quint64>(wholeRunRelease));
}

void TestUpdateRun::unreadableStateRefusesBeforeAnything() {
    RunFixture f(key_, false, client);
    f.programFolder.write(QStringLiteral("tvayarlar-state.toml"),
                          "[installed]\nrelease = \"2026\"\n");
    const QString failure = f.run();
    QVERIFY2(failure.contains(f.context.statePath) && failure.contains(QStringLiteral("line 2")),
             qPrintable(failure));
    QCOMPARE(f.server.requests(), QStringList());
    QCOMPARE(ended(originalPids(f)), QStringList());
    QVERIFY(processAlive(f.shop.originalPid(tavlin)));
}

// What tvayarlar-publish writes is what a run accepts and installs.
void TestUpdateRun::publishedReleaseInstalls() {
    RunFixture f(key_, false, client);
    TempFolder input;
    QProcess make;
    make.start(QStringLiteral(TV_UPDATE_SET_TOOL),
               {"--release-folder", input.path(), "--program", QStringLiteral(TV_TEST_PROGRAM)});
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);
    QProcess publish;
    publish.start(QStringLiteral(TV_PUBLISH_TOOL),
                  {"--release", "2026121801", "--valid-days", "30", "-s", key_.secretKeyFile(),
                   input.path(), f.www.path()});
    QVERIFY(publish.waitForFinished(120000));
    QVERIFY2(publish.exitCode() == 0, publish.readAllStandardError().constData());

    QCOMPARE(f.run(), QString());
    for (const QString name : {"tavlin.exe", "midas.dll"}) {
        const QString source = name.endsWith(".dll") ? "dll/" + name : name;
        QCOMPARE(f.shop.dir.read(name), input.read(source));
    }
    QCOMPARE(f.shop.dir.read("report/fatura/fatura.fr3"), input.read("report/fatura/fatura.fr3"));
    QCOMPARE(f.shop.dir.read("logo1024.png"), input.read("logo1024.png"));
    QCOMPARE(readInstalledRelease(f.context.statePath), std::optional<quint64>(2026121801));
}

// The same set from a TLS server whose CA is the only one trusted: every file of it is
// fetched once, over one https connection.
void TestUpdateRun::wholeRunOverHttps() {
    RunFixture f(key_, true, QStringLiteral("localhost"));
    const TestCa ca("shop CA");
    ScriptedHttpServer tls(ca.issue("IP:127.0.0.1"));
    for (QDirIterator it(f.www.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next().mid(f.www.path().size());
        tls.expect(path.toUtf8(), lengthReply(f.www.read(path.mid(1))));
    }
    f.programFolder.write(QStringLiteral("ca.pem"), ca.certificatePem());
    HttpSettings settings;
    settings.caFile = f.programFolder.file(QStringLiteral("ca.pem"));
    f.http.setSettings(settings);
    f.values.RootUrl = tls.url("/");
    f.values.BaseUrl = f.values.RootUrl + QLatin1String(packages::releaseFolder);

    QCOMPARE(f.run(), QString());
    QCOMPARE(f.window.status, QString::fromUtf8(done));
    QCOMPARE(tls.requests().size(), 11);
    QCOMPARE(tls.handshakesCompleted(), 1);
    QVERIFY(f.server.requests().isEmpty());
    for (const QString& file :
         logoFile + tavlinFiles + yazdirFiles + libraryNames() + templateNames())
        QCOMPARE(f.shop.dir.read(file), newContent(file));
    QCOMPARE(f.host.started.size(), 1);
}

namespace {

// The shop folder is read-only from the moment stage 1 starts installing.
void lockShopWhileTavlinInstalls(RunFixture& f, const MinisignKey&) {
    f.window.onProcessMessages = [&f](int) {
        if (f.window.status == QStringLiteral("Tavlin Kopyalanıyor"))
            QFile::setPermissions(f.shop.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    };
}

// What a run killed half-way through a copy or an extraction leaves, and names that only
// resemble it.
const QStringList ourLeftovers{".tvcopy-aB3xY9", ".tvcopy-000zZ9",
                               "report/.tvayarlar-extract-1x9zk2/0",
                               "report/.tvayarlar-extract-1x9zk2/17"};
// Names that end in a line feed, which Linux allows and Windows does not.
#ifdef _WIN32
const QStringList lineFeedNames;
#else
const QStringList lineFeedNames{".tvcopy-aB3xY9\n", "report/.tvayarlar-extract-1x9zk3\n/0",
                                "report/.tvayarlar-extract-lf/0\n"};
#endif
const QStringList notOurs = QStringList{".tvcopy-aB3xY",
                                        ".tvcopy-aB3xY9z",
                                        ".tvcopy-aB3x-9",
                                        "notes.txt.AbCdEf",
                                        "tvayarlar.ini.AbCdEf",
                                        "tvayarlar.ini.bak",
                                        ".tvayarlar-extract-",
                                        ".tvayarlar-extract-1X9ZK2",
                                        "report/.tvayarlar-extract-k2/own.fr3",
                                        "report/.tvayarlar-extract-k2/3"} +
                            lineFeedNames;

void plantLeftovers(RunFixture& f, const MinisignKey&) {
    for (const QString& name : ourLeftovers + notOurs)
        f.shop.dir.write(name, "left over");
    makeLink(f.shop.dir.file(QStringLiteral("report/kendi.fr3")),
             f.shop.dir.file(QStringLiteral(".tvcopy-LinkIt")));
}

void checkLeftovers(RunFixture& f) {
    for (const QString& name : ourLeftovers)
        QVERIFY2(!f.shop.dir.exists(name), qPrintable(name));
    QVERIFY(!f.shop.dir.exists(QStringLiteral("report/.tvayarlar-extract-1x9zk2")));
    for (const QString& name : notOurs)
        QCOMPARE(f.shop.dir.read(name), QByteArray("left over"));
    QVERIFY(QFileInfo(f.shop.dir.file(QStringLiteral(".tvcopy-LinkIt"))).isSymLink());
}

// The report folder is a link to a folder elsewhere, which holds names of our leftovers' forms.
const QStringList leftoverForms{".tvcopy-aB3xY9", ".tvayarlar-extract-1x9zk2/0"};

void reportIsLinkOutside(RunFixture& f, const MinisignKey&) {
    QVERIFY(QDir().rename(f.shop.dir.file(QStringLiteral("report")),
                          f.www.file(QStringLiteral("outside"))));
    for (const QString& name : leftoverForms)
        f.www.write("outside/" + name, "not ours");
    makeLink(f.www.file(QStringLiteral("outside")), f.shop.dir.file(QStringLiteral("report")));
}

void checkOutsideLeftoversKept(RunFixture& f) {
    for (const QString& name : leftoverForms)
        QCOMPARE(f.www.read("outside/" + name), QByteArray("not ours"));
}

void updateIsLinkOutside(RunFixture& f, const MinisignKey&) {
    f.www.write(QStringLiteral("outside/keep.txt"), "keep");
    f.www.write(QStringLiteral("outside/sub/keep.dll"), "keep");
    makeLink(f.www.file(QStringLiteral("outside")), f.shop.dir.file(QStringLiteral("update")));
}

void checkOutsideKept(RunFixture& f) {
    QCOMPARE(f.www.read(QStringLiteral("outside/keep.txt")), QByteArray("keep"));
    QCOMPARE(f.www.read(QStringLiteral("outside/sub/keep.dll")), QByteArray("keep"));
    QVERIFY(!QFileInfo(f.shop.dir.file(QStringLiteral("update"))).isSymLink());
}

// The run fetches the set from a scripted server: every file as it lies, up to the target,
// whose reply is the one given; the transfer limits are small enough to reach in a test.
void serveScriptedUpTo(RunFixture& f, const QStringList& before, const QByteArray& target,
                       const ScriptedReply& reply) {
    f.scripted = std::make_unique<ScriptedHttpServer>();
    for (const QString& file : before)
        f.scripted->expect(file.toUtf8(), lengthReply(f.www.read(file.mid(1))));
    f.scripted->expect(target, reply);
    f.values.RootUrl = f.scripted->url("/");
    f.values.BaseUrl = f.values.RootUrl + QLatin1String(packages::releaseFolder);
    HttpSettings settings;
    settings.lowSpeedBytes = 1024;
    settings.lowSpeedTime = std::chrono::seconds(1);
    f.http.setSettings(settings);
}

// One byte every 400 ms: each read arrives well within the read time-out, the transfer as a
// whole never does.
ScriptedReply trickle() {
    ScriptedReply reply(replyHead("200 OK", {"Content-Length: 100000"}));
    for (int i = 0; i < 100; ++i)
        reply.send("x").pause(400);
    return reply;
}

void trickleLogo(RunFixture& f, const MinisignKey&) {
    serveScriptedUpTo(f, {}, "/logo1024.png", trickle());
}

// An error page that never ends: the run reads a little of it and goes on to fail.
void endlessErrorForLibraries(RunFixture& f, const MinisignKey&) {
    const QStringList before = requestsFor({packages::tavlin, packages::report});
    serveScriptedUpTo(f, before, "/2026/dll.rar",
                      ScriptedReply(replyHead("500 Internal Server Error"))
                          .repeat(QByteArray(64 * 1024, 'e'), 64 * 1024));
}

QStringList scriptedTargets(const RunFixture& f) {
    QStringList out;
    for (const ScriptedHttpServer::Request& r : f.scripted->requests())
        out << QString::fromLatin1(r.target);
    return out;
}

// A real run process, killed while it waits for dll.rar: stage 1 has terminated the Tavlin
// program and replaced its file, the report templates are in place.
void killedRunBefore(RunFixture& f, const MinisignKey& key) {
    ScriptedHttpServer server;
    for (const char* name : {"logo1024.png", "2026/tavlin.rar", "2026/tavlin.rar.minisig",
                             "2026/report.rar", "2026/report.rar.minisig"})
        server.expect(QByteArray("/") + name, lengthReply(f.www.read(QString::fromLatin1(name))));
    server.expect(
        "/2026/dll.rar",
        ScriptedReply(replyHead("200 OK", {"Content-Length: 100"})).send("partial").stall());
    QProcess run;
    run.setWorkingDirectory(f.shop.dir.path());
    run.start(QStringLiteral(TV_RUN_ONCE_TOOL), {server.url("/"), key.publicKey(), client});
    QVERIFY(run.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() == 6, 60000);
    run.kill();
    QVERIFY(run.waitForFinished());
    QCOMPARE(run.exitStatus(), QProcess::CrashExit);

    // Every installed file is whole: the old or the new version.
    QCOMPARE(f.shop.dir.read(tavlin), newContent(tavlin));
    for (const QString& t : templateNames())
        QCOMPARE(f.shop.dir.read(t), newContent(t));
    for (const QString& lib : libraryNames())
        QCOMPARE(f.shop.dir.read(lib), "old " + lib.toLatin1());
    QVERIFY(!processAlive(f.shop.originalPid(tavlin)));
    QCOMPARE(f.shop.startedPids(tavlin).size(), 1);
}

std::vector<Scenario> scenarioTable() {
    const QStringList all{packages::tavlin, packages::mobil, packages::report, packages::yazdir,
                          packages::dll};
    const QStringList clientPackages{packages::tavlin, packages::report, packages::dll};
    const QStringList everything =
        logoFile + tavlinFiles + mobilFiles + templateNames() + yazdirFiles + libraryNames();
    const QStringList clientFiles = logoFile + tavlinFiles + templateNames() + libraryNames();
    const QStringList clientTexts = tavlinTexts + reportTexts + dllTexts + done;
    const auto missing = [](const char* package) {
        return [package](RunFixture& f, const MinisignKey&) {
            QVERIFY(QFile::remove(f.www.file(QStringLiteral("2026/") + package)));
        };
    };
    const auto badlySigned = [](const char* package) {
        return [package](RunFixture& f, const MinisignKey&) { flipByteOf(f.www, package); };
    };
    const QString unverified =
        QStringLiteral("Package \"@SHOP@/update/@SEP@%1\" failed verification");
    const QString unreadable = QStringLiteral("Cannot open file \"@SHOP@/update/@SEP@%1\"");
    const QString howToSetKey = QStringLiteral("Set one with the command tvayarlar-config "
                                               "set-public-key");
    QStringList libsButMidas = libraryNames();
    libsButMidas.removeAll(QStringLiteral("midas.dll"));

    return {
        {"server with printing program",
         "localhost",
         true,
         {},
         tavlinTexts + mobilTexts + reportTexts + yazdirTexts + dllTexts + done,
         requestsFor(all),
         programNames(),
         everything,
         {}},
        {"client computer",
         "LOCALHOST",
         true,
         {},
         tavlinTexts + reportTexts + yazdirTexts + dllTexts + done,
         requestsFor({packages::tavlin, packages::report, packages::yazdir, packages::dll}),
         {tavlin, packages::yazdirProgram},
         clientFiles + yazdirFiles,
         {}},
        {"no printing program",
         "localhost",
         false,
         {},
         tavlinTexts + mobilTexts + reportTexts + dllTexts + done,
         requestsFor({packages::tavlin, packages::mobil, packages::report, packages::dll}),
         {tavlin, packages::mobilProgram, packages::backupProgram},
         clientFiles + mobilFiles,
         {}},
        {"server unreachable",
         client,
         false,
         [](RunFixture& f, const MinisignKey&) {
             f.values.RootUrl = QStringLiteral("http://127.0.0.1:1/");
             f.values.BaseUrl = f.values.RootUrl + "2026/";
         },
         {},
         {},
         {},
         {},
         "Socket Error # 10061\r\nConnection refused."},
        {"tavlin.rar missing",
         client,
         false,
         missing(packages::tavlin),
         tavlinTexts,
         requestsFor({}, packages::tavlin),
         {},
         logoFile,
         unreadable.arg(QLatin1String(packages::tavlin))},
        {"tavlin.rar badly signed",
         client,
         false,
         badlySigned(packages::tavlin),
         tavlinTexts,
         requestsFor({packages::tavlin}),
         {},
         logoFile,
         unverified.arg(QLatin1String(packages::tavlin))},
        {"entry of tavlin.rar climbs out",
         client,
         false,
         [](RunFixture& f, const MinisignKey& key) {
             writePackage(f.www, key, packages::tavlin,
                          {fileEntry(tavlin, programBytes(tavlin, "new"), 0755),
                           fileEntry("../evil.txt", "outside")});
         },
         tavlinTexts,
         requestsFor({packages::tavlin}),
         {},
         logoFile,
         "Cannot extract \"../evil.txt\" from \"@SHOP@/update/@SEP@tavlin.rar\""},
        {"copy of tavlin.exe fails",
         client,
         false,
         lockShopWhileTavlinInstalls,
         tavlinTexts,
         requestsFor({packages::tavlin}),
         {tavlin},
         logoFile,
         "The update from tavlin.rar could not be installed completely. Not installed: "
         "@SHOP@/tavlin.exe (Permission denied)",
         {},
         {},
         true},
        {"report.rar not RAR5",
         client,
         false,
         [](RunFixture& f, const MinisignKey& key) {
             f.www.write(QStringLiteral("2026/report.rar"), "PK\x03\x04 not a RAR archive");
             key.sign(f.www.file(QStringLiteral("2026/report.rar")),
                      QStringLiteral("file:report.rar release:%1").arg(wholeRunRelease));
         },
         tavlinTexts + reportTexts,
         requestsFor({packages::tavlin, packages::report}),
         {tavlin},
         logoFile + tavlinFiles,
         "Unrecognized archive format"},
        {"report.rar missing after stage 1 installed",
         client,
         false,
         missing(packages::report),
         tavlinTexts + reportTexts,
         requestsFor({packages::tavlin}, packages::report),
         {tavlin},
         logoFile + tavlinFiles,
         unreadable.arg(QLatin1String(packages::report))},
        {"yazdir.rar missing",
         client,
         true,
         missing(packages::yazdir),
         tavlinTexts + reportTexts + yazdirTexts,
         requestsFor({packages::tavlin, packages::report}, packages::yazdir),
         {tavlin},
         logoFile + tavlinFiles + templateNames(),
         unreadable.arg(QLatin1String(packages::yazdir))},
        {"yazdir.rar badly signed",
         client,
         true,
         badlySigned(packages::yazdir),
         tavlinTexts + reportTexts + yazdirTexts,
         requestsFor({packages::tavlin, packages::report, packages::yazdir}),
         {tavlin},
         logoFile + tavlinFiles + templateNames(),
         unverified.arg(QLatin1String(packages::yazdir))},
        {"dll.rar badly signed",
         client,
         false,
         badlySigned(packages::dll),
         tavlinTexts + reportTexts + dllTexts,
         requestsFor(clientPackages),
         {tavlin},
         logoFile + tavlinFiles + templateNames(),
         unverified.arg(QLatin1String(packages::dll))},
        {"dll.rar of another release",
         client,
         false,
         [](RunFixture& f, const MinisignKey& key) {
             key.sign(f.www.file(QStringLiteral("2026/dll.rar")),
                      QStringLiteral("file:dll.rar release:%1").arg(wholeRunRelease + 1));
         },
         tavlinTexts + reportTexts + dllTexts,
         requestsFor(clientPackages),
         {tavlin},
         logoFile + tavlinFiles + templateNames(),
         unverified.arg(QLatin1String(packages::dll)) +
             ": it belongs to release 2026121702, but this run installs release 2026121701"},
        {"a library's place taken by a folder",
         client,
         false,
         [](RunFixture& f, const MinisignKey&) {
             QVERIFY(QFile::remove(f.shop.dir.file("midas.dll")));
             f.shop.dir.write("midas.dll/in-the-way.txt", "a folder stands where it goes");
         },
         tavlinTexts + reportTexts + dllTexts,
         requestsFor(clientPackages),
         {tavlin},
         logoFile + tavlinFiles + templateNames() + libsButMidas,
         "The update from dll.rar could not be installed completely. Not installed: "
         "@HERE@midas.dll (" +
             folderInTheWay + ")"},
        {"no public key",
         client,
         false,
         [](RunFixture& f, const MinisignKey&) {
             f.context.publicKey.clear();
             f.shop.dir.write(QStringLiteral("update/stray.txt"), "stays");
         },
         {},
         {},
         {},
         {},
         "No public key for the update packages is set in "
         "\"/etc/tvayarlar-test/tvayarlar.toml\". " +
             howToSetKey,
         [](RunFixture& f) { QVERIFY(f.shop.dir.exists(QStringLiteral("update/stray.txt"))); }},
        {"public key that does not parse",
         client,
         false,
         [](RunFixture& f, const MinisignKey&) { f.context.publicKey = "RWQnot-a-key"; },
         {},
         {},
         {},
         {},
         "The public key is not a minisign public key"},
        {"a trickling server",
         client,
         false,
         trickleLogo,
         {},
         {},
         {},
         {},
         "The transfer of \"http://127.0.0.1:",
         [](RunFixture& f) { QCOMPARE(scriptedTargets(f), QStringList{"/logo1024.png"}); }},
        {"an endless error page",
         client,
         false,
         endlessErrorForLibraries,
         tavlinTexts + reportTexts + dllTexts,
         {},
         {tavlin},
         logoFile + tavlinFiles + templateNames(),
         unreadable.arg(QLatin1String(packages::dll)),
         [](RunFixture& f) {
             QCOMPARE(scriptedTargets(f),
                      requestsFor({packages::tavlin, packages::report}) + "/2026/dll.rar");
         }},
        {"update is a link to an outside folder",
         client,
         false,
         updateIsLinkOutside,
         clientTexts,
         requestsFor(clientPackages),
         {tavlin},
         clientFiles,
         {},
         checkOutsideKept,
         {},
         false,
         true},
        {"a crash's leftovers",
         client,
         false,
         plantLeftovers,
         clientTexts,
         requestsFor(clientPackages),
         {tavlin},
         clientFiles,
         {},
         checkLeftovers,
         ourLeftovers,
         false,
         true},
        {"a report folder that is a link, with leftover forms where it leads",
         client,
         false,
         reportIsLinkOutside,
         clientTexts,
         requestsFor(clientPackages),
         {tavlin},
         logoFile + tavlinFiles + libraryNames(),
         {},
         checkOutsideLeftoversKept,
         {},
         false,
         true},
        {"after a run killed half-way",
         client,
         false,
         killedRunBefore,
         clientTexts,
         requestsFor(clientPackages),
         {tavlin},
         clientFiles,
         {}},
    };
}

} // namespace

QTEST_GUILESS_MAIN(TestUpdateRun)
#include "test_updaterun.moc"
