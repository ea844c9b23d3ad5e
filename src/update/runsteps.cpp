#include "runsteps.h"

#include "common/failure.h"
#include "common/runvalues.h"
#include "config/installstate.h"
#include "installationfolder.h"
#include "killtask.h"
#include "platform/filecopy.h"
#include "platform/fileinfo.h"
#include "updatehost.h"

namespace update {

RunSteps::RunSteps(UpdateRunContext& context)
    : c_(context), window_(context.window), release_(readInstalledRelease(context.statePath)) {}

QString RunSteps::here() {
    return installationFolder();
}

QString RunSteps::packagePath(const StagePackage& p) const {
    return c_.values.UpdateDir + platform::sep() + p.name;
}

void RunSteps::status(const char* text) {
    c_.window.setStatusText(QString::fromUtf8(text));
}

void RunSteps::download(const StagePackage& p) {
    const QString signature = QStringLiteral(".minisig");
    c_.host.DownloadFile(c_.values.BaseUrl + p.name, packagePath(p), fetchlimit::package,
                         Durability::Scratch);
    c_.host.DownloadFile(c_.values.BaseUrl + p.name + signature, packagePath(p) + signature,
                         fetchlimit::signature, Durability::Scratch);
}

void RunSteps::unpackInto(StagePackage& p, const QString& folder) {
    runServingWindow(window_, [&] {
        release_.verify(packagePath(p), c_.publicKey);
        c_.Arch->OpenArchive(packagePath(p));
        c_.Arch->ExtractAllTo(folder);
    });
    p.installable = true;
}

void RunSteps::close() {
    c_.Arch->CloseArchive();
}

void RunSteps::terminate(const StagePackage& p, const char* exe) {
    if (p.installable)
        runServingWindow(window_,
                         [&] { (void)KillTask(QString::fromLatin1(exe), c_.terminationFolder); });
}

void RunSteps::copy(StagePackage& p, const QStringList& sourceNames,
                    const QStringList& destinationNames) {
    if (!p.installable)
        return;
    std::vector<platform::FileCopy> copies;
    for (qsizetype i = 0; i < sourceNames.size(); ++i)
        copies.push_back({c_.values.UpdateDir + sourceNames[i], here() + destinationNames[i]});
    runServingWindow(window_, [&] { platform::copyFilesReplacing(copies); });
    for (const platform::FileCopy& c : copies)
        if (c.result)
            p.notInstalled << QStringLiteral("%1 (%2)").arg(c.destination, c.result.text());
}

void RunSteps::copy(StagePackage& p, std::initializer_list<const char*> names) {
    QStringList paths;
    for (const char* name : names)
        paths << platform::sep() + QLatin1String(name);
    copy(p, paths, paths);
}

void RunSteps::reportNotInstalled(const StagePackage& p) {
    if (!p.notInstalled.isEmpty())
        throw Failure(QStringLiteral("The update from %1 could not be installed completely. "
                                     "Not installed: %2")
                          .arg(p.name, p.notInstalled.join(QStringLiteral("; "))));
}

} // namespace update
