/*
 * Collects a reply body in a list of large buffers. reserve() adds one buffer of the announced
 * size, append() fills the last buffer and opens a new one of at least 8 MiB when it is full, and
 * writeTo() writes the used part of each buffer in order.
 */
#include "httpbody.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {
constexpr qint64 segmentSize = qint64{8} * 1024 * 1024;
}

void HttpBody::reserve(qint64 bytes) {
    if (bytes > 0)
        segments_.push_back({platform::LargeBuffer(static_cast<std::size_t>(bytes)), 0});
}

void HttpBody::append(const char* data, qint64 count) {
    while (count > 0) {
        if (segments_.empty() || segments_.back().used == segments_.back().capacity()) {
            // A piece larger than 8 MiB gets a segment of exactly its size. After reserve(100) and
            // an append of 150 bytes, 100 bytes fill the reserved segment and the other 50 open an
            // 8 MiB one.
            const qint64 capacity = std::max(segmentSize, count);
            segments_.push_back({platform::LargeBuffer(static_cast<std::size_t>(capacity)), 0});
        }
        Segment& s = segments_.back();
        const qint64 n = std::min(count, s.capacity() - s.used);
        std::memcpy(s.memory.data() + s.used, data, static_cast<std::size_t>(n));
        s.used += n;
        size_ += n;
        data += n;
        count -= n;
    }
}

bool HttpBody::writeTo(QIODevice& out) const {
    for (const Segment& s : segments_) {
        qint64 done = 0;
        while (done < s.used) {
            const qint64 n = out.write(s.memory.data() + done, s.used - done);
            if (n <= 0)
                return false;
            done += n;
        }
    }
    return true;
}
