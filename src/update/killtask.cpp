#include "killtask.h"

#include "platform/processes.h"

#include <QDir>

#include <algorithm>
#include <chrono>

namespace update {

namespace {

bool sameImageName(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    const auto fold = [](char16_t c) -> char16_t { return c >= u'a' && c <= u'z' ? c - 32 : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a.at(i).unicode()) != fold(b.at(i).unicode()))
            return false;
    return true;
}

bool liesBelow(const QString& image, const QString& folder) {
    if (folder.isEmpty())
        return true;
    const QString prefix = QDir::fromNativeSeparators(folder) + QLatin1Char('/');
    return QDir::fromNativeSeparators(image).startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

bool imageNameMatches(const QString& image, const QString& exeFileName) {
    // A Linux program file is listed by its full path; only its file name counts.
    const QStringView name = QStringView(image).mid(image.lastIndexOf(u'/') + 1);
    const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u':'));
    return sameImageName(name.mid(cut + 1), exeFileName) || sameImageName(name, exeFileName);
}

qint32 KillTask(const QString& exeFileName, const QString& onlyBelow) {
    qint32 result = 0;
    std::vector<platform::HeldProcess> terminated;
    for (const platform::ProcessEntry& entry : platform::listProcesses()) {
        if (entry.image.isEmpty() || !imageNameMatches(entry.image, exeFileName))
            continue;
        platform::HeldProcess process;
        if (platform::HeldProcess::open(entry.id, process)) {
            result = 0;
            continue;
        }
        // The name is read again once the process is held: had the id passed to another
        // process since the listing, that one's name is what is checked.
        const QString image = process.image();
        if (!liesBelow(image, onlyBelow))
            continue;
        if (!imageNameMatches(image, exeFileName) || process.terminate()) {
            result = 0;
            continue;
        }
        result = 1;
        terminated.push_back(std::move(process));
    }
    platform::awaitEnd(terminated, std::chrono::seconds(5));
    return result;
}

} // namespace update
