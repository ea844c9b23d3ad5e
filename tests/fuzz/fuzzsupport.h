#pragma once
// What every fuzz target shares: the entry point libFuzzer calls, a check that stops the run
// on a broken promise, and a scratch folder on a memory file system where there is one.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Reports the broken promise and aborts, which libFuzzer and the replay both take as a finding.
[[noreturn]] void broken(const char* what, const char* file, int line);

// A folder that lives as long as the process, emptied by the caller between inputs.
const QString& scratch();

void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Removes everything below folder, links not followed, and the folder itself.
void removeTree(const QString& folder);

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzz

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzz::broken(#condition, __FILE__, __LINE__);                                        \
    } while (false)
