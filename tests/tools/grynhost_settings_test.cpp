// The host's settings command on what it leaves behind and what it tells: a listing changes no
// file of the machine, and a restore names the settings of the file that the printer did not keep.
#include "host_test_support.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace gryn::test::hosttest;

namespace {

// The demo machine made ready: the model's compiled cache made once by the device capabilities,
// and the user left its administrator or made a plain user.
void PrepareMachine(DemoMachine& demo, bool administrator) {
    EXPECT_EQ(demo.install.status, 0) << demo.install.out;
    EXPECT_EQ(RunHost("caps " + demo.printer + " papers", {Errors::Dropped}).status, 0);
    if (!administrator) {
        std::string settings = ReadFile(demo.dir + "/machine.ini");
        const std::size_t at = settings.find("Administrator=1");
        EXPECT_NE(at, std::string::npos) << settings;
        settings.replace(at, 15, "Administrator=0");
        EXPECT_TRUE(demo.scratch.WriteHostFile(demo.dir + "/machine.ini", settings));
    }
}

} // namespace

// The first listings on a new machine, of a plain user and of an administrator, read the stored
// settings and write none: no settings INI appears, no file changes.
TEST(HostSettingsListingTest, AListingWritesNothing) {
    for (bool administrator : {false, true}) {
        SCOPED_TRACE(administrator ? "administrator" : "plain user");
        DemoMachine machine;
        PrepareMachine(machine, administrator);
        const std::string& dir = machine.dir;
        const std::map<std::string, std::string> before = gryn::test::MachineFileBytes(dir);
        for (int listing = 0; listing < 2; ++listing) {
            HostRun listed =
                RunHost("settings --machine " + dir + " --printer \"GRYN Demo\"", {Errors::Joined});
            ASSERT_EQ(listed.status, 0) << listed.out;
            EXPECT_NE(listed.out.find("VPD_IDC_PRESET_CHOICE_PRINTTYPE"), std::string::npos);
        }
        const std::map<std::string, std::string> after = gryn::test::MachineFileBytes(dir);
        for (const auto& [path, bytes] : after) {
            const auto was = before.find(path);
            EXPECT_TRUE(was != before.end() && was->second == bytes) << path << " written:\n" << bytes;
        }
        EXPECT_EQ(after.size(), before.size());
    }
}

namespace {

// The lines of a text that begin with the prefix.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

// A file of a printer with a hard disk and proof printing restored into one without the disk: the
// proof print type is dropped, and the restore says so, whether the file lies in the machine or
// elsewhere. Restored into the printer it came from, nothing is dropped and nothing is said.
TEST(HostSettingsRestoreTest, ARestoreNamesTheSettingsThePrinterDidNotKeep) {
    DemoMachine machine;
    PrepareMachine(machine, true);
    gryn::test::TempMachine& scratch = machine.scratch;
    const std::string& dir = machine.dir;
    ASSERT_EQ(RunHost("install --machine " + dir + " --printer \"GRYN Other\"", {Errors::Dropped}).status, 0);
    const std::string demo = "settings --machine " + dir + " --printer \"GRYN Demo\"";
    const std::string other = "settings --machine " + dir + " --printer \"GRYN Other\"";
    const std::string outside = scratch.Root() + "/proof.vst";
    const std::string inside = dir + "/drives/c/Users/user/proof.vst";
    HostRun saved =
        RunHost(demo +
                    " --set VPD_OptionHDD=1 --set VPD_IDC_PRESET_CHOICE_PRINTTYPE=IDS_PRINTTYPE_PROOF"
                    " --save-file " +
                    outside,
                {Errors::Joined});
    ASSERT_EQ(saved.status, 0) << saved.out;
    ASSERT_TRUE(scratch.WriteHostFile(inside, ReadFile(outside)));

    for (const std::string& file : {outside, inside}) {
        SCOPED_TRACE(file);
        HostRun restored = RunHost(other + " --restore-file " + file, {Errors::Joined});
        ASSERT_EQ(restored.status, 0) << restored.out;
        EXPECT_EQ(LinesStartingWith(restored.out, "settings: "),
                  std::vector<std::string>{"settings: not kept from " + file +
                                           ": VPD_IDC_PRESET_CHOICE_PRINTTYPE=IDS_PRINTTYPE_PROOF, now "
                                           "IDS_PRINTTYPE_NORMAL"});
        EXPECT_EQ(LinesStartingWith(restored.out, "VPD_IDC_PRESET_CHOICE_PRINTTYPE\t"),
                  std::vector<std::string>{"VPD_IDC_PRESET_CHOICE_PRINTTYPE\tvdmPrnMethod\tPickOne\t"
                                           "IDS_PRINTTYPE_NORMAL\tIDS_PRINTTYPE_NORMAL\tenabled"});

        HostRun back = RunHost(demo + " --restore-file " + file, {Errors::Joined});
        ASSERT_EQ(back.status, 0) << back.out;
        EXPECT_EQ(LinesStartingWith(back.out, "settings: "), std::vector<std::string>{});
    }
}
