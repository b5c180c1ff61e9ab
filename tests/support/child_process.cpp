// Test helper: parts of a test run in forked child processes.
#include "child_process.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gryn::test {

// Two pipes carry single bytes, one each way. After the fork each side closes the two ends it does
// not use and keeps one to read and one to write, so Send and Receive serve parent and child
// alike.
Child::Child(const std::function<int(Child&)>& body) {
    int toChild[2];
    int toParent[2];
    if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) {
        ADD_FAILURE() << "pipe";
        return;
    }
    // Text still buffered here would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        ADD_FAILURE() << "fork";
    }
    if (pid_ == 0) {
        ::close(toChild[1]);
        ::close(toParent[0]);
        in_ = toChild[0];
        out_ = toParent[1];
        ::_exit(body(*this));
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    in_ = toParent[0];
    out_ = toChild[1];
}

Child::~Child() {
    if (pid_ > 0) {
        Join();
    }
    ::close(in_);
    ::close(out_);
}

void Child::Send(char c) {
    (void)!::write(out_, &c, 1);
}

char Child::Receive() {
    pollfd p{in_, POLLIN, 0};
    char c = 0;
    // A closed pipe also wakes poll, and read then gets no byte, so an ended peer answers 0
    // without the full wait.
    if (::poll(&p, 1, 10000) != 1 || ::read(in_, &c, 1) != 1) {
        return 0;
    }
    return c;
}

int Child::Join() {
    int status = 0;
    pid_t pid = pid_;
    // Cleared before the wait, so a second Join answers -1 and the destructor does not wait again.
    pid_ = -1;
    if (pid <= 0) {
        return -1;
    }
    while (::waitpid(pid, &status, 0) != pid) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunInChild(const std::function<bool()>& body) {
    Child child([&](Child&) { return body() ? 0 : 1; });
    return child.Join();
}

} // namespace gryn::test
