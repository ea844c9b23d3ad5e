// tvayarlar-run-once: performs one installation run in the current folder through the real
// main window, as a click on "Dosyaları İndir" would, and exits; failures go to stderr, and
// so does the longest gap between two processings of pending messages.

#include "app/tform1.h"
#include "benchsupport/messagegaps.h"
#include "platform/fileinfo.h"

#include <QApplication>
#include <cstdio>
#include <sodium.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fputs("usage: tvayarlar-run-once SERVER_ROOT_URL PUBLIC_KEY SERVER_HOST\n", stderr);
        return 2;
    }
    if (sodium_init() < 0)
        return 1;
    StartupConfig startup;
    startup.config.serverUrl = args[1];
    startup.config.publicKey = args[2];
    RunValues values;
    int failures = 0;
    TForm1 form(std::move(startup), values, platform::programFilePath(),
                [&](QMessageBox::Icon, const QString&, const QString& text) {
                    std::fprintf(stderr, "%s\n", qPrintable(text));
                    ++failures;
                });
    values.ServerHost = args[3];
    const MessageGaps gaps;
    form.runHandler([&] { form.Button5Click(); });
    gaps.report();
    return failures == 0 ? 0 : 1;
}
