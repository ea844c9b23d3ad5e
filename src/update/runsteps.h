#pragma once
// The steps of the first phase of an installation run: fetching a package and its signature,
// checking it and unpacking it into a staging folder of its own, and noting the files of the
// release that it holds. Nothing installed changes in this phase. Work on whole files runs on a
// worker thread while the window is served (runservingwindow.h).

#include "preparation.h"
#include "runservingwindow.h"
#include "updaterun.h"
#include "verify/releaserule.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace update {

// One package of the run: where it is unpacked, and the files that it holds.
struct FetchedPackage {
    FetchedPackage(const char* packageName, const char* stagingFolder)
        : name(QLatin1String(packageName)), staging(QLatin1String(stagingFolder)) {}
    QString name;
    QString staging;        // below the working folder
    QStringList files = {}; // as its extraction placed them
};

class RunSteps {
  public:
    // Reads the installation's release from the state file.
    explicit RunSteps(UpdateRunContext& context);

    void status(const char* text);
    void messages() { window_.processMessages(); }

    // The package, then its signature beside it.
    void download(const FetchedPackage& p);
    // Opens the package once and, through that one handle, checks it and unpacks all of it.
    void checkAndUnpack(FetchedPackage& p);
    // The release installs the file name at the package's root as the installation's file of
    // that name, terminating program to replace it; a package without it fails.
    void installs(const FetchedPackage& p, const char* name, const char* program = nullptr);
    // The release installs every file of the package below the installation's folder.
    void installsAll(const FetchedPackage& p, const QString& folder);
    // The package's status text of the swap, shown there in the order of the packages.
    void swapStatus(const char* text) { swapStatuses_ << QString::fromUtf8(text); }

    // The release of the packages verified so far.
    [[nodiscard]] const RunRelease& release() const { return release_; }
    [[nodiscard]] const std::vector<ReleaseFile>& releaseFiles() const { return files_; }
    [[nodiscard]] const QStringList& swapStatuses() const { return swapStatuses_; }
    [[nodiscard]] ServedWindow& window() { return window_; }
    // The installation folder, read afresh.
    static QString here();

  protected:
    UpdateRunContext& c_;

  private:
    [[nodiscard]] QString packagePath(const FetchedPackage& p) const;
    [[nodiscard]] QString stagingPath(const FetchedPackage& p) const;
    void check(const FetchedPackage& p, const std::function<void()>& checking);

    ServedWindow window_;
    RunRelease release_;
    std::vector<ReleaseFile> files_;
    QStringList swapStatuses_;
};

} // namespace update
