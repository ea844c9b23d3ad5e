// The run's log: what a run of the tools and an installation run leave in it, what it never
// holds, its cap, and a log that cannot be written.

#include "app/runstart.h"
#include "log/runlog.h"
#include "net/downloadfile.h"
#include "platform/fileinfo.h"
#include "support/appfixture.h"
#include "support/files.h"
#include "support/loopbackproxy.h"
#include "support/tempfolder.h"
#include "support/testcertificates.h"
#include "support/testhelpers.h"
#include "support/wholerun.h"
#include "update/packages.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

QStringList logLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Lines of run #run, without their time stamps.
QStringList eventsOf(const QStringList& lines, int run) {
    QStringList events;
    const QString mark = QStringLiteral(" #%1 ").arg(run);
    for (const QString& l : lines)
        if (const qsizetype at = l.indexOf(mark); at >= 0)
            events << l.mid(at + mark.size());
    return events;
}

// The window of a program in dir, started there, with the given access code hash.
struct ToolRun {
    ToolRun(const TempFolder& dir, const std::string& codeHash)
        : program(nativePath(dir.file(QStringLiteral("tvayarlar")))), here(dir.path()) {
        StartupConfig startup;
        startup.path = dir.file(QStringLiteral("tvayarlar.toml"));
        startup.config.codeHash = codeHash;
        f = std::make_unique<WindowFixture>(startup, program);
        f->form->show();
    }
    void type(const QString& code) {
        f->form->Edit1->setText(code);
        QTest::mouseClick(f->form->Button1, Qt::LeftButton);
    }
    QString program;
    CurrentFolder here;
    std::unique_ptr<WindowFixture> f;
};

// The events of the log at path that start with one of the prefixes, in their order.
QStringList eventsStarting(const QString& path, const QStringList& prefixes) {
    QStringList out;
    for (const QString& e : eventsOf(logLines(path), 1))
        if (std::any_of(prefixes.begin(), prefixes.end(),
                        [&](const QString& p) { return e.startsWith(p); }))
            out << e;
    return out;
}

// As minisign shows the ID of a public key: its bytes 2 to 9 as a little-endian number.
QString keyIdOf(const QString& publicKey) {
    QByteArray id = QByteArray::fromBase64(publicKey.toLatin1()).mid(2, 8);
    std::reverse(id.begin(), id.end());
    return QString::fromLatin1(id.toHex().toUpper());
}

const QString tavlin = QLatin1String(packages::tavlinProgram);

// The step at which an installation run fails.
enum class Failing { request, check, swap };

} // namespace

Q_DECLARE_METATYPE(Failing)

class TestRunLog : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { runlog::stop(); }
    void toolRunsLeaveTheirEvents();
    void capKeepsOnePreviousFile();
    void unwritableLog_data();
    void unwritableLog();
    void urlForLog_data();
    void urlForLog();
    void completeUpdateRun();
    void failedUpdateRun_data();
    void failedUpdateRun();

  private:
    MinisignKey key_;
};

