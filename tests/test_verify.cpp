// Package verification against signatures in minisign's formats, both kinds.

#include "archive/archivereader.h"
#include "config/installstate.h"
#include "platform/syserror.h"
#include "support/files.h"
#include "support/minisignkey.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"
#include "update/packages.h"
#include "verify/packageverification.h"
#include "verify/releaserule.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <functional>
#include <sodium.h>

namespace {

// QVERIFY and QCOMPARE here return only from this helper, so a failed write marks the test failed
// while the caller goes on; callers that depend on the file check the failure state afterwards.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Replaces line number `index` (from 0) of a text file.
void replaceLine(const QString& path, int index, const QByteArray& line) {
    // A file ending in a newline splits into a last empty element, so joining with '\n' again
    // keeps that final newline and every other line as it was.
    QByteArrayList lines = readWholeFile(path).split('\n');
    QVERIFY(index < lines.size());
    lines[index] = line;
    writeBytes(path, lines.join('\n'));
}

// For the preparing steps, which give a value: a failed premise fails the test.
void require(bool premise, const char* text) {
    // qFail records the failure without leaving the calling lambda, so the preparing step still
    // returns its name; verification() checks currentTestFailed() right after calling it and stops
    // there.
    if (!premise)
        QTest::qFail(text, __FILE__, __LINE__);
}

} // namespace

// Makes a package and its signature in a folder; gives the package's file name.
using Prepare = std::function<QString(const QString& folder)>;
// Registers the callable type with the meta-type system, so QTest::addColumn<Prepare> and QFETCH
// can carry it from the data rows to the test.
Q_DECLARE_METATYPE(Prepare)

class TestVerify : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void verification_data();
    void verification();
    void releasesOfOneRun_data();
    void releasesOfOneRun();
    void demoUpdateSet_data();
    void demoUpdateSet();

  private:
    // Signs folder/name with the publisher's key; an empty comment leaves minisign's default.
    void sign(const QString& folder, const QString& name, const QString& comment,
              bool legacy = false) const;
    // Writes a package whose content includes its own name, so packages with different names have
    // different bytes, and then signs it; gives back the name for a Prepare to return.
    QString package(const QString& folder, const QString& name, const QString& comment,
                    bool legacy = false) const;

    // Signs every package in these tests, and provides the public key, the .pub file and the
    // secret key file given to the demo-set tool.
    MinisignKey publisher_;
    // Used only for its public key, so that a package signed by the publisher is checked against a
    // different key.
    MinisignKey other_;
    // A member, so it outlives the rows of demoUpdateSet and the demo set is made once and then
    // shared by all of them.
    TempFolder demoSet_;
    QString publisherKey_;
    // The whole text of the publisher's .pub file, used to check that the configured key may be
    // given as a file's content and not only as the key line.
    QString publisherPubFile_;
    QString otherKey_;
};

void TestVerify::initTestCase() {
    publisherPubFile_ = QString::fromUtf8(readWholeFile(publisher_.publicKeyFile()));
    publisherKey_ = publisher_.publicKey();
    otherKey_ = other_.publicKey();
    // Checks that the key is in minisign's base64 text form before any row depends on it.
    QVERIFY(publisherKey_.startsWith(QLatin1String("RW")));
    QVERIFY(otherKey_ != publisherKey_);
    // libsodium needs sodium_init before use; it returns 0 on first success, 1 when already
    // initialised and -1 on failure, so only a negative result fails.
    QVERIFY(sodium_init() >= 0);
}

void TestVerify::sign(const QString& folder, const QString& name, const QString& comment,
                      bool legacy) const {
    // Prehashed makes minisign's default ED signature over the file's hash; Legacy makes the older
    // Ed signature over the raw content.
    publisher_.sign(folder + "/" + name, comment,
                    legacy ? SignatureKind::Legacy : SignatureKind::Prehashed);
}

QString TestVerify::package(const QString& folder, const QString& name, const QString& comment,
                            bool legacy) const {
    // For example "tavlin.rar" gives "package tavlin.rar" followed by 5000 'x' bytes; the fixed
    // prefix puts known letters at known offsets for the tampering rows.
    writeBytes(folder + "/" + name, "package " + name.toUtf8() + QByteArray(5000, 'x'));
    sign(folder, name, comment, legacy);
    return name;
}

