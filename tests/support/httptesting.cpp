/*
 * Shared HTTP test helpers: a fixed letter body, half-second time-outs, and a download that
 * returns its failure text.
 */
#include "httptesting.h"

#include "net/downloadfile.h"
#include "support/testhelpers.h"

using namespace std::chrono_literals;

QByteArray pattern(qsizetype size) {
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return out;
}

HttpSettings quickSettings() {
    HttpSettings s;
    s.connectTimeout = 500ms;
    s.readTimeout = 500ms;
    s.workInterval = 0ms; // a work event for every 64 KiB block
    return s;
}

QString runDownload(HttpClient& http, const QString& url, const QString& dosya) {
    return failureOf([&] { DownloadFile(http, url, dosya); });
}
