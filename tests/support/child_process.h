// Test helper: runs a piece of a test in a forked child process (another process of the
// same machine: the child inherits GRYN_MACHINE).
#pragma once

#include <cerrno>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace gryn::test {

// Runs body in a child that leaves with _exit(0) when body answers true and _exit(1)
// otherwise. Answers the child's exit status after waiting for it (-1 when it did not exit).
// body must not use test assertions; it reports through its answer.
template <class Body> int RunInChild(Body body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace gryn::test
