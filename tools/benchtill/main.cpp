// tvayarlar-bench-till: stands for the Tavlin program in scripts/bench. At its start it
// appends the time (seconds since the epoch, to the microsecond) and its process id to the file
// that TVBENCH_TILL_LOG names, then waits until it is killed.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main() {
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const char* log = std::getenv("TVBENCH_TILL_LOG");
    if (log == nullptr)
        return 2;
    if (FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%.6f %ld\n", now, static_cast<long>(::getpid()));
        std::fclose(f);
    }
    for (;;)
        ::pause();
}