void TestVerify::verification_data() {
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("key");     // "publisher", "other", or the configured text itself
    QTest::addColumn<QString>("failure"); // empty: passes; @PACKAGE@ stands for its path
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<qulonglong>("installed"); // the installation's last release; 0: none yet
    const qulonglong none = 0;

    // Captures the comment by value, because each Prepare runs later, in verification(), after
    // this data function has returned.
    const auto signedAs = [this](const QString& comment) {
        return Prepare(
            [this, comment](const QString& dir) { return package(dir, "tavlin.rar", comment); });
    };
    // Release 2026121701 is the value the installed-release rows and the "older" message below are
    // measured against.
    const Prepare good = signedAs("file:tavlin.rar release:2026121701");
    const QString rejected = QStringLiteral("Package \"@PACKAGE@\" failed verification: ");
    const QString notMatching = rejected + "its signature does not match its content";
    const QString forAnother = rejected + "it was signed for another file (trusted comment \"";
    // Each malformed message continues with a detail and a closing parenthesis, which is why the
    // rows below end their expected text with ")".
    const QString malformed = rejected + "its signature file \"@PACKAGE@.minisig\" is malformed (";

    QTest::newRow("prehashed ED signature") << good << "publisher"
                                            << "" << false << none;
    QTest::newRow("legacy Ed signature") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar release:7", true);
        const QByteArray line = readWholeFile(dir + "/tavlin.rar.minisig").split('\n').value(1);
        require(QByteArray::fromBase64(line).startsWith("Ed"), "a legacy signature is Ed");
        return name;
    }) << "publisher"
                                         << "" << false << none;
    // An empty comment keeps minisign's default trusted comment, which begins "timestamp:" and
    // carries no release token, so the package is refused.
    QTest::newRow("minisign's own trusted comment")
        << Prepare([this](const QString& dir) { return package(dir, "tavlin.rar", QString()); })
        << "publisher"
        << rejected + "its signature names no release (trusted comment \"timestamp:" << false
        << none;
    // The key column takes this configured text unchanged; CRLF endings check that the .pub file's
    // lines are split on both kinds of line break.
    QTest::newRow("key given as .pub file with CRLF")
        << good << QString(publisherPubFile_).replace("\n", "\r\n") << "" << false << none;

    const QString noRelease = rejected + "its signature names no release";
    const QString badRelease = rejected + "its release \"%1\" is malformed";
    const QString badTime = rejected + "its expiry time \"%1\" is malformed";
    const QString older = rejected + "its release 2026121701 is older than release 2026121702";
    QTest::newRow("release missing")
        << signedAs("file:tavlin.rar") << "publisher"
        << noRelease + " (trusted comment \"file:tavlin.rar\")" << false << none;
    QTest::newRow("release given as a name only")
        << signedAs("file:tavlin.rar release") << "publisher" << noRelease << false << none;
    // Each value breaks the release format in its own way: empty, zero, a leading zero, a sign,
    // letters, an exponent, 19 digits, or 20 digits, which overflow a 64-bit integer.
    for (const char* release :
         {"", "0", "01", "+5", "-5", "12a", "1e9", "1000000000000000000", "99999999999999999999"})
        QTest::newRow(qPrintable(QStringLiteral("release malformed: \"%1\"").arg(release)))
            << signedAs(QStringLiteral("file:tavlin.rar release:") + release) << "publisher"
            << badRelease.arg(release) << false << none;
    // Eighteen digits is the longest release that passes, while the 19-digit value above is
    // refused; with the same number installed, the equal release is accepted.
    QTest::newRow("largest release")
        << signedAs("file:tavlin.rar release:999999999999999999") << "publisher"
        << "" << false << qulonglong(999999999999999999);
    // A repeated token is refused even when both copies give the same value.
    QTest::newRow("two releases") << signedAs("file:tavlin.rar release:5 release:5") << "publisher"
                                  << rejected +
                                         "its trusted comment has more than one release: token"
                                  << false << none;
    // With 2026121702 installed, 2026121701 is refused; the next two rows show that an equal
    // release (a repeated install) and a higher one pass.
    QTest::newRow("release lower than installed")
        << good << "publisher" << older + ", which this installation already has" << false
        << qulonglong(2026121702);
    QTest::newRow("release equal to installed") << good << "publisher"
                                                << "" << false << qulonglong(2026121701);
    QTest::newRow("release higher than installed") << good << "publisher"
                                                   << "" << false << qulonglong(2026121700);
    // Tokens the rule does not know, such as timestamp: and hashed, are ignored, and so is a
    // double space; release 3 is above the installed 2.
    QTest::newRow("release among other tokens")
        << signedAs("timestamp:1765951200 file:tavlin.rar  release:3 hashed") << "publisher"
        << "" << false << qulonglong(2);
    QTest::newRow("tabs as separators") << signedAs("file:tavlin.rar\trelease:4\t\texpires:"
                                                    "2999-12-31T23:59:59Z")
                                        << "publisher"
                                        << "" << false << none;
    // A vertical tab does not separate tokens, so the file token becomes "tavlin.rar\vrelease:4",
    // which does not match the package name; the failure is about the file, not the release.
    QTest::newRow("tab-separated, name not split off")
        << signedAs("file:tavlin.rar\vrelease:4") << "publisher"
        << forAnother + "file:tavlin.rar\vrelease:4\")" << false << none;
    // An expiry time in the past refuses the package, and the message names the release and the
    // time.
    QTest::newRow("expired") << signedAs("file:tavlin.rar release:9 expires:2001-02-03T04:05:06Z")
                             << "publisher"
                             << rejected + "its signature of release 9 expired at "
                                           "2001-02-03T04:05:06Z"
                             << false << none;
    QTest::newRow("not yet expired")
        << signedAs("file:tavlin.rar release:9 expires:2999-12-31T23:59:59Z") << "publisher"
        << "" << false << none;
    // Two expires: tokens are refused even though one of them is still in the future.
    QTest::newRow("two expiry times")
        << signedAs("file:tavlin.rar release:9 expires:2999-12-31T23:59:59Z "
                    "expires:2001-01-01T00:00:00Z")
        << "publisher" << rejected + "its trusted comment has more than one expires: token" << false
        << none;
    // The times are refused for an impossible day, hour 24, second 60, a missing or lowercase Z,
    // an offset, a date alone, a two-digit year, a one-digit month, and the compact form.
    for (const char* time :
         {"", "2026-02-30T00:00:00Z", "2026-12-17T24:00:00Z", "2026-12-17T23:59:60Z",
          "2026-12-17T10:00:00", "2026-12-17t10:00:00z", "2026-12-17T10:00:00+03:00", "2026-12-17",
          "26-12-17T10:00:00Z", "2026-1-17T10:00:00Z", "20261217T100000Z"})
        QTest::newRow(qPrintable(QStringLiteral("expiry time malformed: \"%1\"").arg(time)))
            << signedAs(QStringLiteral("file:tavlin.rar release:9 expires:") + time) << "publisher"
            << badTime.arg(time) << false << none;

    QTest::newRow("tampered package") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar release:7");
        QFile f(dir + "/" + name);
        // Adding one byte after signing leaves the signature well-formed while the content no
        // longer matches it.
        if (f.open(QIODevice::Append))
            f.write("!");
        return name;
    }) << "publisher" << notMatching << false
                                      << none;
    QTest::newRow("tampered package, legacy signature") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar release:7", true);
        QByteArray bytes = readWholeFile(dir + "/" + name);
        // Offset 10 falls in "package tavlin.rar"; for example 'v' XOR 1 becomes 'w', so the
        // length stays the same and only the legacy signature over the raw bytes catches it.
        bytes[10] = bytes[10] ^ 1;
        writeBytes(dir + "/" + name, bytes);
        return name;
    }) << "publisher" << notMatching << false << none;
    // Changing the tag from ED to Ed keeps the file well-formed but makes the verifier check the
    // signature against the raw content instead of its hash, so it reports a mismatch, not a
    // malformed file.
    QTest::newRow("algorithm switched from ED to Ed") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar release:7");
        QByteArray line =
            QByteArray::fromBase64(readWholeFile(dir + "/tavlin.rar.minisig").split('\n').value(1));
        require(line.startsWith("ED"), "a signature is ED by default");
        line[1] = 'd';
        replaceLine(dir + "/tavlin.rar.minisig", 1, line.toBase64());
        return name;
    }) << "publisher" << notMatching << false << none;
    QTest::newRow("tampered trusted comment") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar release:7");
        replaceLine(dir + "/tavlin.rar.minisig", 2, "trusted comment: file:tavlin.rar v2");
        return name;
    }) << "publisher" << rejected + "the trusted comment of its signature has been altered"
                                              << false << none;
    // The renamed signature is valid for the renamed bytes, so only the file: token, which still
    // names mobil.rar, shows that it belongs to another package.
    QTest::newRow("signature of another package") << Prepare([this](const QString& dir) {
        package(dir, "mobil.rar", "file:mobil.rar release:7");
        QFile::rename(dir + "/mobil.rar", dir + "/tavlin.rar");
        QFile::rename(dir + "/mobil.rar.minisig", dir + "/tavlin.rar.minisig");
        return QStringLiteral("tavlin.rar");
    }) << "publisher" << forAnother + "file:mobil.rar release:7\")"
                                                  << false << none;
    // The file: token must equal the package's name exactly: a longer name in the comment (here)
    // and a longer package name (next row) are both refused.
    QTest::newRow("comment names a longer file") << Prepare([this](const QString& dir) {
        return package(dir, "tavlin.rar", "file:tavlin.rar.old release:7");
    }) << "publisher" << forAnother + "file:tavlin.rar.old release:7\")"
                                                 << false << none;
    QTest::newRow("package name is longer than the comment's")
        << Prepare([this](const QString& dir) {
               return package(dir, "xtavlin.rar", "file:tavlin.rar release:7");
           })
        << "publisher" << forAnother + "file:tavlin.rar release:7\")" << false << none;

    // The message starts with the key ID carried in the signature, which differs from the
    // configured key's ID.
    QTest::newRow("wrong public key")
        << good << "other" << rejected + "it is signed with another key (key ID " << false << none;
    QTest::newRow("no key configured")
        << good << "" << rejected + "no public key is configured" << false << none;
    // The text inside the parentheses comes from parsing the configured key.
    QTest::newRow("malformed public key")
        << good << "RWQnotakey"
        << rejected + "the configured key is unusable (The public key is not a minisign public key"
        << false << none;

    // The expected text uses the platform's own not-found message, so the row matches on every
    // system.
    QTest::newRow("missing package")
        << Prepare([](const QString&) { return QStringLiteral("tavlin.rar"); }) << "publisher"
        << "Cannot open file \"@PACKAGE@\". " + platform::SysError::notFound().text() << false
        << none;
    QTest::newRow("missing signature")
        << Prepare([](const QString& dir) {
               writeBytes(dir + "/tavlin.rar", "package");
               return QStringLiteral("tavlin.rar");
           })
        << "publisher"
        << "Cannot open file \"@PACKAGE@.minisig\". " + platform::SysError::notFound().text()
        << false << none;
    // Leaving only the owner's write permission removes read access; the row is marked
    // unprivileged because an account that reads every file would open it anyway.
    QTest::newRow("unreadable signature")
        << Prepare([this](const QString& dir) {
               const QString name = package(dir, "tavlin.rar", "file:tavlin.rar release:7");
               QFile::setPermissions(dir + "/tavlin.rar.minisig", QFile::WriteOwner);
               return name;
           })
        << "publisher"
        << "Cannot open file \"@PACKAGE@.minisig\". Permission denied" << true << none;

    // Signs a real package and then replaces its .minisig with the given bytes, so only the
    // signature file's format is under test.
    const auto withSignature = [this](const QByteArray& content) {
        return Prepare([this, content](const QString& dir) {
            const QString name = package(dir, "tavlin.rar", "file:tavlin.rar release:7");
            writeBytes(dir + "/tavlin.rar.minisig", content);
            return name;
        });
    };
    // An empty file fails the first check, that a signature has four lines.
    QTest::newRow("empty signature file")
        << withSignature("") << "publisher" << malformed + "it does not have the four lines"
        << false << none;
    // Four lines are present, but neither comment line has minisign's comment prefix.
    QTest::newRow("signature file of text")
        << withSignature("this is\nnot a\nminisign\nsignature\n") << "publisher"
        << malformed + "its comment lines are missing" << false << none;
    QTest::newRow("cut signature line") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar release:7");
        const QByteArray line = readWholeFile(dir + "/tavlin.rar.minisig").split('\n').value(1);
        // Removing the last 8 base64 characters makes the signature line too short to decode into
        // a full signature.
        replaceLine(dir + "/tavlin.rar.minisig", 1, line.left(line.size() - 8));
        return name;
    }) << "publisher" << malformed + "its signature lines are not valid"
                                        << false << none;
    QTest::newRow("unknown algorithm") << Prepare([this](const QString& dir) {
        const QString name = package(dir, "tavlin.rar", "file:tavlin.rar release:7");
        QByteArray line =
            QByteArray::fromBase64(readWholeFile(dir + "/tavlin.rar.minisig").split('\n').value(1));
        // The first byte of the decoded line is the algorithm tag's first letter; 'X' matches
        // neither ED nor Ed.
        line[0] = 'X';
        replaceLine(dir + "/tavlin.rar.minisig", 1, line.toBase64());
        return name;
    }) << "publisher" << malformed + "unknown signature algorithm)"
                                       << false << none;
}

