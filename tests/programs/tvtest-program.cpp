// Stands for an installed program in whole-run tests. Copies of it run under the names of the
// Tavlin programs, so that they are terminated by name like the real ones. At its start it
// appends its process id to the file named after its executable in the folder given by
// TVTEST_MARKERS (or the current folder), then idles until it is killed. Bytes appended to a
// copy mark it as old or new without changing what it does. With "--hold FILE" it first opens
// FILE for reading and keeps it open, sharing it with readers and with renaming or removing, and
// on Windows maps it too, as a program holds a library that it has loaded: the file can then be
// renamed, but not replaced, and its name stays until the holder ends. It notes its start only
// then. With "--private" (Linux) it keeps its program file from other processes of its user, as
// a process of another user or with higher rights has it.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <climits>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

std::string ownFileName() {
#ifdef _WIN32
    char exe[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path = n > 0 ? std::string(exe, n) : std::string("unknown");
    return path.substr(path.find_last_of("\\/") + 1);
#else
    char exe[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = n > 0 ? std::string(exe, std::size_t(n)) : std::string("unknown");
    return path.substr(path.rfind('/') + 1);
#endif
}

long ownId() {
#ifdef _WIN32
    return ::_getpid();
#else
    return ::getpid();
#endif
}

// The open file, never closed: the process holds it until it ends.
bool hold(const char* path) {
#ifdef _WIN32
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), size);
    const HANDLE file =
        ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    return mapping != nullptr && ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) != nullptr;
#else
    static std::ifstream held(path, std::ios::binary);
    return held.is_open();
#endif
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--hold" && !hold(argv[2]))
        return 1;
#ifndef _WIN32
    if (argc == 2 && std::string(argv[1]) == "--private" && ::prctl(PR_SET_DUMPABLE, 0) != 0)
        return 1;
#endif
    const char* folder = std::getenv("TVTEST_MARKERS");
    std::ofstream(std::string(folder != nullptr ? folder : ".") + "/" + ownFileName(),
                  std::ios::app)
        << ownId() << '\n';
    std::this_thread::sleep_for(std::chrono::minutes(10));
    return 0;
}
