// The ownership of a ReplacementFile, the same on every system; its file calls are the
// system's own (replacementfile_posix.cpp, replacementfile_win.cpp).

#include "replacementfile.h"

#include <QRandomGenerator>

#include <utility>

namespace platform {

// The name is temporaryPrefix followed by temporaryRandomChars characters, each drawn uniformly
// from the 62 digits and letters, for example ".tvcopy-a7Q2bZ".
QString ReplacementFile::temporaryName() {
    static constexpr QLatin1String alphabet(
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QString name = QLatin1String(temporaryPrefix);
    for (int i = 0; i < temporaryRandomChars; ++i)
        name += alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    return name;
}

// Accepts only the exact length (prefix plus six) and the prefix, followed by ASCII digits and
// letters of either case; ".tvcopy-abc12" is refused as one character short.
bool ReplacementFile::isTemporaryName(QStringView name) {
    const QLatin1String prefix(temporaryPrefix);
    if (name.size() != prefix.size() + temporaryRandomChars || !name.startsWith(prefix))
        return false;
    for (const QChar c : name.sliced(prefix.size())) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')))
            return false;
    }
    return true;
}

// Destroying an object before replace() deletes its temporary file through discard().
ReplacementFile::~ReplacementFile() {
    discard();
}

// The source's temporary_ is emptied, so its destructor deletes nothing.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(std::move(other.fd_)), temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)), folder_(std::move(other.folder_)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
    if (this != &other) {
        // The temporary file this object holds is discarded first, before the other's is taken
        // over.
        discard();
        fd_ = std::move(other.fd_);
        temporary_ = std::exchange(other.temporary_, {});
        target_ = std::move(other.target_);
        folder_ = std::move(other.folder_);
    }
    return *this;
}

} // namespace platform
