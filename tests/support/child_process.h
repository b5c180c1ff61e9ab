// Test helper: parts of a test run in forked child processes (other processes of the same
// machine: a child inherits GRYN_MACHINE), with a pipe each way to sequence them.
#pragma once

#include <functional>

namespace gryn::test {

// A child process made by fork. The child runs the body and ends with _exit(its answer); the
// body reports through distinct non-zero answers (it must not use test assertions). The
// destructor waits for a child that was not joined.
class Child {
  public:
    explicit Child(const std::function<int(Child&)>& body);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Sends one byte to the other side.
    void Send(char c);
    // The next byte from the other side; 0 when it ended or nothing came within 10 seconds.
    char Receive();
    // Waits for the child and answers its exit code (-1 when it did not exit normally).
    int Join();

  private:
    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

// Runs body in a child and answers 0 when it answered true, 1 when false, -1 when the child
// did not exit normally.
int RunInChild(const std::function<bool()>& body);

} // namespace gryn::test
