// Critical sections and mutexes: recursion, threads, other processes, abandonment and access.
#include "child_process.h"
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winsec.h"
#include "platform/winsync.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using gryn::test::Child;
using gryn::test::TempMachine;

namespace {

// Runs fn on another thread and answers its result.
template <class F> auto OnOtherThread(F fn) {
    // The result is value-initialised here and assigned on the new thread, so fn must return a
    // default-constructible type and cannot return void. This is why a lambda with nothing to
    // report returns 0.
    decltype(fn()) result{};
    std::thread t([&] { result = fn(); });
    // The join makes the result readable without a lock. It also means that the thread has ended
    // when the caller goes on, so a mutex it still owned has lost its owner.
    t.join();
    return result;
}

constexpr DWORD kWaitRelease = SYNCHRONIZE | MUTEX_MODIFY_STATE;

} // namespace

TEST(CriticalSectionTest, RecursiveForOwnerAndExclusiveBetweenThreads) {
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
    EXPECT_EQ(cs.spinCount, 4000u);
    // impl marks the state: set while the section is initialised, null again after the delete.
    ASSERT_NE(cs.impl, nullptr);

    EnterCriticalSection(&cs);
    // A second entry by the owner takes the depth from 1 to 2, so two leaves are needed before
    // another thread gets in.
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    // The try has to come from another thread, because the owner's own try would succeed by
    // recursion.
    EXPECT_FALSE(OnOtherThread([&] { return TryEnterCriticalSection(&cs); }));
    LeaveCriticalSection(&cs);
    // A leave by a thread that does not own it changes nothing.
    OnOtherThread([&] {
        // The main thread is at depth 1 here. If this leave counted, the depth would fall to 0 and
        // the next try from another thread would succeed.
        LeaveCriticalSection(&cs);
        return 0;
    });
    EXPECT_FALSE(OnOtherThread([&] { return TryEnterCriticalSection(&cs); }));
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(OnOtherThread([&] {
        BOOL got = TryEnterCriticalSection(&cs);
        // The leave must run on the thread that entered. Done after the join it would change
        // nothing, and the section would stay with a thread that has ended.
        LeaveCriticalSection(&cs);
        return got;
    }));

    // Nested entries from several threads keep a shared counter exact.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                // The read and the write are separate statements so that an overlap shows: two
                // threads that both see 41 both store 42, and the total ends below 4 * 20000 =
                // 80000.
                long seen = counter;
                counter = seen + 1;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
        });
    }
    for (auto& t : threads) {
        // The counter is a plain long, so it is read only after the threads have been joined.
        t.join();
    }
    EXPECT_EQ(counter, 80000);

    DeleteCriticalSection(&cs);
    EXPECT_EQ(cs.impl, nullptr);
    // A deleted or null critical section is ignored.
    EnterCriticalSection(&cs);
    EXPECT_FALSE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
    // Unlike the calls above, which have no way to report it or just answer FALSE, initialising a
    // null section sets an error code.
    EXPECT_FALSE(InitializeCriticalSectionAndSpinCount(nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CRITICAL_SECTION plain;
    InitializeCriticalSection(&plain);
    EXPECT_EQ(plain.spinCount, 0u);
    EnterCriticalSection(&plain);
    LeaveCriticalSection(&plain);
    DeleteCriticalSection(&plain);
}

TEST(MutexTest, NamedMutexHeldByChildBlocksParentUntilReleased) {
    TempMachine machine;
    HANDLE h = CreateMutexW(nullptr, FALSE, u"Global\\GrynSyncTest");
    ASSERT_NE(h, nullptr);
    // A create that finds no earlier object leaves ERROR_SUCCESS; a handle to an existing one
    // comes with ERROR_ALREADY_EXISTS. The last error therefore tells the two successes apart.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // The child runs as a process of its own and talks to the parent in single characters. Its
    // return value comes back through Join(), and each failing step has its own number, so a
    // failed run names the step.
    Child child([](Child& parent) {
        // Another prefix and case name the same object.
        HANDLE m = OpenMutexW(kWaitRelease, FALSE, u"local\\grynsynctest");
        if (!m) {
            return 10;
        }
        if (WaitForSingleObject(m, INFINITE) != WAIT_OBJECT_0) {
            return 11;
        }
        // Sent only once the wait has succeeded, so the parent cannot take the free mutex before
        // the child does.
        parent.Send('h');
        if (parent.Receive() != 'r') {
            return 12;
        }
        return ReleaseMutex(m) && CloseHandle(m) ? 0 : 13;
    });
    ASSERT_EQ(child.Receive(), 'h');
    // A timeout of 0 polls: it answers at once whether the mutex could be taken.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(h, 150), WAIT_TIMEOUT);
    // Only a lower bound is checked, with 10 ms of slack below the 150 asked for, since a busy
    // machine may take longer but the wait must not end early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
    // Waits that timed out gave the parent no ownership, so it has nothing to release even though
    // its handle is valid.
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    // The parent's wait starts before the child releases, and ends when it does.
    std::atomic<bool> released{false};
    // The flag is set before 'r' is sent. A wait that ended before the child's release would find
    // it still false.
    std::thread releaser([&] {
        // The pause gives the main thread time to be inside its wait, so that the release has to
        // wake a waiter in another process.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = true;
        child.Send('r');
    });
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(released);
    releaser.join();
    EXPECT_EQ(child.Join(), 0);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
}

TEST(MutexTest, ProcessesRacingToCreateShareOneLock) {
    // Each child creates the mutex at the same moment, then bumps a counter in a file under it
    // with a read, a pause and a write: any overlap would lose counts.
    TempMachine machine;
    std::string counterFile = machine.Root() + "/counter";
    // Eight zero bytes are one long of value 0 where long has 8 bytes. The file must hold a whole
    // long from the start, or the first pread would come up short.
    ASSERT_TRUE(machine.WriteHostFile(counterFile, std::string(8, '\0')));
    constexpr int kChildren = 4;
    constexpr int kRounds = 150;
    std::vector<std::unique_ptr<Child>> children;
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(std::make_unique<Child>([&counterFile](Child& parent) {
            // Each child stops here until all have been started, which brings their creates close
            // together.
            if (parent.Receive() != 'g') {
                return 80;
            }
            // Created without initial ownership, so the first creator and the later ones take the
            // mutex the same way, by waiting.
            HANDLE m = CreateMutexW(nullptr, FALSE, u"Global\\GrynRace");
            if (!m) {
                return 81;
            }
            int fd = ::open(counterFile.c_str(), O_RDWR);
            for (int r = 0; r < kRounds; ++r) {
                // WAIT_ABANDONED is a failure here too: a child that gave up while owning the
                // mutex can make another child end with 82.
                if (WaitForSingleObject(m, INFINITE) != WAIT_OBJECT_0) {
                    return 82;
                }
                long value = 0;
                if (::pread(fd, &value, sizeof value, 0) != sizeof value) {
                    return 83;
                }
                // Giving up the processor between read and write widens the gap in which a second
                // owner would read the same value.
                std::this_thread::yield();
                ++value;
                // The write is tested first and the release runs only if it was complete, so the
                // next owner reads a finished count.
                if (::pwrite(fd, &value, sizeof value, 0) != sizeof value || !ReleaseMutex(m)) {
                    return 84;
                }
            }
            ::close(fd);
            return CloseHandle(m) ? 0 : 85;
        }));
    }
    for (auto& c : children) {
        c->Send('g');
    }
    for (auto& c : children) {
        EXPECT_EQ(c->Join(), 0);
    }
    int fd = ::open(counterFile.c_str(), O_RDONLY);
    long total = 0;
    ASSERT_EQ(::pread(fd, &total, sizeof total, 0), static_cast<ssize_t>(sizeof total));
    ::close(fd);
    // 4 children of 150 rounds make 600. Two owners at once could both read 10 and both write 11,
    // leaving 599.
    EXPECT_EQ(total, kChildren * kRounds);
}

