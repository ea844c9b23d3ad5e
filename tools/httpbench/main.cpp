// tvhttpbench [--ca-file PEM] [--proxy VALUE] [--resume-pause-ms N] URL FILE: DownloadFile
// through HttpClient, with the transfer events moving a shown QProgressBar and QLabel as the
// window's handlers do. Prints the seconds taken, and on standard error the longest gap between
// two processings of pending messages. --ca-file trusts the certificates in PEM alone, as
// [http] ca_file does; --proxy takes a value as [http] proxy does; --resume-pause-ms sets the
// first pause before a broken body is taken up again.

#include "benchsupport/messagegaps.h"
#include "common/failure.h"
#include "common/progressbarmodel.h"
#include "common/toolwindow.h"
#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "net/proxyserver.h"
#include "net/transferprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class BenchWindow : public ToolWindow {
  public:
    BenchWindow() {
        layout_.addWidget(&bar_);
        layout_.addWidget(&label_);
        model_.showOn(bar_);
        widget_.show();
    }
    void setStatusText(const QString&) override {}
    void setResultLabel(int, const QString&) override {}
    void setMemoText(const QString&) override {}
    void setProgressMaximum(qint32 maximum) override {
        model_.setMaximum(maximum);
        model_.showOn(bar_);
    }
    void setProgressPosition(qint32 position) override {
        model_.setPosition(position);
        model_.showOn(bar_);
    }
    qint32 progressPosition() const override { return bar_.value(); }
    void repaintProgress() override { bar_.repaint(); }
    void setProgressText(const QString& text) override { label_.setText(text); }
    void setButtonEnabled(ToolButton, bool) override {}
    bool isButtonEnabled(ToolButton) const override { return true; }
    void processMessages() override { QCoreApplication::processEvents(); }
    void showMessageBox(const Text&) override {}

  private:
    // The children go before their parent, each taking itself out of it.
    QWidget widget_;
    QVBoxLayout layout_{&widget_};
    QProgressBar bar_;
    QLabel label_{QStringLiteral("0/0")};
    ProgressBarModel model_;
};

// Moves the options at the front of args into settings.
void takeOptions(QStringList& args, HttpSettings& settings) {
    while (args.size() > 2 && args[0].startsWith(QLatin1String("--"))) {
        if (args[0] == QLatin1String("--ca-file"))
            settings.caFile = args[1];
        else if (args[0] == QLatin1String("--proxy"))
            settings.proxy = proxySettingOf(args[1]);
        else if (args[0] == QLatin1String("--resume-pause-ms"))
            settings.resumePause = std::chrono::milliseconds(args[1].toLongLong());
        else
            return;
        args = args.mid(2);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    HttpSettings settings;
    try {
        takeOptions(args, settings);
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", f.what());
        return 2;
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tvhttpbench [--ca-file PEM] [--proxy VALUE] "
                             "[--resume-pause-ms N] URL FILE\n");
        return 2;
    }
    BenchWindow window;
    HttpClient http(settings);
    bindTransferProgress(http, window);
    MessageGaps gaps;
    QElapsedTimer timer;
    timer.start();
    try {
        DownloadFile(http, args[0], args[1]);
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", f.what());
        return 1;
    }
    std::printf("%.3f\n", static_cast<double>(timer.nsecsElapsed()) / 1e9);
    gaps.report();
    return 0;
}
