/*
 * Finds and terminates the running copies of a program. findRunningCopies() walks the process list
 * and matches each image name. It holds each matching process, checks its name and place again on
 * the held process, and sorts it into those this user may terminate and those it cannot reach.
 * terminateAll() ends the held processes and waits for them. KillTask() runs both steps over every
 * folder and folds the outcome into 1 or 0.
 */
#include "killtask.h"

#include "log/runlog.h"
#include "platform/fileinfo.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace update {

namespace {

bool sameImageName(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    // Only ASCII a to z are folded, by subtracting 32, so "setup.exe" matches "SETUP.EXE", while
    // any other letter must match exactly.
    const auto fold = [](char16_t c) -> char16_t { return c >= u'a' && c <= u'z' ? c - 32 : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a.at(i).unicode()) != fold(b.at(i).unicode()))
            return false;
    return true;
}

enum class Place { inside, elsewhere, unknown };

// Where the program file lies: a system that lists only its name (Linux, for another user's
// process) does not tell.
Place placeOf(const QString& image, const QString& folder) {
    // An empty folder stands for any folder, so every match counts as inside.
    if (folder.isEmpty())
        return Place::inside;
    // An image without a separator is a bare name, and its folder cannot be known.
    if (!std::any_of(image.begin(), image.end(), platform::isSeparator))
        return Place::unknown;
    return platform::isSameFolder(QFileInfo(image).path(), folder) ? Place::inside
                                                                   : Place::elsewhere;
}

Text unreachable(qint64 id, const Text& reason) {
    return Text::translate("Update", "process %1: %2").arg(id, reason);
}

void logTermination(const QString& image, const platform::HeldProcess& process,
                    const QString& result) {
    runlog::event(QStringLiteral("termination: %1, process %2: %3")
                      .arg(image, QString::number(process.id()), result));
}

} // namespace

bool imageNameMatches(const QString& image, const QString& exeFileName) {
    // A Linux program file is listed by its full path; only its file name counts.
    const QStringView name = QStringView(image).mid(image.lastIndexOf(u'/') + 1);
    // For "C:\prog\app.exe" the cut falls after the last "\", which leaves "app.exe". With neither
    // character present the cut is -1 and the whole name is compared.
    const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u':'));
    return sameImageName(name.mid(cut + 1), exeFileName) || sameImageName(name, exeFileName);
}

RunningCopies findRunningCopies(const QString& exeFileName, const QString& folder) {
    using platform::HeldProcess;
    RunningCopies found;
    for (const platform::ProcessEntry& entry : platform::listProcesses()) {
        if (entry.image.isEmpty() || !imageNameMatches(entry.image, exeFileName))
            continue;
        HeldProcess process;
        if (const platform::SysError e = HeldProcess::open(entry.id, process)) {
            // A process that ended between the listing and the open is simply gone, not
            // unreachable.
            if (!HeldProcess::isNoSuchProcess(e))
                found.unreachable.push_back(unreachable(entry.id, Text(e.text())));
            continue;
        }
        // The name is read again once the process is held: had the id passed to another
        // process since the listing, that one's name is what is checked. One that has ended
        // holds no file, though its parent may not have collected it yet.
        const QString image = process.image();
        if (process.hasEnded() || !imageNameMatches(image, exeFileName))
            continue;
        const Place place = placeOf(image, folder);
        // A copy that runs from another folder is left running.
        if (place == Place::elsewhere)
            continue;
        if (place == Place::unknown) {
            found.unreachable.push_back(unreachable(
                entry.id, Text::translate("Update", "its program file cannot be read")));
            continue;
        }
        // A process that is held but may not be terminated counts as unreachable, so the caller
        // knows a copy stays.
        if (const platform::SysError e = process.mayTerminate()) {
            if (!HeldProcess::isNoSuchProcess(e))
                found.unreachable.push_back(unreachable(entry.id, Text(e.text())));
            continue;
        }
        found.processes.push_back(std::move(process));
    }
    return found;
}

platform::SysError terminateAll(std::vector<platform::HeldProcess> processes) {
    platform::SysError refused;
    std::vector<platform::HeldProcess> ending;
    for (platform::HeldProcess& process : processes) {
        const QString image = process.image();
        if (const platform::SysError e = process.terminate()) {
            const bool ended = process.hasEnded();
            // Only the first refusal is kept. A terminate that failed because the process had
            // already ended is not a refusal.
            if (!refused && !ended)
                refused = e;
            logTermination(image, process,
                           ended ? QStringLiteral("had ended already")
                                 : QStringLiteral("refused (%1)").arg(e.text()));
            continue;
        }
        logTermination(image, process, QStringLiteral("terminated"));
        ending.push_back(std::move(process));
    }
    // Processes still running after the wait are only logged, not returned as refused.
    platform::awaitEnd(ending, std::chrono::seconds(5));
    for (const platform::HeldProcess& process : ending)
        if (!process.hasEnded())
            logTermination(process.image(), process, QStringLiteral("still running 5 s later"));
    return refused;
}

qint32 KillTask(const QString& exeFileName) {
    RunningCopies copies = findRunningCopies(exeFileName, {});
    const bool any = !copies.processes.empty();
    const bool refused = terminateAll(std::move(copies.processes)).failed();
    // Two copies that are both terminated give 1. No copy, or one terminated copy beside an
    // unreachable one, gives 0.
    return any && !refused && copies.unreachable.empty() ? 1 : 0;
}

} // namespace update
