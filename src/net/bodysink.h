#pragma once
// Where a reply body goes as it arrives.

#include <QtGlobal>

class BodySink {
  public:
    virtual ~BodySink() = default;
    BodySink() = default;
    BodySink(const BodySink&) = delete;
    BodySink& operator=(const BodySink&) = delete;

    // The next bytes of the body. Throws Failure when they cannot be kept.
    virtual void append(const char* data, qint64 size) = 0;
    // The body starts again from its first byte.
    virtual void restart() = 0;
};
