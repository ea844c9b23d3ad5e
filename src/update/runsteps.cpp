/*
 * RunSteps builds every path from the working folder plus a package's name or staging folder,
 * fetches the package and its signature, then on a worker thread opens the package once, verifies
 * it, extracts all of it through the run's archive reader and keeps the list of extracted files.
 * installs() and installsAll() turn that list into the release's files, each pairing a staged
 * source with its target below the installation folder and, optionally, a program. release() only
 * reflects packages that checkAndUnpack() has verified.
 */
#include "runsteps.h"

#include "common/failure.h"
#include "common/runvalues.h"
#include "config/installstate.h"
#include "files/inputfile.h"
#include "installationfolder.h"
#include "log/runlog.h"
#include "platform/fileinfo.h"
#include "updatehost.h"
#include "verify/packageverification.h"

#include <optional>

namespace update {

namespace {

// The package stays open no longer than its step: Windows keeps it from being removed or
// replaced while it is.
class ClosedAtEnd {
  public:
    // Holds only a reference: the reader belongs to the run's context and outlives this guard.
    explicit ClosedAtEnd(I7zInArchive& reader) : reader_(reader) {}
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;
    ~ClosedAtEnd() { reader_.CloseArchive(); }

  private:
    I7zInArchive& reader_;
};

// Falls back to "unknown" so that the check's log line can still be written when the key does not
// parse.
QString keyIdOf(const QString& publicKey) {
    try {
        return publicKeyIdText(parsePublicKey(publicKey));
    } catch (const Failure&) {
        return QStringLiteral("unknown");
    }
}

} // namespace

// The installed release is read once, here, and then updated by each verification through
// release_.
RunSteps::RunSteps(UpdateRunContext& context)
    : c_(context), window_(context.window), release_(readInstalledRelease(context.statePath)) {}

QString RunSteps::here() {
    return installationFolder();
}

QString RunSteps::packagePath(const FetchedPackage& p) const {
    return c_.values.UpdateDir + platform::sep() + p.name;
}

QString RunSteps::stagingPath(const FetchedPackage& p) const {
    // Ends with a separator, so a file name can be appended directly, as installs() does.
    return c_.values.UpdateDir + platform::sep() + p.staging + platform::sep();
}

void RunSteps::status(const char* text) {
    c_.window.setStatusText(QString::fromUtf8(text));
}

void RunSteps::download(const FetchedPackage& p) {
    const QString signature = QStringLiteral(".minisig");
    // The signature's URL and local path are the package's with ".minisig" appended, so the two
    // files lie side by side.
    c_.host.DownloadFile(c_.values.BaseUrl + p.name, packagePath(p), fetchlimit::package,
                         Durability::Scratch);
    c_.host.DownloadFile(c_.values.BaseUrl + p.name + signature, packagePath(p) + signature,
                         fetchlimit::signature, Durability::Scratch);
}

// Whatever writes the working folder meanwhile, what is checked is what is unpacked: the
// signature check, the header pass and the engine all read the one open file.
void RunSteps::checkAndUnpack(FetchedPackage& p) {
    // Captures by reference; runServingWindow() returns only after the work ends, so p and this
    // stay valid, and a Failure thrown inside comes back out of done.get() to the caller.
    runServingWindow(window_, [&] {
        std::optional<InputFile> package;
        // The package is opened inside the check, so a package that cannot be opened is also
        // logged as refused.
        check(p, [&] {
            package.emplace(packagePath(p), InputFile::Sharing::readersOnly);
            if (c_.events != nullptr)
                c_.events->packageOpened(package->path());
            release_.verify(*package, c_.publicKey);
        });
        // Built before OpenArchive(), so the reader is closed however opening or extracting ends.
        const ClosedAtEnd closed{*c_.Arch};
        // Reached only when check() returned, so package has been emplaced.
        c_.Arch->OpenArchive(std::move(*package));
        c_.Arch->ExtractAllTo(stagingPath(p));
        // Extracted names use "/" between the parts, which installsAll() turns into the system
        // separator.
        p.files = c_.Arch->ExtractedFiles();
    });
}

// Runs checking, with the check's line in the run's log.
void RunSteps::check(const FetchedPackage& p, const std::function<void()>& checking) {
    // Computed before checking, so the refused and the accepted line name the same key.
    const QString key = QStringLiteral("key ID %1").arg(keyIdOf(c_.publicKey));
    try {
        checking();
    } catch (const Failure& f) {
        runlog::event(QStringLiteral("package check: %1, %2: refused: %3")
                          .arg(p.name, key, f.text().english()));
        // Rethrows the same Failure, so the caller sees the check's own reason.
        throw;
    }
    // A release that is not known is logged as 0.
    runlog::event(QStringLiteral("package check: %1, release %2, %3: accepted")
                      .arg(p.name, QString::number(release_.release().value_or(0)), key));
}

void RunSteps::installs(const FetchedPackage& p, const char* name, const char* program) {
    const QString file = QLatin1String(name);
    // Matches the whole extracted name, so only a file at the package's root counts.
    if (!p.files.contains(file))
        throw Failure(Text::translate("Update", "Package \"%1\" does not hold \"%2\", which it "
                                                "installs")
                          .arg(packagePath(p), file));
    // An empty program stands for none.
    files_.push_back(
        {stagingPath(p) + file, file, program != nullptr ? QLatin1String(program) : QString()});
}

void RunSteps::installsAll(const FetchedPackage& p, const QString& folder) {
    for (const QString& file : p.files)
        files_.push_back({stagingPath(p) + QString(file).replace(QLatin1Char('/'), platform::sep()),
                          folder + QLatin1Char('/') + file, QString()});
}

} // namespace update