// Two runs of the program: a complete tool and a failed one, the gate refused and opened.
// Every line has its time and run; the access code and its hash appear nowhere; the
// configuration command prints the last run or the last N.
void TestRunLog::toolRunsLeaveTheirEvents() {
    TempFolder dir;
    dir.write(QStringLiteral("tvayarlar"), "");
    const CurrentFolder here(dir.path());
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7.6"));
    const QString code = QStringLiteral("Gizli-Kod-4711");
    const std::string hash = quickAccessHash(code.toStdString());
    const QString log = dir.file(runlog::fileName());
    {
        startRunLog(nativePath(dir.file(QStringLiteral("tvayarlar"))), platform::Language::English);
        ToolRun run(dir, hash);
        run.type(QStringLiteral("wrong"));
        run.type(code);
        QTest::mouseClick(run.f->form->Button2, Qt::LeftButton);
        QVERIFY(dir.exists(QStringLiteral("tvayarlar.ini")));
    }
    QFile::remove(dir.file(QStringLiteral("tvayarlar.ini")));
    dir.write(QStringLiteral("tvayarlar.ini/keep"), "");
    {
        startRunLog(nativePath(dir.file(QStringLiteral("tvayarlar"))), platform::Language::English);
        ToolRun run(dir, hash);
        run.type(code);
        QTest::mouseClick(run.f->form->Button2, Qt::LeftButton);
        QCOMPARE(run.f->boxes.size(), size_t(1));
    }
    runlog::stop();

    const QStringList lines = logLines(log);
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} #[12] \\S"));
    for (const QString& l : lines)
        QVERIFY2(form.match(l).hasMatch(), qPrintable(l));
    const QString folder = nativePath(dir.path());
    const QString ini = nativePath(dir.file(QStringLiteral("tvayarlar.ini")));
    const QStringList first = eventsOf(lines, 1);
    const QStringList second = eventsOf(lines, 2);
    QCOMPARE(first.size(), 5);
    QVERIFY2(first[0].startsWith(QStringLiteral("start: tvayarlar 9.8.7.6 on ")) &&
                 first[0].endsWith(QStringLiteral("installation folder ") + folder),
             qPrintable(first[0]));
    QCOMPARE(first.mid(1), (QStringList{"access gate: refused a code", "access gate: opened",
                                        "tool \"INI Kontrol / Yarat\" started",
                                        "tool \"INI Kontrol / Yarat\" ended"}));
    QCOMPARE(second.mid(1),
             (QStringList{"access gate: opened", "tool \"INI Kontrol / Yarat\" started",
                          "tool \"INI Kontrol / Yarat\" failed",
                          QStringLiteral("failure: Unable to write to %1.").arg(ini)}));

    const QByteArray bytes = readWholeFile(log);
    const QByteArray hashPart = QByteArray::fromStdString(hash.substr(hash.rfind('$') + 1));
    for (const QByteArray& secret : {code.toUtf8(), QByteArray::fromStdString(hash), hashPart})
        QVERIFY2(!bytes.contains(secret), secret.constData());

    QProcess tool;
    const auto printed = [&](const QStringList& args) {
        tool.start(QStringLiteral(TV_CONFIG_TOOL),
                   QStringList{"--file", dir.file(QStringLiteral("tvayarlar.toml"))} + args);
        if (!tool.waitForFinished(60000))
            qFatal("tvayarlar-config did not finish");
        return QString::fromUtf8(tool.readAllStandardOutput())
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    QCOMPARE(printed({"log"}), lines.mid(first.size()));
    QCOMPARE(printed({"log", "--runs", "2"}), lines);
    QCOMPARE(printed({"log", "--runs", "0"}), QStringList());
    QCOMPARE(tool.exitCode(), 2);
}

// A line that would take the file past 1 MiB moves the whole file to ".1" (replacing the one
// there) and starts afresh; the run's number continues, and the last runs are read across both.
void TestRunLog::capKeepsOnePreviousFile() {
    TempFolder dir;
    const QString log = dir.file(runlog::fileName());
    // 10 bytes below the cap: too few for the next line.
    const QByteArray line = "2026-12-17 10:00:00.000 #41 " + QByteArray(90, 'x') + '\n';
    const qint64 lines = (runlog::capBytes - 10) / line.size();
    QByteArray full = line;
    full.insert(line.size() - 1, QByteArray((runlog::capBytes - 10) % line.size(), 'y'));
    for (qint64 i = 1; i < lines; ++i)
        full += line;
    QCOMPARE(full.size(), runlog::capBytes - 10);
    dir.write(runlog::fileName(), full);
    dir.write(runlog::fileName() + QStringLiteral(".1"), "older\n");

    runlog::start(log);
    QCOMPARE(runlog::runNumber(), 42);
    runlog::event(QStringLiteral("after the cap"));
    QCOMPARE(readWholeFile(runlog::previousPath(log)), full);
    const QStringList now = logLines(log);
    QCOMPARE(now.size(), 1);
    QVERIFY(now[0].endsWith(QStringLiteral(" #42 after the cap")));
    QVERIFY(QFileInfo(runlog::previousPath(log)).size() <= runlog::capBytes);

    const QStringList two = runlog::lastRuns(log, 2);
    QCOMPARE(two.size(), full.count('\n') + 1);
    QCOMPARE(two.last(), now[0]);
    QCOMPARE(two[two.size() - 2], QString::fromUtf8(line.chopped(1)));
    QCOMPARE(runlog::lastRuns(log, 1), now);

    runlog::stop();
    QFile::remove(log);
    runlog::start(log); // the number is taken from the kept file when the log is gone
    QCOMPARE(runlog::runNumber(), 42);
}

