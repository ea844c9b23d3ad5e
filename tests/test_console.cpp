// The command-line tools as an operator uses them: Turkish paths in their arguments and back in
// their output, a password that is not ASCII, and the terminal around the password prompt.

#include "support/tempfolder.h"
#include "support/testcertificates.h"
#include "support/testhelpers.h"
#include "verify/packageverification.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QUrl>

#ifndef _WIN32
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

const QString configTool = QStringLiteral(TV_CONFIG_TOOL);
const QString publishTool = QStringLiteral(TV_PUBLISH_TOOL);
const QString updateSetTool = QStringLiteral(TV_UPDATE_SET_TOOL);
const QString lockedKey = QStringLiteral(TV_FIXTURES_DIR "/keys/turkish-password.key");
const QString lockedKeyPublic = QStringLiteral(TV_FIXTURES_DIR "/keys/turkish-password.pub");
const QByteArray password = QStringLiteral("Şifre ğüşİıöç €2026").toUtf8();
const QString prompt = QStringLiteral("Password for the secret key: ");

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome runTool(const QString& tool, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(tool, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    // Windows ends the lines of a console program's output with CR LF.
    const auto text = [](const QByteArray& bytes) {
        return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    return {p.exitCode(), text(p.readAllStandardOutput()), text(p.readAllStandardError())};
}

// A release folder and an output folder below a folder named in Turkish.
struct TurkishFolders {
    TurkishFolders() {
        QDir().mkpath(release);
        const Outcome made = runTool(updateSetTool, {"--release-folder", release});
        if (made.exitCode != 0)
            qFatal("tvayarlar-make-update-set: %s", qPrintable(made.err));
    }
    QStringList publishArguments() const {
        return {"--release", "7", "-s", lockedKey, "-p", lockedKeyPublic, release, output};
    }
    TempFolder root;
    QString branch = nativePath(root.file(QStringLiteral("Şube")));
    QString release = nativePath(root.file(QStringLiteral("Şube/sürüm")));
    QString output = nativePath(root.file(QStringLiteral("Şube/yayın")));
};

QString publicKeyLine() {
    QFile f(lockedKeyPublic);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split('\n').value(1))
                                       : QString();
}

#ifndef _WIN32
// A program run at a terminal of its own (a pseudo-terminal that the test holds both ends of),
// as when an operator starts it.
class TerminalSession {
  public:
    TerminalSession(const QString& program, const QStringList& args) {
        std::vector<QByteArray> words{program.toLocal8Bit()};
        for (const QString& a : args)
            words.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            qFatal("no pseudo-terminal");
        pid_ = ::fork();
        if (pid_ == 0) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            ::dup2(slave_, 0);
            ::dup2(slave_, 1);
            ::dup2(slave_, 2);
            ::close(master_);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TerminalSession() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
        ::close(slave_);
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    pid_t pid() const { return pid_; }
    void type(const QByteArray& keys) const {
        (void)::write(master_, keys.constData(), keys.size());
    }
    // True once the program has written text (within a minute).
    bool waitFor(const QByteArray& text) {
        QElapsedTimer clock;
        clock.start();
        while (!transcript_.contains(text) && clock.elapsed() < 60000)
            readFor(100);
        return transcript_.contains(text);
    }
    // The program's wait status once it has ended (within three minutes).
    std::optional<int> end() {
        QElapsedTimer clock;
        clock.start();
        while (!status_ && clock.elapsed() < 180000) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            else
                readFor(50);
        }
        readFor(0);
        return status_;
    }
    bool echoes() const {
        termios t{};
        return ::tcgetattr(slave_, &t) == 0 && (t.c_lflag & ECHO) != 0;
    }
    const QByteArray& transcript() const { return transcript_; }

  private:
    void readFor(int milliseconds) {
        pollfd p{master_, POLLIN, 0};
        while (::poll(&p, 1, milliseconds) == 1 && (p.revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                return;
            transcript_.append(buffer, n);
            milliseconds = 0;
        }
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    QByteArray transcript_;
};

// Types the secret at a prompt that echoes nothing; the tool must succeed and leave the echo on.
void typeUnseenToSuccess(TerminalSession& session, const QByteArray& secret) {
    QVERIFY(!session.echoes());
    session.type(secret + "\r");
    const auto status = session.end();
    QVERIFY(status && WIFEXITED(*status));
    QVERIFY2(WEXITSTATUS(*status) == 0, session.transcript().constData());
    QVERIFY(session.echoes());
}
#endif

} // namespace

class TestConsole : public QObject {
    Q_OBJECT
  private slots:
    void turkishPathsRoundTrip();
    void passwordFromAPipe_data();
    void passwordFromAPipe();
    void passwordTypedWithoutEcho();
    void proxyPasswordTypedWithoutEcho();
    void interruptedPromptRestoresEcho_data();
    void interruptedPromptRestoresEcho();
};

// The paths reach the files, and come back readable in the output.
void TestConsole::turkishPathsRoundTrip() {
    TempFolder root;
    const QString branch = nativePath(root.file(QStringLiteral("Şube")));
    QVERIFY(QDir().mkpath(branch));
    const QString config = branch + QDir::separator() + "tvayarlar.toml";
    const QString caFile = branch + QDir::separator() + "güven.pem";
    root.write(QStringLiteral("Şube/güven.pem"), TestCa("Şube CA").certificatePem());

    Outcome r = runTool(configTool, {"--file", config, "set-ca-file", caFile});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), "1 trusted certificate(s) in " + caFile);
    r = runTool(configTool, {"--file", config, "show"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.startsWith("file: " + config + "\n"), qPrintable(r.out));
    QVERIFY2(r.out.contains("\nca_file: " + caFile + "\n"), qPrintable(r.out));
    const QString missing = nativePath(branch + "/yok.pem");
    r = runTool(configTool, {"--file", config, "set-ca-file", missing});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith("tvayarlar-config: Cannot open file \"" + missing + "\""),
             qPrintable(r.err));
}

