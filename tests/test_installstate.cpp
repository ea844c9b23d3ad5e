// The installation's state file: the release of its last complete run.

#include "common/failure.h"
#include "config/installstate.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QProcess>
#include <QTest>

class TestInstallState : public QObject {
    Q_OBJECT
  private slots:
    void besideTheProgram();
    void roundTripKeepsOtherKeys();
    void fileOfTheEarlierWriterLoads();
    void unusableFiles_data();
    void unusableFiles();
    void unwritableFolder();
    void configurationCommandShowsIt();
};

// The state file sits in the program's folder and takes the program's base name without ".exe"
// plus "-state.toml"; on Windows the returned path uses backslashes.
void TestInstallState::besideTheProgram() {
#ifdef _WIN32
    QCOMPARE(stateFileBeside("C:/tavlin/tvayarlar.exe"),
             QString("C:\\tavlin\\tvayarlar-state.toml"));
#else
    QCOMPARE(stateFileBeside("/opt/tavlin/tvayarlar"), QString("/opt/tavlin/tvayarlar-state.toml"));
#endif
}

void TestInstallState::roundTripKeepsOtherKeys() {
    TempFolder dir;
    const QString path = dir.file("tvayarlar-state.toml");
    // A missing state file is read as no release, not as a failure.
    QCOMPARE(readInstalledRelease(path), std::nullopt);
    dir.write("tvayarlar-state.toml", "[installed]\nnote = \"kept\"\n[other]\nx = 1\n");
    // An installed table that has no release key also reads as no release.
    QCOMPARE(readInstalledRelease(path), std::nullopt);
    recordInstalledRelease(path, 2026121701);
    QCOMPARE(readInstalledRelease(path), std::optional<quint64>(2026121701));
    // This value has eighteen nines, the largest that is accepted; the "release too large" row
    // shows that one more is rejected.
    recordInstalledRelease(path, 999999999999999999);
    QCOMPARE(readInstalledRelease(path), std::optional<quint64>(999999999999999999));
    const QByteArray text = dir.read("tvayarlar-state.toml");
    // Recording keeps the note key and may write it with either quote style.
    QVERIFY2(text.contains("note = 'kept'") || text.contains("note = \"kept\""), text.constData());
    QVERIFY(text.contains("x = 1"));
    QVERIFY(text.contains("completed = "));
    // QDir::Hidden is included so that a leftover hidden temporary file would also show up; only
    // the state file may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"tvayarlar-state.toml"});
}

// The form in which earlier versions of the program wrote the file (literal strings, keys in
// alphabetical order, tables apart) loads, and its keys stay when a release is recorded.
void TestInstallState::fileOfTheEarlierWriterLoads() {
    TempFolder dir;
    const QString path = dir.file("tvayarlar-state.toml");
    dir.write("tvayarlar-state.toml",
              "# Written by tvayarlar at the end of every complete update run.\n"
              "[installed]\n"
              "completed = '2026-12-17T10:00:00Z'\n"
              "note = 'kept'\n"
              "release = 2026121701\n"
              "\n"
              "[other]\n"
              "text = 'a\"b\tc'\n"
              "x = 1\n");
    QCOMPARE(readInstalledRelease(path), std::optional<quint64>(2026121701));

    recordInstalledRelease(path, 2026121801);

    QCOMPARE(readInstalledRelease(path), std::optional<quint64>(2026121801));
    const QString text = QString::fromUtf8(dir.read("tvayarlar-state.toml"));
    for (const char* line : {"note = \"kept\"", "[other]", "text = \"a\\\"b\\u0009c\"", "x = 1"})
        QVERIFY2(text.split('\n').contains(QLatin1String(line)), qPrintable(text));
    // Recording replaces the old completed time rather than keeping it.
    QVERIFY2(!text.contains("2026-12-17T10:00:00Z"), qPrintable(text));
}

void TestInstallState::unusableFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("failure"); // after the file's name
    QTest::newRow("not TOML") << QByteArray("[installed\n") << "line 1";
    QTest::newRow("release as text") << QByteArray("[installed]\nrelease = \"5\"\n")
                                     << "line 2: installed.release is not a release number";
    QTest::newRow("release zero") << QByteArray("[installed]\nrelease = 0\n")
                                  << "line 2: installed.release is not a release number";
    QTest::newRow("release negative") << QByteArray("\n[installed]\nrelease = -3\n")
                                      << "line 3: installed.release is not a release number";
    // This is one more than the largest release that can be recorded.
    QTest::newRow("release too large") << QByteArray("[installed]\nrelease = 1000000000000000000\n")
                                       << "line 2: installed.release is not a release number";
}

void TestInstallState::unusableFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QString, failure);
    TempFolder dir;
    const QString path = dir.file("tvayarlar-state.toml");
    dir.write("tvayarlar-state.toml", content);
    const QString message = failureOf([&] { readInstalledRelease(path); });
    const QString start = "The update state file \"" + path + "\" cannot be used: " + failure;
    // Only the start of the message is fixed; any text after the line detail is not checked.
    QVERIFY2(message.startsWith(start), qPrintable(message));
}

void TestInstallState::unwritableFolder() {
    if (modesCannotDeny())
        QSKIP(whyModesCannotDeny("root writes into every folder"));
    TempFolder dir;
    const QString path = dir.file("tvayarlar-state.toml");
    // The owner may read and enter the folder but cannot create files in it.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const QString message = failureOf([&] { recordInstalledRelease(path, 7); });
    // Permissions are restored before any check, so a failed check cannot leave a folder that the
    // temporary folder cannot clean up.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(message.startsWith("Release 7 is installed, but it could not be recorded in \"" +
                                path + "\": "),
             qPrintable(message));
    QVERIFY(!QFile::exists(path));
}

void TestInstallState::configurationCommandShowsIt() {
    TempFolder dir;
    const auto show = [&] {
        QProcess p;
        // The tool is given tvayarlar.toml in the folder and is expected to find
        // tvayarlar-state.toml beside it.
        p.start(QStringLiteral(TV_CONFIG_TOOL), {"--file", dir.file("tvayarlar.toml"), "show"});
        p.waitForFinished(60000);
        // CR characters are removed so the same checks hold when the tool ends its lines with CR
        // LF.
        return QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char('\r'));
    };
    // On failure, show() runs the tool a second time to print its output.
    QVERIFY2(show().contains("\ninstalled release: none\n"), qPrintable(show()));
    recordInstalledRelease(dir.file("tvayarlar-state.toml"), 2026121701);
    QVERIFY2(show().contains("\ninstalled release: 2026121701\n"), qPrintable(show()));
}

QTEST_GUILESS_MAIN(TestInstallState)
#include "test_installstate.moc"
