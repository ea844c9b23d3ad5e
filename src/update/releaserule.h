#pragma once
// The release rule of one installation run: every package carries the release of the first
// package verified in the run, and that release is not lower than the last one this
// installation completed. An equal release passes, so a run can be repeated.

#include "releasetokens.h"

#include <QString>
#include <optional>

class RunRelease {
  public:
    // Reads the installation's state file; a file that cannot be used raises its Failure.
    explicit RunRelease(QString statePath);

    // Verifies the package with VerifyPackage, then raises a Failure naming the package when
    // its release does not fit the run.
    void verify(const QString& packagePath, const QString& publicKey);

    // Records the run's release as the installation's; called at the end of a complete run.
    void recordCompleted() const;

  private:
    void check(const QString& packagePath, quint64 release);

    QString statePath_;
    std::optional<quint64> installed_;
    std::optional<quint64> run_;
};
