/*
 * Shared test helpers: catching a Failure's message, native paths, UTF-16 text with a byte-order
 * mark, and a scoped lower limit on file size.
 */
#include "testhelpers.h"

#include "common/failure.h"

#include <QDir>

#include <csignal>

// Only Failure is caught; any other exception passes through to the test.
QString failureOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const Failure& f) {
        return f.message();
    }
    return {};
}

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QByteArray utf16WithMark(const QString& text, bool bigEndian) {
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (QChar c : text) {
        // Each UTF-16 unit is split into two bytes. "Ğ" (U+011E) gives 1E 01 little-endian or 01
        // 1E big-endian, after FF FE or FE FF.
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

#ifdef _WIN32
FileSizeLimit::FileSizeLimit(qint64) {}
FileSizeLimit::~FileSizeLimit() = default;
#else
FileSizeLimit::FileSizeLimit(qint64 bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process. The destructor restores the old handler.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard limit is copied unchanged, so the destructor can
    // raise it back.
    rlimit lower = saved_;
    lower.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &lower);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
}
#endif
