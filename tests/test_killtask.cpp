// Termination of running programs by executable name, against real processes.
// Only on Linux: the children are copies of /bin/sleep, and their end is read from waitpid.

#include "support/tempfolder.h"
#include "update/killtask.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A running copy of /bin/sleep under a name of our choice; killed and reaped if still there.
class Child {
  public:
    explicit Child(const QString& program) {
        const QByteArray path = QFile::encodeName(program);
        char* argv[] = {const_cast<char*>(path.constData()), const_cast<char*>("60"), nullptr};
        if (::posix_spawn(&pid_, path.constData(), nullptr, nullptr, argv, environ) != 0)
            pid_ = -1;
    }
    ~Child() {
        if (pid_ > 0 && !ended()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }

    // Neither waits: the process has ended already or it has not.
    bool killed() { return ended() && WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }
    bool running() { return !ended(); }

  private:
    bool ended() {
        if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
        return ended_;
    }

    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// Programs in these tests carry this process's id (%1), so that a test run beside them that
// terminates programs by name never meets them, nor they it. %2 stands for a folder.
QString unique(QString pattern, const QString& folder = {}) {
    return pattern
        .replace(QStringLiteral("%1"), QString::number(QCoreApplication::applicationPid()))
        .replace(QStringLiteral("%2"), folder);
}

QString installSleep(const TempFolder& folder, const QString& name) {
    const QString target = folder.file(name);
    if (!QFile::copy(QStringLiteral("/bin/sleep"), target))
        qFatal("cannot copy /bin/sleep to %s", qPrintable(target));
    return target;
}

} // namespace

class TestKillTask : public QObject {
    Q_OBJECT
  private slots:
    void endsEveryCopy();
    void matchesByName_data();
    void matchesByName();
    void onlyCopiesInTheFolder();
    void anotherUsersProcessIsUnreachable();
};

void TestKillTask::endsEveryCopy() {
    TempFolder folder;
    const QString program = installSleep(folder, unique(QStringLiteral("tavlin%1.exe")));
    const QString other = installSleep(folder, unique(QStringLiteral("mobil%1.exe")));
    Child first(program), second(program), bystander(other);
    QVERIFY(first.started() && second.started() && bystander.started());

    QCOMPARE(update::KillTask(unique(QStringLiteral("tavlin%1.exe"))), 1);

    // Ended already when the call returns, not merely asked to end.
    QVERIFY(first.killed());
    QVERIFY(second.killed());
    QVERIFY(bystander.running());
}

void TestKillTask::matchesByName_data() {
    QTest::addColumn<QString>("program"); // the running program's file name
    QTest::addColumn<QString>("name");    // what KillTask is asked for
    QTest::addColumn<bool>("removeFile"); // the program file is deleted while it runs
    QTest::addColumn<bool>("matches");

    const QString tavlin = QStringLiteral("tavlin%1.exe");
    QTest::newRow("same name") << tavlin << tavlin << false << true;
    QTest::newRow("capital letters") << tavlin << QStringLiteral("TAVLIN%1.EXE") << false << true;
    QTest::newRow("without extension") << tavlin << QStringLiteral("tavlin%1") << false << false;
    QTest::newRow("tail of the name") << tavlin << QStringLiteral("avlin%1.exe") << false << false;
    QTest::newRow("trailing blank") << tavlin << QStringLiteral("tavlin%1.exe ") << false << false;
    QTest::newRow("windows folder in front")
        << tavlin << QStringLiteral("C:\\Tavlin\\tavlin%1.exe") << false << false;
    QTest::newRow("its own folder in front")
        << tavlin << QStringLiteral("%2/tavlin%1.exe") << false << false;
    QTest::newRow("dotless i against I")
        << QStringLiteral("tavlın%1.exe") << QStringLiteral("TAVLIN%1.EXE") << false << false;
    QTest::newRow("dotless i kept, rest in capitals")
        << QStringLiteral("tavlın%1.exe") << QStringLiteral("TAVLıN%1.EXE") << false << true;
    QTest::newRow("s-cedilla against its capital")
        << QStringLiteral("şube%1.exe") << QStringLiteral("Şube%1.exe") << false << false;
    QTest::newRow("part after backslash")
        << QStringLiteral("eski\\tavlin%1.exe") << QStringLiteral("Tavlin%1.exe") << false << true;
    QTest::newRow("part after colon")
        << QStringLiteral("c:tavlin%1.exe") << QStringLiteral("tavlin%1.exe") << false << true;
    QTest::newRow("whole name with backslash")
        << QStringLiteral("eski\\tavlin%1.exe") << QStringLiteral("ESKI\\TAVLIN%1.EXE") << false
        << true;
    QTest::newRow("program file already replaced") << tavlin << tavlin << true << true;
}

void TestKillTask::matchesByName() {
    QFETCH(QString, program);
    QFETCH(QString, name);
    QFETCH(bool, removeFile);
    QFETCH(bool, matches);

    TempFolder folder;
    const QString path = installSleep(folder, unique(program));
    Child child(path);
    QVERIFY(child.started());
    if (removeFile)
        QVERIFY(QFile::remove(path));

    QCOMPARE(update::KillTask(unique(name, folder.path())), matches ? 1 : 0);
    if (matches)
        QVERIFY(child.killed());
    else
        QVERIFY(child.running());
}

// An installation terminates the copies that run its own program file, and no other.
void TestKillTask::onlyCopiesInTheFolder() {
    TempFolder here;
    TempFolder elsewhere;
    const QString name = unique(QStringLiteral("tavlin%1.exe"));
    Child inside(installSleep(here, name));
    Child outside(installSleep(elsewhere, name));
    QVERIFY(inside.started() && outside.started());

    update::RunningCopies copies = update::findRunningCopies(name, here.path());

    QCOMPARE(copies.processes.size(), std::size_t{1});
    QVERIFY(copies.unreachable.empty());
    QVERIFY(!update::terminateAll(std::move(copies.processes)));
    QVERIFY(inside.killed());
    QVERIFY(outside.running());
}

// A process of another user, which this one may not end and whose program file it may not
// read, might run from the folder: it is reported, not passed over. The first process of the
// system stands for one.
void TestKillTask::anotherUsersProcessIsUnreachable() {
    struct stat first {};
    if (::geteuid() == 0)
        QSKIP("root may read and end any process");
    if (::stat("/proc/1", &first) != 0 || first.st_uid == ::geteuid())
        QSKIP("the first process belongs to this user");
    QString name;
    for (const platform::ProcessEntry& p : platform::listProcesses())
        if (p.id == 1)
            name = p.image.mid(p.image.lastIndexOf(u'/') + 1);
    QVERIFY(!name.isEmpty());
    TempFolder folder;

    const update::RunningCopies copies = update::findRunningCopies(name, folder.path());

    QVERIFY(copies.processes.empty());
    QVERIFY(std::any_of(copies.unreachable.begin(), copies.unreachable.end(),
                        [](const Text& u) { return u.shown().startsWith("process 1: "); }));
}

QTEST_GUILESS_MAIN(TestKillTask)
#include "test_killtask.moc"
