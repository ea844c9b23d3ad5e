#pragma once
// The steps that the stages of an installation run are made of: fetching a package and its
// signature, checking and unpacking it, terminating the programs that it replaces, and
// copying its files over the installation's. Work on whole files runs on a worker thread
// while the window is served (runservingwindow.h).

#include "runservingwindow.h"
#include "updaterun.h"
#include "verify/releaserule.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace update {

// One package of the current stage, and how far it came in this run.
struct StagePackage {
    explicit StagePackage(const char* packageName) : name(QLatin1String(packageName)) {}
    QString name;
    bool installable = false; // verified and extracted whole in this run
    QStringList notInstalled{};
};

class RunSteps {
  public:
    // Reads the installation's release from the state file.
    explicit RunSteps(UpdateRunContext& context);

    void status(const char* text);
    void messages() { window_.processMessages(); }

    // The package, then its signature beside it.
    void download(const StagePackage& p);
    // Checked before it is opened; installable only once all of it is in place.
    void unpackInto(StagePackage& p, const QString& folder);
    void close();
    // A program is stopped only for a replacement that is ready to take its place.
    void terminate(const StagePackage& p, const char* exe);
    // Files of the working folder copied over the installation's in one step: all written,
    // then all flushed, then all renamed into place. Nothing for a package not installable.
    void copy(StagePackage& p, const QStringList& sourceNames, const QStringList& destinationNames);
    // Files of the same name at the root of the working folder and of the installation.
    void copy(StagePackage& p, std::initializer_list<const char*> names);
    // Raises the failure that names every file of the package that was not installed.
    static void reportNotInstalled(const StagePackage& p);

    // The release of the packages verified so far.
    [[nodiscard]] const RunRelease& release() const { return release_; }
    // The installation folder, read afresh.
    static QString here();

  protected:
    UpdateRunContext& c_;

  private:
    [[nodiscard]] QString packagePath(const StagePackage& p) const;

    ServedWindow window_;
    RunRelease release_;
};

} // namespace update
