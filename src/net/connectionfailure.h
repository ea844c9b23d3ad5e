#pragma once
// Failures of the connection itself, as opposed to what the server answered: worth another try
// on a new connection while a broken body is being taken up again.

#include "common/failure.h"

#include <QtGlobal>

// The connection could not be made, or ended, timed out or broke before the reply's body.
class ConnectionFailure : public Failure {
  public:
    using Failure::Failure;
};

// The connection broke in the middle of a body (reset, closed, timed out), after `received`
// bytes of it.
class BrokenTransfer : public ConnectionFailure {
  public:
    BrokenTransfer(const Text& message, qint64 received)
        : ConnectionFailure(message), received_(received) {}
    qint64 received() const { return received_; }

  private:
    qint64 received_;
};
