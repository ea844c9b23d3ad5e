// Whole installation runs against a real HTTP server serving a signed update set, with real
// running programs to terminate and real files to install.

#include "app/startup.h"
#include "config/installstate.h"
#include "platform/fileinfo.h"
#include "platform/renameretry.h"
#include "platform/replacementfile.h"
#include "platform/syserror.h"
#include "support/files.h"
#include "support/scriptedhttpserver.h"
#include "support/testcertificates.h"
#include "support/testhelpers.h"
#include "support/wholerun.h"
#include "update/packages.h"
#include "update/swapjournal.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <functional>
#include <set>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const QString tavlin = QLatin1String(packages::tavlinProgram);

QStringList operator+(const QStringList& a, const char* b) {
    return a + QStringList{QString::fromUtf8(b)};
}

const char* const done = "İndirmeler Tamamlandı";

// How far a run got: its status texts are each package's download text while it fetches,
// then each package's "… Kopyalanıyor" text in the swap, then the completion text.
enum class Reached { fetching, swapping, complete };

QStringList statusesFor(const QStringList& packageNames, Reached reached) {
    const std::map<QString, std::pair<const char*, const char*>> texts{
        {packages::tavlin, {"Tavlin İndiriliyor..", "Tavlin Kopyalanıyor"}},
        {packages::mobil, {"Mobil ve Yedekleme Indiriliyor..", "Mobil ve Yedekleme Kopyalanıyor"}},
        {packages::report, {"Raporlar İndiliyor..", "Raporlar Kopyalanıyor"}},
        {packages::yazdir, {"Yazdırma İndiriliyor..", "Yazdırma Kopyalanıyor"}},
        {packages::dll, {"DLL dosyaları İndiriliyor..", "DLL ler Kopyalanıyor"}}};
    QStringList out;
    for (const QString& p : packageNames)
        out << QString::fromUtf8(texts.at(p).first);
    if (reached != Reached::fetching)
        for (const QString& p : packageNames)
            out << QString::fromUtf8(texts.at(p).second);
    if (reached == Reached::complete)
        out << QString::fromUtf8(done);
    return out;
}

// The requests of a run: the logo, then each package followed by its signature.
QStringList requestsFor(const QStringList& packageNames, const QString& lastWithoutSignature = {}) {
    QStringList out{QStringLiteral("/") + packages::logo};
    for (const QString& p : packageNames)
        out << QLatin1String("/2026/") + p << QLatin1String("/2026/") + p + ".minisig";
    if (!lastWithoutSignature.isEmpty())
        out << QLatin1String("/2026/") + lastWithoutSignature;
    return out;
}

const QStringList allPackages{packages::tavlin, packages::mobil, packages::report, packages::yazdir,
                              packages::dll};
const QStringList clientPackages{packages::tavlin, packages::report, packages::dll};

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
    QStringList killed;    // the shop's running programs that the run ends, in programNames() order
    QStringList installed; // shop files that hold their new version afterwards
    // How the message starts, empty when the run completes. "@SHOP@" stands for the shop as
    // the test names it, "@HERE@" for the shop and a separator as the program names it, "@SEP@"
    // for the system's separator, "@NATIVESHOP@" for the shop as the program names it.
    QString failure;
    std::function<void(RunFixture&)> check = {}; // what only this row shows
    QStringList removed = {};                    // shop files that the run removes
    bool unprivilegedOnly = false;               // root would write where the row forbids it
    bool needsLinks = false;                     // the row makes symbolic links
    bool committed = false;    // the release is installed although the run reports a failure
    bool asideMayStay = false; // an old version set aside may still be there, held by another
    bool needsPrivateProcess = false; // a process of this user's whose program file it cannot read
};

const QString client = QStringLiteral("192.168.1.5");

// The system's reasons that rows expect.
#ifdef _WIN32
const QString accessDenied = platform::SysError(ERROR_ACCESS_DENIED).text();
const platform::SysError diskFull(ERROR_DISK_FULL);
#else
const QString accessDenied = platform::SysError(EACCES).text();
const platform::SysError diskFull(ENOSPC);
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

