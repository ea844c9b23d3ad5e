#pragma once
// The programs whose files a swap replaces, stopped for it. Every running copy of each, in the
// installation folder, is found and held first, so that one that cannot be terminated stops
// the swap before anything has changed; they are terminated only then, program by program.

#include "killtask.h"
#include "runevents.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace update {

class ProgramStop {
  public:
    // Raises a Failure naming the program and the reason when one of its copies cannot be held
    // or may not be terminated by this user.
    ProgramStop(const QStringList& programs, const QString& folder);

    // Terminates them, telling events first of each program. Raises a Failure naming the
    // program whose copy refused.
    void terminate(RunEvents* events);

    // Whether a running copy of program has been terminated here.
    [[nodiscard]] bool terminated(const QString& program) const {
        return terminated_.contains(program);
    }

  private:
    QString folder_;
    std::vector<std::pair<QString, std::vector<platform::HeldProcess>>> held_;
    QStringList terminated_;
};

} // namespace update
