// Idle processors on Linux: the processors of the program's affinity mask, and the tasks the
// kernel counts as running or ready to run at this moment (the fourth field of /proc/loadavg,
// "running/total"), the reading thread among them.
#include "ov/image/idle_processors.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace ov::detail {

namespace {

int processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Tasks running or ready to run, the caller included; -1 when unknown.
int runnable_tasks()
{
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    // "0.52 0.58 0.59 3/467 12345"
    const char* p = text;
    for (int field = 0; field < 3; ++field) {
        while (*p && *p != ' ')
            ++p;
        while (*p == ' ')
            ++p;
    }
    char* end = nullptr;
    const long running = std::strtol(p, &end, 10);
    return end != p && *end == '/' && running > 0 ? int(running) : -1;
}

} // namespace

int idle_processor_count()
{
    const int count = processors();
    const int runnable = runnable_tasks();
    if (runnable < 0)
        return count;
    return std::clamp(count - (runnable - 1), 0, count);
}

} // namespace ov::detail
