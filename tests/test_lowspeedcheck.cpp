// The low-speed check: the windows in which a transfer must bring in enough bytes.

#include "net/lowspeedcheck.h"

#include <QTest>

// At a moment after the start, bytes arrive, or (with spentMs) time passes in an event.
struct PaceStep {
    int atMs;
    qint64 bytes;
    int spentMs;
};
Q_DECLARE_METATYPE(QList<PaceStep>)

using namespace std::chrono_literals;

class TestLowSpeedCheck : public QObject {
    Q_OBJECT
  private slots:
    void lowSpeedWindows_data();
    void lowSpeedWindows();
};

void TestLowSpeedCheck::lowSpeedWindows_data() {
    QTest::addColumn<qint64>("limit"); // bytes in every 1000 ms
    QTest::addColumn<QList<PaceStep>>("steps");
    QTest::addColumn<int>("failsAt");    // index of the step found too slow, -1 for none
    QTest::addColumn<int>("deadlineMs"); // after the last step that passed
    QTest::newRow("enough in every window")
        << qint64(100) << QList<PaceStep>{{500, 100, 0}, {1500, 100, 0}, {2500, 100, 0}} << -1
        << 4000;
    QTest::newRow("a window short")
        << qint64(100) << QList<PaceStep>{{500, 50, 0}, {1200, 10, 0}} << 1 << 1000;
    QTest::newRow("a full window, then an empty one")
        << qint64(100) << QList<PaceStep>{{100, 200, 0}, {2100, 10, 0}} << 1 << 2000;
    QTest::newRow("time in an event moves the windows")
        << qint64(100) << QList<PaceStep>{{100, 200, 0}, {100, 0, 2000}, {2100, 10, 0}} << -1
        << 4000;
    QTest::newRow("limit 0: never too slow")
        << qint64(0) << QList<PaceStep>{{100, 0, 0}, {90000, 0, 0}} << -1 << -1;
}

void TestLowSpeedCheck::lowSpeedWindows() {
    QFETCH(qint64, limit);
    QFETCH(QList<PaceStep>, steps);
    QFETCH(int, failsAt);
    QFETCH(int, deadlineMs);
    const auto start = LowSpeedCheck::Clock::time_point() + std::chrono::hours(1);
    LowSpeedCheck pace(limit, 1000ms, start);
    int failed = -1;
    for (int i = 0; i < steps.size() && failed < 0; ++i) {
        const PaceStep& s = steps[i];
        if (s.spentMs > 0)
            pace.exclude(std::chrono::milliseconds(s.spentMs));
        else if (!pace.received(s.bytes, start + std::chrono::milliseconds(s.atMs)))
            failed = i;
    }
    QCOMPARE(failed, failsAt);
    if (failed < 0)
        QCOMPARE(pace.deadline(), deadlineMs < 0 ? LowSpeedCheck::Clock::time_point::max()
                                                 : start + std::chrono::milliseconds(deadlineMs));
}

QTEST_GUILESS_MAIN(TestLowSpeedCheck)
#include "test_lowspeedcheck.moc"