TEST(MutexTest, ParentOwnershipKeepsChildOutAndCreateOfExistingDoesNotOwn) {
    TempMachine machine;
    HANDLE h = CreateMutexExW(nullptr, u"GrynOwned", CREATE_MUTEX_INITIAL_OWNER, MUTEX_ALL_ACCESS);
    ASSERT_NE(h, nullptr);
    Child child([](Child&) {
        // TRUE asks for ownership, but this applies only to a new object. For an existing one the
        // call gives a handle and ERROR_ALREADY_EXISTS, and the owner stays.
        HANDLE m = CreateMutexW(nullptr, TRUE, u"Global\\GRYNOWNED");
        if (!m || GetLastError() != ERROR_ALREADY_EXISTS) {
            return 20;
        }
        if (WaitForSingleObject(m, 50) != WAIT_TIMEOUT) {
            return 21;
        }
        if (ReleaseMutex(m) || GetLastError() != ERROR_NOT_OWNER) {
            return 22;
        }
        return 0;
    });
    // Joined before the release, so the parent owns the mutex during the child's whole run.
    EXPECT_EQ(child.Join(), 0);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
}

TEST(MutexTest, ChildDyingWithMutexMakesWaitAbandoned) {
    TempMachine machine;
    HANDLE h = CreateMutexW(nullptr, FALSE, u"Global\\GrynAbandon");
    ASSERT_NE(h, nullptr);
    Child child([](Child& parent) {
        // The right to wait is enough, since this child never releases.
        HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\GrynAbandon");
        if (!m || WaitForSingleObject(m, INFINITE) != WAIT_OBJECT_0 ||
            WaitForSingleObject(m, INFINITE) != WAIT_OBJECT_0) {
            return 30;
        }
        parent.Send('h');
        return 0; // ends owning it twice
    });
    ASSERT_EQ(child.Receive(), 'h');
    // The child must have ended before the wait below, so the 2000 ms there cover only the
    // detection of its death.
    ASSERT_EQ(child.Join(), 0);

    // An abandoned wait still succeeds in taking the mutex; the value only warns that the last
    // owner ended without releasing.
    EXPECT_EQ(WaitForSingleObject(h, 2000), WAIT_ABANDONED);
    // The parent owns it now, once, and another thread is kept out.
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(h, 0); }), WAIT_TIMEOUT);
    // One release is enough: the dead child's count of two is not passed on, so the second release
    // finds no owner.
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    // Abandonment is reported once. After a normal release the next wait is an ordinary one.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
}

