#pragma once
// The seam through which the tests and the benchmark tool watch a run from the inside, and the
// one thing it lets them decide: the answer of a rename. The program passes none. Every call
// may come from the run's worker thread (runservingwindow.h).

#include "platform/syserror.h"

#include <QString>

class RunEvents {
  public:
    enum class Rename { aside, intoPlace, back };

    virtual ~RunEvents() = default;

    // A package has been opened; from here on it is read through that one handle.
    virtual void packageOpened(const QString& /*path*/) {}
    // The running copies of a program whose file the swap replaces are terminated now.
    virtual void terminating(const QString& /*program*/) {}
    // A rename of the swap is about to be tried for target (below the installation folder,
    // "/" between the parts). An error given back stands for the system's answer, and the
    // rename is not made.
    virtual platform::SysError renaming(const QString& /*target*/, Rename /*step*/) { return {}; }
};
