// Guaranteed completion and the button lock that every long tool relies on.

#include "common/buttonlock.h"
#include "common/failure.h"
#include "common/guarded.h"
#include "support/recordingwindow.h"
#include "support/testhelpers.h"

#include <QTest>

class TestCommon : public QObject {
    Q_OBJECT
  private slots:
    void completionRunsAndLaterFailureWins_data();
    void completionRunsAndLaterFailureWins();
    void buttonLockRestoresStates();
};

void TestCommon::completionRunsAndLaterFailureWins_data() {
    QTest::addColumn<bool>("bodyFails");
    QTest::addColumn<bool>("completionFails");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both succeed") << false << false << QString();
    QTest::newRow("body fails") << true << false << QStringLiteral("body");
    QTest::newRow("completion fails") << false << true << QStringLiteral("completion");
    QTest::newRow("both fail, later wins") << true << true << QStringLiteral("completion");
}

void TestCommon::completionRunsAndLaterFailureWins() {
    QFETCH(bool, bodyFails);
    QFETCH(bool, completionFails);
    QFETCH(QString, expected);
    bool completed = false;
    const QString caught = failureOf([&] {
        runGuarded(
            [&] {
                if (bodyFails)
                    throw Failure(QStringLiteral("body"));
            },
            [&] {
                completed = true;
                if (completionFails)
                    throw Failure(QStringLiteral("completion"));
            });
    });
    QVERIFY(completed);
    QCOMPARE(caught, expected);
}

void TestCommon::buttonLockRestoresStates() {
    RecordingWindow w;
    w.enabled[ToolButton::Button5] = true;
    w.enabled[ToolButton::Button4] = false;
    bool busy = false;
    {
        ButtonLock lock(w, busy, {ToolButton::Button5, ToolButton::Button4});
        QVERIFY(busy);
        QVERIFY(!w.isButtonEnabled(ToolButton::Button5));
        QVERIFY(!w.isButtonEnabled(ToolButton::Button4));
        w.setButtonEnabled(ToolButton::Button4, true); // the run itself enables it
    }
    QVERIFY(!busy);
    QVERIFY(w.isButtonEnabled(ToolButton::Button5));
    QVERIFY(w.isButtonEnabled(ToolButton::Button4));
}

QTEST_GUILESS_MAIN(TestCommon)
#include "test_common.moc"