TEST(MutexTest, ThreadEndingWithUnnamedMutexMakesWaitAbandoned) {
    HANDLE h = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(h, nullptr);
    // The thread takes the mutex and ends without releasing. The handle stays open in the process,
    // so it is the end of the thread, not a close, that abandons it.
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(h, INFINITE); }), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
}

TEST(MutexTest, RecursionCountsAndOnlyOwnerReleases) {
    TempMachine machine;
    // The cast gives both list elements one type, as a bare nullptr and a string literal would not
    // deduce to the same one. The two rounds hold unnamed and named mutexes to the same rules.
    for (LPCWSTR name : {static_cast<LPCWSTR>(nullptr), u"GrynRecursive"}) {
        SCOPED_TRACE(name ? "named" : "unnamed");
        // Initial ownership counts as the first of three holds; the two waits below add the others
        // without blocking.
        HANDLE h = CreateMutexW(nullptr, TRUE, name);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
        // The last error belongs to the thread that made the call, so it has to be read inside the
        // lambda.
        EXPECT_EQ(OnOtherThread([&] { return ReleaseMutex(h) ? ERROR_SUCCESS : GetLastError(); }),
                  ERROR_NOT_OWNER);
        // The count goes 3, 2, 1, 0. The other thread tries before each release, so its last try
        // meets a count of 1 and must still time out.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(h, 0); }), WAIT_TIMEOUT);
            EXPECT_TRUE(ReleaseMutex(h));
        }
        EXPECT_FALSE(ReleaseMutex(h));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
        EXPECT_EQ(OnOtherThread([&] {
                      DWORD r = WaitForSingleObject(h, 0);
                      // Released on the thread that took it; otherwise the mutex would be left
                      // abandoned when this thread ends.
                      ReleaseMutex(h);
                      return r;
                  }),
                  WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(h));
    }
}

