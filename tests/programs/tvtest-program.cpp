// Stands for an installed program in whole-run tests. Copies of it run under the names of the
// Tavlin programs, so that they are terminated by name like the real ones. At its start it
// appends its process id to the file named after its executable in the folder given by
// TVTEST_MARKERS (or the current folder), then idles until it is killed. Bytes appended to a
// copy mark it as old or new without changing what it does.

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

int main() {
    char exe[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string name = n > 0 ? std::string(exe, std::size_t(n)) : std::string("unknown");
    name = name.substr(name.rfind('/') + 1);
    const char* folder = std::getenv("TVTEST_MARKERS");
    std::ofstream(std::string(folder != nullptr ? folder : ".") + "/" + name, std::ios::app)
        << ::getpid() << '\n';
    for (int i = 0; i < 600; ++i)
        ::sleep(1);
    return 0;
}
