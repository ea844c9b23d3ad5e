#include "downloadfile.h"

#include "common/failure.h"
#include "httpclient.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

Failure cannotCreate(const QString& dosya, const QString& reason) {
    return Failure(QStringLiteral("Cannot create file \"%1\". %2").arg(dosya, reason));
}

void writeWholeFile(const QString& dosya, const HttpBody& body) {
    // A file that may not be written keeps the operator's intent: it is not replaced, even
    // where its folder would allow putting a new file in its place.
    if (QFileInfo::exists(dosya)) {
        QFile probe(dosya);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            throw cannotCreate(dosya, probe.errorString());
    }
    QSaveFile file(dosya);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotCreate(dosya, file.errorString());
    if (!body.writeTo(file) || !file.commit()) {
        file.cancelWriting();
        throw Failure(QStringLiteral("Stream write error"));
    }
}

} // namespace

void DownloadFile(HttpClient& http, const QString& url, const QString& dosya, qint64 maxBytes) {
    const HttpBody body = http.get(url, maxBytes);
    writeWholeFile(dosya, body);
}
