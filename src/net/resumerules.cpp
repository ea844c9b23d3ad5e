#include "resumerules.h"

#include "httprequest.h"

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds longestPause{std::chrono::seconds(30)};

bool isStrong(const QByteArray& etag) {
    return !etag.isEmpty() && !etag.startsWith("W/");
}

// A validator the reply names must be the one the body had.
bool sameWhereNamed(const QByteArray& named, const QByteArray& original) {
    return named.isEmpty() || original.isEmpty() || named == original;
}

} // namespace

QByteArray ifRangeValidator(const BodyIdentity& body) {
    return isStrong(body.etag) ? body.etag : body.lastModified;
}

bool resumable(const BodyIdentity& body) {
    return body.length >= 0 && !ifRangeValidator(body).isEmpty();
}

bool continuesBody(const BodyIdentity& body, qint64 offset, const PartialReply& reply) {
    const auto range = parseContentRange(reply.contentRange);
    if (!range || range->first != offset || range->total != body.length ||
        range->last != body.length - 1)
        return false;
    const auto rangeLength = static_cast<std::uint64_t>(range->last - range->first + 1);
    if (!reply.contentLength || *reply.contentLength != rangeLength)
        return false;
    return sameWhereNamed(reply.etag, body.etag) &&
           sameWhereNamed(reply.lastModified, body.lastModified);
}

bool ResumeBudget::another(bool progressed) {
    withoutProgress_ = progressed ? 0 : withoutProgress_ + 1;
    if (withoutProgress_ >= maxWithoutProgress)
        return false;
    if (tries_++ > 0)
        pause_ = std::min(pause_ * 2, longestPause);
    return true;
}
