// The platform layer's own checks, in plain C++ so that the Windows build runs them too.
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Locale.h"
#include "platform/Process.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;
using namespace corv::platform;

namespace {

// Counts failed checks over the whole run; main() compares it before and after each test to tell
// which one failed.
int failures = 0;

// Reports a failure and carries on, so one run shows every broken check. The do-while makes the
// macro a single statement, usable in an if without braces.
#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::printf("FAIL %s:%d: %s\n", __FILE__, __LINE__, #cond);                            \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

std::string utf8(const fs::path &p)
{
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// Goes through u8string because a path made from plain char would be read in the ANSI code page on
// Windows.
fs::path fromUtf8(const std::string &s)
{
    return fs::path(std::u8string(s.begin(), s.end()));
}

/** A fresh folder of its own, removed at the end. */
struct TempDir
{
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("corv-platform-" + std::to_string(std::rand()) + "-" +
                                            std::to_string(millisecondsSinceProcessStart()));
        fs::create_directories(path);
    }
    ~TempDir()
    {
        // The overload with an error code reports a failed removal there instead of throwing,
        // which in a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string &name) const { return utf8(path / fromUtf8(name)); }
};

std::string contents(const std::string &file)
{
    std::ifstream in(fromUtf8(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put(const std::string &file, const std::string &text)
{
    // The temporary stream is closed at the end of this statement, so the text can be read back at
    // once. Binary mode keeps line ends, and with them the sizes checked later, the same on
    // Windows.
    std::ofstream(fromUtf8(file), std::ios::binary) << text;
}

void newFileWritesFlushesAndNeverOpensAnOldOne()
{
    TempDir dir;
    for (const std::string name : {"plain.txt", "Мастерская настройки.ini"}) {
        const std::string path = dir.file(name);
        OutputFile f;
        // An Error counts as true when something went wrong, so a negated call in these checks
        // means success.
        CHECK(!f.create(path));
        CHECK(f.isOpen());
        const std::string text(100000, 'x');
        CHECK(!f.write(text.data(), text.size()));
        CHECK(!f.flush());
        CHECK(!f.close());
        CHECK(!f.isOpen());
        CHECK(contents(path) == text);

        // Creating over an existing file must fail and leave its 100000 bytes untouched, not cut
        // it to nothing first.
        OutputFile again;
        const Error e = again.create(path);
        CHECK(e.kind == Failure::Exists);
        CHECK(!e.text.empty());
        CHECK(contents(path) == text);
    }
    OutputFile lost;
    CHECK(lost.create(dir.file("no such folder/x")).kind == Failure::NotFound);
}

void appendsAndCutsBack()
{
    TempDir dir;
    const std::string path = dir.file("Basemover.log");
    put(path, "line 1\r\n");
    OutputFile f;
    CHECK(!f.openForAppend(path));
    // The size includes what was in the file before: six characters and CRLF make 8, and the
    // second line brings it to 16.
    CHECK(f.size() == 8);
    CHECK(!f.write("line 2\r\n", 8));
    CHECK(!f.flush());
    CHECK(f.size() == 16);
    // A failed append is cut off again; the next one still goes to the end.
    CHECK(!f.write("half", 4));
    // Four more bytes make 20; cutting back to 16 removes exactly those. The next write must land
    // at 16 and not at the old position 20, which would leave a gap.
    CHECK(!f.truncate(16));
    CHECK(!f.write("line 3\r\n", 8));
    CHECK(!f.close());
    CHECK(contents(path) == "line 1\r\nline 2\r\nline 3\r\n");
    OutputFile fresh;
    CHECK(!fresh.openForAppend(dir.file("new.log")));
    CHECK(fresh.size() == 0);
}

void renames()
{
    struct Case
    {
        const char *name;
        bool targetExists;
        bool replacing;
        Failure expected;
        const char *targetAfter;
    };
    const std::vector<Case> cases = {
        {"no-replace onto a free name", false, false, Failure::None, "new"},
        {"no-replace onto a file", true, false, Failure::Exists, "old"},
        {"replacing onto a free name", false, true, Failure::None, "new"},
        {"replacing onto a file", true, true, Failure::None, "new"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const std::string from = dir.file("ёлка.tmp");
        const std::string to = dir.file("ёлка.txt");
        put(from, "new");
        if (c.targetExists)
            put(to, "old");
        const Error e = c.replacing ? renameReplacing(from, to) : renameNoReplace(from, to);
        // All rows share the same CHECK lines, so the name of the case is printed to tell them
        // apart.
        if (e.kind != c.expected)
            std::printf("case: %s (%s)\n", c.name, e.text.c_str());
        CHECK(e.kind == c.expected);
        CHECK(contents(to) == c.targetAfter);
        // A refused rename leaves the new file where it was.
        CHECK(fs::exists(fromUtf8(from)) == (c.expected != Failure::None));
        syncFolderOf(to);
    }
    TempDir dir;
    CHECK(renameNoReplace(dir.file("missing"), dir.file("b")).kind == Failure::NotFound);
    CHECK(removeFile(dir.file("missing")).kind == Failure::NotFound);
}

void locksExcludeEachOther()
{
    TempDir dir;
    const std::string lockPath = dir.file(".Corvimend.ini.lock");
    FileLock first;
    // A wait of 0 means a single try, which succeeds on a free lock.
    CHECK(!first.acquire(lockPath, 0));
    CHECK(first.isHeld());
    // Another holder waits its time and is told that somebody has it.
    FileLock second;
    // Both locks are in one process, so the exclusion has to work between two holders here and not
    // just between programs.
    const Error busy = second.acquire(lockPath, 50);
    CHECK(busy.kind == Failure::Busy);
    CHECK(!second.isHeld());
    first.release();
    CHECK(!second.acquire(lockPath, 50));
    CHECK(second.isHeld());
}

void foldersAreAbsolute()
{
    for (const std::string &folder : {userConfigFolder(), userDataFolder(), userCacheFolder()}) {
        CHECK(!folder.empty());
        CHECK(fromUtf8(folder).is_absolute());
    }
    TempDir dir;
    CHECK(folderIsWritable(utf8(dir.path)));
    // A folder that does not exist counts as not writable and is not an error of its own.
    CHECK(!folderIsWritable(dir.file("no such folder")));
#ifndef _WIN32
    // The XDG variables count only when absolute.
    ::setenv("XDG_CONFIG_HOME", "/tmp/corv-xdg", 1);
    CHECK(userConfigFolder() == "/tmp/corv-xdg");
    ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    CHECK(userConfigFolder() != "relative/dir");
    ::unsetenv("XDG_CONFIG_HOME");
#endif
}

void clientFileNamesFitTheClient()
{
    TempDir dir;
    const std::string ascii = dir.file("shop.fdb");
    CHECK(clientFileName(ascii) == ascii);
    CHECK(fitsAnsiCodePage(ascii));

    fs::create_directories(dir.path / fromUtf8("Мастерская"));
    const std::string existing = dir.file("Мастерская/база.fdb");
    put(existing, "db");
    const std::string fresh = dir.file("Мастерская/new.fdb");
    // Tried with a file that exists and with one that does not yet, as when a database is about to
    // be created.
    for (const std::string &name : {existing, fresh}) {
        const std::string client = clientFileName(name);
#ifdef _WIN32
        if (fitsAnsiCodePage(name)) {
            CHECK(client == name);
            continue;
        }
        // Short names can be switched off on a volume. Then there is no name to give the client,
        // and the test prints a note instead of failing.
        if (client.empty()) {
            std::printf("note: no short names here; a name outside code page %u is refused\n",
                        GetACP());
            continue;
        }
        std::printf("note: code page %u takes %s as %s\n", GetACP(), name.c_str(), client.c_str());
        // What the client turns into the ANSI code page names the same file.
        CHECK(fitsAnsiCodePage(client));
        if (name == existing) {
            // The length -1 makes the count include the closing zero, so the buffers hold
            // terminated strings.
            const int n = MultiByteToWideChar(CP_UTF8, 0, client.c_str(), -1, nullptr, 0);
            std::wstring wide(std::size_t(n), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, client.c_str(), -1, wide.data(), n);
            std::vector<char> ansi(std::size_t(n) * 2 + 1);
            WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), int(ansi.size()), nullptr,
                                nullptr);
            // Opens the file by its ANSI name to show that the name still leads to it. Only the
            // existing file can be tried, since OPEN_EXISTING fails on the other.
            const HANDLE h = CreateFileA(ansi.data(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
            CHECK(h != INVALID_HANDLE_VALUE);
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        }
#else
        // UTF-8 goes to the client as it is; the locale makes it readable there.
        CHECK(client == name);
#endif
    }
}

// Atomic because the handler may run outside the test's own thread while the loop below reads the
// count.
std::atomic<int> requests{0};

void terminationRequestsReachTheHandler()
{
    CHECK(watchTerminationRequests([](int) { ++requests; }));
    requestOwnTermination();
    // Waits at most 200 * 10 ms = 2 seconds and stops as soon as the request arrives.
    for (int i = 0; i < 200 && requests == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken by the handler, not by the system's default (which would have ended the test).
    CHECK(requests == 1);
}

void processFigures()
{
    const long long ms = millisecondsSinceProcessStart();
    CHECK(ms >= 0 && ms < 10 * 60 * 1000);
    CHECK(peakMemoryKilobytes() > 0);
    // A killed run's temporary files are told by their process being gone.
    CHECK(!processExists(0));
    // On POSIX systems kill() takes zero and negative numbers as process groups, so these must be
    // turned down before they get that far.
    CHECK(!processExists(-5));
    CHECK(!processExists(0x3ffffff0LL));
#ifndef _WIN32
    // Process 1 usually belongs to another user; being forbidden to signal it must still count as
    // existing.
    CHECK(processExists(1));
#endif
}

} // namespace

int main()
{
    // The termination test stands last because the handler it installs would otherwise be in place
    // during the others.
    const std::vector<std::pair<const char *, std::function<void()>>> tests = {
        {"newFileWritesFlushesAndNeverOpensAnOldOne", newFileWritesFlushesAndNeverOpensAnOldOne},
        {"appendsAndCutsBack", appendsAndCutsBack},
        {"renames", renames},
        {"locksExcludeEachOther", locksExcludeEachOther},
        {"foldersAreAbsolute", foldersAreAbsolute},
        {"clientFileNamesFitTheClient", clientFileNamesFitTheClient},
        {"processFigures", processFigures},
        {"terminationRequestsReachTheHandler", terminationRequestsReachTheHandler},
    };
    for (const auto &[name, run] : tests) {
        const int before = failures;
        run();
        std::printf("%s %s\n", failures == before ? "PASS" : "FAIL", name);
    }
    std::printf("%d failure(s)\n", failures);
    // Returns 1 and not the count: POSIX keeps only the low 8 bits of an exit status, so 256
    // failures would look like success.
    return failures == 0 ? 0 : 1;
}
