// Child processes: programs of the machine started in a folder, waited for with and without a
// time-out, their exit codes, their end on request, and what they get from their parent.
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winprocess.h"
#include "platform/winsync.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using gryn::test::TempMachine;

namespace {

constexpr char16_t kFolder[] = u"C:\\Programs";

// googletest builds a new fixture object for each test, so a test has its own machine with the
// three programs in C:\Programs, and Log() shows only what that test ran.
class ProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // machine that could not be set up.
        ASSERT_EQ(machine.Error(), "");
        // The stand-ins are installed under their program names.
        const std::string folder = machine.Host(kFolder);
        std::filesystem::create_directories(folder);
        for (const std::string program : {"GrynSetup", "GrynSetupFail", "GrynSetupHang"}) {
            std::filesystem::copy_file(gryn::test::BuiltLibraryDir() + "/" + program,
                                       folder + "/" + program + ".exe");
        }
    }

    // Starts the program hidden in the folder with the command line; the handle, or null.
    static HANDLE Start(const std::u16string& program, const std::u16string& folder,
                        std::u16string commandLine = u"", BOOL inherit = FALSE) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION info{};
        // An empty program or folder is passed as null. CreateProcessW takes the command line as
        // writable memory, so it gets this function's own copy and not the caller's literal.
        if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), commandLine.data(), nullptr, nullptr,
                            inherit, 0, nullptr, folder.empty() ? nullptr : folder.c_str(), &startup,
                            &info)) {
            return nullptr;
        }
        EXPECT_NE(info.dwProcessId, 0u);
        // No thread handle is given out, so the process handle is the only one the caller has to
        // close.
        EXPECT_EQ(info.hThread, nullptr);
        return info.hProcess;
    }

    // A log that does not exist reads as empty text, which is how RefusesWhatItCannotRun shows
    // that nothing was started.
    std::string Log() const {
        std::ifstream in(machine.Root() + "/install-programs.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempMachine machine;
};

} // namespace

TEST_F(ProcessTest, RunsInTheFolderWithItsArgumentsAndReportsItsExitCode) {
    HANDLE first =
        Start(u"C:\\Programs\\GrynSetup.exe", u"C:\\Windows\\system32", u"GrynSetup.exe /q \"a b\"");
    ASSERT_NE(first, nullptr) << GetLastError();
    EXPECT_EQ(WaitForSingleObject(first, 20000), WAIT_OBJECT_0);
    // The odd start value shows that the 0 below was written by the call.
    DWORD code = 1234;
    ASSERT_TRUE(GetExitCodeProcess(first, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(CloseHandle(first));

    // Without an application name the command line's first word names the program.
    HANDLE failing = Start(u"", kFolder, u"\"C:\\Programs\\GrynSetupFail.EXE\" x");
    ASSERT_NE(failing, nullptr) << GetLastError();
    EXPECT_EQ(WaitForSingleObject(failing, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(failing, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_TRUE(CloseHandle(failing));

    // When the program is named separately, the whole command line arrives as arguments, its first
    // word included. Otherwise that word is used up as the program's name and only [x] is left.
    // Quotes are removed but hold "a b" together, and the path is logged in the caller's spelling,
    // with .EXE.
    EXPECT_EQ(Log(), "ran C:\\Programs\\GrynSetup.exe in " + machine.Host(u"C:\\Windows\\system32") +
                         " args [GrynSetup.exe] [/q] [a b] inherited 0\n"
                         "ran C:\\Programs\\GrynSetupFail.EXE in " +
                         machine.Host(kFolder) + " args [x] inherited 0\n");
}

TEST_F(ProcessTest, PassesOnOpenFilesOnlyWhenAsked) {
    const int fd = ::open(machine.Root().c_str(), O_RDONLY); // not closed on exec
    ASSERT_GE(fd, 0);
    for (BOOL inherit : {FALSE, TRUE}) {
        HANDLE h = Start(u"C:\\Programs\\GrynSetup.exe", kFolder, u"", inherit);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
        CloseHandle(h);
    }
    ::close(fd);
    const std::string log = Log();
    EXPECT_NE(log.find("inherited 0\n"), std::string::npos) << log;
    // The first and the last match are the same one, so exactly one of the two runs saw no
    // inherited file.
    EXPECT_EQ(log.find("inherited 0\n"), log.rfind("inherited 0\n")) << log;
}

TEST_F(ProcessTest, ATimedOutWaitLeavesItRunningUntilItIsEnded) {
    HANDLE h = Start(u"C:\\Programs\\GrynSetupHang.exe", kFolder);
    ASSERT_NE(h, nullptr);
    // A time-out of 0 only looks at the state and returns at once; the 50 ms wait after it really
    // waits. Neither ends the process.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // 1460 does not fit into the eight bits of a POSIX exit status, where it would become 1460 - 5
    // * 256 = 180, so the full code cannot come back from the child that way.
    EXPECT_TRUE(TerminateProcess(h, 1460));
    // The end is waited for before the code is read, since a process asked to end may still be
    // running for a moment.
    EXPECT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 1460u);
    // Ending an ended process changes nothing.
    EXPECT_TRUE(TerminateProcess(h, 7));
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 1460u);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ProcessTest, RefusesWhatItCannotRun) {
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Programs\\Plain.txt"), "not a program"));
    struct Case {
        std::u16string program;
        std::u16string folder;
        DWORD error;
    };
    // The rows keep similar errors apart: a file missing from a folder that exists, a folder that
    // is missing itself, a text file or a folder given as the program, a working folder that is
    // missing or is a file, and neither a program nor a command line.
    const Case cases[] = {
        {u"C:\\Programs\\Missing.exe", kFolder, ERROR_FILE_NOT_FOUND},
        {u"C:\\Nowhere\\GrynSetup.exe", kFolder, ERROR_PATH_NOT_FOUND},
        {u"C:\\Programs\\Plain.txt", kFolder, ERROR_ACCESS_DENIED},
        {u"C:\\Programs", kFolder, ERROR_ACCESS_DENIED},
        {u"C:\\Programs\\GrynSetup.exe", u"C:\\Nowhere", ERROR_DIRECTORY},
        {u"C:\\Programs\\GrynSetup.exe", u"C:\\Programs\\Plain.txt", ERROR_DIRECTORY},
        {u"", kFolder, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(Start(c.program, c.folder), nullptr) << gryn::test::Utf8(c.program);
        EXPECT_EQ(GetLastError(), c.error) << gryn::test::Utf8(c.program);
    }
    STARTUPINFOW startup{};
    PROCESS_INFORMATION info{};
    EXPECT_FALSE(CreateProcessW(u"C:\\Programs\\GrynSetup.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &startup, &info)); // cb not set
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // With cb now set, the creation flag 0x4 is the only reason left for the second refusal.
    startup.cb = sizeof startup;
    EXPECT_FALSE(CreateProcessW(u"C:\\Programs\\GrynSetup.exe", nullptr, nullptr, nullptr, FALSE, 0x4,
                                nullptr, nullptr, &startup, &info)); // suspended: not served
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Log(), "");
    EXPECT_FALSE(TerminateProcess(nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}
