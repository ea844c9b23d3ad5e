// Package verification against signatures made by the real minisign command.

#include "support/files.h"
#include "support/minisignkey.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"
#include "update/archivereader.h"
#include "update/packageverification.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <functional>
#include <sodium.h>

namespace {

const QString minisignCommand = QStringLiteral("/usr/bin/minisign");

// MinisignKey makes only the prehashed form; the legacy one is made here.
bool runMinisign(const QStringList& args) {
    QProcess p;
    p.start(minisignCommand, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << "minisign" << args << "failed:" << p.readAllStandardError();
        return false;
    }
    return true;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Replaces line number `index` (from 0) of a text file.
void replaceLine(const QString& path, int index, const QByteArray& line) {
    QByteArrayList lines = readWholeFile(path).split('\n');
    QVERIFY(index < lines.size());
    lines[index] = line;
    writeBytes(path, lines.join('\n'));
}

// For the preparing steps, which give a value: a failed premise fails the test.
void require(bool premise, const char* text) {
    if (!premise)
        QTest::qFail(text, __FILE__, __LINE__);
}

} // namespace

// Makes a package and its signature in a folder; gives the package's file name.
using Prepare = std::function<QString(const QString& folder)>;
Q_DECLARE_METATYPE(Prepare)

class TestVerify : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void verification_data();
    void verification();
    void demoUpdateSet_data();
    void demoUpdateSet();

  private:
    // Signs folder/name with the publisher's key; an empty comment leaves minisign's default.
    void sign(const QString& folder, const QString& name, const QString& comment,
              bool legacy = false) const;
    QString package(const QString& folder, const QString& name, const QString& comment,
                    bool legacy = false) const;

    MinisignKey publisher_;
    MinisignKey other_;
    TempFolder demoSet_;
    QString publisherKey_;
    QString publisherPubFile_;
    QString otherKey_;
};

void TestVerify::initTestCase() {
    publisherPubFile_ = QString::fromUtf8(readWholeFile(publisher_.publicKeyFile()));
    publisherKey_ = publisher_.publicKey();
    otherKey_ = other_.publicKey();
    QVERIFY(publisherKey_.startsWith(QLatin1String("RW")));
    QVERIFY(otherKey_ != publisherKey_);
    QVERIFY(sodium_init() >= 0);
}

void TestVerify::sign(const QString& folder, const QString& name, const QString& comment,
                      bool legacy) const {
    if (!legacy) {
        publisher_.sign(folder + "/" + name, comment);
        return;
    }
    QStringList args{"-S", "-l", "-s", publisher_.secretKeyFile(), "-m", folder + "/" + name};
    if (!comment.isEmpty())
        args << "-t" << comment;
    QVERIFY(runMinisign(args));
}

QString TestVerify::package(const QString& folder, const QString& name, const QString& comment,
                            bool legacy) const {
    writeBytes(folder + "/" + name, "package " + name.toUtf8() + QByteArray(5000, 'x'));
    sign(folder, name, comment, legacy);
    return name;
}