void TestRunLog::unwritableLog_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("folder missing") << false;
    QTest::newRow("folder read-only") << true;
}

// The tool completes; the warning comes once, after the first tool, and never again.
void TestRunLog::unwritableLog() {
    QFETCH(bool, readOnlyFolder);
    if (readOnlyFolder && modesCannotDeny())
        QSKIP(whyModesCannotDeny("root may write into a read-only folder"));
    TempFolder dir;
    TempFolder logDir;
    dir.write(QStringLiteral("tvayarlar"), "");
    const QString folder = readOnlyFolder ? logDir.path() : logDir.file(QStringLiteral("missing"));
    if (readOnlyFolder)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const QString log = folder + QLatin1Char('/') + runlog::fileName();
    runlog::start(log);
    ToolRun run(dir, quickAccessHash("1234"));
    run.type(QStringLiteral("1234"));
    QTest::mouseClick(run.f->form->Button2, Qt::LeftButton);
    QVERIFY(dir.exists(QStringLiteral("tvayarlar.ini")));
    QTest::mouseClick(run.f->form->Button2, Qt::LeftButton);
    QVERIFY(run.f->form->Button3->isEnabled());
    if (readOnlyFolder)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(run.f->boxes.size(), size_t(1));
    QCOMPARE(run.f->boxes[0].icon, QMessageBox::Warning);
    QVERIFY2(run.f->boxes[0].text.startsWith(
                 QStringLiteral("The log \"%1\" cannot be written: ").arg(log)) &&
                 run.f->boxes[0].text.endsWith(QStringLiteral(". The tools work on without it.")),
             qPrintable(run.f->boxes[0].text));
    QVERIFY(!QFile::exists(log));
}

void TestRunLog::urlForLog_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("logged");
    QTest::newRow("plain") << "http://10.0.0.5:8080/2026/dll.rar"
                           << "http://10.0.0.5:8080/2026/dll.rar";
    QTest::newRow("credentials") << "https://user:s3cret@updates.example/2026/tavlin.rar"
                                 << "https://updates.example/2026/tavlin.rar";
    QTest::newRow("query and fragment") << "https://updates.example/logo1024.png?token=abc#x"
                                        << "https://updates.example/logo1024.png";
    QTest::newRow("proxy with password") << "http://shop:p%40ss@proxy.local:3128"
                                         << "http://proxy.local:3128";
}

void TestRunLog::urlForLog() {
    QFETCH(QString, url);
    QFETCH(QString, logged);
    QCOMPARE(runlog::urlForLog(url), logged);
}

