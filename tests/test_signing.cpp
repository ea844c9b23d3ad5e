// Signing through libsodium in minisign's formats: keys made by the real minisign command
// (with and without a password) and by us, signatures that the real "minisign -V" accepts.
// Only on Linux: every case checks against the minisign command, which is a Linux program here.

#include "common/failure.h"
#include "signing/minisignsecretkey.h"
#include "signing/minisignsigner.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"
#include "verify/packageverification.h"

#include <QProcess>
#include <QTest>

#include <functional>

namespace {

const QString minisign = QStringLiteral("/usr/bin/minisign");
// Locks the key minisign makes in initTestCase. Because of its non-ASCII letters, the bytes
// minisign reads from standard input and the bytes SecretBytes copies from this string must agree
// for the key to open.
const std::string password = "kasa şifresi 2026";

struct Result {
    int exitCode = -1;
    QByteArray output;
};

// Closing the write channel after the input gives minisign end of input, so no prompt can wait for
// more. Merged channels put minisign's errors into the output that failing checks print. A run
// longer than 120 seconds gives exit code -1 and no output.
Result runMinisign(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(minisign, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

// The lambda keeps its own copy of text. When asked is given, each call adds one to it, so a case
// can count the password requests.
std::function<SecretBytes()> answer(const std::string& text, int* asked = nullptr) {
    return [text, asked] {
        if (asked != nullptr)
            ++*asked;
        return SecretBytes::copyOf(text);
    };
}

} // namespace

class TestSigning : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void minisignAcceptsOurSignatures_data();
    void minisignAcceptsOurSignatures();
    void wrongPasswordIsRefused();
    void ourKeyFileWorksWithMinisign();
    void damagedKeyFiles_data();
    void damagedKeyFiles();

  private:
    // Holds plain.* (made with -W, no password) and locked.* key pairs, created once in
    // initTestCase; the cases only read them.
    TempFolder keys_;
};

void TestSigning::initTestCase() {
    QVERIFY2(QFile::exists(minisign), "the minisign command is needed");
    QCOMPARE(runMinisign({"-G", "-W", "-p", keys_.file("plain.pub"), "-s", keys_.file("plain.key")})
                 .exitCode,
             0);
    // minisign reads the password twice from standard input when that is not a terminal.
    const QByteArray twice = QByteArray::fromStdString(password + "\n" + password + "\n");
    const Result r =
        runMinisign({"-G", "-p", keys_.file("locked.pub"), "-s", keys_.file("locked.key")}, twice);
    QVERIFY2(r.exitCode == 0, r.output.constData());
}

void TestSigning::minisignAcceptsOurSignatures_data() {
    QTest::addColumn<QString>("key");     // "plain", "locked" (made by minisign) or "ours"
    QTest::addColumn<qsizetype>("size");  // of the signed file
    QTest::addColumn<QString>("comment"); // the trusted comment
    QTest::newRow("minisign key, empty file") << "plain" << qsizetype(0) << "file:a release:1";
    // (1 << 20) + 1 is 1048577 bytes: one byte past a full MiB.
    QTest::newRow("minisign key, one block and one byte")
        << "plain" << qsizetype((1 << 20) + 1) << "file:tavlin.rar release:2026121701";
    QTest::newRow("minisign key with password")
        << "locked" << qsizetype(5000) << "file:dll.rar release:3 expires:2999-01-01T00:00:00Z";
    // The trusted comment holds a tab and a non-ASCII letter, and minisign must print it back
    // unchanged as UTF-8.
    QTest::newRow("our own key") << "ours" << qsizetype(70000) << "file:x\trelease:4 ü";
}

void TestSigning::minisignAcceptsOurSignatures() {
    QFETCH(QString, key);
    QFETCH(qsizetype, size);
    QFETCH(QString, comment);
    int asked = 0;
    const MinisignSecretKey secret =
        key == "ours" ? MinisignSecretKey::generate()
                      : MinisignSecretKey::read(keys_.file(key + ".key"), answer(password, &asked));
    // The locked key asks for its password exactly once; the key made with -W and a generated key
    // never ask.
    QCOMPARE(asked, key == "locked" ? 1 : 0);
    QString publicKey = secret.publicKeyText();
    // The second line of a minisign .pub file is the key itself, after the untrusted comment line,
    // so our text must equal it.
    if (key != "ours")
        QCOMPARE(publicKey, QString::fromLatin1(keys_.read(key + ".pub").split('\n').value(1)));

    TempFolder dir;
    QByteArray content(size, Qt::Uninitialized);
    // char keeps the low byte: i = 251 gives 1757 + 1 = 1758, stored as 222. The i / 251 term
    // keeps the pattern from repeating every 256 bytes.
    for (qsizetype i = 0; i < size; ++i)
        content[i] = char(i * 7 + i / 251);
    dir.write("package.rar", content);
    signFile(secret, dir.file("package.rar"), comment);

    // -P takes the public key as text; with only -m, minisign reads the signature from
    // package.rar.minisig.
    const Result r = runMinisign({"-V", "-P", publicKey, "-m", dir.file("package.rar")});
    QVERIFY2(r.exitCode == 0, r.output.constData());
    QVERIFY2(r.output.contains("Trusted comment: " + comment.toUtf8()), r.output.constData());
    // A changed byte is refused by minisign too, so its check is not a formality.
    if (content.isEmpty())
        content = "X";
    else
        content[size / 2] = char(content[size / 2] ^ 1);
    dir.write("package.rar", content);
    QVERIFY(runMinisign({"-V", "-P", publicKey, "-m", dir.file("package.rar")}).exitCode != 0);
}

void TestSigning::wrongPasswordIsRefused() {
    const QString message = failureOf(
        [&] { MinisignSecretKey::read(keys_.file("locked.key"), answer(password + "!")); });
    QCOMPARE(message, "The secret key \"" + keys_.file("locked.key") +
                          "\" cannot be used: the password is wrong");
}

// A key pair written by us is one that minisign signs with, and our verification accepts it.
void TestSigning::ourKeyFileWorksWithMinisign() {
    TempFolder dir;
    const MinisignSecretKey key = MinisignSecretKey::generate();
    key.write(dir.file("our.key"), dir.file("our.pub"));
    // Only the owner may read and write the secret key file; group and others get no access.
    QCOMPARE(QFile::permissions(dir.file("our.key")),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    dir.write("tavlin.rar", "content");
    // Standard input is closed without data, so minisign must be able to sign with this key
    // without a password.
    const Result r = runMinisign({"-S", "-s", dir.file("our.key"), "-m", dir.file("tavlin.rar"),
                                  "-t", "file:tavlin.rar release:12"});
    QVERIFY2(r.exitCode == 0, r.output.constData());
    // VerifyPackage checks the signature minisign just made against our .pub text and returns the
    // release from the trusted comment, 12.
    QCOMPARE(
        VerifyPackage(dir.file("tavlin.rar"), QString::fromLatin1(dir.read("our.pub"))).release,
        quint64(12));
    const MinisignSecretKey again = MinisignSecretKey::read(dir.file("our.key"), answer(""));
    QCOMPARE(again.publicKeyText(), key.publicKeyText());
    QCOMPARE(again.keyIdText(), key.keyIdText());
}

void TestSigning::damagedKeyFiles_data() {
    QTest::addColumn<QByteArray>("line"); // the key file's second line; @KEY@ is a good one
    QTest::addColumn<QString>("failure");
    QTest::newRow("not base64") << QByteArray("not a key!")
                                << "it is not a minisign secret key file";
    QTest::newRow("cut short") << QByteArray("@CUT@") << "it is not a minisign secret key file";
    QTest::newRow("another algorithm")
        << QByteArray("@ALGO@") << "its algorithms are not minisign's Ed25519";
    QTest::newRow("secret key changed") << QByteArray("@FLIP@") << "its checksum does not match";
}

void TestSigning::damagedKeyFiles() {
    QFETCH(QByteArray, line);
    QFETCH(QString, failure);
    TempFolder dir;
    MinisignSecretKey::generate().write(dir.file("k.key"), dir.file("k.pub"));
    QByteArray raw = QByteArray::fromBase64(dir.read("k.key").split('\n').value(1));
    QCOMPARE(raw.size(), 158);
    // The length is pinned at 158 first. @CUT@ keeps 150 bytes, eight short; @ALGO@ overwrites the
    // first two bytes with "Xd"; @FLIP@ flips the lowest bit of byte 70. The last two keep the
    // length at 158, and the "not base64" row is written as it stands.
    if (line == "@CUT@")
        line = raw.left(150).toBase64();
    else if (line == "@ALGO@")
        line = raw.replace(0, 2, "Xd").toBase64();
    else if (line == "@FLIP@")
        line = raw.replace(70, 1, QByteArray(1, char(raw[70] ^ 1))).toBase64();
    // Each row's file has the same fixed comment line and differs only in the key line under test.
    dir.write("k.key", "untrusted comment: minisign encrypted secret key\n" + line + "\n");
    const QString message =
        failureOf([&] { MinisignSecretKey::read(dir.file("k.key"), answer("")); });
    QCOMPARE(message, "The secret key \"" + dir.file("k.key") + "\" cannot be used: " + failure);
}

QTEST_GUILESS_MAIN(TestSigning)
#include "test_signing.moc"
