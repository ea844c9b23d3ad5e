/*
 * Lists, holds, ends and waits for processes through the Windows API. listProcesses reads a
 * Toolhelp snapshot. open() takes a handle with the rights to terminate, to query limited
 * information and to wait. image(), terminate(), hasEnded() and awaitEnd() all act through that
 * handle, so they need a successful open() first. The handle is closed by the CloseHandle deleter
 * when the HeldProcess goes.
 */
#include "processes.h"

#include "handle_win.h"

#include <tlhelp32.h>

#include <array>

namespace platform {

void HeldProcess::CloseHandle::operator()(void* handle) const {
    ::CloseHandle(handle);
}

std::vector<ProcessEntry> listProcesses() {
    std::vector<ProcessEntry> processes;
    const win::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        // szExeFile is counted up to its terminator but no further than MAX_PATH, so the name
        // never reaches past the array.
        qsizetype length = 0;
        while (length < MAX_PATH && entry.szExeFile[length] != L'\0')
            ++length;
        processes.push_back(
            {qint64(entry.th32ProcessID), QString::fromWCharArray(entry.szExeFile, length)});
    }
    return processes;
}

SysError HeldProcess::open(qint64 id, HeldProcess& out) {
    HANDLE process =
        ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                      static_cast<DWORD>(id));
    if (process == nullptr)
        return SysError::last();
    out.id_ = id;
    out.handle_.reset(process);
    return {};
}

bool HeldProcess::isNoSuchProcess(SysError error) {
    // A failure of open() with ERROR_INVALID_PARAMETER is taken as the id having no process.
    return error.code() == ERROR_INVALID_PARAMETER;
}

// Read through the handle itself: the name is that of the held process, whatever the id.
QString HeldProcess::image() const {
    std::array<wchar_t, 32768> path{};
    auto size = static_cast<DWORD>(path.size());
    // On success size is set to the characters written, not counting the terminator, which is the
    // length then given to fromWCharArray.
    if (!::QueryFullProcessImageNameW(handle_.get(), 0, path.data(), &size))
        return {};
    return QString::fromWCharArray(path.data(), size);
}

// The hold was granted with the right to terminate, or not at all.
SysError HeldProcess::mayTerminate() const {
    return {};
}

SysError HeldProcess::terminate() const {
    return ::TerminateProcess(handle_.get(), 1) ? SysError() : SysError::last();
}

bool HeldProcess::hasEnded() const {
    // A zero timeout only polls: WAIT_OBJECT_0 means the process handle is signalled, so the
    // process has ended.
    return ::WaitForSingleObject(handle_.get(), 0) == WAIT_OBJECT_0;
}

void awaitEnd(std::vector<HeldProcess>& processes, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    // Each process is waited on in turn with the time still left; with a limit of 1000 ms and the
    // first ending after 300 ms, about 700 ms remain for the rest. The vector is left unchanged.
    for (const HeldProcess& p : processes) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Once the deadline has passed, the remaining processes are not waited on.
        if (left.count() <= 0)
            return;
        ::WaitForSingleObject(p.handle_.get(), static_cast<DWORD>(left.count()));
    }
}

} // namespace platform
