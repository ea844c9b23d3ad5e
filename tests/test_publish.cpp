// tvayarlar-publish as the publisher runs it, and the check of its own output.

#include "archive/archivereader.h"
#include "publish/outputcheck.h"
#include "publish/publisher.h"
#include "rar5/rar5writer.h"
#include "signing/minisignsigner.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"
#include "verify/packageverification.h"
#include "verify/releasetokens.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <map>
#ifndef _WIN32
#include <csignal>
#endif

namespace {

const QString tool = QStringLiteral(TV_PUBLISH_TOOL);
const QStringList libraries{"fbclient.dll", "gds32.dll",   "libcrypto-1_1.dll", "libeay32.dll",
                            "libmysql.dll", "libssh2.dll", "libssl-1_1.dll",    "midas.dll",
                            "ssleay.dll",   "ssleay32.dll"};

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome publish(const QStringList& args, const QByteArray& input = {},
                const QString& workingFolder = {}) {
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    p.start(tool, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A small release as it is to be installed.
void writeRelease(const TempFolder& in) {
    for (const char* program : {"tavlin.exe", "mobil.exe", "tvbck.exe", "yazdir.exe"})
        in.write(program, QByteArray("program ") + program + QByteArray(3000, '\x01'));
    for (const QString& lib : libraries)
        in.write("dll/" + lib, "library " + lib.toLatin1());
    in.write("report/fatura/fatura.fr3", "<TfrxReport Name=\"fatura\"/>");
    in.write("report/z_raporu/gün sonu.fr3", "<TfrxReport Name=\"gün\"/>");
    in.write("report/boş.fr3", "");
    in.write("logo1024.png", "\x89PNG logo");
}

QStringList filesBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Every file below folder with its bytes.
std::map<QString, QByteArray> contentsBelow(const TempFolder& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& f : filesBelow(folder.path()))
        out[f] = folder.read(f);
    return out;
}

QString trustedComment(const QString& signatureFile) {
    QFile f(signatureFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = f.readAll().split('\n').value(2);
    return QString::fromUtf8(line.mid(qsizetype(qstrlen("trusted comment: "))));
}

} // namespace

class TestPublish : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void roundTrip();
    void relativeFolders();
    void passwordFromStandardInput();
    void incompleteRelease_data();
    void incompleteRelease();
    void releaseMustRise_data();
    void releaseMustRise();
    void failedPlacingPutsBack();
    void interruptionLeavesNoSignedPackages();
    void badArguments_data();
    void badArguments();
    void otherPublicKeyFailsTheCheck();
    void checkFindsDifferences_data();
    void checkFindsDifferences();

  private:
    TempFolder keys_;
    QString publicKey_;
};

void TestPublish::initTestCase() {
    const MinisignSecretKey key = MinisignSecretKey::generate();
    key.write(keys_.file("publisher.key"), keys_.file("publisher.pub"));
    publicKey_ = key.publicKeyText();
    MinisignSecretKey::generate().write(keys_.file("other.key"), keys_.file("other.pub"));
}

void TestPublish::roundTrip() {
    TempFolder in, out;
    writeRelease(in);
    const Outcome r = publish({"--release", "2026121701", "--expires", "2999-01-02T03:04:05Z", "-s",
                               keys_.file("publisher.key"), "-p", keys_.file("publisher.pub"),
                               in.path(), out.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("Published release 2026121701"), qPrintable(r.out));
    QVERIFY(r.out.contains("signatures expire: 2999-01-02T03:04:05Z"));
    QVERIFY(r.out.contains("[100%] dll.rar checked"));
    QVERIFY(r.out.contains("public key " + publicKey_));
    QVERIFY(r.out.contains("2026/report.rar"));

    const QStringList packages{"tavlin.rar", "mobil.rar", "report.rar", "yazdir.rar", "dll.rar"};
    QStringList expected{"logo1024.png", "2026/release"};
    for (const QString& p : packages)
        expected << "2026/" + p << "2026/" + p + ".minisig";
    expected.sort();
    QCOMPARE(filesBelow(out.path()), expected);
    QCOMPARE(out.read("logo1024.png"), in.read("logo1024.png"));
    QCOMPARE(out.read("2026/release"), QByteArray("2026121701\n"));
    for (const QString& p : packages) {
        const QString path = out.file("2026/" + p);
        QCOMPARE(trustedComment(path + ".minisig"),
                 "file:" + p + " release:2026121701 expires:2999-01-02T03:04:05Z");
        QCOMPARE(VerifyPackage(path, publicKey_).release, quint64(2026121701));
    }
    TempFolder unpacked;
    auto reader = CreateArchiveReader();
    reader->OpenArchive(out.file("2026/report.rar"));
    reader->ExtractAllTo(unpacked.path());
    QCOMPARE(filesBelow(unpacked.path()),
             (QStringList{"boş.fr3", "fatura/fatura.fr3", "z_raporu/gün sonu.fr3"}));
    QCOMPARE(unpacked.read("z_raporu/gün sonu.fr3"), in.read("report/z_raporu/gün sonu.fr3"));
}

void TestPublish::relativeFolders() {
    TempFolder here;
    TempFolder in;
    writeRelease(in);
    QVERIFY(QDir().rename(in.path(), here.file("release")));
    const Outcome r = publish(
        {"--release", "4", "-s", keys_.file("publisher.key"), "release", "www"}, {}, here.path());
    QDir().rename(here.file("release"), in.path());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(VerifyPackage(here.file("www/2026/report.rar"), publicKey_).release, quint64(4));
}

void TestPublish::passwordFromStandardInput() {
#ifdef _WIN32
    QSKIP("the key with a password is made by the minisign command, a Linux program");
#endif
    if (!QFile::exists("/usr/bin/minisign"))
        QSKIP("the minisign command makes the key with a password");
    TempFolder in, out, keys;
    writeRelease(in);
    QProcess keygen;
    keygen.start("/usr/bin/minisign",
                 {"-G", "-p", keys.file("locked.pub"), "-s", keys.file("locked.key")});
    keygen.write("geheim\ngeheim\n");
    keygen.closeWriteChannel();
    QVERIFY(keygen.waitForFinished(120000));
    QCOMPARE(keygen.exitCode(), 0);
    const Outcome r = publish({"--release", "3", "--valid-days", "2", "-s", keys.file("locked.key"),
                               in.path(), out.path()},
                              "geheim\n");
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString comment = trustedComment(out.file("2026/dll.rar.minisig"));
    QVERIFY2(comment.startsWith("file:dll.rar release:3 expires:"), qPrintable(comment));
    const auto expires = parseExpiryTime(tokenValues(comment, "expires").value(0));
    QVERIFY(expires);
    const qint64 left = QDateTime::currentDateTimeUtc().secsTo(*expires);
    QVERIFY2(left > qint64{2} * 86400 - 600 && left <= qint64{2} * 86400, qPrintable(comment));
}

void TestPublish::incompleteRelease_data() {
    QTest::addColumn<QStringList>("remove");
    QTest::addColumn<QString>("named");
    QTest::newRow("a library") << QStringList{"dll/midas.dll"} << "not a plain file: dll/midas.dll";
    QTest::newRow("a program") << QStringList{"yazdir.exe"} << "not a plain file: yazdir.exe";
    QTest::newRow("two missing") << QStringList{"tvbck.exe", "dll/gds32.dll"}
                                 << "not a plain file: tvbck.exe, dll/gds32.dll";
    QTest::newRow("the templates")
        << QStringList{"report/fatura/fatura.fr3", "report/z_raporu/gün sonu.fr3", "report/boş.fr3"}
        << "not a plain file: report/ with the report templates";
    QTest::newRow("the logo") << QStringList{"logo1024.png"} << "not a plain file: logo1024.png";
}

void TestPublish::incompleteRelease() {
    QFETCH(QStringList, remove);
    QFETCH(QString, named);
    TempFolder in, out;
    writeRelease(in);
    for (const QString& f : remove)
        QVERIFY(QFile::remove(in.file(f)));
    const Outcome r =
        publish({"--release", "1", "-s", keys_.file("publisher.key"), in.path(), out.path()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("is incomplete or unusable; missing or " + named), qPrintable(r.err));
    QCOMPARE(filesBelow(out.path()), QStringList());
}

void TestPublish::releaseMustRise_data() {
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("halfPlaced"); // a publish of the second stopped half-way before
    QTest::addColumn<int>("exitCode");
    QTest::newRow("lower") << "2026121700" << false << false << 1;
    QTest::newRow("equal") << "2026121701" << false << false << 1;
    QTest::newRow("higher") << "2026121702" << false << false << 0;
    QTest::newRow("lower with --force") << "2026121700" << true << false << 0;
    QTest::newRow("higher, after its publish stopped half-way")
        << "2026121702" << false << true << 0;
}

void TestPublish::releaseMustRise() {
    QFETCH(QString, second);
    QFETCH(bool, force);
    QFETCH(bool, halfPlaced);
    QFETCH(int, exitCode);
    TempFolder in, out;
    writeRelease(in);
    const QStringList common{"-s", keys_.file("publisher.key"), in.path(), out.path()};
    QCOMPARE(publish(QStringList{"--release", "2026121701"} + common).exitCode, 0);
    in.write("tavlin.exe", "the next tavlin.exe");
    if (halfPlaced) { // as a publish killed while it put the packages in place leaves them
        TempFolder next;
        QCOMPARE(publish({"--release", second, "-s", keys_.file("publisher.key"), in.path(),
                          next.path()})
                     .exitCode,
                 0);
        for (const char* f : {"2026/tavlin.rar", "2026/tavlin.rar.minisig"})
            out.write(f, next.read(f));
    }
    const Outcome r = publish(QStringList{"--release", second} +
                              (force ? QStringList{"--force"} : QStringList()) + common);
    QCOMPARE(r.exitCode, exitCode);
    const QString now = exitCode == 0 ? second : QStringLiteral("2026121701");
    QCOMPARE(trustedComment(out.file("2026/tavlin.rar.minisig")), "file:tavlin.rar release:" + now);
    QCOMPARE(publishedRelease(out.path()), std::optional<quint64>(now.toULongLong()));
    if (exitCode != 0)
        QVERIFY2(r.err.contains("The output folder already holds release 2026121701; release " +
                                second + " must be higher"),
                 qPrintable(r.err));
}

void TestPublish::badArguments_data() {
    QTest::addColumn<QStringList>("args"); // @KEY@ is the secret key, IN and OUT folders
    QTest::addColumn<QString>("why");
    QTest::newRow("nothing") << QStringList{} << "are needed";
    QTest::newRow("no release") << QStringList{"-s", "@KEY@", "IN", "OUT"} << "are needed";
    QTest::newRow("no key") << QStringList{"--release", "5", "IN", "OUT"} << "are needed";
    QTest::newRow("no output") << QStringList{"--release", "5", "-s", "@KEY@", "IN"}
                               << "are needed";
    QTest::newRow("three folders")
        << QStringList{"--release", "5", "-s", "@KEY@", "IN", "OUT", "X"} << "are needed";
    QTest::newRow("release zero") << QStringList{"--release", "0", "-s", "@KEY@", "IN", "OUT"}
                                  << "--release needs";
    QTest::newRow("release with leading zero")
        << QStringList{"--release", "05", "-s", "@KEY@", "IN", "OUT"} << "--release needs";
    QTest::newRow("release without value")
        << QStringList{"IN", "OUT", "-s", "@KEY@", "--release"} << "--release needs a value";
    QTest::newRow("malformed expiry")
        << QStringList{"--release", "5", "--expires", "2999-01-01", "-s", "@KEY@", "IN", "OUT"}
        << "--expires needs";
    QTest::newRow("past expiry") << QStringList{"--release", "5",
                                                "--expires", "2020-01-01T00:00:00Z",
                                                "-s",        "@KEY@",
                                                "IN",        "OUT"}
                                 << "already passed";
    QTest::newRow("both expiries")
        << QStringList{"--release",    "5",  "--expires", "2999-01-01T00:00:00Z",
                       "--valid-days", "3",  "-s",        "@KEY@",
                       "IN",           "OUT"}
        << "not both";
    QTest::newRow("zero days") << QStringList{"--release", "5",     "--valid-days", "0",
                                              "-s",        "@KEY@", "IN",           "OUT"}
                               << "--valid-days needs";
    QTest::newRow("unknown option")
        << QStringList{"--release", "5", "-x", "-s", "@KEY@", "IN", "OUT"} << "unknown option -x";
}

void TestPublish::badArguments() {
    QFETCH(QStringList, args);
    QFETCH(QString, why);
    TempFolder in, out;
    writeRelease(in);
    args.replaceInStrings("@KEY@", keys_.file("publisher.key"));
    for (QString& a : args)
        a = a == "IN" ? in.path() : a == "OUT" ? out.path() : a;
    const Outcome r = publish(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(why), qPrintable(r.err));
    QVERIFY2(r.err.contains("usage: tvayarlar-publish --release N"), qPrintable(r.err));
    QCOMPARE(filesBelow(out.path()), QStringList());
}

// A folder in the way of report.rar stops the placing after two packages of the new release
// are in place: they are put back, and once the way is clear the same command publishes.
void TestPublish::failedPlacingPutsBack() {
    TempFolder in, out;
    writeRelease(in);
    const QStringList common{"-s", keys_.file("publisher.key"), in.path(), out.path()};
    QCOMPARE(publish(QStringList{"--release", "1"} + common).exitCode, 0);
    QVERIFY(QFile::remove(out.file("2026/report.rar")));
    out.write("2026/report.rar/in-the-way.txt", "a folder");
    const std::map<QString, QByteArray> before = contentsBelow(out);
    in.write("tavlin.exe", "the next tavlin.exe");

    const Outcome failed = publish(QStringList{"--release", "2"} + common);
    QCOMPARE(failed.exitCode, 1);
    QVERIFY(contentsBelow(out) == before);
    QVERIFY2(failed.err.contains(nativePath(out.file("2026/report.rar")) +
                                 "\" in place: something other than a file is in its way; the "
                                 "output folder is as it was"),
             qPrintable(failed.err));

    QVERIFY(QDir(out.file("2026/report.rar")).removeRecursively());
    const Outcome retried = publish(QStringList{"--release", "2"} + common);
    QVERIFY2(retried.exitCode == 0, qPrintable(retried.err));
    QCOMPARE(publishedRelease(out.path()), std::optional<quint64>(2));
    QCOMPARE(trustedComment(out.file("2026/dll.rar.minisig")), "file:dll.rar release:2");
}

// Ctrl-C once the first package is signed: the publish stops, the staging folder with the
// signed packages goes, and nothing reaches the server's root.
void TestPublish::interruptionLeavesNoSignedPackages() {
#ifdef _WIN32
    QSKIP("a console's Ctrl-C cannot be sent to a program under wine");
#else
    TempFolder in, out;
    writeRelease(in);
    in.write("tavlin.exe", QByteArray(32 << 20, 'T')); // keeps the checks busy for a while
    QProcess p;
    p.start(tool, {"--release", "1", "-s", keys_.file("publisher.key"), in.path(), out.path()});
    QVERIFY(p.waitForStarted());
    const auto signedInStaging = [&] {
        for (const QString& f : filesBelow(out.path()))
            if (f.endsWith("/tavlin.rar.minisig"))
                return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    while (!signedInStaging() && p.state() == QProcess::Running && waited.elapsed() < 120000)
        QTest::qWait(1);
    QVERIFY(signedInStaging());
    QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + SIGINT);
    QVERIFY(
        QString::fromUtf8(p.readAllStandardError()).contains("Interrupted; nothing was published"));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
#endif
}

// Checked with a public key that is not the signing key's pair: the check refuses, and the
// output stays as it was.
void TestPublish::otherPublicKeyFailsTheCheck() {
    TempFolder in, out;
    writeRelease(in);
    out.write("logo1024.png", "the old logo");
    const Outcome r = publish({"--release", "8", "-s", keys_.file("publisher.key"), "-p",
                               keys_.file("other.pub"), in.path(), out.path()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("tavlin.rar\" failed verification: it is signed with another key"),
             qPrintable(r.err));
    QCOMPARE(filesBelow(out.path()), QStringList{"logo1024.png"});
    QCOMPARE(out.read("logo1024.png"), QByteArray("the old logo"));
}

void TestPublish::checkFindsDifferences_data() {
    QTest::addColumn<QByteArray>("stored"); // what the package holds as tvbck.exe
    QTest::addColumn<bool>("extra");        // the package holds one more file
    QTest::addColumn<QString>("release");   // signed release
    QTest::addColumn<QString>("failure");
    QTest::newRow("identical") << QByteArray("tvbck") << false << "4"
                               << "";
    QTest::newRow("one byte differs") << QByteArray("tvbcK") << false << "4"
                                      << "differs from";
    QTest::newRow("shorter") << QByteArray("tvbc") << false << "4"
                             << "differs from";
    QTest::newRow("longer") << QByteArray("tvbck!") << false << "4"
                            << "differs from";
    QTest::newRow("an extra file") << QByteArray("tvbck") << true << "4"
                                   << "mobil.rar does not hold the files of the release";
    QTest::newRow("another release") << QByteArray("tvbck") << false << "5"
                                     << "mobil.rar is signed for release 5, not 4";
}

void TestPublish::checkFindsDifferences() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, extra);
    QFETCH(QString, release);
    QFETCH(QString, failure);
    TempFolder in, out;
    in.write("mobil.exe", "mobil");
    in.write("tvbck.exe", "tvbck");
    std::vector<rar5::Entry> entries{{.name = "mobil.exe", .data = "mobil"},
                                     {.name = "tvbck.exe", .data = stored.toStdString()}};
    if (extra)
        entries.push_back({.name = "extra.txt", .data = "x"});
    rar5::writeArchive(out.file("mobil.rar").toStdString(), entries);
    const MinisignSecretKey key = MinisignSecretKey::read(keys_.file("publisher.key"), {});
    signFile(key, out.file("mobil.rar"), "file:mobil.rar release:" + release);
    const PackagePlan plan{"mobil.rar", {{"mobil.exe", "mobil.exe"}, {"tvbck.exe", "tvbck.exe"}}};
    const QString message =
        failureOf([&] { checkPackage(out.file("mobil.rar"), plan, in.path(), publicKey_, 4); });
    if (failure.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.contains(failure), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestPublish)
#include "test_publish.moc"
