// The run's log: what a run of the tools leaves in it, what it never holds, its cap, and a
// log that cannot be written.

#include "app/runstart.h"
#include "log/runlog.h"
#include "support/appfixture.h"
#include "support/files.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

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

} // namespace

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

QTEST_MAIN(TestRunLog)
#include "test_runlog.moc"