void TestConsole::passwordFromAPipe_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("published");
    QTest::newRow("line feed") << password + "\n" << true;
    QTest::newRow("carriage return and line feed") << password + "\r\n" << true;
    QTest::newRow("no line end") << password << true;
    QTest::newRow("dotless for dotted i")
        << QString::fromUtf8(password).replace(u'İ', u'I').toUtf8() + "\n"
        << false;
    QTest::newRow("the password in Windows-1254")
        << QByteArray("\xDE"
                      "ifre \xF0\xFC\xFE\xDD\xFD\xF6\xE7 \x80"
                      "2026\n")
        << false;
}

// Publishing with the key that minisign protected with a Turkish password, read as UTF-8.
void TestConsole::passwordFromAPipe() {
    QFETCH(QByteArray, input);
    QFETCH(bool, published);
    const TurkishFolders folders;
    const Outcome r = runTool(publishTool, folders.publishArguments(), input);
    if (!published) {
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("the password is wrong") || r.err.contains("not UTF-8"),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(folders.output + "/2026/tavlin.rar"));
        return;
    }
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(
        r.out.contains("Published release 7 into " + QDir::fromNativeSeparators(folders.output)),
        qPrintable(r.out));
    QCOMPARE(VerifyPackage(folders.output + "/2026/tavlin.rar", publicKeyLine()).release,
             quint64(7));
}

void TestConsole::passwordTypedWithoutEcho() {
#ifdef _WIN32
    QSKIP("a test program under wine has no console to give; scripts/smoke-windows types the "
          "password into the Windows tool at a terminal");
#else
    const TurkishFolders folders;
    TerminalSession session(publishTool, folders.publishArguments());
    QVERIFY2(session.waitFor(prompt.toUtf8()), session.transcript().constData());
    typeUnseenToSuccess(session, password);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(session.transcript().contains("Published release 7 into"));
    QVERIFY(session.transcript().contains(QStringLiteral("Şube/yayın").toUtf8()));
    QVERIFY2(!session.transcript().contains(password), session.transcript().constData());
#endif
}

// The proxy's password asked for by tvayarlar-config: never on the screen, stored as typed.
void TestConsole::proxyPasswordTypedWithoutEcho() {
#ifdef _WIN32
    QSKIP("a test program under wine has no console to give");
#else
    TempFolder root;
    const QString config = nativePath(root.file(QStringLiteral("tvayarlar.toml")));
    TerminalSession session(configTool,
                            {"--file", config, "set-proxy", "http://kasiyer@10.0.0.1:3128"});
    QVERIFY2(session.waitFor("Proxy password: "), session.transcript().constData());
    typeUnseenToSuccess(session, password);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!session.transcript().contains(password), session.transcript().constData());
    QVERIFY(session.transcript().contains("proxy: http://kasiyer:****@10.0.0.1:3128"));
    QVERIFY(root.read(QStringLiteral("tvayarlar.toml"))
                .contains("proxy = \"http://kasiyer:" + QUrl::toPercentEncoding(password) +
                          "@10.0.0.1:3128\"\n"));
#endif
}

void TestConsole::interruptedPromptRestoresEcho_data() {
    QTest::addColumn<QByteArray>("keys"); // typed at the prompt
    QTest::addColumn<int>("signal");      // sent after that, or 0
    QTest::addColumn<int>("ending");      // the signal that ends the program
#ifndef _WIN32
    QTest::newRow("Ctrl-C") << QByteArray("\x03") << 0 << int(SIGINT);
    QTest::newRow("Ctrl-C after half the password")
        << password.left(6) + "\x03" << 0 << int(SIGINT);
    QTest::newRow("SIGTERM") << QByteArray() << int(SIGTERM) << int(SIGTERM);
    QTest::newRow("SIGHUP") << QByteArray("Şi") << int(SIGHUP) << int(SIGHUP);
#endif
}

// A prompt that never gets its line must not leave the operator's terminal without echo.
void TestConsole::interruptedPromptRestoresEcho() {
#ifdef _WIN32
    QSKIP("the console mode of a Windows console is restored by a control handler, which only "
          "a real console shows");
#else
    QFETCH(QByteArray, keys);
    QFETCH(int, signal);
    QFETCH(int, ending);
    const TurkishFolders folders;
    TerminalSession session(publishTool, folders.publishArguments());
    QVERIFY2(session.waitFor(prompt.toUtf8()), session.transcript().constData());
    QVERIFY(!session.echoes());
    session.type(keys);
    if (signal != 0)
        ::kill(session.pid(), signal);
    const auto status = session.end();
    QVERIFY(status);
    QVERIFY2(WIFSIGNALED(*status) && WTERMSIG(*status) == ending, session.transcript().constData());
    QVERIFY(session.echoes());
    QVERIFY(!QFile::exists(folders.output + "/2026/tavlin.rar"));
#endif
}

QTEST_GUILESS_MAIN(TestConsole)
#include "test_console.moc"
