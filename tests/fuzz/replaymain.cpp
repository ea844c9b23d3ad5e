// Runs a fuzz target once on every file named on the command line (folders are read file by
// file, in name order) without fuzzing, so that any compiler's sanitizer build can replay the
// seeds and the inputs of past findings.

#include "fuzzsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

QStringList inputsOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {}; // a target without past findings has no folder for them
    if (!info.isDir())
        return {path};
    QStringList files;
    for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files, QDir::Name))
        files << f.filePath();
    return files;
}

} // namespace

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const QString& file : inputsOf(QString::fromLocal8Bit(argv[i]))) {
            const QByteArray input = fuzz::readFile(file);
            std::fprintf(stderr, "replaying %s\n", qPrintable(file));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()),
                                   size_t(input.size()));
            ++count;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", count);
    return count > 0 ? 0 : 1;
}
