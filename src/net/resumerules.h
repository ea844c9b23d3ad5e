#pragma once
// When a broken body may be taken up again, and which reply goes on with it.

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <optional>

// The 200 reply a body comes from, as far as taking it up again needs it.
struct BodyIdentity {
    qint64 length = -1; // -1: the reply announced none
    QByteArray etag;
    QByteArray lastModified;
};

// The If-Range value: the ETag when it is a strong one (HTTP forbids a weak one there), else
// the Last-Modified date; empty when the reply has neither.
QByteArray ifRangeValidator(const BodyIdentity& body);

// Only a body of announced length with a validator is taken up again: without the length a
// range's total could not be checked, without the validator another file could be spliced on.
bool resumable(const BodyIdentity& body);

// A 206 reply to "Range: bytes=offset-" as far as it tells which part of which file it holds.
struct PartialReply {
    QByteArray contentRange;
    std::optional<std::uint64_t> contentLength;
    QByteArray etag;
    QByteArray lastModified;
};

// Whether reply goes on with body where offset bytes of it have arrived: its range runs from
// offset to the end of a file of body's length, its length is that of its range, and the
// validators it names are those of body.
bool continuesBody(const BodyIdentity& body, qint64 offset, const PartialReply& reply);

// How many more tries a broken body gets, and the pause before each: a body goes on being
// taken up as long as the tries bring new bytes, until three in a row have brought none; the
// pause doubles from the first up to 30 s.
class ResumeBudget {
  public:
    explicit ResumeBudget(std::chrono::milliseconds firstPause) : pause_(firstPause) {}

    // After a try that ended broken: whether another may follow, and its pause is due.
    [[nodiscard]] bool another(bool progressed);
    std::chrono::milliseconds pause() const { return pause_; }

  private:
    static constexpr int maxWithoutProgress = 3;
    std::chrono::milliseconds pause_;
    int withoutProgress_ = 0;
    int tries_ = 0;
};
