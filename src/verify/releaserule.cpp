/*
 * Checks each package's signed release against the run: both overloads verify the package first,
 * then hand its release to check together with the package's path.
 */
#include "releaserule.h"

#include "common/failure.h"
#include "files/inputfile.h"
#include "packageverification.h"

void RunRelease::verify(const QString& packagePath, const QString& publicKey) {
    check(packagePath, VerifyPackage(packagePath, publicKey).release);
}

void RunRelease::verify(InputFile& package, const QString& publicKey) {
    check(package.path(), VerifyPackage(package, publicKey).release);
}

// run_ is set only after both tests pass, so a refused first package leaves release() empty. With
// installed release 7, a first package of 8 fixes the run at 8, and a later package of 7 is then
// refused as a mismatch.
void RunRelease::check(const QString& packagePath, quint64 release) {
    const auto refuse = [&](const Text& why) {
        throw Failure(Text::translate("Verify", "Package \"%1\" failed verification: %2")
                          .arg(packagePath, why));
    };
    if (run_ && release != *run_)
        refuse(Text::translate("Verify",
                               "it belongs to release %1, but this run installs release %2; "
                               "packages of different releases are never installed together")
                   .arg(release)
                   .arg(*run_));
    if (installed_ && release < *installed_)
        refuse(Text::translate("Verify",
                               "its release %1 is older than release %2, which this installation "
                               "already has")
                   .arg(release)
                   .arg(*installed_));
    run_ = release;
}
