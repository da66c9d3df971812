#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iterator>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace corv::platform {

long long millisecondsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the program's name, which may hold spaces; the start time is the 22nd.
    std::size_t pos = text.rfind(')');
    if (pos == std::string::npos)
        return -1;
    long long start = -1;
    for (int field = 3; field <= 22 && pos != std::string::npos; ++field) {
        pos = text.find(' ', pos + 1);
        if (field == 22 && pos != std::string::npos)
            start = std::stoll(text.substr(pos + 1));
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const long long ticks = sysconf(_SC_CLK_TCK);
    if (start < 0 || ticks <= 0)
        return -1;
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000 - start * 1000LL / ticks;
}

long long peakMemoryKilobytes()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return usage.ru_maxrss;
}

bool processExists(long long pid)
{
    if (pid <= 0)
        return false;
    // Another user's process answers EPERM: it is there all the same.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

bool permissionsBypassed()
{
    return ::geteuid() == 0;
}

bool watchTerminationRequests(void (*handler)(int request))
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, sig);
    // Blocked in this thread and every thread it starts later; one thread waits for them.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return false;
    std::thread([set, handler] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) == 0)
                handler(sig);
        }
    }).detach();
    return true;
}

void requestOwnTermination()
{
    // To the process, not to this thread, where it is blocked: the waiting thread takes it.
    ::kill(::getpid(), SIGTERM);
}

} // namespace corv::platform
