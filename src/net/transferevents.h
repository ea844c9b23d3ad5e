#pragma once
// The begin / work / end events of a reply body; any may be left empty. They run on the
// calling thread while no network wait is under way, so they may process window messages. A
// reply without a body (announced length 0, 204, 304) has none.

#include <QtGlobal>

#include <functional>

struct TransferEvents {
    std::function<void(qint64 workCountMax)> onWorkBegin; // announced length, or 0
    std::function<void(qint64 workCount)> onWork;         // body bytes so far
    std::function<void()> onWorkEnd;                      // also when the body failed
    std::function<void()> onWait; // now and then while a broken body waits to be taken up again
};
