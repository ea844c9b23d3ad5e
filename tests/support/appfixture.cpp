/*
 * Builds the test main window with a recorder for its message boxes, and makes access-code hashes
 * cheap enough for tests.
 */
#include "appfixture.h"

#include "platform/fileinfo.h"

#include <sodium.h>

std::string quickAccessHash(const std::string& code) {
    // sodium_init may be called again on later hashes; only a negative result means the library
    // cannot be used.
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, code.data(), code.size(), crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN) != 0)
        qFatal("cannot hash");
    return hash;
}

StartupConfig startupWithCode(const std::string& code) {
    StartupConfig s;
    s.path = QStringLiteral("/nowhere/tvayarlar.toml");
    // An empty code leaves the hash empty instead of hashing the empty string.
    s.config.codeHash = code.empty() ? std::string() : quickAccessHash(code);
    return s;
}

WindowFixture::WindowFixture(StartupConfig startup, const QString& programFilePath) {
    const QString program =
        programFilePath.isEmpty() ? platform::programFilePath() : programFilePath;
    form = std::make_unique<TForm1>(
        std::move(startup), values, program,
        [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            // Each box is recorded with whether the window was visible. The null check covers a
            // box raised while TForm1 is still being constructed, before form is assigned.
            boxes.push_back({icon, title, text, form && form->isVisible()});
        });
}

QStringList WindowFixture::boxTexts() const {
    QStringList out;
    for (const auto& b : boxes)
        out << b.text;
    return out;
}
