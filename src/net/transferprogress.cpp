#include "transferprogress.h"

#include "httpclient.h"

namespace {
// The bar counts in 32 bits; the counts are 64-bit, and only their low half reaches it.
qint32 low32(qint64 count) {
    return static_cast<qint32>(static_cast<quint32>(count & 0xFFFFFFFF));
}
} // namespace

void TransferProgress::workBegin(qint64 workCountMax) {
    window_.setProgressMaximum(low32(workCountMax));
    window_.setProgressPosition(0);
    window_.setProgressText(QStringLiteral("% 0"));
}

void TransferProgress::work(qint64 workCount) {
    window_.setProgressPosition(low32(workCount));
    window_.repaintProgress();
    // The text shows what the bar holds, so a body without an announced length reads "% 0".
    window_.setProgressText(QStringLiteral("% ") + QString::number(window_.progressPosition()));
    window_.processMessages();
}

void TransferProgress::workEnd() {
    window_.setProgressText(QStringLiteral("% 100"));
}

void bindTransferProgress(HttpClient& http, ToolWindow& window) {
    http.onWorkBegin = [&window](qint64 max) { TransferProgress(window).workBegin(max); };
    http.onWork = [&window](qint64 count) { TransferProgress(window).work(count); };
    http.onWorkEnd = [&window] { TransferProgress(window).workEnd(); };
    http.onWait = [&window] { window.processMessages(); };
}