void TestVerify::verification_data() {
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("key");     // "publisher", "other", or the configured text itself
    QTest::addColumn<QString>("failure"); // empty: passes; @PACKAGE@ stands for its path
    QTest::addColumn<bool>("unprivileged");

    const auto good = [this](const QString& dir) {
        return package(dir, "tavlin.rar", "file:tavlin.rar");
    };
    const QString rejected = QStringLiteral("Package \"@PACKAGE@\" failed verification: ");
    const QString notMatching = rejected + "its signature does not match its content";
    const QString forAnother = rejected + "it was signed for another file (trusted comment \"";
    const QString malformed = rejected + "its signature file \"@PACKAGE@.minisig\" is malformed (";

    QTest::newRow("prehashed ED signature") << Prepare(good) << "publisher"
                                            << "" << false;
    QTest::newRow("legacy Ed signature") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar", true);
        const QByteArray line = readWholeFile(dir + "/tavlin.rar.minisig").split('\n').value(1);
        require(QByteArray::fromBase64(line).startsWith("Ed"), "minisign -l signs with Ed");
        return name;
    }) << "publisher"
                                         << "" << false;
    QTest::newRow("minisign's own trusted comment")
        << Prepare([this](const QString& dir) { return package(dir, "tavlin.rar", QString()); })
        << "publisher"
        << "" << false;
    QTest::newRow("key given as .pub file with CRLF")
        << Prepare(good) << QString(publisherPubFile_).replace("\n", "\r\n") << "" << false;

    QTest::newRow("tampered package") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar");
        QFile f(dir + "/" + name);
        if (f.open(QIODevice::Append))
            f.write("!");
        return name;
    }) << "publisher" << notMatching << false;
    QTest::newRow("tampered package, legacy signature") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar", true);
        QByteArray bytes = readWholeFile(dir + "/" + name);
        bytes[10] = bytes[10] ^ 1;
        writeBytes(dir + "/" + name, bytes);
        return name;
    }) << "publisher" << notMatching << false;
    QTest::newRow("algorithm switched from ED to Ed") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar");
        QByteArray line =
            QByteArray::fromBase64(readWholeFile(dir + "/tavlin.rar.minisig").split('\n').value(1));
        require(line.startsWith("ED"), "minisign signs with ED by default");
        line[1] = 'd';
        replaceLine(dir + "/tavlin.rar.minisig", 1, line.toBase64());
        return name;
    }) << "publisher" << notMatching << false;
    QTest::newRow("tampered trusted comment") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar");
        replaceLine(dir + "/tavlin.rar.minisig", 2, "trusted comment: file:tavlin.rar v2");
        return name;
    }) << "publisher" << rejected + "the trusted comment of its signature has been altered"
                                              << false;
    QTest::newRow("signature of another package") << Prepare([this](const QString& dir) {
        package(dir, "mobil.rar", "file:mobil.rar");
        QFile::rename(dir + "/mobil.rar", dir + "/tavlin.rar");
        QFile::rename(dir + "/mobil.rar.minisig", dir + "/tavlin.rar.minisig");
        return QStringLiteral("tavlin.rar");
    }) << "publisher" << forAnother + "file:mobil.rar\")"
                                                  << false;
    QTest::newRow("comment names a longer file") << Prepare([this](const QString& dir) {
        return package(dir, "tavlin.rar", "file:tavlin.rar.old");
    }) << "publisher" << forAnother + "file:tavlin.rar.old\")"
                                                 << false;
    QTest::newRow("package name is longer than the comment's")
        << Prepare([this](const QString& dir) {
               return package(dir, "xtavlin.rar", "file:tavlin.rar");
           })
        << "publisher" << forAnother + "file:tavlin.rar\")" << false;

    QTest::newRow("wrong public key")
        << Prepare(good) << "other" << rejected + "it is signed with another key (key ID " << false;
    QTest::newRow("no key configured")
        << Prepare(good) << "" << rejected + "no public key is configured" << false;
    QTest::newRow("malformed public key")
        << Prepare(good) << "RWQnotakey"
        << rejected + "the configured key is unusable (The public key is not a minisign public key"
        << false;

    QTest::newRow("missing package")
        << Prepare([](const QString&) { return QStringLiteral("tavlin.rar"); }) << "publisher"
        << "Cannot open file \"@PACKAGE@\". No such file or directory" << false;
    QTest::newRow("missing signature")
        << Prepare([](const QString& dir) {
               writeBytes(dir + "/tavlin.rar", "package");
               return QStringLiteral("tavlin.rar");
           })
        << "publisher"
        << "Cannot open file \"@PACKAGE@.minisig\". No such file or directory" << false;
    QTest::newRow("unreadable signature")
        << Prepare([this](const QString& dir) {
               const QString name = package(dir, "tavlin.rar", "file:tavlin.rar");
               QFile::setPermissions(dir + "/tavlin.rar.minisig", QFile::WriteOwner);
               return name;
           })
        << "publisher"
        << "Cannot open file \"@PACKAGE@.minisig\". Permission denied" << true;

    const auto withSignature = [this](const QByteArray& content) {
        return Prepare([this, content](const QString& dir) {
            const QString name = package(dir, "tavlin.rar", "file:tavlin.rar");
            writeBytes(dir + "/tavlin.rar.minisig", content);
            return name;
        });
    };
    QTest::newRow("empty signature file") << withSignature("") << "publisher"
                                          << malformed + "it does not have the four lines" << false;
    QTest::newRow("signature file of text")
        << withSignature("this is\nnot a\nminisign\nsignature\n") << "publisher"
        << malformed + "its comment lines are missing" << false;
    QTest::newRow("cut signature line") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar");
        const QByteArray line = readWholeFile(dir + "/tavlin.rar.minisig").split('\n').value(1);
        replaceLine(dir + "/tavlin.rar.minisig", 1, line.left(line.size() - 8));
        return name;
    }) << "publisher" << malformed + "its signature lines are not valid"
                                        << false;
    QTest::newRow("unknown algorithm") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar");
        QByteArray line =
            QByteArray::fromBase64(readWholeFile(dir + "/tavlin.rar.minisig").split('\n').value(1));
        line[0] = 'X';
        replaceLine(dir + "/tavlin.rar.minisig", 1, line.toBase64());
        return name;
    }) << "publisher" << malformed + "unknown signature algorithm)"
                                       << false;
}

