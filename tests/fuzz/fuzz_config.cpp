// The configuration file: any bytes load or fail with a message; a file that loads, saved with
// one value changed, loads back to the same values but that one; and every string, written
// in the file's quoting, reads back as itself.

#include "common/failure.h"
#include "config/appconfig.h"
#include "config/appconfigtext.h"
#include "fuzzsupport.h"

#include <QStringDecoder>

namespace {

bool isUtf8(const QByteArray& bytes) {
    QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    (void)d.decode(bytes);
    return !d.hasError();
}

void checkQuoting(const QByteArray& input) {
    if (!isUtf8(input))
        return;
    const std::string value = input.toStdString();
    const std::string text = "[t]\nk = " + quotedConfigString(value) + " # note\n";
    const ConfigText parsed = parseConfigText(QByteArrayView(text.data(), qsizetype(text.size())));
    FUZZ_CHECK(parsed.entries.size() == 1);
    FUZZ_CHECK(std::get<std::string>(parsed.entries[0].value) == value);
}

std::optional<AppConfig> load(const QString& path) {
    try {
        return loadConfig(path);
    } catch (const Failure& f) {
        FUZZ_CHECK(f.message().startsWith(path));
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    checkQuoting(input);

    const QString path = fuzz::scratch() + QStringLiteral("/tvayarlar.toml");
    fuzz::writeFile(path, input);
    const std::optional<AppConfig> before = load(path);
    if (!before)
        return 0;
    const QString url = QStringLiteral("http://127.0.0.9:81/a%22b/");
    saveConfigValue(path, "update", "server_url", url.toStdString());
    const QByteArray written = fuzz::readFile(path);
    std::optional<AppConfig> after = load(path);
    FUZZ_CHECK(after.has_value());
    FUZZ_CHECK(after->serverUrl == url);
    after->serverUrl = before->serverUrl;
    FUZZ_CHECK(*after == *before);
    // Saving what is already there writes the same text again.
    saveConfigValue(path, "update", "server_url", url.toStdString());
    FUZZ_CHECK(fuzz::readFile(path) == written);
    return 0;
}
