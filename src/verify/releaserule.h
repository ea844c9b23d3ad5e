#pragma once
// The release rule of one installation run: every package carries the release of the first
// package verified in the run, and that release is not lower than the last one this
// installation completed. An equal release passes, so a run can be repeated.

#include "releasetokens.h"

#include <QString>
#include <optional>

class InputFile;

class RunRelease {
  public:
    // installed: the release of the installation's last complete run, if any.
    explicit RunRelease(std::optional<quint64> installed) : installed_(installed) {}

    // Verifies the package with VerifyPackage, then raises a Failure naming the package when
    // its release does not fit the run.
    void verify(const QString& packagePath, const QString& publicKey);
    void verify(InputFile& package, const QString& publicKey);

    // The release of the packages verified so far; nothing before the first.
    std::optional<quint64> release() const { return run_; }

  private:
    void check(const QString& packagePath, quint64 release);

    std::optional<quint64> installed_;
    std::optional<quint64> run_;
};
