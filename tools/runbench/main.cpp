// tvayarlar-run-once: performs one installation run in the current folder through the real
// main window, as a click on "Dosyaları İndir" would, as the program installed in that folder
// would, and exits; failures go to stderr, and so does the longest gap between two processings
// of pending messages. With --stop-before-rename N it stops for good right before the swap's
// N-th rename, saying so on stderr, so that a test can kill it there.

#include "app/tform1.h"
#include "benchsupport/messagegaps.h"
#include "platform/fileinfo.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <sodium.h>
#include <thread>

namespace {

class StopInSwap : public RunEvents {
  public:
    explicit StopInSwap(int rename) : stopAt_(rename) {}
    platform::SysError renaming(const QString& target, Rename /*step*/) override {
        if (++renames_ == stopAt_) {
            std::fprintf(stderr, "stopped before rename %d, of %s\n", renames_, qPrintable(target));
            std::fflush(stderr);
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }
        return {};
    }

  private:
    int stopAt_;
    int renames_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    int stopAt = 0;
    if (args.size() == 6 && args[4] == QLatin1String("--stop-before-rename")) {
        stopAt = args[5].toInt();
        args = args.mid(0, 4);
    }
    if (args.size() != 4) {
        std::fputs("usage: tvayarlar-run-once SERVER_ROOT_URL PUBLIC_KEY SERVER_HOST "
                   "[--stop-before-rename N]\n",
                   stderr);
        return 2;
    }
    if (sodium_init() < 0)
        return 1;
    StartupConfig startup;
    startup.config.serverUrl = args[1];
    startup.config.publicKey = args[2];
    RunValues values;
    int failures = 0;
    const QString program =
        platform::currentFolder() + platform::sep() + QStringLiteral("tvayarlar");
    TForm1 form(std::move(startup), values, program,
                [&](QMessageBox::Icon, const QString&, const QString& text) {
                    std::fprintf(stderr, "%s\n", qPrintable(text));
                    ++failures;
                });
    values.ServerHost = args[3];
    StopInSwap stop(stopAt);
    if (stopAt > 0)
        form.runEvents = &stop;
    const MessageGaps gaps;
    form.runHandler([&] { form.Button5Click(); });
    gaps.report();
    return failures == 0 ? 0 : 1;
}
