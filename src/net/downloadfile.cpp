#include "downloadfile.h"

#include "common/filefailure.h"
#include "platform/replacementfile.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

Failure streamWriteError() {
    return Failure(Text::translate("Net", "Stream write error"));
}

// The body into the temporary file beside dosya. A file that cannot be made is reported only
// once the whole body has arrived, as it always was; until then the bytes are let go.
class FileSink final : public BodySink {
  public:
    explicit FileSink(const QString& dosya) : dosya_(dosya) {
        // A file that may not be written keeps the operator's intent: it is not replaced,
        // even where its folder would allow putting a new file in its place.
        if (QFileInfo::exists(dosya)) {
            QFile probe(dosya);
            if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) {
                refused_ = cannotCreateFile(dosya, probe.errorString());
                return;
            }
        }
        if (const platform::SysError e = platform::ReplacementFile::create(dosya, file_))
            refused_ = cannotCreateFile(dosya, e.text());
    }

    void append(const char* data, qint64 size) override {
        if (!refused_ && file_.write(data, size))
            throw streamWriteError();
    }

    void restart() override {
        if (!refused_ && file_.truncate())
            throw streamWriteError();
    }

    void commit(Durability durability) {
        if (refused_)
            throw *refused_;
        const bool installed = durability == Durability::Installed;
        if (installed && file_.flush())
            throw streamWriteError();
        if (const platform::SysError e = file_.replace(installed))
            throw cannotCreateFile(dosya_, e.text());
    }

  private:
    QString dosya_;
    platform::ReplacementFile file_;
    std::optional<Failure> refused_;
};

} // namespace

void DownloadFile(HttpClient& http, const QString& url, const QString& dosya, qint64 maxBytes,
                  Durability durability) {
    FileSink sink(dosya);
    http.get(url, sink, maxBytes);
    sink.commit(durability);
}