void TestVerify::verification() {
    QFETCH(Prepare, prepare);
    QFETCH(QString, key);
    QFETCH(QString, failure);
    QFETCH(bool, unprivileged);
    if (unprivileged && runningAsRoot())
        QSKIP("root reads every file");

    TempFolder dir;
    const QString name = prepare(dir.path());
    if (QTest::currentTestFailed())
        return;
    // The run builds package paths with a doubled separator.
    const QString path = dir.path() + "//" + name;
    if (key == QLatin1String("publisher"))
        key = publisherKey_;
    else if (key == QLatin1String("other"))
        key = otherKey_;

    const QString message = failureOf([&] { VerifyPackage(path, key); });
    if (failure.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.startsWith(failure.replace("@PACKAGE@", path)), qPrintable(message));
}

void TestVerify::demoUpdateSet_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("files"); // empty: report templates, each in a sub-folder
    QTest::newRow("tavlin.rar") << "tavlin.rar" << QStringList{"tavlin.exe"};
    QTest::newRow("mobil.rar") << "mobil.rar" << QStringList{"mobil.exe", "tvbck.exe"};
    QTest::newRow("report.rar") << "report.rar" << QStringList();
    QTest::newRow("yazdir.rar") << "yazdir.rar" << QStringList{"yazdir.exe"};
    QTest::newRow("dll.rar") << "dll.rar"
                             << QStringList{"fbclient.dll",   "gds32.dll",    "libcrypto-1_1.dll",
                                            "libeay32.dll",   "libmysql.dll", "libssh2.dll",
                                            "libssl-1_1.dll", "midas.dll",    "ssleay.dll",
                                            "ssleay32.dll"};
}

// The demo set that the update tool is shown and tested with: signed packages that pass, and
// that hold what the installation copies.
void TestVerify::demoUpdateSet() {
    QFETCH(QString, package);
    QFETCH(QStringList, files);
    const QString tool = QStringLiteral(TV_BINARY_DIR "/tools/updateset/tvayarlar-make-update-set");
    QVERIFY2(QFile::exists(tool), "build the target tvayarlar-make-update-set first");
    if (!demoSet_.exists("2026")) {
        QProcess make;
        make.start(tool, {demoSet_.path(), "--secret-key", publisher_.secretKeyFile(), "--minisign",
                          minisignCommand});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        QVERIFY(make.readAllStandardOutput().contains("public key: " + publisherKey_.toUtf8()));
        QVERIFY(readWholeFile(demoSet_.file("logo1024.png")).startsWith("\x89PNG"));
    }

    const QString path = demoSet_.file("2026/" + package);
    VerifyPackage(path, publisherKey_);
    TempFolder out;
    auto reader = CreateArchiveReader();
    reader->OpenArchive(path);
    reader->ExtractAllTo(out.path());
    reader->CloseArchive();

    const QStringList found = treeBelow(out.path(), QDir::Files);
    if (files.isEmpty()) {
        QVERIFY(found.size() > 3);
        for (const QString& f : found)
            QVERIFY2(f.contains('/') && f.endsWith(".fr3"), qPrintable(f));
        return;
    }
    files.sort();
    QCOMPARE(found, files);
    if (!files.front().endsWith(".exe"))
        return;
    // The programs are scripts that say they run, then stay running.
    QVERIFY(QFile::permissions(out.file(files.front())) & QFile::ExeOwner);
    QProcess program;
    program.setWorkingDirectory(out.path());
    program.start(out.file(files.front()), {});
    QVERIFY(program.waitForReadyRead(10000));
    QVERIFY(program.readLine().startsWith(files.front().toUtf8() + ": Tavlin 2026 demo program"));
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
}

QTEST_GUILESS_MAIN(TestVerify)
#include "test_verify.moc"
