// Child processes: programs of the machine started by posix_spawn, reaped by waitpid.
#include "platform/winprocess.h"

#include "platform/winbase.h"
#include "platform/winsync.h"
#include "handles.h"
#include "path_map.h"
#include "process_wait.h"
#include "wide.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace gryn::platform;

namespace {

// The exit code of a program ended by a signal that was not ours.
constexpr DWORD kSignalExitBase = 0xC0000000;

// A process this process started. The first waiter that sees it end reaps it and keeps its exit
// code; a process whose handle goes while it runs is reaped by a thread of its own.
struct ChildProcess : KernelObject {
    explicit ChildProcess(pid_t id) : KernelObject(ObjectKind::ChildProcess), pid(id) {}
    ~ChildProcess() override {
        std::lock_guard<std::mutex> guard(lock);
        if (!ended && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            std::thread([id = pid] { ::waitpid(id, nullptr, 0); }).detach();
        }
    }

    // Reaps the process when it has ended; true once it has.
    bool Poll() {
        std::lock_guard<std::mutex> guard(lock);
        if (ended) {
            return true;
        }
        int status = 0;
        const pid_t rc = ::waitpid(pid, &status, WNOHANG);
        if (rc == 0) {
            return false;
        }
        ended = true;
        if (rc < 0) {
            exitCode = terminated ? terminateCode : kSignalExitBase;
        } else if (terminated) {
            exitCode = terminateCode;
        } else if (WIFEXITED(status)) {
            exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        } else {
            exitCode = kSignalExitBase + static_cast<DWORD>(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        }
        return true;
    }

    const pid_t pid;
    std::mutex lock;
    bool ended = false;
    bool terminated = false;
    DWORD terminateCode = 0;
    DWORD exitCode = STILL_ACTIVE;
};

std::shared_ptr<ChildProcess> LookupChild(HANDLE h) {
    return LookupAs<ChildProcess>(h, ObjectKind::ChildProcess);
}

// The words of a command line: split at blanks and tabs; double quotes group and are dropped.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> words;
    std::u16string word;
    bool inWord = false;
    bool quoted = false;
    for (char16_t c : line) {
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

// The host path of the program a Windows path names; 0 or the error with which the start fails.
DWORD ResolveProgram(const std::u16string& windowsPath, std::string& host) {
    const MappedPath mapped = MapPath(windowsPath);
    if (mapped.error != 0) {
        return mapped.error == ERROR_INVALID_NAME ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND;
    }
    if (!mapped.exists) {
        return ERROR_FILE_NOT_FOUND;
    }
    struct stat st {};
    if (::stat(mapped.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(mapped.host.c_str(), X_OK) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    host = mapped.host;
    return 0;
}

// The host folder of a Windows folder; 0 or ERROR_DIRECTORY.
DWORD ResolveFolder(LPCWSTR windowsFolder, std::string& host) {
    const MappedPath mapped = MapPath(View(windowsFolder));
    struct stat st {};
    if (mapped.error != 0 || !mapped.exists || ::stat(mapped.host.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode)) {
        return ERROR_DIRECTORY;
    }
    host = mapped.host;
    return 0;
}

// Spawns the program with the arguments in the folder (empty: the caller's); the process id, or
// -1 with the errno.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
            bool inherit) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    // Standard input, output and error go nowhere; nothing else is passed on unless asked.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!inherit) {
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

} // namespace

PLATFORM_API BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                 LPSECURITY_ATTRIBUTES /*lpProcessAttributes*/,
                                 LPSECURITY_ATTRIBUTES /*lpThreadAttributes*/, BOOL bInheritHandles,
                                 DWORD dwCreationFlags, void* lpEnvironment, LPCWSTR lpCurrentDirectory,
                                 LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
    if (!lpStartupInfo || !lpProcessInformation || lpStartupInfo->cb != sizeof(STARTUPINFOW) ||
        (dwCreationFlags & ~CREATE_NO_WINDOW) != 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (lpEnvironment) {
        return Fail(ERROR_NOT_SUPPORTED);
    }
    std::vector<std::u16string> words = SplitCommandLine(View(lpCommandLine));
    std::u16string application;
    if (lpApplicationName && lpApplicationName[0] != 0) {
        application = lpApplicationName;
    } else if (!words.empty()) {
        application = words.front();
        words.erase(words.begin());
    } else {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    std::string program;
    if (DWORD error = ResolveProgram(application, program); error != 0) {
        return Fail(error);
    }
    std::string folder;
    if (lpCurrentDirectory) {
        if (DWORD error = ResolveFolder(lpCurrentDirectory, folder); error != 0) {
            return Fail(error);
        }
    }
    std::vector<std::string> arguments{ToUtf8(application)};
    for (const std::u16string& word : words) {
        arguments.push_back(ToUtf8(word));
    }
    const pid_t pid = Spawn(program, arguments, folder, bInheritHandles != FALSE);
    if (pid < 0) {
        return Fail(errno == ENOENT                       ? ERROR_FILE_NOT_FOUND
                    : errno == EACCES || errno == ENOEXEC ? ERROR_BAD_EXE_FORMAT
                                                          : ERROR_NOT_ENOUGH_MEMORY);
    }
    HANDLE handle = InsertHandle(std::make_shared<ChildProcess>(pid));
    if (!handle) {
        ::kill(pid, SIGKILL);
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    *lpProcessInformation = PROCESS_INFORMATION{handle, nullptr, static_cast<DWORD>(pid), 0};
    return TRUE;
}

PLATFORM_API BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    auto child = LookupChild(hProcess);
    if (!child || !lpExitCode) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    child->Poll();
    std::lock_guard<std::mutex> guard(child->lock);
    *lpExitCode = child->exitCode;
    return TRUE;
}

PLATFORM_API BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    auto child = LookupChild(hProcess);
    if (!child) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (child->Poll()) {
        return TRUE;
    }
    std::lock_guard<std::mutex> guard(child->lock);
    if (!child->ended) {
        child->terminated = true;
        child->terminateCode = uExitCode;
        ::kill(child->pid, SIGKILL);
    }
    return TRUE;
}

namespace gryn::platform {

bool WaitForChildProcess(HANDLE handle, DWORD ms, DWORD* result) {
    auto child = LookupChild(handle);
    if (!child) {
        return false;
    }
    // Polled with a step that grows from 1 to 20 ms: a short program is seen soon, a long one
    // costs little.
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    long step = 1;
    while (!child->Poll()) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long elapsed =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (ms != INFINITE && elapsed >= static_cast<long long>(ms)) {
            *result = WAIT_TIMEOUT;
            return true;
        }
        long wait = step;
        if (ms != INFINITE) {
            wait = std::min<long long>(wait, static_cast<long long>(ms) - elapsed);
        }
        const timespec pause{0, wait * 1000000L};
        ::nanosleep(&pause, nullptr);
        step = std::min(step * 2, 20L);
    }
    *result = WAIT_OBJECT_0;
    return true;
}

} // namespace gryn::platform