// A whole run over https through a proxy that asks for a password, after the gate: the log
// holds every request, check, termination and installed file, and none of the secrets that
// the run handled.
void TestRunLog::completeUpdateRun() {
    TempFolder logDir;
    const QString log = logDir.file(runlog::fileName());
    runlog::start(log);
    const QString code = QStringLiteral("Gizli-Kod-4711");
    const std::string hash = quickAccessHash(code.toStdString());
    {
        TempFolder gateDir;
        gateDir.write(QStringLiteral("tvayarlar"), "");
        ToolRun gate(gateDir, hash);
        gate.type(code);
    }
    const QByteArray cookie = "Cerez-Gizli-93";
    const QString proxyUser = QStringLiteral("kasiyer-vekil");
    const QString proxyPassword = QStringLiteral("gizli.sifre-7");
    const QString urlUser = QStringLiteral("yonetici-sunucu");
    const QString urlPassword = QStringLiteral("Url-Gizli-55");
    const QString query = QStringLiteral("anahtar=Sorgu-Gizli-21");

    RunFixture f(key_, true, QStringLiteral("localhost"));
    const TestCa ca("shop CA");
    ScriptedHttpServer tls(ca.issue("IP:127.0.0.1"));
    QStringList served;
    for (QDirIterator it(f.www.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next().mid(f.www.path().size());
        const QByteArray body = f.www.read(path.mid(1));
        served << path;
        tls.expect(path.toUtf8(),
                   path == QStringLiteral("/") + packages::logo
                       ? lengthReply(body, "200 OK", {"Set-Cookie: oturum=" + cookie + "; Path=/"})
                       : lengthReply(body));
    }
    tls.expect("/logo1024.png?" + query.toUtf8(), lengthReply("logo"));
    const LoopbackProxy proxy((proxyUser + ':' + proxyPassword).toUtf8());
    f.programFolder.write(QStringLiteral("ca.pem"), ca.certificatePem());
    HttpSettings settings;
    settings.caFile = f.programFolder.file(QStringLiteral("ca.pem"));
    settings.proxy.source = ProxySetting::Source::Fixed;
    settings.proxy.fixed = proxy.server(proxyUser, proxyPassword);
    f.http.setSettings(settings);
    f.values.RootUrl = tls.url("/").replace(QStringLiteral("://"),
                                            QStringLiteral("://%1:%2@").arg(urlUser, urlPassword));
    f.values.BaseUrl = f.values.RootUrl + QLatin1String(packages::releaseFolder);

    QCOMPARE(f.run(), QString());
    DownloadFile(f.http, f.values.RootUrl + QStringLiteral("logo1024.png?") + query,
                 f.programFolder.file(QStringLiteral("logo")));
    runlog::stop();

    // Every request: the one connection, new at first and reused since, through the proxy.
    const QStringList requests = eventsStarting(log, {QStringLiteral("request")});
    QCOMPARE(requests.size(), served.size() + 1); // the last one with the query
    const QRegularExpression form(
        QStringLiteral("^request: https://127\\.0\\.0\\.1:%1(/\\S+): status 200, (\\d+) bytes in "
                       "\\d+\\.\\d{3} s, (new|reused) connection, TLSv1\\.[23], server certificate "
                       "CN=tvayarlar test server, proxy 127\\.0\\.0\\.1:%2$")
            .arg(tls.port())
            .arg(proxy.port()));
    QStringList logged;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const QRegularExpressionMatch m = form.match(requests[i]);
        QVERIFY2(m.hasMatch(), qPrintable(requests[i]));
        const QString path = m.captured(1);
        QCOMPARE(m.captured(3), QLatin1String(i == 0 ? "new" : "reused"));
        QCOMPARE(m.captured(2).toLongLong(),
                 i < served.size() ? f.www.read(path.mid(1)).size() : qint64(4));
        logged << path;
    }
    served << QStringLiteral("/logo1024.png");
    served.sort();
    logged.sort();
    QCOMPARE(logged, served);

    QStringList checks;
    for (const char* p :
         {packages::tavlin, packages::mobil, packages::report, packages::yazdir, packages::dll})
        checks << QStringLiteral("package check: %1, release %2, key ID %3: accepted")
                      .arg(QLatin1String(p))
                      .arg(wholeRunRelease)
                      .arg(keyIdOf(key_.publicKey()));
    QCOMPARE(eventsStarting(log, {QStringLiteral("package check")}), checks);

    const QStringList terminations = eventsStarting(log, {QStringLiteral("termination")});
    QCOMPARE(terminations.size(), programNames().size());
    for (const QString& name : programNames()) {
        const QString end = QStringLiteral("%1%2, process %3: terminated")
                                .arg(platform::sep(), name)
                                .arg(f.shop.originalPid(name));
        QVERIFY2(std::any_of(terminations.begin(), terminations.end(),
                             [&](const QString& t) { return t.endsWith(end); }),
                 qPrintable(end));
    }

    QStringList installed;
    for (const QString& file : programNames() + libraryNames() + templateNames())
        installed << QStringLiteral("installed: %1, %2 bytes")
                         .arg(file)
                         .arg(f.shop.dir.read(file).size());
    QStringList installedLogged = eventsStarting(log, {QStringLiteral("installed")});
    installed.sort();
    installedLogged.sort();
    QCOMPARE(installedLogged, installed);

    const QByteArray bytes = readWholeFile(log);
    const QByteArray hashPart = QByteArray::fromStdString(hash.substr(hash.rfind('$') + 1));
    for (const QByteArray& secret :
         {code.toUtf8(), QByteArray::fromStdString(hash), hashPart, cookie, proxyUser.toUtf8(),
          proxyPassword.toUtf8(), (proxyUser + ':' + proxyPassword).toUtf8().toBase64(),
          urlUser.toUtf8(), urlPassword.toUtf8(), query.toUtf8()})
        QVERIFY2(!bytes.contains(secret), secret.constData());
}

void TestRunLog::failedUpdateRun_data() {
    QTest::addColumn<Failing>("failing");
    QTest::newRow("a package missing on the server") << Failing::request;
    QTest::newRow("a refused package") << Failing::check;
    QTest::newRow("a swap rolled back") << Failing::swap;
}

