#pragma once
// What the three transfer events of the HTTP component do to the progress bar and its label:
// the window's IdHTTP1WorkBegin, IdHTTP1Work and IdHTTP1WorkEnd hand their counts to these.

#include "common/toolwindow.h"

#include <QtGlobal>

class HttpClient;

class TransferProgress {
  public:
    explicit TransferProgress(ToolWindow& window) : window_(window) {}

    // A reply body begins; workCountMax is its announced length, 0 when none was announced.
    void workBegin(qint64 workCountMax);
    // workCount body bytes have arrived so far.
    void work(qint64 workCount);
    // The body has ended, completely or not.
    void workEnd();

  private:
    ToolWindow& window_;
};

// Sends the three transfer events of http to the progress of window, and serves the window
// while a broken body waits to be taken up again.
void bindTransferProgress(HttpClient& http, ToolWindow& window);