// Files that differ, with names of ours (a temporary file, an old version set aside) left out
// when ignoringOurs.
QStringList differences(const std::map<QString, QByteArray>& actual,
                        const std::map<QString, QByteArray>& expected, bool ignoringOurs = false) {
    QStringList out;
    for (const auto& [name, bytes] : actual)
        if ((!expected.count(name) || expected.at(name) != bytes) &&
            !(ignoringOurs &&
              platform::ReplacementFile::isTemporaryName(QFileInfo(name).fileName())))
            out << name;
    for (const auto& [name, bytes] : expected)
        if (!actual.count(name))
            out << name + " (missing)";
    return out;
}

// The copies of the shop's programs that run now, by name: the originals, and those that runs
// started.
std::map<QString, qint64> runningPrograms(const RunFixture& f) {
    std::map<QString, qint64> pids;
    for (const QString& name : programNames())
        for (qint64 pid : QList<qint64>{f.shop.originalPid(name)} + f.shop.startedPids(name))
            if (processAlive(pid))
                pids[name] = pid;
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

// A Tavlin program that the run terminated runs again, whatever the outcome, and one that did
// not run is started by a complete run; never a second copy beside a running one.
void checkTavlin(RunFixture& f, const Scenario& s, bool ranBefore) {
    const bool complete = s.failure.isEmpty() || s.committed;
    const bool started = s.killed.contains(tavlin) || (!ranBefore && complete);
    QCOMPARE(f.host.started,
             started ? QStringList{nativePath(f.shop.dir.file(tavlin))} : QStringList());
    if (f.host.failStarts)
        return;
    if (started)
        QTRY_VERIFY(runningPrograms(f).count(tavlin) != 0 &&
                    runningPrograms(f).at(tavlin) != f.shop.originalPid(tavlin));
    std::set<qint64> copies;
    for (qint64 pid : QList<qint64>{f.shop.originalPid(tavlin)} + f.shop.startedPids(tavlin))
        if (processAlive(pid))
            copies.insert(pid);
    QCOMPARE(copies.size(), std::size_t{1});
}

// No program is terminated before every package has been fetched and checked.
void checkTerminationsLast(const RunFixture& f) {
    for (const RecordingEvents::Termination& t : f.events.terminations)
        QVERIFY2(t.requestsBefore == f.server.requests().size(), qPrintable(t.program));
}

} // namespace

