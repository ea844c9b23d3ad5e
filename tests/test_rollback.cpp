// Rolling back a swap that was cut short, from its journal and the files as the cut left them:
// at every point between the renames of a file, for a file that had an old version and for a
// new one, and with a journal that cannot be read.

#include "support/files.h"
#include "support/tempfolder.h"
#include "update/rollback.h"

#include <QTest>

#include <map>

namespace {

using Files = std::map<QString, QByteArray>;

const QString aside = QStringLiteral(".tvcopy-aside1");
const QString temporary = QStringLiteral(".tvcopy-temp01");

Files filesBelow(const TempFolder& dir) {
    Files files;
    for (const QString& name : treeBelow(dir.path(), QDir::Files | QDir::Hidden))
        files[name] = dir.read(name);
    return files;
}

} // namespace

class TestRollBack : public QObject {
    Q_OBJECT
  private slots:
    void journalRolledBack_data();
    void journalRolledBack();
    void unreadableJournalStays_data();
    void unreadableJournalStays();
    void noJournalNothingToDo();
};

void TestRollBack::journalRolledBack_data() {
    QTest::addColumn<Files>("before");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("hadOld"); // the file had an old version, set aside under aside
    QTest::addColumn<Files>("after");

    const Files keep{{"kendi.fr3", "own"}};
    const auto with = [&](Files files) {
        files.insert(keep.begin(), keep.end());
        return files;
    };
    QTest::newRow("nothing renamed yet") << with({{"midas.dll", "old"}, {temporary, "new"}})
                                         << "midas.dll" << true << with({{"midas.dll", "old"}});
    QTest::newRow("old version set aside") << with({{aside, "old"}, {temporary, "new"}})
                                           << "midas.dll" << true << with({{"midas.dll", "old"}});
    QTest::newRow("new version in place") << with({{aside, "old"}, {"midas.dll", "new"}})
                                          << "midas.dll" << true << with({{"midas.dll", "old"}});
    QTest::newRow("new file not yet in place")
        << with({{"yeni/" + temporary, "new"}}) << "yeni/z.fr3" << false << keep;
    QTest::newRow("new file in place")
        << with({{"yeni/z.fr3", "new"}}) << "yeni/z.fr3" << false << keep;
}

// The folder made for a new file goes with it, and the journal once all is back.
void TestRollBack::journalRolledBack() {
    QFETCH(Files, before);
    QFETCH(QString, target);
    QFETCH(bool, hadOld);
    QFETCH(Files, after);
    TempFolder dir;
    for (const auto& [name, bytes] : before)
        dir.write(name, bytes);
    QDir().mkpath(dir.file(QStringLiteral("yeni")));
    update::SwapJournal journal;
    if (!hadOld)
        journal.createdFolders << QStringLiteral("yeni");
    journal.files.push_back({target, temporary, hadOld ? aside : QString()});
    update::writeJournal(dir.path(), journal);

    const update::Recovery recovery = update::rollBackInterruptedSwap(dir.path());

    QVERIFY(recovery.found);
    QVERIFY2(recovery.complete, qPrintable(recovery.text.shown()));
    QVERIFY2(recovery.text.shown().contains(QStringLiteral("has its previous version again")),
             qPrintable(recovery.text.shown()));
    QCOMPARE(filesBelow(dir), after);
    QCOMPARE(dir.exists(QStringLiteral("yeni")), hadOld);
}

void TestRollBack::unreadableJournalStays_data() {
    QTest::addColumn<QByteArray>("journal");
    const QByteArray head = "tvayarlar swap journal 1\n";
    QTest::newRow("another file") << QByteArray("[installed]\nrelease = 1\n");
    QTest::newRow("cut short") << head + "file\tmidas.dll\t.tvcopy-temp01\t.tvcopy-aside1";
    QTest::newRow("a name not ours") << head + "file\tmidas.dll\tmidas.old\t\n";
    QTest::newRow("a path that climbs out")
        << head + "file\t../midas.dll\t.tvcopy-temp01\t.tvcopy-aside1\n";
    QTest::newRow("a folder outside") << head + "folder\t/etc\n";
}

// Nothing is touched: what the journal says cannot be trusted, and the operator is told.
void TestRollBack::unreadableJournalStays() {
    QFETCH(QByteArray, journal);
    TempFolder dir;
    dir.write(QLatin1String(update::journalName), journal);
    dir.write(aside, "old");
    dir.write(QStringLiteral("midas.dll"), "new");
    const Files before = filesBelow(dir);

    const update::Recovery recovery = update::rollBackInterruptedSwap(dir.path());

    QVERIFY(recovery.found);
    QVERIFY(!recovery.complete);
    QVERIFY2(recovery.text.shown().contains(QStringLiteral("It cannot be read")),
             qPrintable(recovery.text.shown()));
    QCOMPARE(filesBelow(dir), before);
}

void TestRollBack::noJournalNothingToDo() {
    TempFolder dir;
    dir.write(aside, "old");
    const update::Recovery recovery = update::rollBackInterruptedSwap(dir.path());
    QVERIFY(!recovery.found);
    QVERIFY(recovery.text.isEmpty());
    QVERIFY(dir.exists(aside));
}

QTEST_GUILESS_MAIN(TestRollBack)
#include "test_rollback.moc"