void TestVerify::verification() {
    QFETCH(Prepare, prepare);
    QFETCH(QString, key);
    QFETCH(QString, failure);
    QFETCH(bool, unprivileged);
    QFETCH(qulonglong, installed);
    // Permission rows are skipped where file modes cannot deny reading.
    if (unprivileged && modesCannotDeny())
        QSKIP(whyModesCannotDeny("root reads every file"));

    TempFolder dir;
    // prepare writes the package and its signature into the fresh folder and gives the package's
    // file name.
    const QString name = prepare(dir.path());
    if (QTest::currentTestFailed())
        return;
    // The run builds package paths with a doubled separator.
    const QString path = dir.path() + "//" + name;
    // Any other value, including "" and "RWQnotakey", is used as the configured key text
    // unchanged.
    if (key == QLatin1String("publisher"))
        key = publisherKey_;
    else if (key == QLatin1String("other"))
        key = otherKey_;

    // With 0 no state file is written, so the run starts with no installed release.
    if (installed != 0)
        recordInstalledRelease(dir.file("tvayarlar-state.toml"), installed);

    // The rule of a run is the rule of the first package of a run.
    const QString message = failureOf([&] {
        // The run is built from the state file just as a real run is, then checks one package
        // against the key.
        RunRelease run(readInstalledRelease(dir.file("tvayarlar-state.toml")));
        run.verify(path, key);
    });
    if (failure.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.startsWith(failure.replace("@PACKAGE@", path)), qPrintable(message));
}

