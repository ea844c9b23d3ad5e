#include "killtask.h"

#include "handle_win.h"
#include "imagename.h"

#include <tlhelp32.h>

#include <array>
#include <chrono>
#include <vector>

namespace platform {

namespace {

// Waits until every terminated process has ended or the time is up.
void awaitEnd(const std::vector<win::UniqueHandle>& pending, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    for (const win::UniqueHandle& process : pending) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return;
        ::WaitForSingleObject(process.get(), static_cast<DWORD>(left.count()));
    }
}

QString entryName(const PROCESSENTRY32W& entry) {
    qsizetype length = 0;
    while (length < MAX_PATH && entry.szExeFile[length] != L'\0')
        ++length;
    return QString::fromWCharArray(entry.szExeFile, length);
}

// The name of the program that the handle's process runs, read once the handle holds it.
QString imageNameOf(HANDLE process) {
    std::array<wchar_t, 32768> path{};
    auto size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size))
        return {};
    return QString::fromWCharArray(path.data(), size);
}

} // namespace

qint32 KillTask(const QString& exeFileName) {
    qint32 result = 0;
    std::vector<win::UniqueHandle> terminated;
    {
        const win::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot.valid())
            return 0;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
             more = ::Process32NextW(snapshot.get(), &entry)) {
            if (!imageNameMatches(entryName(entry), exeFileName))
                continue;
            // The name is read again once the handle holds the process: had the id passed to
            // another process since the snapshot, that one's name is what is checked.
            win::UniqueHandle process(
                ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                              FALSE, entry.th32ProcessID));
            if (!process.valid() || !imageNameMatches(imageNameOf(process.get()), exeFileName)) {
                result = 0;
                continue;
            }
            result = ::TerminateProcess(process.get(), 0) ? 1 : 0;
            if (result != 0)
                terminated.push_back(std::move(process));
        }
    }
    awaitEnd(terminated, std::chrono::seconds(5));
    return result;
}

} // namespace platform
