// What the transfer events do to the progress bar and its label, alone and in a real download.

#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "net/transferprogress.h"
#include "support/httptesting.h"
#include "support/recordingwindow.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"

#include <QTest>

class TestTransferProgress : public QObject {
    Q_OBJECT
  private slots:
    void progressHandlers_data();
    void progressHandlers();
    void eventsInOrder();
};

// Each row gives the total passed to workBegin, the count passed to work, and the bar maximum and
// label the test expects afterwards.
void TestTransferProgress::progressHandlers_data() {
    QTest::addColumn<qint64>("workCountMax");
    QTest::addColumn<qint64>("workCount");
    QTest::addColumn<int>("barMaximum");
    QTest::addColumn<QString>("text");
    QTest::newRow("within the range") << qint64(1000) << qint64(400) << 1000 << "% 400";
    QTest::newRow("no length: held at 0") << qint64(0) << qint64(5000) << 0 << "% 0";
    QTest::newRow("above the range: held at the maximum")
        << qint64(1000) << qint64(1500) << 1000 << "% 1000";
    // Both values are cut to their low 32 bits: 2^32 + 10 gives a maximum of 10, and 2^32 + 7
    // shows as 7.
    QTest::newRow("low 32 bits reach the bar")
        << (qint64(1) << 32) + 10 << (qint64(1) << 32) + 7 << 10 << "% 7";
}

void TestTransferProgress::progressHandlers() {
    QFETCH(qint64, workCountMax);
    QFETCH(qint64, workCount);
    QFETCH(int, barMaximum);
    QFETCH(QString, text);
    RecordingWindow window;
    // Starts away from 0, so the reset to 0 by workBegin can be seen.
    window.progress.setPosition(55);
    TransferProgress progress(window);

    progress.workBegin(workCountMax);
    QCOMPARE(window.progress.maximum(), barMaximum);
    QCOMPARE(window.progress.position(), 0);
    QCOMPARE(window.progressText, QStringLiteral("% 0"));
    progress.work(workCount);
    QCOMPARE(window.progressText, text);
    QCOMPARE(window.processMessagesCalls, 1);
    progress.workEnd();
    QCOMPARE(window.progressText, QStringLiteral("% 100"));
    // The label reads "% 100" after workEnd, but the bar keeps the last count that work showed.
    // For example, "% 400" leaves the bar at 400.
    QCOMPARE(window.progress.position(), text.mid(2).toInt());
}

void TestTransferProgress::eventsInOrder() {
    TempFolder dir;
    ScriptedHttpServer server;
    server.expect("/logo1024.png", lengthReply(pattern(1000)));
    HttpClient http(quickSettings());
    RecordingWindow window;
    // Routes the client's transfer events to the window, so the download below records them in the
    // order they happen.
    bindTransferProgress(http, window);

    DownloadFile(http, server.url("/logo1024.png"), dir.file(QStringLiteral("logo1024.png")));

    // For the 1000-byte body, the bar is moved, repainted and labelled before messages are
    // processed once. The final "% 100" comes from the end of the transfer.
    QCOMPARE(window.events, (QStringList{"progress-max 1000", "progress-pos 0", "progress-text % 0",
                                         "progress-pos 1000", "repaint", "progress-text % 1000",
                                         "messages", "progress-text % 100"}));
}

QTEST_GUILESS_MAIN(TestTransferProgress)
#include "test_transferprogress.moc"
