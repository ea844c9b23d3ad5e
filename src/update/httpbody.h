#pragma once
// A reply body held in memory. Taken in as pieces, kept in a few large segments so that a
// body of unknown length never needs one copy of itself to grow.

#include "platform/largebuffer.h"

#include <QtGlobal>

#include <vector>

class QIODevice;

class HttpBody {
  public:
    HttpBody() = default;
    HttpBody(HttpBody&&) noexcept = default;
    HttpBody& operator=(HttpBody&&) noexcept = default;
    HttpBody(const HttpBody&) = delete;
    HttpBody& operator=(const HttpBody&) = delete;

    // Makes room for exactly this many bytes in one piece, for a body of announced length.
    void reserve(qint64 bytes);
    void append(const char* data, qint64 count);

    qint64 size() const { return size_; }
    // Writes the whole body; false when a write fails.
    bool writeTo(QIODevice& out) const;

  private:
    struct Segment {
        platform::LargeBuffer memory;
        qint64 used = 0;
        qint64 capacity() const { return static_cast<qint64>(memory.size()); }
    };
    std::vector<Segment> segments_;
    qint64 size_ = 0;
};