TEST(MutexTest, BadHandlesNamesAndArguments) {
    TempMachine machine;
    HANDLE token = nullptr;
    // A token is a valid handle of another kind, so the calls must check what a handle refers to
    // and not just that it is open.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // Opened after the token and closed at once, with nothing opened before the loop, so its old
    // value has no chance to name a newer object.
    HANDLE closed = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, token, closed}) {
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(ReleaseMutex(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_TRUE(CloseHandle(token));

    // The call is stored and run later, so that each row's last error is read straight after its
    // own call.
    struct Case {
        const char* what;
        std::function<HANDLE()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"open missing", [] { return OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\GrynNoSuch"); },
         ERROR_FILE_NOT_FOUND},
        {"open null name", [] { return OpenMutexW(SYNCHRONIZE, FALSE, nullptr); }, ERROR_INVALID_PARAMETER},
        {"prefix only", [] { return CreateMutexW(nullptr, FALSE, u"Global\\"); }, ERROR_INVALID_NAME},
        {"unknown folder", [] { return CreateMutexW(nullptr, FALSE, u"Other\\Name"); }, ERROR_PATH_NOT_FOUND},
        {"bad flags", [] { return CreateMutexExW(nullptr, u"GrynFlags", 2, MUTEX_ALL_ACCESS); },
         ERROR_INVALID_PARAMETER},
        {"bad descriptor",
         [] {
             // The first byte of a security descriptor is its revision, and 7 is not
             // SECURITY_DESCRIPTOR_REVISION.
             BYTE sd[sizeof(SECURITY_DESCRIPTOR)] = {7};
             SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
             return CreateMutexW(&sa, FALSE, u"GrynBadSd");
         },
         ERROR_INVALID_SECURITY_DESCR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }

    // A name longer than a host file name still names one object.
    std::u16string longName(600, u'x');
    HANDLE a = CreateMutexW(nullptr, FALSE, longName.c_str());
    ASSERT_NE(a, nullptr);
    // Capitals and a prefix must lead to the object made from 600 small letters, so the rules for
    // short names hold for long ones too.
    HANDLE b = OpenMutexW(SYNCHRONIZE, FALSE, (u"Global\\" + std::u16string(600, u'X')).c_str());
    EXPECT_NE(b, nullptr);
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_TRUE(CloseHandle(a));
}

TEST(MutexTest, ObjectLastsWhileSomeProcessHasItOpen) {
    TempMachine machine;
    HANDLE h = CreateMutexW(nullptr, TRUE, u"GrynLifetime");
    ASSERT_NE(h, nullptr);
    HANDLE again = OpenMutexW(SYNCHRONIZE, FALSE, u"GrynLifetime");
    ASSERT_NE(again, nullptr);
    // Closing one of two handles must neither end the object nor give up the ownership; the
    // release through h below depends on both.
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
    // With the last handle closed the name is free again, so this answers "not found" rather than
    // opening a leftover.
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"GrynLifetime"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // One left behind by a process that died holding it is gone for the next opener too.
    Child child([](Child&) {
        // The child ends with the handle open and the mutex owned, leaving the clean-up to others.
        HANDLE m = CreateMutexW(nullptr, TRUE, u"GrynLeftBehind");
        return m ? 0 : 40;
    });
    ASSERT_EQ(child.Join(), 0);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"GrynLeftBehind"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE fresh = CreateMutexW(nullptr, FALSE, u"GrynLeftBehind");
    ASSERT_NE(fresh, nullptr);
    // ERROR_SUCCESS shows a new object, and the plain WAIT_OBJECT_0 below shows that it took over
    // no abandoned state from the old one.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(fresh));
    EXPECT_TRUE(CloseHandle(fresh));
}

// A creator killed between making its temporary file and linking it into place leaves the file
// behind; the next creator in the folder removes such files when their process has ended (or is
// this one, which is creating nothing else meanwhile), and leaves those of running processes and
// every other file.
TEST(MutexTest, TheNextCreatorRemovesTemporaryFilesOfCreatorsThatEnded) {
    TempMachine machine;
    const std::string folder = machine.Root() + "/objects/mutex/";
    // Builds the name of a creator's temporary file: pid 4711 with "0" gives ".new-4711-0".
    const auto temporary = [&](long pid, const std::string& n) {
        return folder + ".new-" + std::to_string(pid) + "-" + n;
    };
    // A real process is forked so that the test has a pid that did exist and has ended.
    const pid_t ended = ::fork();
    if (ended == 0) {
        const int fd = ::open(temporary(::getpid(), "0").c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
        // _exit ends the forked copy without running the exit handlers or flushing the buffers
        // inherited from the test process. The shared lock goes with the process.
        _exit(fd >= 0 && ::flock(fd, LOCK_SH) == 0 ? 0 : 1);
    }
    int status = -1;
    // Waiting also reaps the child; until then its pid would still name a process.
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    ASSERT_EQ(status, 0);
    // One file of the ended process and one carrying this process's own pid, which no create in
    // progress is using.
    const std::vector<std::string> gone = {temporary(ended, "0"), temporary(::getpid(), "900")};
    // These stay for different reasons: the parent process is still running, "x" is not a number,
    // the third name has no last part, and "notes" does not follow the pattern.
    const std::vector<std::string> kept = {temporary(::getppid(), "0"), temporary(ended, "x"),
                                           folder + ".new-" + std::to_string(ended), folder + "notes"};
    // gone[0] is left out because the forked child made it itself.
    for (const std::string& file : {gone[1], kept[0], kept[1], kept[2], kept[3]}) {
        ASSERT_TRUE(machine.WriteHostFile(file, "left"));
    }
    ASSERT_TRUE(std::filesystem::exists(gone[0]));

    HANDLE h = CreateMutexW(nullptr, TRUE, u"GrynAfterAKill");
    ASSERT_NE(h, nullptr);
    // The leftovers must not pass for an existing object of this name.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    for (const std::string& file : gone) {
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    for (const std::string& file : kept) {
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
}

namespace {

// A descriptor whose DACL grants Everyone waiting and releasing, and Administrators everything.
class WaitReleaseForEveryone {
  public:
    // Built from the inside out: SIDs, the ACL that names them, the descriptor with the ACL, the
    // attributes with the descriptor. sa_ holds the address of sd_, so a copied object would still
    // point into the original.
    WaitReleaseForEveryone() {
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        EXPECT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone_));
        EXPECT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0,
                                             0, 0, 0, 0, 0, &admins_));
        EXPECT_TRUE(InitializeAcl(reinterpret_cast<PACL>(acl_), sizeof acl_, ACL_REVISION));
        EXPECT_TRUE(AddAccessAllowedAce(reinterpret_cast<PACL>(acl_), ACL_REVISION, kWaitRelease, everyone_));
        EXPECT_TRUE(
            AddAccessAllowedAce(reinterpret_cast<PACL>(acl_), ACL_REVISION, MUTEX_ALL_ACCESS, admins_));
        EXPECT_TRUE(InitializeSecurityDescriptor(&sd_, SECURITY_DESCRIPTOR_REVISION));
        EXPECT_TRUE(SetSecurityDescriptorDacl(&sd_, TRUE, reinterpret_cast<PACL>(acl_), FALSE));
        sa_ = {sizeof sa_, &sd_, FALSE};
    }
    ~WaitReleaseForEveryone() {
        FreeSid(everyone_);
        FreeSid(admins_);
    }
    LPSECURITY_ATTRIBUTES Attributes() { return &sa_; }

  private:
    PSID everyone_ = nullptr;
    PSID admins_ = nullptr;
    // Room for both entries: an 8-byte header, 20 bytes for Everyone (8 and a 12-byte SID) and 24
    // for Administrators (8 and a 16-byte SID) make 52 of 64. The entries hold DWORDs, hence the
    // alignment.
    alignas(4) BYTE acl_[64] = {};
    SECURITY_DESCRIPTOR sd_{};
    SECURITY_ATTRIBUTES sa_{};
};

} // namespace

TEST(MutexTest, DaclDecidesWhatAnotherUserMayOpen) {
    TempMachine machine;
    gryn::machine::SetProcessIdentity(u"owner", true);
    WaitReleaseForEveryone security;
    HANDLE h = CreateMutexW(security.Attributes(), FALSE, u"Global\\GrynGuarded");
    ASSERT_NE(h, nullptr);

    Child plain([](Child&) {
        // Changes the identity in the child process alone; the parent goes on as "owner".
        gryn::machine::SetProcessIdentity(u"guest", false);
        HANDLE m = OpenMutexW(kWaitRelease, FALSE, u"Global\\GrynGuarded");
        if (!m || WaitForSingleObject(m, 1000) != WAIT_OBJECT_0 || !ReleaseMutex(m)) {
            return 50;
        }
        // Creating an existing mutex asks for full access, so the guest is refused here although
        // its narrower open succeeded.
        if (CreateMutexW(nullptr, FALSE, u"Global\\GrynGuarded") || GetLastError() != ERROR_ACCESS_DENIED) {
            return 51;
        }
        if (OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"Global\\GrynGuarded") ||
            GetLastError() != ERROR_ACCESS_DENIED) {
            return 52;
        }
        HANDLE waitOnly = OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\GrynGuarded");
        if (!waitOnly || WaitForSingleObject(waitOnly, 1000) != WAIT_OBJECT_0) {
            return 53;
        }
        // The thread does own the mutex, so the refusal is about this handle's rights:
        // ERROR_ACCESS_DENIED, not ERROR_NOT_OWNER.
        if (ReleaseMutex(waitOnly) || GetLastError() != ERROR_ACCESS_DENIED) {
            return 54;
        }
        // The same ownership is released through the handle that may.
        if (!ReleaseMutex(m) || ReleaseMutex(m)) {
            return 55;
        }
        // The other half of the pair: a handle that may release but not wait fails at once, even
        // though the mutex is free.
        HANDLE modifyOnly = OpenMutexW(MUTEX_MODIFY_STATE, FALSE, u"Global\\GrynGuarded");
        if (!modifyOnly || WaitForSingleObject(modifyOnly, 0) != WAIT_FAILED ||
            GetLastError() != ERROR_ACCESS_DENIED) {
            return 56;
        }
        return 0;
    });
    EXPECT_EQ(plain.Join(), 0);

    Child admin([](Child&) {
        // A different user name, so full access can come only from the Administrators entry and
        // not from being the creator.
        gryn::machine::SetProcessIdentity(u"another admin", true);
        HANDLE m = CreateMutexW(nullptr, FALSE, u"Global\\GrynGuarded");
        if (!m || GetLastError() != ERROR_ALREADY_EXISTS) {
            return 60;
        }
        return OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"Global\\GrynGuarded") ? 0 : 61;
    });
    EXPECT_EQ(admin.Join(), 0);
    EXPECT_TRUE(CloseHandle(h));
    // The identity holds for the whole process and would otherwise reach the tests that run after
    // this one.
    gryn::machine::ClearProcessIdentity();
}

