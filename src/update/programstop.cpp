/*
 * Checks, before anything changes, that every running copy of each program in the folder can be
 * reached, and terminates those copies only later. The constructor throws at the first program
 * with a copy it cannot reach. Otherwise it holds each program's processes in order, and
 * terminate, called afterwards, ends them and records which programs had a copy.
 */
#include "programstop.h"

#include "common/failure.h"
#include "platform/fileinfo.h"

namespace update {

namespace {

// Joins the parts with "; ": {a, b} gives "a; b", and an empty list gives an empty Text.
Text joined(const std::vector<Text>& parts) {
    Text all;
    for (const Text& part : parts)
        all = all.isEmpty() ? part : all + Text(QStringLiteral("; ")) + part;
    return all;
}

} // namespace

ProgramStop::ProgramStop(const QStringList& programs, const QString& folder) : folder_(folder) {
    for (const QString& program : programs) {
        RunningCopies copies = findRunningCopies(program, folder);
        if (!copies.unreachable.empty())
            throw Failure(Text::translate("Update",
                                          "The update cannot be installed: the running program "
                                          "\"%1\" cannot be terminated by this user (%2). Close "
                                          "it, or start the update as a user who may end it. No "
                                          "program, library or report template was changed.")
                              .arg(folder + platform::sep() + program, joined(copies.unreachable)));
        held_.emplace_back(program, std::move(copies.processes));
    }
}

void ProgramStop::terminate(RunEvents* events) {
    for (auto& [program, processes] : held_) {
        if (events != nullptr)
            events->terminating(program);
        // Read before processes is moved into terminateAll. A program with no copy still gets the
        // event but is not recorded as terminated.
        const bool running = !processes.empty();
        if (const platform::SysError e = terminateAll(std::move(processes)))
            throw Failure(Text::translate("Update", "The update could not be installed: the "
                                                    "running program \"%1\" could not be "
                                                    "terminated (%2).")
                              .arg(folder_ + platform::sep() + program, e.text()));
        if (running)
            terminated_ << program;
    }
}

} // namespace update