// A request that the server refuses and a refused package: their lines say why, and nothing is
// terminated or installed. A rename that fails in the swap: what was installed before it is put
// back, and the log says so.
void TestRunLog::failedUpdateRun() {
    QFETCH(Failing, failing);
    TempFolder logDir;
    const QString log = logDir.file(runlog::fileName());
    runlog::start(log);
    RunFixture f(key_, false, QStringLiteral("192.168.1.5"));
    const QString keyId = keyIdOf(key_.publicKey());
    const QString template_ = QStringLiteral("report/satis/fis.fr3");
    if (failing == Failing::request) {
        QVERIFY(QFile::remove(f.www.file(QStringLiteral("2026/report.rar"))));
    } else if (failing == Failing::check) {
        QByteArray bytes = f.www.read(QStringLiteral("2026/dll.rar"));
        bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 0x01);
        f.www.write(QStringLiteral("2026/dll.rar"), bytes);
    } else {
#ifdef _WIN32
        const platform::SysError diskFull(ERROR_DISK_FULL);
#else
        const platform::SysError diskFull(ENOSPC);
#endif
        f.events.onRename = [=](const QString& target, RunEvents::Rename step) {
            return target == template_ && step == RunEvents::Rename::intoPlace
                       ? diskFull
                       : platform::SysError();
        };
    }
    const QString failure = f.run();
    runlog::stop();
    QVERIFY(!failure.isEmpty());

    const auto check = [&](const char* package) {
        return QStringLiteral("package check: %1, release %2, key ID %3: accepted")
            .arg(QLatin1String(package))
            .arg(wholeRunRelease)
            .arg(keyId);
    };
    const QStringList checks = eventsStarting(log, {QStringLiteral("package check")});
    const QStringList swap = eventsStarting(
        log, {QStringLiteral("termination"), QStringLiteral("installed"), QStringLiteral("roll")});
    if (failing == Failing::request) {
        const QRegularExpression form(
            QStringLiteral("^request failed: http://127\\.0\\.0\\.1:%1/2026/report\\.rar: "
                           "status 404, 0 bytes in \\d+\\.\\d{3} s, new connection; (.+)$")
                .arg(f.server.port()));
        const QStringList requests = eventsStarting(log, {QStringLiteral("request failed")});
        QCOMPARE(requests.size(), 1);
        const QRegularExpressionMatch m = form.match(requests[0]);
        QVERIFY2(m.hasMatch(), qPrintable(requests[0]));
        QCOMPARE(m.captured(1), QStringLiteral("HTTP/1.1 404 Not Found"));
        // The check of what did not arrive fails after it, and that is the run's failure.
        QCOMPARE(checks, (QStringList{check(packages::tavlin),
                                      QStringLiteral("package check: report.rar, key ID %1: "
                                                     "refused: %2")
                                          .arg(keyId, failure)}));
        QCOMPARE(swap, QStringList());
        return;
    }
    if (failing == Failing::check) {
        QCOMPARE(checks,
                 (QStringList{check(packages::tavlin), check(packages::report),
                              QStringLiteral("package check: dll.rar, key ID %1: refused: %2")
                                  .arg(keyId, failure)}));
        QCOMPARE(swap, QStringList());
        return;
    }
    QCOMPARE(checks,
             (QStringList{check(packages::tavlin), check(packages::report), check(packages::dll)}));
    QCOMPARE(swap.size(), 6);
    QVERIFY2(swap[0].endsWith(QStringLiteral("%1%2, process %3: terminated")
                                  .arg(platform::sep(), tavlin)
                                  .arg(f.shop.originalPid(tavlin))),
             qPrintable(swap[0]));
    QCOMPARE(
        swap.mid(1),
        (QStringList{QStringLiteral("installed: %1, %2 bytes")
                         .arg(tavlin)
                         .arg(programBytes(tavlin, "new").size()),
                     QStringLiteral("roll-back of the swap in ") + nativePath(f.shop.dir.path()),
                     QStringLiteral("roll-back: %1: previous version back").arg(template_),
                     QStringLiteral("roll-back: %1: previous version back").arg(tavlin),
                     QStringLiteral("roll-back ended: every file is as before")}));
}

QTEST_MAIN(TestRunLog)
#include "test_runlog.moc"
