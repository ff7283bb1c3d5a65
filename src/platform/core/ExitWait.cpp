#include "platform/core/ExitWait.h"

#include "platform/core/HugePages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

// Plain system calls only: this runs while the process ends, when Qt's own
// objects may already be gone. Qt names a thread after its class or its
// object's name, cut to the 15 characters Linux keeps.
bool threadNamed(const char* name)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return false;
    const size_t length = std::strlen(name);
    bool found = false;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", entry->d_name);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char comm[32] = {};
        const ssize_t n = read(fd, comm, sizeof comm - 1);
        close(fd);
        if (n > 0 && std::strncmp(comm, name, length) == 0) {
            found = true;
            break;
        }
    }
    closedir(tasks);
    return found;
}

} // namespace

bool QtDbusThreadRunning() { return threadNamed("QDBusConnection"); }
bool QtPooledThreadRunning() { return threadNamed("Thread (pooled)"); }

namespace {

void WaitForQtThreads()
{
    for (int waited = 0; waited < 2000 && (QtDbusThreadRunning() || QtPooledThreadRunning()); ++waited) {
        const timespec millisecond{0, 1000000};
        nanosleep(&millisecond, nullptr);
    }
}

} // namespace

void WaitForQtThreadsAtExit(bool always)
{
    if (always || AddressSanitizerBuild) std::atexit(WaitForQtThreads);
}
