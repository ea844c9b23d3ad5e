#pragma once
// For the benchmark tools: the longest time between two processings of pending messages,
// which is how long the window would not have answered the operator.

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QObject>

#include <algorithm>
#include <cstdio>

class MessageGaps {
  public:
    MessageGaps() {
        timer_.start();
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                         &context_, [this] {
                             const qint64 now = timer_.nsecsElapsed();
                             if (last_ >= 0)
                                 longest_ = std::max(longest_, now - last_);
                             last_ = now;
                         });
    }
    MessageGaps(const MessageGaps&) = delete;
    MessageGaps& operator=(const MessageGaps&) = delete;

    void report() const {
        std::fprintf(stderr, "longest gap between message processings: %.1f ms\n",
                     static_cast<double>(longest_) / 1e6);
    }

  private:
    QObject context_;
    QElapsedTimer timer_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
};
