#include "platform/Process.h"

// Wide.h brings windows.h, whose types psapi.h needs first.
#include "platform/win32/Wide.h"

#include <psapi.h>

namespace corv::platform {

namespace {

long long fileTimeMs(const FILETIME &t)
{
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return (long long)(v.QuadPart / 10000);
}

void (*requestHandler)(int) = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (!requestHandler)
        return FALSE;
    // A window program learns of a log-off or shutdown from its window system as well.
    requestHandler(int(event));
    return TRUE;
}

} // namespace

long long millisecondsSinceProcessStart()
{
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    GetSystemTimeAsFileTime(&now);
    return fileTimeMs(now) - fileTimeMs(created);
}

long long peakMemoryKilobytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return (long long)(counters.PeakWorkingSetSize / 1024);
}

bool processExists(long long pid)
{
    if (pid <= 0)
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        // Another user's process refuses the query: it is there all the same.
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

bool permissionsBypassed()
{
    // An administrator is still refused a read-only file.
    return false;
}

bool watchTerminationRequests(void (*handler)(int request))
{
    requestHandler = handler;
    return SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

void requestOwnTermination()
{
    // As the console's close would: on a thread of its own.
    if (requestHandler)
        CloseHandle(CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                requestHandler(int(CTRL_CLOSE_EVENT));
                return 0;
            },
            nullptr, 0, nullptr));
}

} // namespace corv::platform