void TestVerify::releasesOfOneRun_data() {
    QTest::addColumn<QList<qulonglong>>("releases"); // of tavlin.rar, report.rar, dll.rar
    QTest::addColumn<qulonglong>("installed");       // 0: none yet
    QTest::addColumn<QString>("failure");            // of the first package refused
    QTest::addColumn<qulonglong>("recorded");        // after the run; 0: nothing

    // The three placeholders are the refused package, its own release, and the release the run
    // settled on from its first package.
    const QString mixed =
        "Package \"@DIR@/%1\" failed verification: it belongs to release %2, "
        "but this run installs release %3; packages of different releases are never "
        "installed together";
    QTest::newRow("one release, first run")
        << QList<qulonglong>{5, 5, 5} << qulonglong(0) << "" << qulonglong(5);
    QTest::newRow("one release, repeated")
        << QList<qulonglong>{5, 5, 5} << qulonglong(5) << "" << qulonglong(5);
    QTest::newRow("one release, newer")
        << QList<qulonglong>{8, 8, 8} << qulonglong(5) << "" << qulonglong(8);
    // tavlin.rar fixes the run at 5, so dll.rar at 6 is refused; no release is recorded because
    // the run failed.
    QTest::newRow("later package newer") << QList<qulonglong>{5, 5, 6} << qulonglong(0)
                                         << mixed.arg("dll.rar").arg(6).arg(5) << qulonglong(0);
    // The run is fixed at 6 by the first package, so report.rar at 5 is the first one refused,
    // even though dll.rar matches.
    QTest::newRow("later package older") << QList<qulonglong>{6, 5, 6} << qulonglong(0)
                                         << mixed.arg("report.rar").arg(5).arg(6) << qulonglong(0);
    // A first package older than the installed release is refused before it fixes the run's
    // release, and the state file keeps 5.
    QTest::newRow("first package older than installed")
        << QList<qulonglong>{4, 5, 5} << qulonglong(5)
        << "Package \"@DIR@/tavlin.rar\" failed verification: its release 4 is older than "
           "release 5, which this installation already has"
        << qulonglong(5);
}

