// The host's save into a settings file outside the machine: the file's other sections and
// permissions kept, the same bytes as a save into a file of the machine, files that are no
// settings files refused, and no copy of the file (nor of the password it holds) in the machine at
// any moment, the file itself old or new and whole wherever the host is ended.
#include "host_test_support.h"

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

using namespace gryn::test::hosttest;

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

constexpr char kDriverSection[] = "[KESMO tallix Pro Q710 GRYN]\r\nVstVersion=322\r\n";
// Sections of the user's own around an older settings section: a password among them, lines ended
// by LF alone, and a last line without its end.
const std::string kUsersFile = "[Mine]\r\nvdmJOBPassword=TopSecret1\r\n"
                               "[KESMO tallix Pro Q710 GRYN]\r\nVstVersion=221\r\ndmCopies=9\r\n"
                               "[Lf]\nkey = 1\n;note\n\n[Last]\r\nx";
const std::string kUsersOtherSections =
    "[Mine]\r\nvdmJOBPassword=TopSecret1\r\n[Lf]\nkey = 1\n;note\n\n[Last]\r\nx";

// A machine with the demo printer, and a folder of the user's beside it.
class HostSaveFileTest : public ::testing::Test, protected DemoMachine {
  protected:
    void SetUp() override { ASSERT_EQ(install.status, 0) << install.out; }

    // The files of the machine that hold the password.
    std::vector<std::string> MachineFilesHoldingThePassword() const {
        std::vector<std::string> holding;
        for (const auto& [path, bytes] : gryn::test::MachineFileBytes(dir)) {
            if (bytes.find("TopSecret1") != std::string::npos) {
                holding.push_back(dir + "/" + path);
            }
        }
        return holding;
    }

    const std::string settings = "settings " + printer;
    const std::string user = scratch.Root() + "/user";
};

// A save into a file outside the machine puts the printer's section first and keeps the other
// sections as they stand (the older settings section replaced), with the file's permissions: the
// same bytes as a save into a file of the machine that held the same.
TEST_F(HostSaveFileTest, ASaveOutsideKeepsTheOtherSectionsAndWritesWhatASaveInsideWrites) {
    const std::string outside = user + "/my settings.vst";
    const std::string inside = dir + "/drives/c/Users/user/settings.vst";
    ASSERT_TRUE(scratch.WriteHostFile(outside, kUsersFile));
    ASSERT_TRUE(scratch.WriteHostFile(inside, kUsersFile));
    ASSERT_EQ(::chmod(outside.c_str(), 0640), 0);

    const HostRun saved =
        RunHost(settings + " --set dmCopies=3 --save-file \"" + outside + "\"", {Errors::Joined});
    ASSERT_EQ(saved.status, 0) << saved.out;
    const std::string text = ReadFile(outside);
    EXPECT_EQ(text.rfind(kDriverSection, 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("\r\ndmCopies=3\r\n"), std::string::npos);
    EXPECT_EQ(text.find("VstVersion=221"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - kUsersOtherSections.size()), kUsersOtherSections);
    EXPECT_EQ(ModeOf(outside), 0640u);
    EXPECT_EQ(MachineFilesHoldingThePassword(), std::vector<std::string>{inside});
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);

    ASSERT_EQ(RunHost(settings + " --save-file " + inside, {Errors::Dropped}).status, 0);
    EXPECT_TRUE(ReadFile(inside) == text);

    // A new file gets a new file's permissions.
    const std::string fresh = user + "/fresh.vst";
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(RunHost(settings + " --save-file " + fresh, {Errors::Dropped}).status, 0);
    EXPECT_EQ(ReadFile(fresh).rfind(kDriverSection, 0), 0u);
    EXPECT_EQ(ModeOf(fresh), 0666u & ~mask);
}

// A file that is no settings file's text, or no file at all, is refused and stays as it was.
TEST_F(HostSaveFileTest, AFileThatIsNoSettingsFileIsRefusedAndKept) {
    const std::string zero = user + "/zero.vst";
    const std::string large = user + "/large.vst";
    const std::string folder = user + "/folder.vst";
    ASSERT_TRUE(scratch.WriteHostFile(zero, kUsersFile + "\r\n[Bin]\r\nz=" + std::string(1, '\0') + "\r\n"));
    ASSERT_TRUE(scratch.WriteHostFile(large, kUsersFile + "\r\n" + std::string(4u << 20, ';')));
    fs::create_directories(folder);
    const struct {
        std::string file;
        std::string message;
    } kRefused[] = {
        {zero,
         "grynhost: settings: the settings file could not be written: result 2 (cannot be read or is not "
         "a settings file)"},
        {large, "result 2 ("},
        {folder, "grynhost: settings: cannot read " + folder},
        {user + "/no/such/folder/x.vst",
         "grynhost: settings: cannot write " + user + "/no/such/folder/x.vst"},
    };
    for (const auto& refused : kRefused) {
        SCOPED_TRACE(refused.file);
        const std::string before = ReadFile(refused.file);
        const HostRun run = RunHost(settings + " --save-file " + refused.file, {Errors::Joined});
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.out.find(refused.message), std::string::npos) << run.out;
        EXPECT_TRUE(ReadFile(refused.file) == before);
    }
    EXPECT_FALSE(fs::exists(user + "/no"));
}

#ifdef GRYN_HOST_TEST_HOOKS
// A save into a file outside the machine that holds a password, ended at each of the host's points
// (the file read; the new file written beside it, not yet renamed), killed outright or by the
// terminate signal: no file of the machine holds the password at any of them, and the file is the
// old one whole. Left to end, it is the new one whole.
TEST_F(HostSaveFileTest, AKilledSaveLeavesNoCopyInTheMachineAndTheFileWhole) {
    const std::string file = user + "/secret.vst";
    ASSERT_TRUE(scratch.WriteHostFile(file, kUsersFile));
    for (const char* point : {"ready", "ready/term", "written", "written/term"}) {
        SCOPED_TRACE(point);
        const int status =
            RunHost(settings + " --set dmCopies=3 --save-file " + file,
                    {.errors = Errors::Dropped, .environment = std::string("GRYNHOST_TEST_KILL_AT=") + point})
                .status;
        EXPECT_TRUE(EndedBy(status, std::string(point).ends_with("/term") ? SIGTERM : SIGKILL)) << status;
        EXPECT_EQ(MachineFilesHoldingThePassword(), std::vector<std::string>{});
        EXPECT_TRUE(ReadFile(file) == kUsersFile);
    }
    ASSERT_EQ(RunHost(settings + " --save-file " + file, {Errors::Dropped}).status, 0);
    const std::string saved = ReadFile(file);
    EXPECT_EQ(saved.rfind(kDriverSection, 0), 0u);
    EXPECT_EQ(saved.substr(saved.size() - kUsersOtherSections.size()), kUsersOtherSections);
    EXPECT_EQ(MachineFilesHoldingThePassword(), std::vector<std::string>{});
}
#endif

} // namespace