void TestUpdateRun::scenarios() {
    QFETCH(int, index);
    const Scenario s = scenarioTable()[size_t(index)];
    if (s.unprivilegedOnly && modesCannotDeny())
        QSKIP(whyModesCannotDeny("root writes into a read-only folder"));
    if (s.needsLinks && !symLinksAvailable())
        QSKIP(noSymLinks);
#ifdef _WIN32
    if (s.needsPrivateProcess)
        QSKIP("a process that a user cannot inspect is another user's, which a test cannot start");
#else
    if (s.needsPrivateProcess && ::geteuid() == 0)
        QSKIP("root reads the program file of every process");
#endif
    RunFixture f(key_, s.withYazdir, s.serverHost);
    if (s.arrange)
        s.arrange(f, key_);
    if (QTest::currentTestFailed())
        return;
    const std::map<QString, qint64> running = runningPrograms(f);
    std::map<QString, QByteArray> expected = f.shop.files();
    for (const QString& file : s.installed)
        expected[file] = newContent(file);
    for (const QString& file : s.removed)
        expected.erase(file);

    const QString failure = f.run();

    QString expectedFailure = s.failure;
    expectedFailure.replace(QStringLiteral("@SHOP@"), f.shop.dir.path())
        .replace(QStringLiteral("@HERE@"), nativePath(f.shop.dir.path()) + platform::sep())
        .replace(QStringLiteral("@NATIVESHOP@"), nativePath(f.shop.dir.path()))
        .replace(QStringLiteral("@SEP@"), platform::sep());
    QVERIFY2(s.failure.isEmpty() ? failure.isEmpty() : failure.startsWith(expectedFailure),
             qPrintable(failure));
    QCOMPARE(statusTexts(f.window), s.statuses);
    QCOMPARE(f.server.requests(), s.requests);
    QCOMPARE(ended(running), s.killed);
    checkTerminationsLast(f);
    QCOMPARE(differences(f.shop.files(), expected, s.asideMayStay), QStringList());
    checkTavlin(f, s, running.count(tavlin) != 0);
    const bool complete = s.failure.isEmpty() || s.committed;
    QCOMPARE(f.window.isButtonEnabled(ToolButton::Button4), complete);
    QCOMPARE(f.window.messageBoxes, QStringList());
    // Only a complete run records its release.
    QCOMPARE(readInstalledRelease(f.context.statePath),
             complete ? std::optional<quint64>(wholeRunRelease) : std::nullopt);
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
    QCOMPARE(f.host.started.size(), 1); // the second run found it running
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
    const std::map<QString, qint64> running = runningPrograms(f);

    const QString failure = f.run();

    QVERIFY2(failure.startsWith(QStringLiteral("The current folder, which is the Tavlin "
                                               "installation folder, cannot be read: ")),
             qPrintable(failure));
    QCOMPARE(f.server.requests(), QStringList());
    QCOMPARE(ended(running), QStringList());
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
    QTRY_COMPARE(f.shop.startedPids(tavlin).size(), 2); // the first run started it again
    const std::map<QString, qint64> running = runningPrograms(f);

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
    const std::map<QString, qint64> running = runningPrograms(f);
    const QString failure = f.run();
    QVERIFY2(failure.contains(f.context.statePath) && failure.contains(QStringLiteral("line 2")),
             qPrintable(failure));
    QCOMPARE(f.server.requests(), QStringList());
    QCOMPARE(ended(running), QStringList());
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

// The shop folder turns read-only while the last package is fetched: no new file can be
// written beside the installed ones.
void lockShopBeforePreparing(RunFixture& f, const MinisignKey&) {
    f.window.onProcessMessages = [&f](int) {
        if (f.window.status == QStringLiteral("DLL dosyaları İndiriliyor.."))
            QFile::setPermissions(f.shop.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    };
}

void unlockShop(RunFixture& f) {
    QFile::setPermissions(f.shop.dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What a run killed half-way through a copy, an extraction or a swap leaves, and names that
// only resemble it; and, where the system makes them, links: one with a name of ours, and one
// in report/ to a folder outside the shop that holds a name of ours.
const QStringList ourLeftovers{".tvcopy-aB3xY9", ".tvcopy-000zZ9", "report/satis/.tvcopy-Sub123",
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
                                        "report/satis/.tvcopy-Sub12",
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
    if (!symLinksAvailable())
        return;
    makeLink(f.shop.dir.file(QStringLiteral("report/kendi.fr3")),
             f.shop.dir.file(QStringLiteral(".tvcopy-LinkIt")));
    f.www.write(QStringLiteral("outside/.tvcopy-Out123"), "not the shop's");
    makeLink(f.www.file(QStringLiteral("outside")), f.shop.dir.file(QStringLiteral("report/out")));
}

void checkLeftovers(RunFixture& f) {
    for (const QString& name : ourLeftovers)
        QVERIFY2(!f.shop.dir.exists(name), qPrintable(name));
    QVERIFY(!f.shop.dir.exists(QStringLiteral("report/.tvayarlar-extract-1x9zk2")));
    for (const QString& name : notOurs)
        QCOMPARE(f.shop.dir.read(name), QByteArray("left over"));
    if (!symLinksAvailable())
        return;
    QVERIFY(QFileInfo(f.shop.dir.file(QStringLiteral(".tvcopy-LinkIt"))).isSymLink());
    QVERIFY(f.www.exists(QStringLiteral("outside/.tvcopy-Out123")));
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
    serveScriptedUpTo(f, requestsFor({packages::tavlin, packages::report}), "/2026/dll.rar",
                      ScriptedReply(replyHead("500 Internal Server Error"))
                          .repeat(QByteArray(64 * 1024, 'e'), 64 * 1024));
}

// The connection ends after a part of dll.rar.
void librariesCutShort(RunFixture& f, const MinisignKey&) {
    serveScriptedUpTo(f, requestsFor({packages::tavlin, packages::report}), "/2026/dll.rar",
                      ScriptedReply(replyHead("200 OK", {"Content-Length: 100000"}))
                          .send(QByteArray(30000, 'd'))
                          .close());
}

QStringList scriptedTargets(const RunFixture& f) {
    QStringList out;
    for (const ScriptedHttpServer::Request& r : f.scripted->requests())
        out << QString::fromLatin1(r.target);
    return out;
}

void checkLibrariesRequestedLast(RunFixture& f) {
    QCOMPARE(scriptedTargets(f),
             requestsFor({packages::tavlin, packages::report}) + "/2026/dll.rar");
}

// The run-once tool in the shop folder, fetching from server; gone with the object.
class RunProcess {
  public:
    RunProcess(const RunFixture& f, const QString& serverUrl, const MinisignKey& key,
               const QStringList& extra = {}) {
        process_.setWorkingDirectory(f.shop.dir.path());
        process_.start(QStringLiteral(TV_RUN_ONCE_TOOL),
                       QStringList{serverUrl, key.publicKey(), client} + extra);
    }
    ~RunProcess() {
        process_.kill();
        process_.waitForFinished();
    }
    RunProcess(const RunProcess&) = delete;
    RunProcess& operator=(const RunProcess&) = delete;

    QProcess& operator*() { return process_; }
    QProcess* operator->() { return &process_; }
    // Whether it has said so on its error output.
    bool said(const QByteArray& text) {
        said_ += process_.readAllStandardError();
        return said_.contains(text);
    }

  private:
    QProcess process_;
    QByteArray said_;
};

void killRun(RunProcess& run) {
    run->kill();
    QVERIFY(run->waitForFinished());
    QCOMPARE(run->exitStatus(), QProcess::CrashExit);
}

// A real run process, killed while it waits for dll.rar: only the logo is new, and no program
// was terminated.
void killedWhileFetching(RunFixture& f, const MinisignKey& key) {
    const std::map<QString, QByteArray> before = f.shop.files();
    ScriptedHttpServer server;
    for (const char* name : {"logo1024.png", "2026/tavlin.rar", "2026/tavlin.rar.minisig",
                             "2026/report.rar", "2026/report.rar.minisig"})
        server.expect(QByteArray("/") + name, lengthReply(f.www.read(QString::fromLatin1(name))));
    server.expect(
        "/2026/dll.rar",
        ScriptedReply(replyHead("200 OK", {"Content-Length: 100"})).send("partial").stall());
    RunProcess run(f, server.url("/"), key);
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() == 6, 60000);
    killRun(run);
    QCOMPARE(differences(f.shop.files(), before), logoFile);
    QVERIFY(processAlive(f.shop.originalPid(tavlin)));
}

// A real run process, killed in its swap right before its rename number `rename`, then the
// program started again: the swap is rolled back before the window opens, and the operator is
// told so. The client's swap renames tavlin.exe aside (1) and into place (2), then the
// templates and the libraries, 25 renames in all.
std::function<void(RunFixture&, const MinisignKey&)> killedInSwap(int rename) {
    return [rename](RunFixture& f, const MinisignKey& key) {
        const std::map<QString, QByteArray> before = f.shop.files();
        const StaticServer server(f.www.path());
        RunProcess run(f, server.rootUrl(), key,
                       {QStringLiteral("--stop-before-rename"), QString::number(rename)});
        QTRY_VERIFY_WITH_TIMEOUT(run.said("stopped before rename"), 60000);
        killRun(run);
        QVERIFY(f.shop.dir.exists(QLatin1String(update::journalName)));
        QVERIFY(!processAlive(f.shop.originalPid(tavlin)));
        QCOMPARE(f.shop.dir.exists(tavlin), rename != 2);
        QVERIFY(differences(f.shop.files(), before).size() > 1);

        const QString warning =
            startUp(f.shop.dir.file(QStringLiteral("tvayarlar"))).warning.shown();

        QVERIFY2(warning.startsWith(QStringLiteral("An update was cut short while it "
                                                   "replaced the installed files")) &&
                     warning.contains(QStringLiteral("Every file that it had replaced has "
                                                     "its previous version again")),
                 qPrintable(warning));
        QCOMPARE(differences(f.shop.files(), before), logoFile);
    };
}

// Whoever may write the working folder puts a package of unsigned content in the place of
// tavlin.rar once the run has opened it.
void swapPackageOnceOpened(RunFixture& f, const MinisignKey&) {
    const QString unsigned_ = f.www.file(QStringLiteral("unsigned.rar"));
    rar5::writeArchive(unsigned_.toStdString(), {fileEntry(tavlin, "unsigned tavlin.exe", 0755)});
    f.events.onPackageOpened = [unsigned_](const QString& path) {
        if (path.endsWith(QLatin1String(packages::tavlin)))
            (void)(QFile::remove(path) && QFile::copy(unsigned_, path));
    };
}

// What is checked and unpacked is the package that was opened, signed; the other one lies in
// its place on Linux, while Windows keeps an open package from being removed.
void checkOpenedPackageInstalled(RunFixture& f) {
#ifdef _WIN32
    const QString lying = QStringLiteral("2026/tavlin.rar");
#else
    const QString lying = QStringLiteral("unsigned.rar");
#endif
    QCOMPARE(f.shop.dir.read(QStringLiteral("update/tavlin.rar")), f.www.read(lying));
}

// The same release was installed by the run before this one.
void installedOnceBefore(RunFixture& f, const MinisignKey&) {
    QCOMPARE(f.run(), QString());
    QTRY_COMPARE(f.shop.startedPids(tavlin).size(), 2); // the original, and the one it started
    f.window.events.clear();
    f.window.setButtonEnabled(ToolButton::Button4, false);
    f.host.started.clear();
    f.events.terminations.clear();
    f.events.renamed.clear();
}

void checkNothingTerminatedOrRenamed(RunFixture& f) {
    QVERIFY(f.events.terminations.empty());
    QCOMPARE(f.events.renamed, QStringList());
}

// The new version of a template that had an old one cannot be renamed into place.
void templateCannotBeReplaced(RunFixture& f, const MinisignKey&) {
    f.events.onRename = [](const QString& target, RunEvents::Rename step) {
        return target == QStringLiteral("report/satis/fis.fr3") &&
                       step == RunEvents::Rename::intoPlace
                   ? diskFull
                   : platform::SysError();
    };
}

// The folders made for the new template are gone again.
void checkNewFoldersGone(RunFixture& f) {
    QVERIFY(!f.shop.dir.exists(QStringLiteral("report/z")));
}

// tavlin.exe is in use for the first three tries to rename it aside.
void tavlinBusyAWhile(RunFixture& f, const MinisignKey&) {
    auto refusals = std::make_shared<int>(0);
    f.events.onRename = [refusals](const QString& target, RunEvents::Rename step) {
        return target == tavlin && step == RunEvents::Rename::aside && (*refusals)++ < 3
                   ? platform::fileInUse()
                   : platform::SysError();
    };
}

void checkTavlinTriedFiveTimes(RunFixture& f) {
    QCOMPARE(f.events.renamed.count(tavlin), 5); // three refused, then aside and into place
}

// Another program keeps midas.dll open as a program that has loaded it does: shared with
// readers and with renaming or removing it.
void holdLibrary(RunFixture& f, const MinisignKey&) {
    f.holder = std::make_unique<QProcess>();
    f.holder->start(QStringLiteral(TV_TEST_PROGRAM),
                    {QStringLiteral("--hold"), f.shop.dir.file(QStringLiteral("midas.dll"))});
    QVERIFY(f.holder->waitForStarted());
    QTRY_VERIFY(f.shop.markers.exists(QFileInfo(QStringLiteral(TV_TEST_PROGRAM)).fileName()));
}

// A second copy of the shop's tavlin.exe runs, one whose program file this user may not read,
// so that it may be a copy in the installation folder that cannot be terminated.
void privateTavlin(RunFixture& f, const MinisignKey&) {
    f.holder = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TVTEST_MARKERS"), f.programFolder.path());
    f.holder->setProcessEnvironment(environment);
    f.holder->start(f.shop.dir.file(tavlin), {QStringLiteral("--private")});
    QVERIFY(f.holder->waitForStarted());
    QTRY_VERIFY(f.programFolder.exists(tavlin));
}

void checkPrivateTavlinRuns(RunFixture& f) {
    QCOMPARE(f.holder->state(), QProcess::Running);
    QVERIFY(f.events.terminations.empty());
    QCOMPARE(f.events.renamed, QStringList());
}

QStringList filesOfOurs(const RunFixture& f) {
    QStringList ours;
    for (const auto& [name, bytes] : f.shop.files())
        if (platform::ReplacementFile::isTemporaryName(QFileInfo(name).fileName()))
            ours << name;
    return ours;
}

// The old version was renamed aside (Windows would not have let the new one replace it); its
// name stays while it is held there. Once the holder has gone, the next run leaves no file of
// ours behind.
void checkAsideGoneAfterNextRun(RunFixture& f) {
#ifdef _WIN32
    QCOMPARE(filesOfOurs(f).size(), 1);
#endif
    QCOMPARE(f.events.renamed.count(QStringLiteral("midas.dll")), 2);
    f.holder->kill();
    QVERIFY(f.holder->waitForFinished());
    QCOMPARE(f.run(), QString());
    QCOMPARE(filesOfOurs(f), QStringList());
}

std::vector<Scenario> scenarioTable() {
    const QStringList everything =
        logoFile + tavlinFiles + mobilFiles + templateNames() + yazdirFiles + libraryNames();
    const QStringList clientFiles = logoFile + tavlinFiles + templateNames() + libraryNames();
    const QStringList clientRun = statusesFor(clientPackages, Reached::complete);
    const QStringList clientFetched = statusesFor(clientPackages, Reached::fetching);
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
    const QString notWritten = QStringLiteral("The update cannot be installed: \"@HERE@%1\" "
                                              "cannot be written (%2). No program, library or "
                                              "report template was changed.");
    const QString putBack = QStringLiteral(" Every file that it had replaced has its previous "
                                           "version again.");

    return {
        {"server with printing program",
         "localhost",
         true,
         {},
         statusesFor(allPackages, Reached::complete),
         requestsFor(allPackages),
         programNames(),
         everything,
         {}},
        {"client computer",
         "LOCALHOST",
         true,
         {},
         statusesFor({packages::tavlin, packages::report, packages::yazdir, packages::dll},
                     Reached::complete),
         requestsFor({packages::tavlin, packages::report, packages::yazdir, packages::dll}),
         {tavlin, packages::yazdirProgram},
         clientFiles + yazdirFiles,
         {}},
        {"no printing program",
         "localhost",
         false,
         {},
         statusesFor({packages::tavlin, packages::mobil, packages::report, packages::dll},
                     Reached::complete),
         requestsFor({packages::tavlin, packages::mobil, packages::report, packages::dll}),
         {tavlin, packages::mobilProgram, packages::backupProgram},
         clientFiles + mobilFiles,
         {}},
        {"the same release twice",
         client,
         false,
         installedOnceBefore,
         clientRun,
         requestsFor(clientPackages) + requestsFor(clientPackages),
         {},
         {},
         {},
         checkNothingTerminatedOrRenamed},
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
         statusesFor({packages::tavlin}, Reached::fetching),
         requestsFor({}, packages::tavlin),
         {},
         logoFile,
         unreadable.arg(QLatin1String(packages::tavlin))},
        {"tavlin.rar badly signed",
         client,
         false,
         badlySigned(packages::tavlin),
         statusesFor({packages::tavlin}, Reached::fetching),
         requestsFor({packages::tavlin}),
         {},
         logoFile,
         unverified.arg(QLatin1String(packages::tavlin))},
        {"tavlin.rar swapped once opened",
         client,
         false,
         swapPackageOnceOpened,
         clientRun,
         requestsFor(clientPackages),
         {tavlin},
         clientFiles,
         {},
         checkOpenedPackageInstalled},
        {"entry of tavlin.rar climbs out",
         client,
         false,
         [](RunFixture& f, const MinisignKey& key) {
             writePackage(f.www, key, packages::tavlin,
                          {fileEntry(tavlin, programBytes(tavlin, "new"), 0755),
                           fileEntry("../evil.txt", "outside")});
         },
         statusesFor({packages::tavlin}, Reached::fetching),
         requestsFor({packages::tavlin}),
         {},
         logoFile,
         "Cannot extract \"../evil.txt\" from \"@SHOP@/update/@SEP@tavlin.rar\""},
        {"tavlin.rar without tavlin.exe",
         client,
         false,
         [](RunFixture& f, const MinisignKey& key) {
             writePackage(f.www, key, packages::tavlin, {fileEntry("readme.txt", "no program")});
         },
         statusesFor({packages::tavlin}, Reached::fetching),
         requestsFor({packages::tavlin}),
         {},
         logoFile,
         "Package \"@SHOP@/update/@SEP@tavlin.rar\" does not hold \"tavlin.exe\", which it "
         "installs"},
        {"report.rar not RAR5",
         client,
         false,
         [](RunFixture& f, const MinisignKey& key) {
             f.www.write(QStringLiteral("2026/report.rar"), "PK\x03\x04 not a RAR archive");
             key.sign(f.www.file(QStringLiteral("2026/report.rar")),
                      QStringLiteral("file:report.rar release:%1").arg(wholeRunRelease));
         },
         statusesFor({packages::tavlin, packages::report}, Reached::fetching),
         requestsFor({packages::tavlin, packages::report}),
         {},
         logoFile,
         "Unrecognized archive format"},
        {"report.rar missing",
         client,
         false,
         missing(packages::report),
         statusesFor({packages::tavlin, packages::report}, Reached::fetching),
         requestsFor({packages::tavlin}, packages::report),
         {},
         logoFile,
         unreadable.arg(QLatin1String(packages::report))},
        {"yazdir.rar missing",
         client,
         true,
         missing(packages::yazdir),
         statusesFor({packages::tavlin, packages::report, packages::yazdir}, Reached::fetching),
         requestsFor({packages::tavlin, packages::report}, packages::yazdir),
         {},
         logoFile,
         unreadable.arg(QLatin1String(packages::yazdir))},
        {"yazdir.rar badly signed",
         client,
         true,
         badlySigned(packages::yazdir),
         statusesFor({packages::tavlin, packages::report, packages::yazdir}, Reached::fetching),
         requestsFor({packages::tavlin, packages::report, packages::yazdir}),
         {},
         logoFile,
         unverified.arg(QLatin1String(packages::yazdir))},
        {"dll.rar missing",
         client,
         false,
         missing(packages::dll),
         clientFetched,
         requestsFor({packages::tavlin, packages::report}, packages::dll),
         {},
         logoFile,
         unreadable.arg(QLatin1String(packages::dll))},
        {"dll.rar cut short",
         client,
         false,
         librariesCutShort,
         clientFetched,
         {},
         {},
         logoFile,
         unreadable.arg(QLatin1String(packages::dll)),
         checkLibrariesRequestedLast},
        {"dll.rar badly signed",
         client,
         false,
         badlySigned(packages::dll),
         clientFetched,
         requestsFor(clientPackages),
         {},
         logoFile,
         unverified.arg(QLatin1String(packages::dll))},
        {"dll.rar of another release",
         client,
         false,
         [](RunFixture& f, const MinisignKey& key) {
             key.sign(f.www.file(QStringLiteral("2026/dll.rar")),
                      QStringLiteral("file:dll.rar release:%1").arg(wholeRunRelease + 1));
         },
         clientFetched,
         requestsFor(clientPackages),
         {},
         logoFile,
         unverified.arg(QLatin1String(packages::dll)) +
             ": it belongs to release 2026121702, but this run installs release 2026121701"},
        {"installation folder not writable",
         client,
         false,
         lockShopBeforePreparing,
         clientFetched,
         requestsFor(clientPackages),
         {},
         logoFile,
         notWritten.arg(tavlin, accessDenied) + " This user may not write in",
         unlockShop,
         {},
         true},
        {"a library's place taken by a folder",
         client,
         false,
         [](RunFixture& f, const MinisignKey&) {
             QVERIFY(QFile::remove(f.shop.dir.file("midas.dll")));
             f.shop.dir.write("midas.dll/in-the-way.txt", "a folder stands where it goes");
         },
         clientFetched,
         requestsFor(clientPackages),
         {},
         logoFile,
         notWritten.arg(QStringLiteral("midas.dll"),
                        QStringLiteral("a folder stands in its place"))},
        {"a template that cannot be renamed into place", "localhost", true,
         templateCannotBeReplaced, statusesFor(allPackages, Reached::swapping),
         requestsFor(allPackages), programNames(), logoFile,
         "The update could not be installed: \"@HERE@report@SEP@satis@SEP@fis.fr3\" could not "
         "be replaced (" +
             diskFull.text() + ")." + putBack,
         checkNewFoldersGone},
        {"tavlin.exe in use for a moment",
         client,
         false,
         tavlinBusyAWhile,
         clientRun,
         requestsFor(clientPackages),
         {tavlin},
         clientFiles,
         {},
         checkTavlinTriedFiveTimes},
        {"a library held open by another program",
         client,
         false,
         holdLibrary,
         clientRun,
         requestsFor(clientPackages),
         {tavlin},
         clientFiles,
         {},
         checkAsideGoneAfterNextRun,
         {},
         false,
         false,
         false,
         true},
        {"a tavlin.exe that may not be terminated",
         client,
         false,
         privateTavlin,
         statusesFor(clientPackages, Reached::swapping),
         requestsFor(clientPackages),
         {},
         logoFile,
         "The update cannot be installed: the running program \"@HERE@tavlin.exe\" cannot be "
         "terminated by this user (process ",
         checkPrivateTavlinRuns,
         {},
         false,
         false,
         false,
         false,
         true},
        {"Tavlin cannot be started",
         client,
         false,
         [](RunFixture& f, const MinisignKey&) { f.host.failStarts = true; },
         clientRun,
         requestsFor(clientPackages),
         {tavlin},
         clientFiles,
         "The update was installed, but the Tavlin program \"@HERE@tavlin.exe\" could not be "
         "started: " +
             platform::SysError::notFound().text(),
         {},
         {},
         false,
         false,
         true},
        {"started outside the program's folder",
         client,
         false,
         [](RunFixture& f, const MinisignKey&) {
             f.context.programFilePath = f.programFolder.file(QStringLiteral("tvayarlar"));
         },
         {},
         {},
         {},
         {},
         "The update was not started: the current folder \"@NATIVESHOP@\" is not the folder of "
         "the program"},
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
         clientFetched,
         {},
         {},
         logoFile,
         unreadable.arg(QLatin1String(packages::dll)),
         checkLibrariesRequestedLast},
        {"update is a link to an outside folder",
         client,
         false,
         updateIsLinkOutside,
         clientRun,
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
         clientRun,
         requestsFor(clientPackages),
         {tavlin},
         clientFiles,
         {},
         checkLeftovers,
         ourLeftovers},
        // The templates are not written through the link either: the run changes nothing.
        {"a report folder that is a link, with leftover forms where it leads",
         client,
         false,
         reportIsLinkOutside,
         clientFetched,
         requestsFor(clientPackages),
         {},
         logoFile,
         "The update cannot be installed: \"@HERE@report",
         checkOutsideLeftoversKept,
         {},
         false,
         true},
        {"after a run killed while fetching",
         client,
         false,
         killedWhileFetching,
         clientRun,
         requestsFor(clientPackages),
         {tavlin},
         clientFiles,
         {}},
        {"after a run killed between two renames of tavlin.exe",
         client,
         false,
         killedInSwap(2),
         clientRun,
         requestsFor(clientPackages),
         {},
         clientFiles,
         {}},
        {"after a run killed before its last rename",
         client,
         false,
         killedInSwap(25),
         clientRun,
         requestsFor(clientPackages),
         {},
         clientFiles,
         {}},
    };
}

} // namespace

QTEST_GUILESS_MAIN(TestUpdateRun)
#include "test_updaterun.moc"
