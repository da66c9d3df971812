#pragma once

namespace corv::platform {

/** Milliseconds since this process started, or -1 where the system cannot tell. */
long long millisecondsSinceProcessStart();

/** The process's memory high-water mark (resident set, working set on Windows) in KB, or -1. */
long long peakMemoryKilobytes();

/** Whether a process of that id runs on this machine (false for ids <= 0). */
bool processExists(long long pid);

/** Whether this process passes by file permissions (root on POSIX); tests need to know. */
bool permissionsBypassed();

/**
 * Calls `handler` with the request's number when the system asks the program to end (SIGINT,
 * SIGTERM, SIGHUP; on Windows Ctrl+C, closing the console, logging off, shutting down). The
 * handler runs on a thread of its own. Call before any other thread starts. False when the
 * requests could not be taken over.
 */
bool watchTerminationRequests(void (*handler)(int request));

/** Asks this process to end as the system would (SIGTERM to the process); for tests. */
void requestOwnTermination();

} // namespace corv::platform