// Packages verified one after another in one run, as the stages do.
void TestVerify::releasesOfOneRun() {
    QFETCH(QList<qulonglong>, releases);
    QFETCH(qulonglong, installed);
    QFETCH(QString, failure);
    QFETCH(qulonglong, recorded);
    TempFolder dir;
    const QString state = dir.file("tvayarlar-state.toml");
    if (installed != 0)
        recordInstalledRelease(state, installed);
    const QStringList names{"tavlin.rar", "report.rar", "dll.rar"};
    // Each package is signed with its own release from the row, in the same order as names.
    for (int i = 0; i < names.size(); ++i)
        package(dir.path(), names[i],
                QStringLiteral("file:%1 release:%2").arg(names[i]).arg(releases[i]));

    QString message;
    {
        // The run object lives only in this block, so the state file is read again below after the
        // run has ended.
        RunRelease run(readInstalledRelease(state));
        message = failureOf([&] {
            for (const QString& name : names)
                run.verify(dir.file(name), publisherKey_);
        });
        // The release is recorded only when every package passed; run.release() holds the release
        // fixed by the first verified package.
        if (message.isEmpty())
            recordInstalledRelease(state, *run.release());
    }
    QCOMPARE(message, QString(failure).replace("@DIR@", dir.path()));
    const auto after = readInstalledRelease(state);
    // An absent release reads as 0, matching the rows that expect nothing recorded.
    QCOMPARE(after.value_or(0), recorded);
}