TEST(MutexTest, DefaultAndNullDacls) {
    TempMachine machine;
    machine.Set("Identity", "User", "alice");
    HANDLE byDefault = CreateMutexW(nullptr, FALSE, u"GrynDefault");
    ASSERT_NE(byDefault, nullptr);
    SECURITY_DESCRIPTOR open{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
    // A DACL that is present but null grants everyone full access, unlike passing no attributes,
    // which gives the default protection.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
    SECURITY_ATTRIBUTES sa{sizeof sa, &open, FALSE};
    HANDLE byNull = CreateMutexW(&sa, FALSE, u"GrynNullDacl");
    ASSERT_NE(byNull, nullptr);

    struct Case {
        const char16_t* user;
        bool admin;
        const char16_t* name;
        bool opens;
    };
    // With the default, a stranger is refused, the creator gets in whatever the case of the name,
    // and an administrator gets in under another name. The null DACL admits the stranger.
    const Case cases[] = {
        {u"bob", false, u"GrynDefault", false},
        {u"ALICE", false, u"GrynDefault", true},
        {u"carol", true, u"GrynDefault", true},
        {u"bob", false, u"GrynNullDacl", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user, c.user + std::char_traits<char16_t>::length(c.user)));
        Child child([&c](Child&) {
            gryn::machine::SetProcessIdentity(c.user, c.admin);
            HANDLE m = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, c.name);
            if (c.opens) {
                return m ? 0 : 70;
            }
            // The error is checked as well, because a missing object would also give a null
            // handle.
            return !m && GetLastError() == ERROR_ACCESS_DENIED ? 0 : 71;
        });
        EXPECT_EQ(child.Join(), 0);
    }
    // Both handles stay open until the loop is done, since a mutex lasts only while some process
    // has it open.
    EXPECT_TRUE(CloseHandle(byDefault));
    EXPECT_TRUE(CloseHandle(byNull));
}
