#pragma once
// Ending the running copies of a program before its file is replaced.

#include <QString>

namespace update {

// The rule for naming a program: the listed image's file name (after its last "/"), or the
// part of it after its last "\" or ":", equals exeFileName, ASCII letters compared without
// case, as Windows compares file names.
bool imageNameMatches(const QString& image, const QString& exeFileName);

// Terminates every process whose program file matches exeFileName and waits up to five
// seconds for them to end. The answer is that of the last match: 1 when it was terminated, 0
// when it could not be (or there was none). With onlyBelow, only programs whose file lies in
// that folder or below it count: a test run leaves the programs of another run alone.
qint32 KillTask(const QString& exeFileName, const QString& onlyBelow = {});

} // namespace update