void TestVerify::demoUpdateSet_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("files"); // empty: report templates, each in a sub-folder
    QTest::newRow("tavlin.rar") << "tavlin.rar" << QStringList{"tavlin.exe"};
    QTest::newRow("mobil.rar") << "mobil.rar" << QStringList{"mobil.exe", "tvbck.exe"};
    QTest::newRow("report.rar") << "report.rar" << QStringList();
    QTest::newRow("yazdir.rar") << "yazdir.rar" << QStringList{"yazdir.exe"};
    QStringList libraries;
    // dll.rar must hold exactly the libraries listed in packages::libraries.
    for (const char* lib : packages::libraries)
        libraries << QString::fromLatin1(lib);
    QTest::newRow("dll.rar") << "dll.rar" << libraries;
}

// The demo set that the update tool is shown and tested with: signed packages that pass, and
// that hold what the installation copies.
void TestVerify::demoUpdateSet() {
    QFETCH(QString, package);
    QFETCH(QStringList, files);
    const QString tool = QStringLiteral(TV_UPDATE_SET_TOOL);
    // The tool runs only for the first row; demoSet_ keeps the set, and its "2026" folder marks
    // that it exists.
    if (!demoSet_.exists("2026")) {
        QProcess make;
        make.start(tool, {demoSet_.path(), "--secret-key", publisher_.secretKeyFile()});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        // The tool prints the public key matching the secret key it signed with, which must equal
        // the publisher's key.
        QVERIFY(make.readAllStandardOutput().contains("public key: " + publisherKey_.toUtf8()));
        // The set also holds a logo, checked here by the PNG file signature.
        QVERIFY(readWholeFile(demoSet_.file("logo1024.png")).startsWith("\x89PNG"));
    }

    const QString path = demoSet_.file("2026/" + package);
    // Each package in the demo set must pass verification with release 2026010101.
    QCOMPARE(VerifyPackage(path, publisherKey_).release, quint64(2026010101));
    TempFolder out;
    auto reader = CreateArchiveReader();
    reader->OpenArchive(path);
    reader->ExtractAllTo(out.path());
    reader->CloseArchive();

    // Paths are relative to out, with '/' between folders, which is what the report-template check
    // below relies on.
    const QStringList found = treeBelow(out.path(), QDir::Files);
    if (files.isEmpty()) {
        // report.rar is checked by shape instead of by name: more than three .fr3 templates, each
        // inside a sub-folder.
        QVERIFY(found.size() > 3);
        for (const QString& f : found)
            QVERIFY2(f.contains('/') && f.endsWith(".fr3"), qPrintable(f));
        return;
    }
    // The expected list is sorted so it can be compared with found as a list.
    files.sort();
    QCOMPARE(found, files);
    // Only packages whose first file is a program go on to be started; dll.rar stops here.
    if (!files.front().endsWith(".exe"))
        return;
        // The programs are scripts that say they run, then stay running.
#ifdef _WIN32
    return; // shell scripts: they run on Linux only
#endif
    // Extraction must keep the owner's execute bit, or the program could not be started.
    QVERIFY(QFile::permissions(out.file(files.front())) & QFile::ExeOwner);
    QProcess program;
    program.setWorkingDirectory(out.path());
    program.start(out.file(files.front()), {});
    // The first line of output shows that the program started; it must name itself.
    QVERIFY(program.waitForReadyRead(10000));
    QVERIFY(program.readLine().startsWith(files.front().toUtf8() + ": Tavlin 2026 demo program"));
    // The program must still be running after its first line; it is then killed and waited for, so
    // it does not outlive the test.
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
}

QTEST_GUILESS_MAIN(TestVerify)
#include "test_verify.moc"
