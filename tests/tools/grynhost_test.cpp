// The host program's commands, run as a user runs them.
#include "host_test_support.h"

#include "gr64/text/glyph_pack.h"
#include "gr64/stream/output_stream.h"
#include "gr64/text/text_records.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace gryn::test::hosttest;
using namespace gryn::render;

namespace {

// The first line where two texts differ, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string x;
    std::string y;
    for (int line = 1;; ++line) {
        bool hasX = static_cast<bool>(std::getline(a, x));
        bool hasY = static_cast<bool>(std::getline(b, y));
        if (!hasX && !hasY) {
            return "no difference";
        }
        if (!hasX || !hasY || x != y) {
            return "line " + std::to_string(line) + ": expected [" + (hasX ? x : "<end>") + "] got [" +
                   (hasY ? y : "<end>") + "]";
        }
    }
}

} // namespace

TEST(HostModelDumpTest, BundledModelMatchesItsGoldenDump) {
    HostRun run =
        RunHost("model dump " + std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD --warnings", {Errors::Dropped});
    ASSERT_EQ(run.status, 0);
    std::string expected = ReadFile(std::string(GRYN_FIXTURE_DIR) + "/models/PRNDV171.dump");
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(run.out == expected) << FirstDifference(expected, run.out);
    EXPECT_EQ(run.out.find("\nwarning "), std::string::npos) << "the bundled model drops statements";
}

TEST(HostModelDumpTest, WarningsNameTheDroppedStatementsByLine) {
    gryn::test::TempMachine machine;
    std::string path = machine.Root() + "/broken.grd";
    ASSERT_TRUE(machine.WriteHostFile(path, "*FileVersion: \"6.62\"\n"
                                            "*OpenUI *VPD_NoSuchEntry: PickOne\n"
                                            "*Mystery: 1\n"
                                            "*Judge 1: 1 == (2\n"));
    HostRun run = RunHost("model dump " + path + " --warnings", {Errors::Dropped});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("warning line 2 OpenUI: not accepted"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("warning line 3 Mystery: unknown keyword"), std::string::npos) << run.out;
}

TEST(HostModelDumpTest, UsageAndErrors) {
    EXPECT_EQ(RunHost("--help", {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost("", {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost("model dump", {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost("model dump /nonexistent/file.grd", {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost("no-such-command", {Errors::Dropped}).status, 0);
}

TEST(HostSettingsTest, InstallThenListTheExampleModelsItems) {
    DemoMachine demo;
    const HostRun& install = demo.install;
    ASSERT_EQ(install.status, 0) << install.out;
    EXPECT_NE(install.out.find("installed printer \"GRYN Demo\""), std::string::npos) << install.out;
    // The spool library's stand-in writes the printer's jobs into the file its printer data names.
    EXPECT_NE(install.out.find("job file: C:\\GrynJobs\\GRYN Demo.prn\n"), std::string::npos) << install.out;
    EXPECT_TRUE(std::filesystem::is_directory(demo.dir + "/drives/c/GrynJobs"));
    EXPECT_TRUE(
        std::ifstream(demo.dir + "/drives/c/Windows/system32/spool/drivers/x64/3/PRNSL124.so").good());

    HostRun settings = RunHost("settings " + demo.printer, {Errors::Dropped});
    ASSERT_EQ(settings.status, 0) << settings.out;
    // A header line, then one line per item of the bundled model with its default.
    EXPECT_EQ(settings.out.rfind("item\tfield\ttype\tcurrent\tdefault\trules\n", 0), 0u) << settings.out;
    EXPECT_NE(settings.out.find("VPD_IDC_PRESET_CHOICE_PAPERSIZE\tdmPaperSize\tPickPage\t"),
              std::string::npos);
    EXPECT_NE(settings.out.find("\tIDS_PAPERSIZE_A4\t"), std::string::npos);
    EXPECT_NE(settings.out.find("VPD_IDC_FINISH_CHOICE_STAPLE\tvdmFuncSelectStaple\tBoolean\t"),
              std::string::npos);
    std::size_t lines = 0;
    for (char c : settings.out) {
        lines += c == '\n';
    }
    EXPECT_GT(lines, 40u);
    // The model was compiled once and cached beside the data file.
    EXPECT_TRUE(
        std::ifstream(demo.dir + "/drives/c/Windows/system32/spool/drivers/x64/3/PRNDV171.BCS").good());

    EXPECT_NE(RunHost("settings --machine " + demo.dir + " --printer \"No Such Printer\"", {Errors::Dropped})
                  .status,
              0);
    EXPECT_NE(RunHost("settings --machine " + demo.scratch.Root() + "/nothing --printer x", {Errors::Dropped})
                  .status,
              0);
    EXPECT_NE(RunHost("install", {Errors::Dropped}).status, 0);
}

// A copy of the built host in another folder, its libraries in the lib folder beside its bin
// folder, finds the bundled model and the demo device in its share folder, beside itself or in the
// folder named by --data, and says so when none holds them. Each place gets a marked copy of the
// model so that the test sees which one was installed.
TEST(HostInstallTest, ACopiedHostFindsItsModelInItsShareFolderBesideItselfOrByOption) {
    namespace fs = std::filesystem;
    gryn::test::TempMachine scratch;
    const fs::path app = fs::path(scratch.Root()) / "app";
    fs::create_directories(app / "bin");
    fs::create_directories(app / "lib");
    fs::copy_file(GRYN_HOST, app / "bin" / "grynhost");
    for (const fs::directory_entry& library : fs::directory_iterator(gryn::test::BuiltLibraryDir())) {
        fs::create_symlink(library.path(), app / "lib" / library.path().filename());
    }
    const std::string host = (app / "bin" / "grynhost").string();
    const std::string model = ReadFile(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD");
    ASSERT_FALSE(model.empty());
    auto stage = [&](const fs::path& folder, const std::string& mark) {
        ASSERT_TRUE(scratch.WriteHostFile((folder / "PRNDV171.GRD").string(), model + "*% " + mark + "\n"));
        fs::copy_file(std::string(GRYN_MODELS_DIR) + "/PRNDV172.ini", folder / "PRNDV172.ini");
        fs::copy_file(std::string(GRYN_DEMO_DEVICE), folder / "pv4man64.txt");
    };
    auto installedModel = [&](const std::string& machine) {
        return ReadFile(machine + "/drives/c/Windows/system32/spool/drivers/x64/3/PRNDV171.GRD");
    };

    // Nothing beside the copy: a clear failure, and no machine made.
    HostRun none =
        RunHost("install --machine " + scratch.Root() + "/m0", {.errors = Errors::Joined, .program = host});
    EXPECT_NE(none.status, 0);
    EXPECT_NE(none.out.find("cannot find the bundled model PRNDV171.GRD"), std::string::npos) << none.out;
    EXPECT_FALSE(fs::exists(scratch.Root() + "/m0"));

    const struct {
        const char* folder; // of the staged files, under the scratch root
        const char* option; // "--data" names the folder
        const char* mark;
    } places[] = {{"app/share/gryn", "", "share"}, {"app/bin", "", "beside"}, {"data", "--data", "option"}};
    int n = 0;
    for (const auto& place : places) {
        SCOPED_TRACE(place.mark);
        fs::create_directories(fs::path(scratch.Root()) / place.folder);
        stage(fs::path(scratch.Root()) / place.folder, place.mark);
        const std::string machine = scratch.Root() + "/m" + std::to_string(++n);
        const std::string option =
            *place.option ? std::string(" --data ") + scratch.Root() + "/" + place.folder : "";
        HostRun install =
            RunHost("install --machine " + machine + option, {.errors = Errors::Joined, .program = host});
        ASSERT_EQ(install.status, 0) << install.out;
        EXPECT_EQ(installedModel(machine), model + "*% " + place.mark + "\n");
        EXPECT_TRUE(fs::exists(machine + "/pv4man64.txt"));
        HostRun settings = RunHost("settings --machine " + machine + " --printer \"GRYN Demo\"",
                                   {.errors = Errors::Joined, .program = host});
        EXPECT_EQ(settings.status, 0) << settings.out;
    }

    // A folder named by --data that lacks the model is refused, though others hold it.
    HostRun wrong = RunHost("install --machine " + scratch.Root() + "/m9 --data " + scratch.Root(),
                            {.errors = Errors::Joined, .program = host});
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.out.find("does not hold the bundled model"), std::string::npos) << wrong.out;
}

// Only the user who creates a machine becomes its administrator: a plain user of an existing
// machine cannot install a printer on it (nor make himself administrator by trying), and the
// machine is left exactly as it was.
TEST(HostSettingsTest, InstallOnAnExistingMachineTakesAnAdministrator) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    // The machine's code page and its user are the machine's own; the user is now a plain one.
    const std::string plain = ReadFile(demo.dir + "/machine.ini");
    std::string changed = plain;
    const std::size_t at = changed.find("Administrator=1");
    ASSERT_NE(at, std::string::npos) << changed;
    changed.replace(at, 15, "Administrator=0");
    changed.replace(changed.find("AnsiCodePage=1252"), 17, "AnsiCodePage=932");
    ASSERT_TRUE(demo.scratch.WriteHostFile(demo.dir + "/machine.ini", changed));
    const std::string printers = ReadFile(demo.dir + "/registry/HKLM.hive");

    HostRun refused =
        RunHost("install --machine " + demo.dir + " --printer \"GRYN Other\"", {Errors::Joined});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.out.find("only an administrator of the machine"), std::string::npos) << refused.out;
    EXPECT_EQ(ReadFile(demo.dir + "/machine.ini"), changed);
    EXPECT_EQ(ReadFile(demo.dir + "/registry/HKLM.hive"), printers);
    EXPECT_NE(
        RunHost("settings --machine " + demo.dir + " --printer \"GRYN Other\"", {Errors::Dropped}).status, 0);

    // An administrator installs another printer; the machine's settings stay its own.
    changed.replace(changed.find("Administrator=0"), 15, "Administrator=1");
    ASSERT_TRUE(demo.scratch.WriteHostFile(demo.dir + "/machine.ini", changed));
    ASSERT_EQ(
        RunHost("install --machine " + demo.dir + " --printer \"GRYN Other\"", {Errors::Dropped}).status, 0);
    EXPECT_EQ(ReadFile(demo.dir + "/machine.ini"), changed);
    EXPECT_EQ(
        RunHost("settings --machine " + demo.dir + " --printer \"GRYN Other\"", {Errors::Dropped}).status, 0);
}

namespace {

// The current option of an item in a settings listing ("" when the item is not listed).
std::string CurrentOf(const std::string& listing, const std::string& item) {
    std::size_t at = listing.find("\n" + item + "\t");
    if (at == std::string::npos) {
        return "";
    }
    std::istringstream line(listing.substr(at + 1, listing.find('\n', at + 1) - at - 1));
    std::string column;
    for (int i = 0; i < 4 && std::getline(line, column, '\t'); ++i) {
    }
    return column;
}

// The rules column of an item.
std::string RulesOf(const std::string& listing, const std::string& item) {
    std::size_t at = listing.find("\n" + item + "\t");
    if (at == std::string::npos) {
        return "";
    }
    std::string line = listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
    return line.substr(line.rfind('\t') + 1);
}

} // namespace

TEST(HostSettingsTest, SetItemsAreCheckedSavedAndSeenByTheNextProcess) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    std::string machine = "settings " + demo.printer;
    HostRun before = RunHost(machine, {Errors::Dropped});
    ASSERT_EQ(before.status, 0);
    ASSERT_EQ(RulesOf(before.out, "VPD_IDC_FINISH_CHOICE_STAPLE"), "disabled");

    // Without the finisher the rules refuse stapling: the answer is reported and nothing changes.
    HostRun refused = RunHost(machine + " --set VPD_IDC_PRESET_CHOICE_PAPERSIZE=IDS_PAPERSIZE_A3"
                                        " --set VPD_IDC_FINISH_CHOICE_STAPLE=1",
                              {Errors::Joined});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.out.find("VPD_IDC_FINISH_CHOICE_STAPLE=1 refused: disabled by a rule (answer 4)"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(RunHost(machine, {Errors::Dropped}).out, before.out);

    // Unknown items and options are refused the same way.
    EXPECT_NE(RunHost(machine + " --set VPD_NoSuchItem=1", {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost(machine + " --set dmPaperSize=IDS_MEDIATYPE_THICK", {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost(machine + " --set dmPaperSize", {Errors::Dropped}).status, 0);

    // The finisher and the hard disk installed (printer data), A3 paper (the printer's default
    // devmode), proof printing, which needs the hard disk (the settings INI); by item or field name.
    HostRun set = RunHost(machine + " --set VPD_OptionFin2000=1 --set VPD_OptionHDD=1"
                                    " --set dmPaperSize=IDS_PAPERSIZE_A3"
                                    " --set VPD_IDC_PRESET_CHOICE_PRINTTYPE=IDS_PRINTTYPE_PROOF",
                          {Errors::Dropped});
    ASSERT_EQ(set.status, 0) << set.out;
    HostRun after = RunHost(machine, {Errors::Dropped});
    ASSERT_EQ(after.status, 0);
    EXPECT_EQ(CurrentOf(after.out, "VPD_OptionFin2000"), "1");
    EXPECT_EQ(CurrentOf(after.out, "VPD_OptionHDD"), "1");
    EXPECT_EQ(CurrentOf(after.out, "VPD_IDC_PRESET_CHOICE_PAPERSIZE"), "IDS_PAPERSIZE_A3");
    EXPECT_EQ(CurrentOf(after.out, "VPD_IDC_PRESET_CHOICE_PRINTTYPE"), "IDS_PRINTTYPE_PROOF");
    EXPECT_TRUE(after.out == set.out)
        << "the listing after --set shows what was stored: " << FirstDifference(set.out, after.out);
    // Nothing else moved: the items not set keep what the first listing showed.
    EXPECT_EQ(CurrentOf(after.out, "VPD_OptionDuplex"), CurrentOf(before.out, "VPD_OptionDuplex"));
    EXPECT_EQ(CurrentOf(after.out, "VPD_Tray2PaperSize"), CurrentOf(before.out, "VPD_Tray2PaperSize"));
    EXPECT_NE(ReadFile(demo.dir + "/drives/c/_gryn/PRNDV170.ini").find("\nPrnMethod=2"), std::string::npos);
}

namespace {

// Proof printing keeps the job on the printer's hard disk: the model's rules refuse it without
// one. True when a listing shows a held print type without the hard disk.
bool BreaksTheHardDiskRule(const std::string& listing) {
    const std::string type = CurrentOf(listing, "VPD_IDC_PRESET_CHOICE_PRINTTYPE");
    return CurrentOf(listing, "VPD_OptionHDD") == "0" && type != "IDS_PRINTTYPE_NORMAL";
}

// The files of a machine folder that a writer leaves only while it works: the platform's
// temporary files, the journal of a unit of stored settings, the cache writer's temporary files.
std::vector<std::string> LeftWorkFiles(const std::string& root) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".gryn-", 0) == 0 || name == "store-journal" || entry.path().extension() == ".tmp") {
            left.push_back(entry.path().string());
        }
    }
    return left;
}

} // namespace

TEST(HostSettingsTest, ConcurrentChangesLeaveOneWritersWholeSettingsWithinTheRules) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string machine = "settings " + demo.printer;
    // Each writer of a round turns one item of its own over (printer data or devmode), and sets
    // its own number of copies. Half the writers also take the hard disk out (the rules then
    // turn proof printing off), half put it in and choose proof printing.
    const std::vector<std::string> ownItems = {"VPD_Tray1Lock",
                                               "VPD_Tray2Lock",
                                               "VPD_ManualLock",
                                               "VPD_Tray2Orient",
                                               "VPD_ManualOrient",
                                               "VPD_PrintMethodTime",
                                               "VPD_IDC_FINISH_CHOICE_SORT",
                                               "VPD_IDC_EDIT_CHOICE_NUP_LINE"};
    const int writers = static_cast<int>(ownItems.size());
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        const std::string value = std::to_string((round + 1) % 2);
        std::vector<std::string> commands;
        for (int w = 0; w < writers; ++w) {
            const std::string change =
                " --set " + ownItems[w] + "=" + value +
                " --set dmCopies=" + std::to_string(round * writers + w + 1) +
                (w % 2 ? " --set VPD_OptionHDD=1 --set VPD_IDC_PRESET_CHOICE_PRINTTYPE=IDS_PRINTTYPE_PROOF"
                       : " --set VPD_OptionHDD=0");
            commands.push_back(machine + change);
        }
        const std::vector<HostRun> runs = RunHostsAtOnce(commands, {Errors::Dropped});
        // Each change was made on the settings the ones before it stored: no change is lost,
        // each listing is within the rules, and what is stored is the whole set of exactly one
        // writer, the last.
        SCOPED_TRACE("round " + std::to_string(round));
        const HostRun stored = RunHost(machine, {Errors::Dropped});
        ASSERT_EQ(stored.status, 0);
        int matches = 0;
        for (int w = 0; w < writers; ++w) {
            ASSERT_EQ(runs[w].status, 0) << runs[w].out;
            EXPECT_FALSE(BreaksTheHardDiskRule(runs[w].out)) << runs[w].out;
            EXPECT_EQ(CurrentOf(stored.out, ownItems[w]), value)
                << "the change of writer " << w << " was lost";
            matches += runs[w].out == stored.out ? 1 : 0;
        }
        EXPECT_EQ(matches, 1) << "stored:\n" << stored.out;
        EXPECT_FALSE(BreaksTheHardDiskRule(stored.out));
    }
    EXPECT_EQ(LeftWorkFiles(demo.dir), std::vector<std::string>());
}

TEST(HostSettingsTest, AChangeKilledAtAnyStepLeavesTheOldSettingsOrTheNewAndNoWorkFiles) {
    gryn::test::TempMachine scratch;
    const std::string pristine = scratch.Root() + "/pristine";
    ASSERT_EQ(RunHost("install --machine " + pristine, {Errors::Dropped}).status, 0);
    const std::string printer = " --printer \"GRYN Demo\"";
    const std::string change =
        " --set VPD_OptionHDD=1 --set VPD_IDC_PRESET_CHOICE_PRINTTYPE=IDS_PRINTTYPE_PROOF"
        " --set dmPaperSize=IDS_PAPERSIZE_A3";
    const HostRun before = RunHost("settings --machine " + pristine + printer, {Errors::Dropped});
    ASSERT_EQ(before.status, 0);
    // The change is killed at each step of its stored-file writes in turn (a fresh copy of the
    // machine each time), until it runs to its end. The next start sees the old settings or the
    // new ones, whole, and clears what the killed writer left.
    std::string after;
    std::vector<std::string> changed; // what the next start showed when it was not the old
    int kills = 0;
    for (int step = 1; step <= 40 && after.empty(); ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        const std::string dir = scratch.Root() + "/step" + std::to_string(step);
        std::filesystem::copy(pristine, dir, std::filesystem::copy_options::recursive);
        const HostRun run = RunHost(
            "settings --machine " + dir + printer + change,
            {.errors = Errors::Dropped, .environment = "GRYN_KILL_AT_STORE_STEP=" + std::to_string(step)});
        const HostRun next = RunHost("settings --machine " + dir + printer, {Errors::Dropped});
        ASSERT_EQ(next.status, 0);
        if (run.status == 0) {
            after = run.out;
        } else {
            ++kills;
        }
        if (next.out != before.out) {
            changed.push_back(next.out);
        }
        EXPECT_EQ(LeftWorkFiles(dir), std::vector<std::string>());
    }
    ASSERT_FALSE(after.empty()) << "the change never ran to its end";
    EXPECT_GT(kills, 2);
    for (const std::string& listing : changed) {
        EXPECT_TRUE(listing == after) << FirstDifference(after, listing);
    }
    // Killed after its unit was committed, the change is finished by the next start.
    EXPECT_GT(changed.size(), 1u);
}

TEST(HostSettingsTest, StoredSettingsThatBreakTheRulesAreBroughtBackAsAChangeWouldBe) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string machine = "settings " + demo.printer;
    // Proof printing edited into the settings INI by hand, without the hard disk it needs.
    const std::string ini = demo.dir + "/drives/c/_gryn/PRNDV170.ini";
    ASSERT_TRUE(demo.scratch.WriteHostFile(ini, "[GRYN Demo]\r\nPrnMethod=2\r\n" + ReadFile(ini)));
    // Loaded, the model's rule gives way as on a change of the hard disk: the print type falls
    // back to normal printing, the installed options stay as stored.
    const HostRun loaded = RunHost(machine, {Errors::Dropped});
    ASSERT_EQ(loaded.status, 0);
    EXPECT_EQ(CurrentOf(loaded.out, "VPD_IDC_PRESET_CHOICE_PRINTTYPE"), "IDS_PRINTTYPE_NORMAL");
    EXPECT_EQ(CurrentOf(loaded.out, "VPD_OptionHDD"), "0");
    // The next change stores the settings brought back.
    ASSERT_EQ(RunHost(machine + " --set dmCopies=2", {Errors::Dropped}).status, 0);
    EXPECT_NE(ReadFile(ini).find("\nPrnMethod=0"), std::string::npos) << ReadFile(ini);
}

TEST(HostSettingsTest, SettingsFileSavedFromOnePrinterRestoresIntoAnother) {
    DemoMachine machine;
    ASSERT_EQ(machine.install.status, 0) << machine.install.out;
    ASSERT_EQ(
        RunHost("install --machine " + machine.dir + " --printer \"GRYN Other\"", {Errors::Dropped}).status,
        0);
    std::string demo = "settings " + machine.printer;
    std::string other = "settings --machine " + machine.dir + " --printer \"GRYN Other\"";
    std::string file = machine.scratch.Root() + "/my settings.vst";
    const std::string untouched = RunHost(other, {Errors::Dropped}).out;

    // Settings of the first printer saved into a file of this computer.
    HostRun saved = RunHost(demo +
                                " --set dmPaperSize=IDS_PAPERSIZE_A3 --set dmCopies=3"
                                " --set VPD_IDC_EDIT_CHOICE_DUPLEX=1 --save-file \"" +
                                file + "\"",
                            {Errors::Dropped});
    ASSERT_EQ(saved.status, 0) << saved.out;
    EXPECT_EQ(ReadFile(file).rfind("[KESMO tallix Pro Q710 GRYN]\r\nVstVersion=322\r\nVstMachine=150\r\n", 0),
              0u);

    // A file of another model kind, and one that is no settings file, change nothing.
    const std::string foreign = machine.scratch.Root() + "/foreign.vst";
    const std::string binary = machine.scratch.Root() + "/binary.vst";
    ASSERT_TRUE(machine.scratch.WriteHostFile(
        foreign, "[KESMO tallix Pro Q710 GRYN]\r\nVstVersion=322\r\nVstMachine=151\r\n"
                 "VstLanguage=1\r\ndmCopies=9\r\n"));
    ASSERT_TRUE(machine.scratch.WriteHostFile(binary, ReadFile(file) + std::string("\x01\x02\x7f", 3)));
    // A file of this driver that holds its header and nothing else, or lines that name no setting.
    const std::string headerOnly = machine.scratch.Root() + "/header.vst";
    const std::string noSettings = machine.scratch.Root() + "/nosettings.vst";
    const std::string header = ReadFile(file).substr(0, ReadFile(file).find("dmDeviceName="));
    ASSERT_TRUE(machine.scratch.WriteHostFile(headerOnly, header));
    ASSERT_TRUE(machine.scratch.WriteHostFile(noSettings, header + "NoSuchSetting=1\r\n"));
    const struct {
        std::string file;
        const char* message;
    } kRefused[] = {{foreign, "was not restored: result 1 ("},
                    {binary, "was not restored: result 2 ("},
                    {headerOnly, "was not restored: result 2 ("},
                    {noSettings, "was not restored: result 2 ("},
                    {machine.scratch.Root() + "/missing.vst", "cannot read"}};
    for (const auto& r : kRefused) {
        HostRun refused = RunHost(other + " --restore-file " + r.file, {Errors::Joined});
        EXPECT_NE(refused.status, 0);
        EXPECT_NE(refused.out.find(r.message), std::string::npos) << refused.out;
        EXPECT_EQ(RunHost(other, {Errors::Dropped}).out, untouched);
    }

    // Restored into the other printer and stored: the next process sees the first printer's items.
    HostRun restored = RunHost(other + " --restore-file \"" + file + "\"", {Errors::Dropped});
    ASSERT_EQ(restored.status, 0) << restored.out;
    HostRun after = RunHost(other, {Errors::Dropped});
    EXPECT_EQ(CurrentOf(after.out, "VPD_IDC_PRESET_CHOICE_PAPERSIZE"), "IDS_PAPERSIZE_A3");
    EXPECT_EQ(CurrentOf(after.out, "VPD_IDC_PRESET_EDIT_COPIES"), "3");
    EXPECT_EQ(CurrentOf(after.out, "VPD_IDC_EDIT_CHOICE_DUPLEX"), "1");
    // The restored settings are no stored preset: the preset list shows none, every other item
    // shows what was saved.
    EXPECT_EQ(CurrentOf(saved.out, "VPD_IDC_PRESET_ICONLIST"), "IDS_PRESET_KEY1");
    EXPECT_EQ(CurrentOf(after.out, "VPD_IDC_PRESET_ICONLIST"), "none");
    const auto withoutPreset = [](const std::string& listing) {
        const std::size_t at = listing.find("\nVPD_IDC_PRESET_ICONLIST\t");
        return at == std::string::npos ? listing
                                       : listing.substr(0, at) + listing.substr(listing.find('\n', at + 1));
    };
    EXPECT_TRUE(withoutPreset(after.out) == withoutPreset(saved.out))
        << FirstDifference(withoutPreset(saved.out), withoutPreset(after.out));

    EXPECT_NE(
        RunHost(demo + " --save-file " + machine.scratch.Root() + "/no/such/folder/x.vst", {Errors::Dropped})
            .status,
        0);
    EXPECT_NE(RunHost(demo + " --save-file", {Errors::Dropped}).status, 0);
}

namespace {

// The pick items of a listing (those with a field) whose current value is a number, not one of
// the item's options.
std::vector<std::string> RawPickItems(const std::string& listing) {
    std::vector<std::string> raw;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> columns;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t')) {
            columns.push_back(cell);
        }
        if (columns.size() == 6 && columns[1] != "-" &&
            (columns[2].rfind("Pick", 0) == 0 || columns[2] == "FontTbl") &&
            columns[3].find_first_not_of("-0123456789") == std::string::npos) {
            raw.push_back(columns[0] + "=" + columns[3]);
        }
    }
    return raw;
}

} // namespace

// The N-up, duplex, staple and punch types show the pictures of the sheet's orientation, whatever
// road changed the orientation: no item is stored or listed with a value that is none of its
// options.
TEST(HostSettingsTest, PictureItemsFollowTheOrientation) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    std::string machine = "settings " + demo.printer;
    const std::pair<const char*, const char*> kLandscape[] = {
        {"VPD_IDC_EDIT_CHOICE_NUP_TYPE", "IDB_E_LAY_2A_L"},
        {"VPD_IDC_EDIT_CHOICE_DUPLEX_TYPE", "IDB_E_DUP_L_L"},
        {"VPD_IDC_FINISH_CHOICE_STAPLE_TYPE", "IDB_E_STP_1SL_L"},
        {"VPD_IDC_FINISH_CHOICE_PUNCH_TYPE", "IDB_E_PUN_L_L"},
    };

    // The orientation alone.
    HostRun landscape = RunHost(machine + " --set dmOrientation=2", {Errors::Dropped});
    ASSERT_EQ(landscape.status, 0) << landscape.out;
    EXPECT_EQ(RawPickItems(landscape.out), std::vector<std::string>{});
    for (const auto& [item, picture] : kLandscape) {
        EXPECT_EQ(CurrentOf(landscape.out, item), picture) << item;
    }
    EXPECT_EQ(RunHost(machine, {Errors::Dropped}).out, landscape.out);

    // A settings file of a landscape document with portrait layouts and option numbers stored as
    // values: the same pictures.
    const std::string file = demo.scratch.Root() + "/landscape.vst";
    HostRun saved = RunHost(machine + " --save-file " + file, {Errors::Dropped});
    ASSERT_EQ(saved.status, 0) << saved.out;
    std::string text = ReadFile(file);
    for (const char* line : {"vdmNUPType=", "vdmDuplexType=", "vdmStapleType=", "vdmPunchType="}) {
        const std::size_t at = text.find(std::string("\r\n") + line);
        ASSERT_NE(at, std::string::npos) << line;
        const std::size_t value = at + 2 + std::strlen(line);
        text.replace(value, text.find("\r\n", value) - value,
                     line[3] == 'N'   ? "2"
                     : line[3] == 'D' ? "22"
                     : line[3] == 'S' ? "213"
                                      : "251");
    }
    ASSERT_TRUE(demo.scratch.WriteHostFile(file, text));
    HostRun restored = RunHost(machine + " --restore-file " + file, {Errors::Dropped});
    ASSERT_EQ(restored.status, 0) << restored.out;
    EXPECT_EQ(RawPickItems(restored.out), std::vector<std::string>{});
    for (const auto& [item, picture] : kLandscape) {
        EXPECT_EQ(CurrentOf(restored.out, item), picture) << item;
    }

    // Back to portrait: the portrait pictures of the same layouts.
    HostRun portrait = RunHost(machine + " --set dmOrientation=1", {Errors::Dropped});
    ASSERT_EQ(portrait.status, 0) << portrait.out;
    EXPECT_EQ(RawPickItems(portrait.out), std::vector<std::string>{});
    EXPECT_EQ(CurrentOf(portrait.out, "VPD_IDC_EDIT_CHOICE_NUP_TYPE"), "IDB_E_LAY_2A_P");
    EXPECT_EQ(CurrentOf(portrait.out, "VPD_IDC_EDIT_CHOICE_DUPLEX_TYPE"), "IDB_E_DUP_L_P");
}

#ifdef GRYN_HOST_TEST_HOOKS
// A restore ended at the point where the engine's way to the file is ready leaves no copy of the
// file anywhere in the machine: a file inside the machine is read where it is, a file elsewhere (a
// password in it here) is read into memory and never written. A save to a file elsewhere reads it
// into memory as well.
TEST(HostSettingsTest, KilledRestoreLeavesNoCopyInTheMachine) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    std::string machine = "settings " + demo.printer;
    const std::string temp = demo.dir + "/drives/c/Windows/Temp";
    const std::string outside = demo.scratch.Root() + "/secret.vst";
    ASSERT_EQ(RunHost(machine + " --save-file " + outside, {Errors::Dropped}).status, 0);
    ASSERT_TRUE(demo.scratch.WriteHostFile(outside, ReadFile(outside) + "vdmJOBPassword=TopSecret1\r\n"));
    const std::string inside = demo.dir + "/drives/c/Users/user/secret.vst";
    ASSERT_TRUE(demo.scratch.WriteHostFile(inside, ReadFile(outside)));
    const std::string before = RunHost(machine, {Errors::Dropped}).out;
    auto killedAt = [&](const std::string& point, const std::string& command) {
        return RunHost(machine + command,
                       {.errors = Errors::Dropped, .environment = "GRYNHOST_TEST_KILL_AT=" + point})
            .status;
    };
    // The files of the machine that hold the password, but the one put there for the test.
    auto holdingThePassword = [&] {
        std::vector<std::string> holding;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(demo.dir)) {
            if (entry.is_regular_file() && entry.path() != inside &&
                ReadFile(entry.path().string()).find("TopSecret1") != std::string::npos) {
                holding.push_back(entry.path().string());
            }
        }
        return holding;
    };

    // Killed outright with the file read: nothing of it in the machine, nothing restored.
    EXPECT_TRUE(EndedBy(killedAt("ready", " --restore-file " + outside), SIGKILL));
    EXPECT_EQ(FilesIn(temp), std::vector<std::string>{});
    EXPECT_EQ(holdingThePassword(), std::vector<std::string>{});
    EXPECT_EQ(RunHost(machine, {Errors::Dropped}).out, before) << "nothing was restored";

    // A file inside the machine is never copied.
    EXPECT_TRUE(EndedBy(killedAt("ready", " --restore-file " + inside), SIGKILL));
    EXPECT_EQ(FilesIn(temp), std::vector<std::string>{});

    // A restore that ends well leaves nothing either, and the password stays out of every store.
    ASSERT_EQ(RunHost(machine + " --restore-file " + outside, {Errors::Dropped}).status, 0);
    EXPECT_EQ(FilesIn(temp), std::vector<std::string>{});
    EXPECT_EQ(holdingThePassword(), std::vector<std::string>{});

    // A save elsewhere killed outright, or ended by the terminate signal, leaves no copy either.
    const std::string saved = demo.scratch.Root() + "/saved.vst";
    EXPECT_TRUE(EndedBy(killedAt("ready", " --save-file " + saved), SIGKILL));
    EXPECT_EQ(FilesIn(temp), std::vector<std::string>{});
    EXPECT_TRUE(EndedBy(killedAt("ready/term", " --save-file " + saved), SIGTERM));
    EXPECT_EQ(FilesIn(temp), std::vector<std::string>{});

    // Restores and saves of a file inside the machine save where the file is.
    ASSERT_EQ(
        RunHost(machine + " --restore-file " + inside + " --save-file " + inside, {Errors::Dropped}).status,
        0);
    EXPECT_EQ(ReadFile(inside).find("TopSecret1"), std::string::npos) << "the section was rewritten";
    EXPECT_EQ(FilesIn(temp), std::vector<std::string>{});
}
#endif

// The capabilities of the example model as the host prints them, against the committed answers.
TEST(HostCapsTest, AnswersEqualTheCommittedOutputs) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    for (const char* caps : {"papers", "papernames", "papersize", "bins", "binnames", "enumresolutions"}) {
        SCOPED_TRACE(caps);
        HostRun run = RunHost("caps " + demo.printer + " " + caps, {Errors::Joined});
        ASSERT_EQ(run.status, 0) << run.out;
        std::string expected = ReadFile(std::string(GRYN_FIXTURE_DIR) + "/host/caps_" + caps + ".txt");
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(run.out == expected) << FirstDifference(expected, run.out);
    }
}

// The capabilities are asked of the printer's user-interface library: without it in the driver
// folder only the rows that the engine answers itself still print.
TEST(HostCapsTest, AnswersComeFromTheUserInterfaceLibrary) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    std::filesystem::remove(demo.dir + "/drives/c/Windows/system32/spool/drivers/x64/3/PRNDV130.so");
    for (const char* caps : {"papers", "papernames", "papersize", "bins", "binnames", "enumresolutions",
                             "copies", "minextent", "maxextent", "orientation"}) {
        HostRun run = RunHost("caps " + demo.printer + " " + caps, {Errors::Joined});
        EXPECT_NE(run.status, 0) << caps;
        EXPECT_NE(run.out.find(std::string("the model gives no ") + caps), std::string::npos) << run.out;
    }
    EXPECT_EQ(RunHost("caps " + demo.printer + " duplex", {Errors::Dropped}).out, "yes\n");
    EXPECT_EQ(RunHost("caps " + demo.printer + " scale", {Errors::Dropped}).status, 0);
}

TEST(HostCapsTest, NumbersUsageAndErrors) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    std::string printer = "caps " + demo.printer + " ";
    const std::pair<const char*, const char*> answers[] = {
        {"copies", "999\n"},
        {"minextent", "1000 x 1000 (0.1 mm)\n"},
        {"maxextent", "4320 x 5940 (0.1 mm)\n"},
        {"orientation", "90 degrees\n"},
        {"duplex", "yes\n"},
        {"scale", "horizontal 25 to 400 %\nvertical 25 to 400 %\n"},
    };
    for (const auto& [caps, answer] : answers) {
        HostRun run = RunHost(printer + caps, {Errors::Dropped});
        EXPECT_EQ(run.status, 0) << caps;
        EXPECT_EQ(run.out, answer) << caps;
    }
    HostRun help = RunHost("--help", {Errors::Dropped});
    EXPECT_NE(help.out.find("caps --machine DIR --printer NAME CAP"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("    enumresolutions"), std::string::npos) << help.out;

    HostRun unknown = RunHost(printer + "nosuchcap", {Errors::Joined});
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.out.find("unknown capability nosuchcap"), std::string::npos) << unknown.out;
    EXPECT_NE(RunHost("caps " + demo.printer, {Errors::Dropped}).status, 0);
    EXPECT_NE(
        RunHost("caps --machine " + demo.dir + " --printer \"No Such Printer\" papers", {Errors::Dropped})
            .status,
        0);
    EXPECT_NE(
        RunHost("caps --machine " + demo.scratch.Root() + "/nothing --printer x papers", {Errors::Dropped})
            .status,
        0);
    EXPECT_NE(RunHost(printer + "papers extra", {Errors::Dropped}).status, 0);
}

// A device query of the demo printer against the stand-in device that install puts in the
// machine, against the committed output; then the query of a plain user and a device that fails.
TEST(HostQueryTest, StoresTheDemoDeviceAndReportsFailures) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    std::string query = "query " + demo.printer;
    HostRun run = RunHost(query, {Errors::Joined});
    ASSERT_EQ(run.status, 0) << run.out;
    std::string expected = ReadFile(std::string(GRYN_FIXTURE_DIR) + "/host/query_demo.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(run.out == expected) << FirstDifference(expected, run.out);

    std::ofstream(demo.dir + "/pv4man64.txt", std::ios::trunc) << "model tallix Pro Q710\ntimeout open\n";
    HostRun failed = RunHost(query, {Errors::Joined});
    EXPECT_NE(failed.status, 0);
    EXPECT_NE(failed.out.find("did not answer"), std::string::npos) << failed.out;
    EXPECT_NE(RunHost("query --machine " + demo.dir, {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost(query + " extra", {Errors::Dropped}).status, 0);
    EXPECT_NE(
        RunHost("query --machine " + demo.dir + " --printer \"No Such Printer\"", {Errors::Dropped}).status,
        0);
}

namespace {

// Compares an output with its committed fixture (the file in the folder); on a difference the
// output got is written beside the build and the first differing line reported. With
// GRYN_REGENERATE_FIXTURES set, the fixture is written first (and the comparison then passes).
void ExpectFixture(const std::string& folder, const std::string& file, const std::string& got) {
    const std::string path = folder + "/" + file;
    if (std::getenv("GRYN_REGENERATE_FIXTURES")) {
        WriteFile(path, got);
    }
    const std::string expected = ReadFile(path);
    if (expected.empty() || got != expected) {
        const std::string written = std::string(GRYN_TEST_OUTPUT_DIR) + "/" + file;
        std::filesystem::create_directories(GRYN_TEST_OUTPUT_DIR);
        WriteFile(written, got);
        ADD_FAILURE() << FirstDifference(expected, got) << "\nthe output got is in " << written;
    }
}

// Fixes the clock of the demo machine (its machine.ini) at 2010-12-15 09:08:07.
bool FixClock(DemoMachine& demo) {
    std::string ini = ReadFile(demo.dir + "/machine.ini");
    const std::size_t at = ini.find("[Clock]\n");
    if (at == std::string::npos) {
        return false;
    }
    ini.insert(at + 8, "SystemTime=2010-12-15 09:08:07\n");
    return demo.scratch.WriteHostFile(demo.dir + "/machine.ini", ini);
}

} // namespace

// A drawing script that breaks the document structure is refused with its line before the
// rendering library is loaded.
TEST(HostPrintTest, ScriptsThatBreakTheDocumentStructureAreRefusedByTheirLine) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string script = demo.scratch.Root() + "/script.txt";
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"page\n", "line 1: page outside a document"},
        {"# a comment\n\ndocument A\ndocument B\n", "line 4: document inside a document"},
        {"document\npage\npage\n", "line 3: page inside a page"},
        {"document\npage\nenddocument\n", "line 3: enddocument inside a page"},
        {"endpage\n", "line 1: endpage without a page"},
        {"enddocument\n", "line 1: enddocument without a document"},
        {"document\npage\n", "the script ends inside a page"},
        {"document Report\n", "the script ends inside a document"},
        {"document\npage 2\n", "line 2: page takes no arguments"},
        {"document\n  draw 1 2\n", "line 2: unknown statement 'draw'"},
        {"document\npage\nreset a.dm\n", "line 3: reset inside a page"},
        {"reset\n", "line 1: reset needs a devmode file"},
        {"escape\n", "line 1: escape needs a number"},
        {"escape -1\n", "line 1: escape needs a number"},
        {"escape 4294967296\n", "line 1: escape needs a number"},
        {"escape 12x\n", "line 1: escape needs a number"},
        {"escape 20 out\n", "line 1: escape needs a number"},
        {"escape 20 out 65537\n", "line 1: escape needs a number"},
        {"escape 8 hex 1\n", "line 1: escape hex needs pairs of hexadecimal digits"},
        {"escape 8 hex 1x\n", "line 1: escape hex needs pairs of hexadecimal digits"},
        {"escape 8 bytes 11\n", "line 1: escape needs a number"},
    };
    for (const auto& c : cases) {
        WriteFile(script, c.text);
        HostRun run = RunHost("print " + demo.printer + " " + script, {Errors::Joined});
        EXPECT_NE(run.status, 0) << c.text;
        EXPECT_NE(run.out.find(c.error), std::string::npos) << c.text << "\n" << run.out;
        EXPECT_EQ(run.out.find("rendering library"), std::string::npos) << run.out;
    }
    // The command's own errors.
    WriteFile(script, "# nothing\n");
    EXPECT_NE(RunHost("print " + demo.printer, {Errors::Dropped}).status, 0);
    EXPECT_NE(
        RunHost("print --machine " + demo.dir + " --printer \"No Such Printer\" " + script, {Errors::Dropped})
            .status,
        0);
    EXPECT_NE(RunHost("print --machine " + demo.scratch.Root() + "/nothing --printer x " + script,
                      {Errors::Dropped})
                  .status,
              0);
    EXPECT_NE(
        RunHost("print " + demo.printer + " " + demo.scratch.Root() + "/none.txt", {Errors::Dropped}).status,
        0);
    HostRun both = RunHost("print " + demo.printer + " --raster --devmode x.dm " + script, {Errors::Joined});
    EXPECT_NE(both.status, 0);
    EXPECT_NE(both.out.find("--raster takes the printer's settings"), std::string::npos) << both.out;
}

// A devmode file must hold the devmode its header describes; the host refuses the others before
// it loads the library.
TEST(HostPrintTest, DevmodeFilesWhoseSizesDoNotFitAreRefused) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string devmode = demo.scratch.Root() + "/job.dm";
    ASSERT_EQ(RunHost("settings " + demo.printer + " --devmode-out " + devmode, {Errors::Dropped}).status, 0);
    const std::string bytes = ReadFile(devmode);
    ASSERT_GE(bytes.size(), 72u);
    const unsigned dmSize = static_cast<unsigned char>(bytes[68]) | static_cast<unsigned char>(bytes[69])
                                                                        << 8;
    const unsigned dmDriverExtra =
        static_cast<unsigned char>(bytes[70]) | static_cast<unsigned char>(bytes[71]) << 8;
    EXPECT_EQ(dmSize, 220u);
    EXPECT_EQ(bytes.size(), dmSize + dmDriverExtra);

    const std::string script = demo.scratch.Root() + "/script.txt";
    WriteFile(script, "# nothing drawn\n");
    const std::string bad = demo.scratch.Root() + "/bad.dm";
    const std::string cases[] = {bytes.substr(0, 40), bytes.substr(0, bytes.size() - 1),
                                 bytes.substr(0, 68) + std::string("\x10\x00\x00\x00", 4) + bytes.substr(72)};
    for (const std::string& c : cases) {
        WriteFile(bad, c);
        HostRun run = RunHost("print " + demo.printer + " --devmode " + bad + " " + script, {Errors::Joined});
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.out.find("is not a devmode"), std::string::npos) << run.out;
    }
}

// What the rendering library tells the engine about the device, printed by --dump-info, equals the
// expected output: the printer's own devmode at 600 dpi on A4 portrait, a job devmode at 1200 dpi,
// and a job devmode in landscape on a user paper size of 148 x 210 mm.
TEST(HostPrintTest, DeviceInformationMatchesTheExpectedOutputs) {
    const std::string script = "# the device information only\n";
    const struct {
        const char* name;
        const char* settings; // --set options for the job devmode; null: the printer's own devmode
        bool userPaperLandscape;
    } cases[] = {
        {"a4_600", nullptr, false},
        {"a4_1200", "--set VPD_PrintQuality=DMRESO_1200DPI", false},
        {"user_landscape", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DemoMachine demo;
        ASSERT_EQ(demo.install.status, 0) << demo.install.out;
        const std::string machine = demo.printer + " ";
        WriteFile(demo.scratch.Root() + "/script.txt", script);
        std::string devmodeOption;
        if (c.settings) {
            const std::string devmode = demo.scratch.Root() + "/job.dm";
            ASSERT_EQ(
                RunHost("settings " + machine + c.settings + " --devmode-out " + devmode, {Errors::Dropped})
                    .status,
                0);
            if (c.userPaperLandscape) {
                std::string bytes = ReadFile(devmode);
                ASSERT_GT(bytes.size(), 84u);
                SetUserPaper(bytes, {.length = 2100, .width = 1480, .landscape = true});
                WriteFile(devmode, bytes);
            }
            devmodeOption = "--devmode " + devmode + " ";
        }
        HostRun run =
            RunHost("print " + machine + devmodeOption + "--dump-info " + demo.scratch.Root() + "/script.txt",
                    {Errors::Joined});
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string expected =
            ReadFile(std::string(GRYN_FIXTURE_DIR) + "/host/print_info_" + c.name + ".txt");
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(run.out == expected) << FirstDifference(expected, run.out);
    }
}

// Whole jobs printed through the host and the spool library decode to their expected outputs: two
// blank pages in vector mode; a reset of the device state to A5 between two pages (the job text
// again on page 2, with A5's page record); a raster job on a 60 x 200 mm user paper, banded. The
// job goes into the --out file; the printer's own job file is left alone and named again after.
TEST(HostPrintTest, JobsMatchTheirExpectedDecodes) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    // The job text carries the date and time of printing: the machine's clock stands still.
    ASSERT_TRUE(FixClock(demo));
    const std::string machine = demo.printer + " ";
    const std::string a4 = demo.scratch.Root() + "/a4.dm";
    const std::string a5 = demo.scratch.Root() + "/a5.dm";
    const std::string raster = demo.scratch.Root() + "/raster.dm";
    ASSERT_EQ(RunHost("settings " + machine + "--devmode-out " + a4, {Errors::Dropped}).status, 0);
    ASSERT_EQ(RunHost("settings " + machine + "--set dmPaperSize=IDS_PAPERSIZE_A5 --devmode-out " + a5,
                      {Errors::Dropped})
                  .status,
              0);
    ASSERT_EQ(
        RunHost(
            "settings " + machine +
                "--set dmPaperSize=IDS_PAPERSIZE_A4 --set VPD_IDC_USER_OTHERS_CHOICE_IMAGE=1 --devmode-out " +
                raster,
            {Errors::Dropped})
            .status,
        0);
    {
        std::string bytes = ReadFile(raster);
        ASSERT_GT(bytes.size(), 84u);
        SetUserPaper(bytes, {.length = 2000, .width = 600});
        WriteFile(raster, bytes);
    }
    const struct {
        const char* name;
        const char* devmode;
        std::string script;
    } cases[] = {
        {"two_pages", "a4.dm", "document Two pages\npage\nendpage\npage\nendpage\nenddocument\n"},
        {"reset_a5", "a4.dm", "document Reset\npage\nendpage\nreset a5.dm\npage\nendpage\nenddocument\n"},
        {"raster_user", "raster.dm", "document Raster\npage\nendpage\npage\nendpage\nenddocument\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = demo.scratch.Root() + "/" + c.name + ".txt";
        const std::string job = demo.scratch.Root() + "/" + c.name + ".prn";
        WriteFile(script, c.script);
        HostRun printed = RunHost("print " + machine + "--devmode " + demo.scratch.Root() + "/" + c.devmode +
                                      " --out " + job + " " + script,
                                  {Errors::Joined});
        ASSERT_EQ(printed.status, 0) << printed.out;
        HostRun decoded = RunHost("decode " + job, {Errors::Joined});
        EXPECT_EQ(decoded.status, 0) << decoded.out;
        ExpectFixture(std::string(GRYN_FIXTURE_DIR) + "/host", std::string("job_") + c.name + "_decode.txt",
                      decoded.out);
    }
    // The printer's own job file was not written, and its name is back: a print without --out
    // writes the job there.
    const std::string own = demo.dir + "/drives/c/GrynJobs/GRYN Demo.prn";
    EXPECT_FALSE(std::filesystem::exists(own));
    WriteFile(demo.scratch.Root() + "/one.txt", "document\npage\nendpage\nenddocument\n");
    ASSERT_EQ(RunHost("print " + machine + demo.scratch.Root() + "/one.txt", {Errors::Dropped}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(own));
    // --raster prints from the printer's settings with printing as an image: the pages are banded.
    HostRun banded = RunHost("print " + machine + "--raster --dump-info " + demo.scratch.Root() + "/one.txt",
                             {Errors::Joined});
    EXPECT_EQ(banded.status, 0) << banded.out;
    EXPECT_NE(banded.out.find("type bitmap, banding"), std::string::npos) << banded.out;
}

// Escapes take their input and output from the script and print their answers and outputs, never
// their inputs; a job password given by an escape reaches the job text once, and the settings
// block and the host's output not at all.
TEST(HostPrintTest, EscapesTakeTheirDataAndKeepPasswordsInTheJobText) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string machine = demo.printer + " ";
    const std::string secure = demo.scratch.Root() + "/secure.dm";
    ASSERT_EQ(
        RunHost("settings " + machine +
                    "--set VPD_OptionHDD=1 --set VPD_IDC_PRESET_CHOICE_PRINTTYPE=IDS_PRINTTYPE_SECURITY "
                    "--devmode-out " +
                    secure,
                {Errors::Dropped})
            .status,
        0);
    const std::string script = demo.scratch.Root() + "/escapes.txt";
    WriteFile(script, "document Escapes\n"
                      "escape 20 out 5\n"
                      "escape 20 out 4\n"
                      "escape 8 hex 11 00\n"
                      "escape 8 hex 13\n"
                      "escape 140 out 26\n"
                      "escape 17 out 4 hex 05000000\n"
                      "escape 121 wide C:\\Windows\\win.ini\n"
                      "escape 122 hex 00\n"
                      "escape 114 text BOB\n"
                      "escape 113 text 73915\n"
                      "page\nendpage\nenddocument\n");
    const std::string job = demo.scratch.Root() + "/escapes.prn";
    HostRun printed = RunHost("print " + machine + "--devmode " + secure + " --out " + job + " " + script,
                              {Errors::Joined});
    ASSERT_EQ(printed.status, 0) << printed.out;
    EXPECT_EQ(printed.out,
              "escape 20: 1 out 47 52 59 4E 00\n"
              "escape 20: 0 out 00 00 00 00\n"
              "escape 8: 999\n"
              "escape 8: 0\n"
              "escape 140: 1 out 56 55 5A 55 44 41 2E 4C 49 42 20 4D 41 53 54 45 52 20 31 2E 36 36 "
              "2E 30 35 00\n"
              "escape 17: 1 out 05 00 00 00\n"
              "escape 121: 0\n"
              "escape 122: 0\n"
              "escape 114: 1\n"
              "escape 113: 1\n");
    const std::string bytes = ReadFile(job);
    const std::string line = "@PJL SET PASSWORD=\"73915\"";
    const std::size_t at = bytes.find(line);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.find("73915"), at + line.size() - 6);
    EXPECT_EQ(bytes.find("73915", at + line.size()), std::string::npos);
    EXPECT_NE(bytes.find("@PJL SET COPIES=5"), std::string::npos);
}

// Each document starts, as the print subsystem starts it, through the printer's user-interface
// library (DocumentEventW loads it from the driver folder), which sends the rendering library the
// help companion library's texts: a print whose user-interface library is missing fails at the
// document, one whose help companion is missing prints.
TEST(HostPrintTest, DocumentsStartThroughTheUserInterfaceLibrary) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string driver = demo.dir + "/drives/c/Windows/system32/spool/drivers/x64/3/";
    ASSERT_TRUE(std::ifstream(driver + "PRNDV1us.so").good());
    const std::string script = demo.scratch.Root() + "/one.txt";
    WriteFile(script, "document One\npage\nendpage\nenddocument\n");
    const std::string job = demo.scratch.Root() + "/one.prn";
    const std::string print = "print " + demo.printer + " --out " + job + " " + script;
    HostRun printed = RunHost(print, {Errors::Joined});
    EXPECT_EQ(printed.status, 0) << printed.out;

    std::filesystem::remove(driver + "PRNDV1us.so");
    printed = RunHost(print, {Errors::Joined});
    EXPECT_EQ(printed.status, 0) << printed.out;

    std::filesystem::remove(driver + "PRNDV130.so");
    printed = RunHost(print, {Errors::Joined});
    EXPECT_NE(printed.status, 0);
    EXPECT_NE(
        printed.out.find(script + ": line 1: the user-interface library refused the start of the document"),
        std::string::npos)
        << printed.out;
}

// The committed job of one blank page (written by the rendering library through the spool
// library) decodes to the committed output. When it does not, the output got is written beside the
// build.
TEST(HostDecodeTest, CommittedJobDecodesToItsCommittedOutput) {
    const std::string job = std::string(GRYN_FIXTURE_DIR) + "/host/job_one_page.prn";
    HostRun run = RunHost("decode --frames --text --check " + job, {Errors::Joined});
    EXPECT_EQ(run.status, 0) << run.out;
    ExpectFixture(std::string(GRYN_FIXTURE_DIR) + "/host", "job_one_page_decode.txt", run.out);
}

// Text frames show their control bytes, display-list frames list their page records and stop at
// a record they do not know; frames of other types show their line only.
TEST(HostDecodeTest, ShowsControlBytesAndPageRecords) {
    gryn::test::TempMachine scratch;
    const std::string path = scratch.Root() + "/job.prn";
    const std::string text = "\x1b%-1X@PJL\r\nA\rB\x7f\xe9\x01\nC\r";
    const std::string records("\x60\0\0\0\x99\x12\0\0\xa0\x1a\0\0\x2c\x01\xb0\x04"
                              "\x61\0\0\0"
                              "\x70\0\0\0",
                              24);
    WriteFile(path, FrameHeader(0xF3, static_cast<std::uint32_t>(text.size())) + text + FrameHeader(0xF0, 0) +
                        FrameHeader(0xF5, static_cast<std::uint32_t>(records.size())) + records +
                        FrameHeader(0xF5, 6) + std::string("\x60\0\0\0\0\0", 6) + FrameHeader(0xF7, 2) +
                        "ab");
    HostRun run = RunHost("decode --frames --text --records " + path, {Errors::Joined});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "frame 0 offset 0 type 0xF3 job-text length 20\n"
                       "    <ESC>%-1X@PJL\\r\\n\n"
                       "    A<0D>B<7F><E9><01>\\n\n"
                       "    C<0D>\n"
                       "frame 1 offset 28 type 0xF0 page-data length 0\n"
                       "frame 2 offset 36 type 0xF5 records length 24\n"
                       "    record at 0: 0x60 page-start width 4761 length 6816 resolution 300 x 1200\n"
                       "    record at 16: 0x61 page-end\n"
                       "    record at 20: 0x70 not decoded; the rest of the frame (4 bytes) is not listed\n"
                       "frame 3 offset 68 type 0xF5 records length 6\n"
                       "    record at 0: 0x60 page-start cut short (6 of 16 bytes)\n"
                       "frame 4 offset 82 type 0xF7 settings length 2\n");
    // Only the texts: the frame lines of the text frames with them.
    run = RunHost("decode --text " + path, {Errors::Joined});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "frame 0 offset 0 type 0xF3 job-text length 20\n"
                       "    <ESC>%-1X@PJL\\r\\n\n"
                       "    A<0D>B<7F><E9><01>\\n\n"
                       "    C<0D>\n");
}

// The state, line and clip records are listed with their fields; a record whose length is not a
// positive multiple of 4 ends the listing.
TEST(HostDecodeTest, ListsStateLineAndClipRecords) {
    gryn::test::TempMachine scratch;
    const std::string path = scratch.Root() + "/job.prn";
    const auto le32 = [](std::uint32_t v) {
        std::string bytes;
        for (int i = 0; i < 4; ++i) {
            bytes += static_cast<char>(v >> (8 * i));
        }
        return bytes;
    };
    const auto bytes = [](std::initializer_list<int> values) {
        std::string text;
        for (int v : values) {
            text += static_cast<char>(v);
        }
        return text;
    };
    const std::string records =
        bytes({0x31, 0xCC, 0, 0, 0x32, 2, 0, 0}) +
        bytes({0x30, 12, 0x09, 0, 0x33, 0x22, 0x11, 0xCC, 0xBB, 0xAA, 0, 0}) +
        bytes({0x40, 0x80, 16, 1, 32, 0}) + std::string(34, '\x55') +
        bytes({0x33, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 2, 0, 0, 0x35, 1, 0, 0, 0x36, 2, 0, 0}) +
        le32(2560) + bytes({0x10, 0, 5, 0}) + le32(24) + le32(1) + le32(2) + le32(30) + le32(40) +
        bytes({0x12, 0, 0x0D, 0}) + le32(64) + le32(0) + le32(0) + le32(8) + le32(8) + le32(9) + le32(2) +
        le32(0) + le32(0) + le32(0) + le32(128) + le32(0) + le32(0) + le32(0) + le32(136) +
        bytes({0x13, 0, 0x0A, 0}) + le32(36) + le32(0) + le32(0) + le32(10) + le32(10) +
        bytes({0, 0, 0, 0, 3, 0, 1, 0, 0, 0, 3, 0}) + bytes({0x37, 0, 0, 0}) + bytes({0x10, 0, 5, 0}) +
        le32(6);
    WriteFile(path, FrameHeader(0xF5, static_cast<std::uint32_t>(records.size())) + records);
    HostRun run = RunHost("decode --records " + path, {Errors::Joined});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out,
              "frame 0 offset 0 type 0xF5 records length 220\n"
              "    record at 0: 0x31 rop CC\n"
              "    record at 4: 0x32 background opaque\n"
              "    record at 8: 0x30 colour first 332211 second CCBBAA\n"
              "    record at 20: 0x40 brush pattern edge 16 data 32\n"
              "    record at 60: 0x33 line-width width 1 scale 1 mask FFFFFFFF\n"
              "    record at 68: 0x34 dash-offset 2\n"
              "    record at 72: 0x35 end-cap butt\n"
              "    record at 76: 0x36 join miter limit 10\n"
              "    record at 84: 0x10 rectangle mode 5 (1, 2)-(30, 40)\n"
              "    record at 108: 0x12 path mode 5 closed bounds (0, 0)-(8, 8) words 9\n"
              "        subpath from (0, 0): line (8, 0) line (0, 8.5)\n"
              "    record at 172: 0x13 spans first last target (0, 0)-(10, 10) spans 2\n"
              "        0:0-3 1:0-3\n"
              "    record at 208: 0x37 clip-reset\n"
              "    record at 212: 0x10 rectangle of length 6; the rest of the frame (8 bytes) is not "
              "listed\n");
}

// Bad jobs fail with the offset of the first bad frame. A header cut short or a length past the end
// stops every decode; the other faults of a header fail the check only, and the frames list them.
TEST(HostDecodeTest, BadJobsFailNamingTheFirstBadFrame) {
    const std::string good = FrameHeader(0xF3, 2) + "\r\n";
    const struct {
        const char* name;
        std::string bytes;
        bool checkOnly;      // the decode without --check succeeds
        const char* message; // in the error output
    } cases[] = {
        {"empty", "", false, "is empty: no frames"},
        {"cut header", good + std::string("\xF5\0\0", 3), false,
         "frame at offset 10: header cut short (3 of 8 bytes)"},
        {"length past the end", good + FrameHeader(0xF5, 5) + "abcd", false,
         "frame at offset 10: length 5 passes the end of the file (4 bytes follow the header)"},
        {"huge length", FrameHeader(0xF3, 0xFFFFFFFFu) + "x", false,
         "frame at offset 0: length 4294967295 passes the end of the file (1 bytes follow the header)"},
        {"reserved byte set", good + std::string("\xF1\0\x01\0\0\0\0\0", 8), true,
         "frame at offset 10: reserved bytes not zero (00 01 00)"},
        {"unknown type", good + FrameHeader(0xF2, 1) + "z", true, "frame at offset 10: unknown type 0xF2"},
        {"page data with a length", good + FrameHeader(0xF0, 1) + "z", true,
         "frame at offset 10: page-data frame with length 1 (must be 0)"},
    };
    gryn::test::TempMachine scratch;
    const std::string path = scratch.Root() + "/job.prn";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.bytes);
        HostRun checked = RunHost("decode --check " + path, {Errors::Joined});
        EXPECT_NE(checked.status, 0);
        EXPECT_NE(checked.out.find(c.message), std::string::npos) << checked.out;
        EXPECT_EQ(checked.out.find("every header good"), std::string::npos) << checked.out;
        HostRun listed = RunHost("decode --frames " + path, {Errors::Joined});
        EXPECT_EQ(listed.status == 0, c.checkOnly) << listed.out;
        if (c.checkOnly) {
            EXPECT_NE(listed.out.find("frame 1 offset 10 type 0x"), std::string::npos) << listed.out;
        }
    }
}

// The check follows the order of a job's frames: the first page, later pages, pages after a reset
// of the device state (job text again), and passthrough bytes in place of the first page's frames.
TEST(HostDecodeTest, FrameOrderOfAJobIsChecked) {
    const std::string job = FrameHeader(0xF3, 1) + "J";
    const std::string jobName = FrameHeader(0xF3, 1) + "N";
    const std::string settings = FrameHeader(0xF7, 2) + "SS";
    const std::string page = FrameHeader(0xF4, 1) + "P" + FrameHeader(0xF0, 0) + FrameHeader(0xF5, 4) +
                             std::string("\x61\0\0\0", 4) + FrameHeader(0xF1, 1) + "E";
    const std::string pageStart = FrameHeader(0xF4, 1) + "P";
    const struct {
        const char* name;
        std::string bytes;
        const char* answer; // the check's last line, or its error
    } cases[] = {
        {"two pages", job + jobName + settings + page + page,
         "11 frames in 104 bytes, every header good; 2 pages, 1 job start"},
        {"a reset between pages", job + jobName + page + job + page,
         "11 frames in 103 bytes, every header good; 2 pages, 2 job starts"},
        {"passthrough first page", job + "\x1b%-12345X@PJL raw" + page,
         "5 frames in 64 bytes, every header good; 2 pages, 1 job start"},
        {"page first", page, "frame at offset 0: a job starts with job text (0xF3)"},
        {"page data without a page start", job + FrameHeader(0xF0, 0),
         "frame at offset 9: job text is followed by"},
        {"two settings blocks", job + settings + settings,
         "frame at offset 19: a settings block is followed by a page start"},
        {"page start without page data", job + pageStart + FrameHeader(0xF1, 0),
         "frame at offset 18: a page start is followed by the page-data frame"},
        {"records after the page end", job + page + FrameHeader(0xF5, 0),
         "frame at offset 47: after a page end comes a page start (0xF4) or job text (0xF3)"},
        {"job text inside a page", job + pageStart + FrameHeader(0xF0, 0) + job,
         "frame at offset 26: inside a page come display-list frames"},
        {"no page", job + jobName, "the job ends before its first page"},
        {"cut page", job + pageStart + FrameHeader(0xF0, 0), "the job ends inside a page"},
    };
    gryn::test::TempMachine scratch;
    const std::string path = scratch.Root() + "/job.prn";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.bytes);
        HostRun run = RunHost("decode --check " + path, {Errors::Joined});
        EXPECT_NE(run.out.find(c.answer), std::string::npos) << run.out;
        EXPECT_EQ(run.status == 0, run.out.find("every header good") != std::string::npos) << run.out;
    }
    // The frames list shows the passthrough bytes where they stand.
    WriteFile(path, job + "raw!" + page);
    HostRun listed = RunHost("decode --frames " + path, {Errors::Joined});
    EXPECT_NE(listed.out.find("frame 0 offset 0 type 0xF3 job-text length 1\npassthrough offset 9 length 4\n"
                              "frame 1 offset 13 type 0xF4"),
              std::string::npos)
        << listed.out;
}

TEST(HostDecodeTest, UsageAndErrors) {
    gryn::test::TempMachine scratch;
    const std::string path = scratch.Root() + "/job.prn";
    WriteFile(path,
              FrameHeader(0xF3, 0) + FrameHeader(0xF4, 0) + FrameHeader(0xF0, 0) + FrameHeader(0xF1, 0));
    EXPECT_EQ(RunHost("decode --check " + path, {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost("decode", {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost("decode --bytes " + path, {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost("decode " + path + " " + path, {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost("decode " + scratch.Root() + "/missing.prn", {Errors::Dropped}).status, 0);
    EXPECT_NE(RunHost("decode " + scratch.Root(), {Errors::Dropped}).status, 0); // a folder
    EXPECT_NE(RunHost("--help", {Errors::Dropped}).out.find("decode JOB"), std::string::npos);
}

// Drawing statements that are malformed, stand outside a page or use a path that is not there are
// refused with their line before the rendering library is loaded.
TEST(HostPrintTest, BadDrawingStatementsAreRefusedByTheirLine) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string script = demo.scratch.Root() + "/script.txt";
    const struct {
        const char* body; // the statements of a page of a document (line 3 on)
        const char* error;
    } cases[] = {
        {"line 1 2\n", "line 3: line needs a current point"},
        {"curve 1 2 3 4 5 6\n", "line 3: curve needs a current point"},
        {"close\n", "line 3: close without a figure"},
        {"move 1\n", "line 3: move needs X Y"},
        {"move 1 2 3\n", "line 3: move needs X Y"},
        {"move 1e3 2\n", "line 3: move needs X Y"},
        {"move 2000000 2\n", "line 3: move needs X Y"},
        {"move 1.2.3 4\n", "line 3: move needs X Y"},
        {"move 12a 3\n", "line 3: move needs X Y"},
        {"move +-1 2\n", "line 3: move needs X Y"},
        {"move . 2\n", "line 3: move needs X Y"},
        {"move 1 2,\n", "line 3: move needs X Y"},
        {"move 000000000000000000000000000000001 2\n", "line 3: move needs X Y"}, // 33 characters
        {"move 1 2\ncurve 1 2 3 4 5 6 7\n", "line 4: curve needs X1 Y1 X2 Y2 X3 Y3"},
        {"move 1 2\ncurve 1 2 3 4 5\n", "line 4: curve needs X1 Y1 X2 Y2 X3 Y3"},
        {"fill\n", "line 3: fill without a path"},
        {"move 1 2\nline 3 4\nfill evenodd\n", "line 5: fill takes alternate or winding"},
        {"move 1 2\nstroke winding\n", "line 4: stroke takes no arguments"},
        {"strokefill\n", "line 3: strokefill without a path"},
        {"move 1 2\nline 3 4\n", "line 5: endpage with a path that is not used"},
        {"clip\n", "line 3: clip needs none, rect"},
        {"clip none 1\n", "line 3: clip needs none, rect"},
        {"clip rect 1 2 3\n", "line 3: clip rect needs rectangles"},
        {"clip rect 1 2 3 4 5\n", "line 3: clip rect needs rectangles"},
        {"clip path\n", "line 3: clip path without a path"},
        {"move 1 2\nclip path even\n", "line 4: clip path takes alternate or winding"},
        {"brush solid 12345\n", "line 3: brush solid needs a colour RRGGBB"},
        {"brush solid GG0000\n", "line 3: brush solid needs a colour RRGGBB"},
        {"brush hatch 6 000000 FFFFFF\n", "line 3: brush hatch needs a hatch 0 to 5"},
        {"brush hatch 1 000000\n", "line 3: brush hatch needs a hatch 0 to 5"},
        {"brush pattern\n", "line 3: brush pattern needs one BMP file"},
        {"brush dots\n", "line 3: brush needs solid"},
        {"pen cosmetic\n", "line 3: pen cosmetic needs a colour"},
        {"pen cosmetic 000000 4 -1\n", "line 3: pen cosmetic needs a colour"},
        {"pen geometric 0 round round 10 000000\n", "line 3: pen geometric needs WIDTH"},
        {"pen geometric 4 square round 10 000000\n", "line 3: pen geometric needs WIDTH"},
        {"pen geometric 4 round miter 10 000000\n", "line 3: pen geometric needs WIDTH"},
        {"pen geometric 4 round round 0.5 000000\n", "line 3: pen geometric needs WIDTH"},
        {"pen geometric 4 round round 10\n", "line 3: pen geometric needs WIDTH"},
        {"pen wide\n", "line 3: pen needs cosmetic"},
        {"image a.bmp 1\n", "line 3: image needs a BMP file and X Y"},
        {"bitblt a.bmp 1 2\n", "line 3: bitblt needs a BMP file, X Y, a ROP4"},
        {"bitblt a.bmp 1 2 CCC\n", "line 3: bitblt needs a BMP file, X Y, a ROP4"},
        {"bitblt a.bmp 1 2 CCGG\n", "line 3: bitblt needs a BMP file, X Y, a ROP4"},
        {"bitblt a.bmp 1 2 CCAA mask\n", "line 3: bitblt needs a BMP file, X Y, a ROP4"},
        {"bitblt a.bmp 1 2 CCAA mark m.bmp\n", "line 3: bitblt needs a BMP file, X Y, a ROP4"},
        {"copy a.bmp 1\n", "line 3: copy needs a BMP file, X Y and optionally SX SY W H"},
        {"copy a.bmp 1 2 0 0 4\n", "line 3: copy needs a BMP file, X Y and optionally SX SY W H"},
        {"copy a.bmp 1 2 0 0 0 4\n", "line 3: copy: SX SY not below 0, W H above 0"},
        {"copy a.bmp 1 2 -1 0 4 4\n", "line 3: copy: SX SY not below 0, W H above 0"},
        {"stretch a.bmp 1 2 3\n", "line 3: stretch needs a BMP file, L T R B"},
        {"stretch a.bmp 1 2 3 4 rop\n", "line 3: stretch needs a BMP file, L T R B"},
        {"stretch a.bmp 1 2 3 4 rop 12345\n", "line 3: stretch needs a BMP file, L T R B"},
        {"stretch a.bmp 1 2 3 4 mode dither\n", "line 3: stretch needs a BMP file, L T R B"},
        {"stretch a.bmp 1 2 3 4 mask m.bmp mask n.bmp\n", "line 3: stretch needs a BMP file, L T R B"},
        {"text DejaVu 20 1 2 : a\n", "line 3: text needs \"FACE\" SIZE X Y [OPTION ...] : TEXT (the face"},
        {"text \"\" 20 1 2 : a\n", "line 3: text needs \"FACE\""},
        {"text \"DejaVu Sans\" 20 1 2 a\n", "(no ':' before the text)"},
        {"text \"DejaVu Sans\" 0 1 2 : a\n", "(SIZE a whole number of em pixels from 1 to 4096"},
        {"text \"DejaVu Sans\" 4097 1 2 : a\n", "(SIZE a whole number"},
        {"text \"DejaVu Sans\" 20.5 1 2 : a\n", "(SIZE a whole number"},
        {"text \"DejaVu Sans\" 20 1 : a\n", "(SIZE a whole number"},
        {"text \"DejaVu Sans\" 20 1 2 colour 12 : a\n",
         "line 3: text: unknown or incomplete option 'colour'"},
        {"text \"DejaVu Sans\" 20 1 2 rotate 400 : a\n", "text: unknown or incomplete option 'rotate'"},
        {"text \"DejaVu Sans\" 20 1 2 pitch 0 : a\n", "text: unknown or incomplete option 'pitch'"},
        {"text \"DejaVu Sans\" 20 1 2 shadow : a\n", "text: unknown or incomplete option 'shadow'"},
        {"text \"DejaVu Sans\" 20 1 2 opaque 1 2 3 FFFFFF : a\n",
         "text: unknown or incomplete option 'opaque'"},
        {"text \"DejaVu Sans\" 20 1 2 opaque 1 2 3 x FFFFFF : a\n", "text: opaque needs L T R B RRGGBB"},
        {"text \"DejaVu Sans\" 20 1 2 :\n", "line 3: text: no text after ':'"},
        {"text \"DejaVu Sans\" 20 1 2 glyphs : 12 x\n",
         "text: glyph indices are whole numbers from 0 to 65535"},
        {"text \"DejaVu Sans\" 20 1 2 glyphs : 65536\n", "text: glyph indices are whole numbers"},
        {"text \"DejaVu Sans\" 20 1 2 : \xC3\n", "line 3: text: the text is not UTF-8"},
        {"text \"DejaVu Sans\" 20 1 2 : \xC0\xAF\n", "text: the text is not UTF-8"},
        {"text \"DejaVu Sans\" 20 1 2 : \xED\xA0\x80\n", "text: the text is not UTF-8"},
        {"text \"\xFF\" 20 1 2 : a\n", "line 3: text: the face is not UTF-8"},
    };
    for (const auto& c : cases) {
        WriteFile(script, std::string("document\npage\n") + c.body + "endpage\nenddocument\n");
        HostRun run = RunHost("print " + demo.printer + " " + script, {Errors::Joined});
        EXPECT_NE(run.status, 0) << c.body;
        EXPECT_NE(run.out.find(c.error), std::string::npos) << c.body << "\n" << run.out;
        EXPECT_EQ(run.out.find("rendering library"), std::string::npos) << run.out;
    }
    // Drawing outside a page.
    WriteFile(script, "document\nmove 1 2\n");
    HostRun outside = RunHost("print " + demo.printer + " " + script, {Errors::Joined});
    EXPECT_NE(outside.out.find("line 2: move outside a page"), std::string::npos) << outside.out;
    WriteFile(script, "brush solid 000000\n");
    outside = RunHost("print " + demo.printer + " " + script, {Errors::Joined});
    EXPECT_NE(outside.out.find("line 1: brush outside a page"), std::string::npos) << outside.out;
}

// A BMP that cannot be read fails the print at its statement; the document is abandoned, so the
// driver and the spooler let it go (the host runs with leak detection).
TEST(HostPrintTest, BmpFilesThatCannotBeReadFailThePrintAtTheirLine) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    // A 16-bit BMP header and a file that is no BMP.
    std::string sixteen = "BM" + std::string(12, '\0');
    std::string info(40, '\0');
    info[0] = 40;
    info[4] = 2;
    info[8] = 2;
    info[12] = 1;
    info[14] = 16;
    WriteFile(demo.scratch.Root() + "/sixteen.bmp", sixteen + info + std::string(16, '\0'));
    WriteFile(demo.scratch.Root() + "/text.bmp", "not a picture");
    const struct {
        const char* statement;
        const char* error;
    } cases[] = {
        {"image missing.bmp 10 10", "line 3: cannot read"},
        {"image sixteen.bmp 10 10", "sixteen.bmp: 16 bits a pixel"},
        {"image text.bmp 10 10", "not a BMP file"},
        {"brush pattern sixteen.bmp", "16 bits a pixel (1, 4, 8 or 24 are read)"},
    };
    const std::string script = demo.scratch.Root() + "/script.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        WriteFile(script, std::string("document\npage\n") + c.statement + "\nendpage\nenddocument\n");
        HostRun run = RunHost("print " + demo.printer + " --raster " + script, {Errors::Joined});
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("LeakSanitizer"), std::string::npos) << run.out;
    }
}

// Text the engine cannot make, in a face the machine lacks or with a glyph index past the face's
// glyphs, fails the print at its statement in vector and in raster mode; the document is
// abandoned and the engine's fonts and strings go (the host runs with leak detection).
TEST(HostPrintTest, TextTheEngineCannotMakeFailsThePrintAtItsLine) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const struct {
        const char* statement;
        const char* error;
    } cases[] = {
        {"text \"No Such Face\" 20 10 10 : a",
         "line 4: no face \"No Such Face\" in the machine's Fonts folder"},
        {"text \"DejaVu Sans\" 20 10 10 glyphs : 60000", "line 4: the engine cannot lay the text out"},
    };
    const std::string script = demo.scratch.Root() + "/script.txt";
    for (const auto& c : cases) {
        for (const char* mode : {"", "--raster "}) {
            SCOPED_TRACE(std::string(c.statement) + " " + mode);
            WriteFile(script, std::string("document\npage\ntext \"DejaVu Sans\" 20 10 10 : fine\n") +
                                  c.statement + "\nendpage\nenddocument\n");
            HostRun run = RunHost("print " + demo.printer + " " + mode + script, {Errors::Joined});
            EXPECT_NE(run.status, 0);
            EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("LeakSanitizer"), std::string::npos) << run.out;
        }
    }
}

namespace {

std::string Le32Bytes(std::uint32_t v) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>(v >> (8 * i));
    }
    return bytes;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) {
        text += static_cast<char>(v);
    }
    return text;
}

// A job of one page whose display list is the records (a page-start record first, a page-end
// record last), in one records frame or cut into two at split.
std::string OnePageJob(const std::string& records, std::size_t split = 0) {
    const std::string list = Bytes({0x60, 0, 0, 0}) + Le32Bytes(64) + Le32Bytes(48) +
                             Bytes({0x58, 2, 0x58, 2}) + records + Bytes({0x61, 0, 0, 0});
    std::string frames;
    if (split == 0) {
        frames = FrameHeader(0xF5, static_cast<std::uint32_t>(list.size())) + list;
    } else {
        frames = FrameHeader(0xF5, static_cast<std::uint32_t>(16 + split)) + list.substr(0, 16 + split) +
                 FrameHeader(0xF5, static_cast<std::uint32_t>(list.size() - 16 - split)) +
                 list.substr(16 + split);
    }
    return FrameHeader(0xF3, 1) + "J" + FrameHeader(0xF4, 1) + "P" + FrameHeader(0xF0, 0) + frames +
           FrameHeader(0xF1, 1) + "E";
}

// A fill (mode 1) or stroke (mode 0) path record of one closed square; extra bytes after its
// points.
std::string SquarePath(int mode, const std::string& extra = "") {
    std::string points = Le32Bytes(3) + Le32Bytes(16) + Le32Bytes(16);
    for (auto [x, y] : {std::pair{160, 16}, {160, 160}, {16, 160}}) {
        points += Le32Bytes(0) + Le32Bytes(static_cast<std::uint32_t>(x)) +
                  Le32Bytes(static_cast<std::uint32_t>(y));
    }
    return Bytes({0x12, 0, mode | 0x08, 0}) +
           Le32Bytes(static_cast<std::uint32_t>(28 + points.size() + extra.size())) + Le32Bytes(1) +
           Le32Bytes(1) + Le32Bytes(10) + Le32Bytes(10) + Le32Bytes(12) + points + extra;
}

} // namespace

// decode --check checks each page's display list: record lengths that are multiples of 4 and tile
// the list, zero padding, and no state record that repeats the last one of its kind on the page
// (clips and pattern brushes are written again by design; an equal colour for another kind of
// drawing is no repeat). A record may go on in the next records frame of its page.
TEST(HostDecodeTest, CheckFindsDamagedDisplayLists) {
    const std::string red = Bytes({0x30, 8, 0x01, 0, 0xFF, 0, 0, 0});
    const std::string blue = Bytes({0x30, 8, 0x01, 0, 0, 0, 0xFF, 0});
    const std::string solid = Bytes({0x40, 0, 0, 1, 0, 0, 0, 0});
    const std::string pattern = Bytes({0x40, 0x80, 16, 1, 32, 0}) + std::string(32, '\x55') + Bytes({0, 0});
    const std::string clip =
        Bytes({0x10, 0, 5, 0}) + Le32Bytes(24) + Le32Bytes(0) + Le32Bytes(0) + Le32Bytes(8) + Le32Bytes(8);
    // A 1-bit image of 8 x 2 pixels with its palette: rows from offset 62, 2 bytes of padding.
    auto image = [](int padding) {
        return Bytes({0x20, 0, 0x00, 0}) + Le32Bytes(72) + Le32Bytes(4) + Le32Bytes(4) + Le32Bytes(12) +
               Le32Bytes(6) + Le32Bytes(0) + Le32Bytes(0) + Le32Bytes(8) + Le32Bytes(2) + Le32Bytes(4) +
               Le32Bytes(4) + Le32Bytes(8) + Le32Bytes(2) + Bytes({0, 0, 0, 0xFF, 0xFF, 0xFF}) +
               Bytes({0xF0, 0, 0, 0, 0x0F, 0, 0, 0}) + Bytes({padding, 0});
    };
    const struct {
        const char* name;
        std::string job;
        const char* error; // null: the check passes
    } cases[] = {
        {"good",
         OnePageJob(Bytes({0x31, 0xCC, 0, 0}) + red + solid + SquarePath(1) + clip + SquarePath(0) + clip +
                    blue + SquarePath(1) + pattern + SquarePath(1) + pattern + image(0)),
         nullptr},
        {"a record across two frames", OnePageJob(red + SquarePath(1), 12), nullptr},
        {"the same colour for a stroke after a fill", OnePageJob(red + SquarePath(1) + red + SquarePath(0)),
         nullptr},
        {"an unaligned colour record",
         OnePageJob(Bytes({0x30, 10, 0x01, 0, 0xFF, 0, 0, 0, 0, 0}) + SquarePath(1)),
         "page 1: record at 16 (0x30): length 10 is not a positive multiple of 4"},
        {"a path longer than the page's list", OnePageJob(red + SquarePath(1).substr(0, 40)),
         "page 1: record at 24 (0x12): length 76 passes the end of the page's display list"},
        {"an unknown record", OnePageJob(Bytes({0x7E, 0, 0, 0})),
         "page 1: record at 16 (0x7E): unknown record"},
        {"nonzero image padding", OnePageJob(image(1)),
         "page 1: record at 16 (0x20): padding byte 70 is 0x01"},
        {"nonzero path padding", OnePageJob(red + SquarePath(1, Bytes({0, 0, 7, 0}))),
         "page 1: record at 24 (0x12): padding byte 78 is 0x07"},
        {"nonzero colour padding", OnePageJob(Bytes({0x30, 8, 0x01, 0, 0xFF, 0, 0, 9}) + SquarePath(1)),
         "page 1: record at 16 (0x30): padding byte 7 is 0x09"},
        {"a repeated colour", OnePageJob(red + SquarePath(1) + red + SquarePath(1)),
         "page 1: record at 100 (0x30): repeats the value last written on the page"},
        {"a colour written twice in a row", OnePageJob(red + red + SquarePath(1)),
         "page 1: record at 24 (0x30): repeats"},
        {"a repeated raster operation", OnePageJob(Bytes({0x31, 0xCC, 0, 0, 0x31, 0xCC, 0, 0})),
         "page 1: record at 20 (0x31): repeats"},
        {"a repeated solid brush", OnePageJob(solid + red + SquarePath(1) + solid),
         "page 1: record at 108 (0x40): repeats"},
        {"a repeated line width",
         OnePageJob(Bytes({0x33, 1, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x33, 1, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF})),
         "page 1: record at 24 (0x33): repeats"},
    };
    gryn::test::TempMachine scratch;
    const std::string path = scratch.Root() + "/job.prn";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.job);
        HostRun run = RunHost("decode --check " + path, {Errors::Joined});
        if (c.error) {
            EXPECT_NE(run.status, 0) << run.out;
            EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.status, 0) << run.out;
        }
    }
    // The state repeats of one page are not carried into the next.
    WriteFile(path, OnePageJob(red + SquarePath(1)) + FrameHeader(0xF4, 1) + "P" + FrameHeader(0xF0, 0) +
                        FrameHeader(0xF5, static_cast<std::uint32_t>(red.size() + 76)) + red + SquarePath(1) +
                        FrameHeader(0xF1, 1) + "E");
    EXPECT_EQ(RunHost("decode --check " + path, {Errors::Dropped}).status, 0);
    // The listing shows the record that goes on in the next frame under the frame it starts in.
    WriteFile(path, OnePageJob(red + SquarePath(1), 12));
    HostRun listed = RunHost("decode --records " + path, {Errors::Joined});
    EXPECT_NE(
        listed.out.find("record at 24: 0x12 path mode 1 closed bounds (1, 1)-(10, 10) words 12\n"
                        "        subpath from (1, 1): line (10, 1) line (10, 10) line (1, 10) (goes on in "
                        "the next frame)\n"),
        std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("    72 bytes of the record before\n    record at 72: 0x61 page-end\n"),
              std::string::npos)
        << listed.out;
}

// decode --png draws a page of the size its page-start record gives: a path filled in the colour
// record's colour (red in its first byte), a stroke in a width, a 1-bit image through its palette
// (blue first), a two-colour pattern in the first and second colour, and a fill inside a
// rectangle clip only.
TEST(HostDecodeTest, PngDrawsThePagesRecords) {
    const std::string red = Bytes({0x30, 8, 0x01, 0, 0xFF, 0, 0, 0});
    // A 1-bit image of 8 x 2 pixels at (20, 20): palette black, then blue; the first four pixels
    // of each row blue.
    const std::string image = Bytes({0x20, 0, 0x00, 0}) + Le32Bytes(72) + Le32Bytes(20) + Le32Bytes(20) +
                              Le32Bytes(28) + Le32Bytes(22) + Le32Bytes(0) + Le32Bytes(0) + Le32Bytes(8) +
                              Le32Bytes(2) + Le32Bytes(20) + Le32Bytes(20) + Le32Bytes(8) + Le32Bytes(2) +
                              Bytes({0, 0, 0, 0xFF, 0, 0}) + Bytes({0xF0, 0, 0, 0, 0xF0, 0, 0, 0}) +
                              Bytes({0, 0});
    // A two-colour 16 x 16 pattern: its left half 1 bits. Green (first) and yellow (second).
    std::string bits;
    for (int row = 0; row < 16; ++row) {
        bits += Bytes({0xFF, 0x00});
    }
    const std::string pattern = Bytes({0x40, 0x80, 16, 1, 32, 0}) + bits + Bytes({0, 0});
    const std::string twoColours = Bytes({0x30, 12, 0x09, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0});
    auto square = [](int left, int top, int right, int bottom, int mode) {
        std::string points = Le32Bytes(3) + Le32Bytes(static_cast<std::uint32_t>(left * 16)) +
                             Le32Bytes(static_cast<std::uint32_t>(top * 16));
        for (auto [x, y] : {std::pair{right, top}, {right, bottom}, {left, bottom}}) {
            points += Le32Bytes(0) + Le32Bytes(static_cast<std::uint32_t>(x * 16)) +
                      Le32Bytes(static_cast<std::uint32_t>(y * 16));
        }
        return Bytes({0x12, 0, mode | 0x08, 0}) + Le32Bytes(76) +
               Le32Bytes(static_cast<std::uint32_t>(left)) + Le32Bytes(static_cast<std::uint32_t>(top)) +
               Le32Bytes(static_cast<std::uint32_t>(right)) + Le32Bytes(static_cast<std::uint32_t>(bottom)) +
               Le32Bytes(12) + points;
    };
    const std::string clip =
        Bytes({0x10, 0, 5, 0}) + Le32Bytes(24) + Le32Bytes(40) + Le32Bytes(2) + Le32Bytes(44) + Le32Bytes(6);
    const std::string blue = Bytes({0x30, 8, 0x01, 0, 0, 0, 0xFF, 0});
    const std::string width3 = Bytes({0x33, 1, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    gryn::test::TempMachine scratch;
    const std::string path = scratch.Root() + "/job.prn";
    WriteFile(path, OnePageJob(red + square(1, 1, 10, 10, 1) + image + twoColours + pattern +
                               square(32, 32, 63, 47, 1) + blue + width3 + square(12, 30, 24, 42, 0) + clip +
                               Bytes({0x40, 0, 0, 1, 0, 0, 0, 0}) + square(36, 0, 50, 12, 1)));
    HostRun run = RunHost("decode --check --png " + scratch.Root() + "/pages " + path, {Errors::Joined});
    ASSERT_EQ(run.status, 0) << run.out;
    const Picture page = ReadPng(scratch.Root() + "/pages/page-1.png");
    ASSERT_EQ(page.width, 64);
    ASSERT_EQ(page.height, 48);
    EXPECT_EQ(page.At(5, 5), 0xFF0000u);
    EXPECT_EQ(page.At(1, 1), 0xFF0000u);
    EXPECT_EQ(page.At(11, 11), 0xFFFFFFu);
    EXPECT_EQ(page.At(21, 20), 0x0000FFu);
    EXPECT_EQ(page.At(25, 21), 0x000000u);
    EXPECT_EQ(page.At(28, 21), 0xFFFFFFu);
    // The pattern from the page's origin: columns 32 to 39 of each 16 are its 1 bits.
    EXPECT_EQ(page.At(33, 40), 0x00FF00u);
    EXPECT_EQ(page.At(41, 40), 0xFFFF00u);
    EXPECT_EQ(page.At(49, 33), 0x00FF00u);
    // A line of width 3 along the square's top edge (y 30): rows 29 to 31.
    EXPECT_EQ(page.At(18, 29), 0x0000FFu);
    EXPECT_EQ(page.At(18, 31), 0x0000FFu);
    EXPECT_EQ(page.At(18, 33), 0xFFFFFFu);
    // The blue fill inside the clip (40, 2)-(44, 6) only.
    EXPECT_EQ(page.At(41, 3), 0x0000FFu);
    EXPECT_EQ(page.At(38, 3), 0xFFFFFFu);
    EXPECT_EQ(page.At(41, 8), 0xFFFFFFu);
    EXPECT_NE(RunHost("decode --png " + path, {Errors::Dropped}).status, 0);
}

namespace {

// The job devmodes of the shapes script: 60 x 130 mm of user paper at 600 dpi on the colour demo
// printer, in vector mode and in raster mode (printing as an image: the engine draws the bands).
void WriteShapesDevmodes(const std::string& machine, const std::string& vector, const std::string& raster) {
    ASSERT_EQ(RunHost("settings " + machine + "--devmode-out " + vector, {Errors::Dropped}).status, 0);
    ASSERT_EQ(
        RunHost("settings " + machine + "--set VPD_IDC_USER_OTHERS_CHOICE_IMAGE=1 --devmode-out " + raster,
                {Errors::Dropped})
            .status,
        0);
    for (const std::string& file : {vector, raster}) {
        std::string bytes = ReadFile(file);
        ASSERT_GT(bytes.size(), 84u);
        SetSmallUserPaper(bytes);
        WriteFile(file, bytes);
    }
}

} // namespace

// The shapes script (every drawing statement: fills, strokes, stroke and fill, clips, solid, hatch
// and pattern brushes, images of 1, 4, 8 and 24 bits, text, bit-block transfers, copies and
// stretches) printed in vector mode decodes, records listed and checked, to the committed output.
// To write it again after a change of the library or of the script:
//   GRYN_REGENERATE_FIXTURES=1 build/ci/bin/host_tests --gtest_filter='HostPrintTest.Shapes*'
// (the file is then written into tests/fixtures/host/shapes/ and the test passes).
// The same script printed in raster mode (the engine draws each band, the library writes the bands
// as images) and in vector mode (the library writes paths, brushes, clips and images) is drawn by
// decode --png, and the two pages are compared block by block (see below).
TEST(HostPrintTest, ShapesPrintAndDrawAlikeInVectorAndRasterMode) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string machine = demo.printer + " ";
    const std::string vector = demo.scratch.Root() + "/vector.dm";
    const std::string raster = demo.scratch.Root() + "/raster.dm";
    WriteShapesDevmodes(machine, vector, raster);
    const std::string fixtures = std::string(GRYN_FIXTURE_DIR) + "/host/shapes";
    const std::string script = fixtures + "/shapes.txt";
    for (const auto& [devmode, name] : {std::pair{vector, "vector"}, {raster, "raster"}}) {
        HostRun printed = RunHost("print " + machine + "--devmode " + devmode + " --out " +
                                      demo.scratch.Root() + "/" + name + ".prn " + script,
                                  {Errors::Joined});
        ASSERT_EQ(printed.status, 0) << name << "\n" << printed.out;
    }
    HostRun decoded =
        RunHost("decode --records --check " + demo.scratch.Root() + "/vector.prn", {Errors::Joined});
    EXPECT_EQ(decoded.status, 0) << decoded.out;
    ExpectFixture(fixtures, "shapes_decode.txt", decoded.out);
    HostRun rasterChecked =
        RunHost("decode --check " + demo.scratch.Root() + "/raster.prn", {Errors::Joined});
    EXPECT_EQ(rasterChecked.status, 0) << rasterChecked.out;

    // Both pages drawn; kept beside the build for a look when they differ.
    const std::string pages = std::string(GRYN_TEST_OUTPUT_DIR) + "/shapes";
    for (const char* name : {"vector", "raster"}) {
        HostRun drawn =
            RunHost("decode --png " + pages + "/" + name + " " + demo.scratch.Root() + "/" + name + ".prn",
                    {Errors::Joined});
        ASSERT_EQ(drawn.status, 0) << drawn.out;
    }
    const Picture v = ReadPng(pages + "/vector/page-1.png");
    const Picture r = ReadPng(pages + "/raster/page-1.png");
    ASSERT_GT(v.width, 0);
    ASSERT_EQ(v.width, r.width);
    ASSERT_EQ(v.height, r.height);
    // The device enlarges brush patterns to its 32 x 32 tiles (an 8 x 8 pattern twice, a hatch four
    // times) where the engine tiles them as they are, so pixels of pattern fills differ by design:
    // the pages are compared by the mean colour of 32 x 32 blocks from the page's origin (whole
    // pattern periods of both roads, which keep the same share of each colour). A block differs
    // when a channel of its mean differs by more than 24; at most 1% of the blocks may differ.
    constexpr int kBlock = 32;
    std::size_t blocks = 0;
    std::size_t differ = 0;
    std::size_t drawn = 0;
    for (int top = 0; top < v.height; top += kBlock) {
        for (int left = 0; left < v.width; left += kBlock) {
            long sum[2][3] = {};
            int count = 0;
            for (int y = top; y < std::min(top + kBlock, v.height); ++y) {
                for (int x = left; x < std::min(left + kBlock, v.width); ++x) {
                    ++count;
                    drawn += v.At(x, y) != 0xFFFFFF ? 1 : 0;
                    for (int c = 0; c < 3; ++c) {
                        sum[0][c] += (v.At(x, y) >> (8 * c)) & 0xFF;
                        sum[1][c] += (r.At(x, y) >> (8 * c)) & 0xFF;
                    }
                }
            }
            long most = 0;
            for (int c = 0; c < 3; ++c) {
                most = std::max(most, std::abs(sum[0][c] - sum[1][c]) / count);
            }
            ++blocks;
            differ += most > 24 ? 1 : 0;
        }
    }
    // The pages are not blank, and they agree.
    EXPECT_GT(drawn, v.pixels.size() / 20);
    EXPECT_LE(differ * 100, blocks) << differ << " of " << blocks << " blocks differ; the pages are in "
                                    << pages;
}

// ---- Text records ----

// The records that the text tests write with the rendering library's writers go into reservations
// of their own, played by the test in place of the device state's stream.
namespace {
std::vector<std::vector<BYTE>>& Reservations() {
    static std::vector<std::vector<BYTE>> reserved;
    return reserved;
}
} // namespace

BYTE* gryn::render::GrStreamReserve(OutputStream*, std::size_t size) {
    Reservations().emplace_back(size, 0xEE);
    return Reservations().back().data();
}

namespace {

// The stream the writers are given; its records are taken with Written.
OutputStream* TestStream() {
    static OutputStream stream{};
    return &stream;
}

// The records written since the last call, back to back.
std::string Written() {
    std::string bytes;
    for (const std::vector<BYTE>& record : Reservations()) {
        bytes.append(record.begin(), record.end());
    }
    Reservations().clear();
    return bytes;
}

// A font as the text calls select it, with the face name in the printer code page.
TextFont Font(const std::string& faceName, std::uint8_t mode, std::uint16_t height) {
    TextFont font{};
    font.textMode = mode;
    font.weight = 400;
    font.height = height;
    font.width = height;
    font.defaultChar = 0x1F;
    font.glyphIndexMarker = kGrMarkerCodes;
    std::memcpy(font.faceName, faceName.data(), std::min(faceName.size(), sizeof font.faceName - 2));
    return font;
}

// A glyph of 10 x 8 pixels, an L: the left two columns and the bottom two rows set.
std::vector<BYTE> GlyphL() {
    std::vector<BYTE> rows(16, 0);
    for (int y = 0; y < 8; ++y) {
        rows[2 * y] = y >= 6 ? 0xFF : 0xC0;
        rows[2 * y + 1] = y >= 6 ? 0xC0 : 0x00;
    }
    return rows;
}

// The red colour record the text is drawn in.
std::string RedText() {
    return Bytes({0x30, 8, 0x41, 0, 0xFF, 0, 0, 0});
}

// One page's text records of every kind, written by the library's writers: device characters
// (font, a character, a string, an outline), then downloaded glyphs (a font with a Shift-JIS name,
// a download, a string using the glyph twice with a space between, a glyph record without data,
// a glyph record of the cache off with raw rows).
std::string EveryTextRecord() {
    const TextFont device = Font("DejaVu Sans", kGrTextModeCharacters, 20);
    GrWriteFontRecord(TestStream(), device);
    GrWriteCharRecord(TestStream(), RECTL{2, 2, 22, 22}, 2, 2, u'A');
    const std::int16_t advances[] = {12, 11, 0};
    const std::uint16_t codes[] = {u'A', u'\u00E9', u'\u3042'};
    GrWriteStringRecord(TestStream(), RECTL{24, 2, 60, 24}, 24, 2, advances, 3, codes, 3);
    // A triangle from the box's top left corner: (0, 0), (10, 0), (0, 10) in 28.4.
    const std::string outline = Le32Bytes(9) + Le32Bytes(2) + Le32Bytes(0) + Le32Bytes(0) + Le32Bytes(0) +
                                Le32Bytes(160) + Le32Bytes(0) + Le32Bytes(0) + Le32Bytes(0) + Le32Bytes(160);
    GrWriteOutlineRecord(TestStream(), RECTL{2, 30, 12, 40}, 2, 30, u'V',
                         reinterpret_cast<const BYTE*>(outline.data()), outline.size());
    // "VL ゴシック" in Shift-JIS.
    const TextFont downloaded = Font("VL \x83\x53\x83\x56\x83\x62\x83\x4E", kGrTextModeDownloaded, 10);
    GrWriteDownloadFontRecord(TestStream(), downloaded);
    const std::vector<BYTE> rows = GlyphL();
    BYTE packed[64] = {};
    const std::size_t packedLength = GrPackGlyph(rows.data(), rows.size(), packed, sizeof packed);
    GrWriteGlyphDownload(TestStream(), kGrGlyphFlagCodes, 10, 8, u'L',
                         {packed, static_cast<std::uint32_t>(packedLength), kGrGlyphDataPacked});
    const GrGlyphStep steps[] = {{0, 0, u'L'}, {12, 0, u' '}, {12, 0, u'L'}};
    GrWriteGlyphString(TestStream(), kGrGlyphFlagCodes, RECTL{24, 28, 64, 40}, POINTL{24, 30}, steps, 3);
    GrWriteGlyphRecord(TestStream(), kGrRecordGlyph, kGrGlyphFlagCodes | kGrGlyphFlagCached, POINTL{50, 38},
                       POINTL{50, 38}, 10, 8, u'L', {nullptr, 0, kGrGlyphDataRaw});
    GrWriteGlyphRecord(TestStream(), kGrRecordGlyphUncached, kGrGlyphFlagCodes, POINTL{14, 38},
                       POINTL{14, 38}, 10, 8, u'L',
                       {rows.data(), static_cast<std::uint32_t>(rows.size()), kGrGlyphDataRaw});
    return Written();
}

} // namespace

// decode --records lists the text records written by the library's writers readably: font flags
// and names (a Shift-JIS name decoded, with its bytes), characters with box, point and code,
// strings with their advances, outlines with their subpaths, glyph data unpacked into rows, glyph
// strings with their steps; --check passes them.
TEST(HostDecodeTest, ListsTextRecords) {
    gryn::test::TempMachine scratch;
    const std::string path = scratch.Root() + "/job.prn";
    WriteFile(path, OnePageJob(RedText() + EveryTextRecord()));
    HostRun run = RunHost("decode --records --check " + path, {Errors::Joined});
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* line : {
             "0x50 font charset 0 pitch-family 0x00 flags 0x0008 characters weight 400 escapement 0 "
             "width 20 height 20 default 0x001F name \"DejaVu Sans\"\n",
             "0x51 character box (2, 2)-(22, 22) at (2, 2) code 0x0041 \"A\"\n",
             "0x52 string per-character box (24, 2)-(60, 24) at (24, 2) count 3 advances 12 11 0 "
             "text \"A\xC3\xA9\xE3\x81\x82\"\n",
             "0x51 character outline box (2, 30)-(12, 40) at (2, 30) code 0x0056 \"V\" words 9\n"
             "        subpath from (0, 0): line (10, 0) line (0, 10)\n",
             "0x56 download-font charset 0 pitch-family 0x00 flags 0x2000 not-characters weight 400 "
             "escapement 0 "
             "width 10 height 10 default 0x001F name \"VL \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF\" "
             "bytes "
             "56 4C 20 83 53 83 56 83 62 83 4E\n",
             "0x54 glyph-download codes code 0x004C \"L\" size 10 x 8 data packed",
             "\n        ##........\n        ##........\n        ##........\n        ##........\n"
             "        ##........\n        ##........\n        ##########\n        ##########\n",
             "0x55 glyph-string codes box (24, 28)-(64, 40) at (24, 30) count 3\n"
             "        0x004C \"L\" (0, 0) 0x0020 \" \" (12, 0) 0x004C \"L\" (12, 0)\n",
             "0x53 glyph codes cached code 0x004C \"L\" at (50, 38) origin (50, 38) size 10 x 8 no data\n",
             "0x57 glyph-uncached codes code 0x004C \"L\" at (14, 38) origin (14, 38) size 10 x 8 data raw "
             "16 bytes\n"
             "        ##........\n",
         }) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
}

namespace {

// The bytes of the records with the byte at offset set to value.
std::string Patched(std::string records, std::size_t offset, int value) {
    records[offset] = static_cast<char>(value);
    return records;
}

// A job of two pages with the display lists (page-start and page-end records added).
std::string TwoPageJob(const std::string& first, const std::string& second) {
    const std::string start =
        Bytes({0x60, 0, 0, 0}) + Le32Bytes(64) + Le32Bytes(48) + Bytes({0x58, 2, 0x58, 2});
    const std::string end = Bytes({0x61, 0, 0, 0});
    auto page = [&](const std::string& records) {
        const std::string list = start + records + end;
        return FrameHeader(0xF4, 1) + "P" + FrameHeader(0xF0, 0) +
               FrameHeader(0xF5, static_cast<std::uint32_t>(list.size())) + list + FrameHeader(0xF1, 1) + "E";
    };
    return FrameHeader(0xF3, 1) + "J" + page(first) + page(second);
}

} // namespace

// decode --check finds text records of a bad layout, glyph records that draw glyphs the page has
// not downloaded and strings that draw glyphs before the page downloads them: the device's glyph
// cache holds a page's downloads (0x54 and 0x53 with data) for their font until the page ends, and
// a string may name an empty glyph, which has nothing to download.
TEST(HostDecodeTest, CheckFindsBadTextRecordsAndGlyphsNotDownloaded) {
    const TextFont device = Font("DejaVu Sans", kGrTextModeCharacters, 20);
    GrWriteFontRecord(TestStream(), device);
    const std::string font = Written();
    GrWriteCharRecord(TestStream(), RECTL{2, 2, 22, 22}, 2, 2, u'A');
    const std::string character = Written();
    const std::int16_t advances[] = {12, 0};
    const std::uint16_t codes[] = {u'A', u'B'};
    GrWriteStringRecord(TestStream(), RECTL{0, 0, 30, 20}, 0, 0, advances, 2, codes, 2);
    const std::string string = Written();
    GrWriteDownloadFontRecord(TestStream(), Font("DejaVu Sans", kGrTextModeDownloaded, 10));
    const std::string downloadFont = Written();
    GrWriteDownloadFontRecord(TestStream(), Font("DejaVu Sans Mono", kGrTextModeDownloaded, 10));
    const std::string otherFont = Written();
    const std::vector<BYTE> rows = GlyphL();
    BYTE packed[64] = {};
    const auto packedLength =
        static_cast<std::uint32_t>(GrPackGlyph(rows.data(), rows.size(), packed, sizeof packed));
    GrWriteGlyphDownload(TestStream(), kGrGlyphFlagCodes, 10, 8, u'L',
                         {packed, packedLength, kGrGlyphDataPacked});
    const std::string download = Written();
    const GrGlyphStep steps[] = {{0, 0, u'L'}, {12, 0, u' '}, {12, 0, u'L'}};
    GrWriteGlyphString(TestStream(), kGrGlyphFlagCodes, RECTL{0, 0, 40, 10}, POINTL{0, 0}, steps, 3);
    const std::string glyphString = Written();
    GrWriteGlyphString(TestStream(), kGrGlyphFlagIndices, RECTL{0, 0, 40, 10}, POINTL{0, 0}, steps, 1);
    const std::string indexString = Written();
    GrWriteGlyphDownload(TestStream(), kGrGlyphFlagIndices, 10, 8, u'L',
                         {packed, packedLength, kGrGlyphDataPacked});
    const std::string indexDownload = Written();
    GrWriteGlyphRecord(TestStream(), kGrRecordGlyph, kGrGlyphFlagCodes | kGrGlyphFlagCached, POINTL{4, 4},
                       POINTL{4, 4}, 10, 8, u'L', {nullptr, 0, kGrGlyphDataRaw});
    const std::string cachedGlyph = Written();
    GrWriteGlyphRecord(TestStream(), kGrRecordGlyph, kGrGlyphFlagCodes, POINTL{4, 4}, POINTL{4, 4}, 10, 8,
                       u'L', {rows.data(), static_cast<std::uint32_t>(rows.size()), kGrGlyphDataRaw});
    const std::string glyphWithData = Written();
    // An empty glyph (a space) goes as a glyph record of size 0 without data.
    GrWriteGlyphRecord(TestStream(), kGrRecordGlyph, kGrGlyphFlagIndices, POINTL{4, 4}, POINTL{4, 4}, 0, 0, 3,
                       {nullptr, 0, kGrGlyphDataRaw});
    const std::string emptyGlyph = Written();
    const GrGlyphStep spaceStep[] = {{0, 0, 3}};
    GrWriteGlyphString(TestStream(), kGrGlyphFlagIndices, RECTL{0, 0, 40, 10}, POINTL{0, 0}, spaceStep, 1);
    const std::string spaceString = Written();

    const struct {
        const char* name;
        std::string job;
        const char* error; // null: the check passes
    } cases[] = {
        {"every kind", OnePageJob(EveryTextRecord()), nullptr},
        {"a string after its download, twice",
         OnePageJob(downloadFont + download + glyphString + glyphString), nullptr},
        {"a glyph defined by a glyph record with data",
         OnePageJob(downloadFont + glyphWithData + cachedGlyph), nullptr},
        {"an empty glyph's index used by a string", OnePageJob(downloadFont + emptyGlyph + spaceString),
         nullptr},
        {"a string naming glyphs the page never defines (empty ones)", OnePageJob(downloadFont + spaceString),
         nullptr},
        {"a glyph downloaded again", OnePageJob(downloadFont + download + download + glyphString), nullptr},
        {"the same font record again keeps its glyphs",
         OnePageJob(downloadFont + download + otherFont + downloadFont + glyphString), nullptr},
        {"a string before the download", OnePageJob(downloadFont + glyphString + download),
         "page 1: record at 120 (0x54): defines code 0x004C, which a glyph string (0x55) earlier on the page "
         "drew before its download"},
        {"a glyph record without data before the download", OnePageJob(downloadFont + cachedGlyph),
         "(0x53): refers to code 0x004C, which no glyph download"},
        {"another font's glyph", OnePageJob(downloadFont + download + otherFont + glyphString + download),
         "(0x54): defines code 0x004C, which a glyph string (0x55) earlier on the page drew before"},
        {"glyph indices are not character codes",
         OnePageJob(downloadFont + download + indexString + indexDownload),
         "(0x54): defines glyph 76, which a glyph string (0x55) earlier on the page drew before"},
        {"glyphs without a font", OnePageJob(download + glyphString),
         "(0x54): a glyph record without a downloaded-font record (0x56) before it on the page"},
        {"characters without a font", OnePageJob(character),
         "(0x51): a character record without a font record (0x50) before it on the page"},
        {"a font record's length", OnePageJob(Patched(font, 14, 44) + Bytes({0, 0, 0, 0})),
         "(0x50): length 44 is not 40 (for a name of 11 bytes)"},
        {"a byte after a font's name", OnePageJob(Patched(font, 37, 'x')),
         "(0x50): padding byte 37 is 0x78, not 0"},
        {"a name through the record's end",
         OnePageJob(
             Patched(Patched(Patched(Patched(Patched(font, 35, 'x'), 36, 'x'), 37, 'x'), 38, 'x'), 39, 'x')),
         "(0x50): length 40 is not 44 (for a name of 16 bytes)"},
        {"a font's reserved bytes", OnePageJob(Patched(font, 17, 1)),
         "(0x50): reserved byte 17 is 0x01, not 0"},
        {"a character's flags", OnePageJob(font + Patched(character, 2, 2)),
         "(0x51): flags 0x02 are not the outline flag (0x01)"},
        {"an outline without points", OnePageJob(font + Patched(character, 2, 1)),
         "(0x51): an outline record without its word count"},
        {"a string's count", OnePageJob(font + Patched(string, 32, 3)),
         "(0x52): length 44 is not 48 (3 advances and 3 characters)"},
        {"a string of no characters", OnePageJob(font + Patched(string, 32, 0)),
         "(0x52): a string of no characters"},
        {"a string's padding", OnePageJob(font + Patched(Patched(string, 32, 1), 2, 0)),
         "(0x52): length 44 is not 40 (1 advances and 1 characters)"},
        {"a glyph's data offset", OnePageJob(downloadFont + Patched(glyphWithData, 32, 60)),
         "(0x53): data offset 60 is not 64"},
        {"a glyph's box", OnePageJob(downloadFont + Patched(glyphWithData, 16, 15)),
         "(0x53): its box (4, 4)-(15, 12) is not its bitmap's at (4, 4) of 10 x 8"},
        {"a glyph's data form", OnePageJob(downloadFont + Patched(glyphWithData, 62, 1)),
         "(0x53): glyph data: unknown data form 1"},
        {"raw rows of another size",
         OnePageJob(downloadFont + Patched(Patched(glyphWithData, 48, 9), 20, 13)),
         "glyph data: raw rows of 16 bytes for a bitmap of 18"},
        {"packed data that does not unpack", OnePageJob(downloadFont + Patched(download, 28, 0x87)),
         "(0x54): glyph data: the packed data does not unpack into the bitmap's 16 bytes"},
        {"a glyph's data length", OnePageJob(downloadFont + Patched(download, 8, 40)),
         "(0x54): its data of 40 bytes pass its length"},
        {"a glyph's kind of code", OnePageJob(downloadFont + Patched(download, 2, 0x0C)),
         "(0x54): flags 0x0C are not one of glyph indices (0x04) and character codes (0x08)"},
        {"a cached download", OnePageJob(downloadFont + Patched(download, 2, 0x48)),
         "(0x54): flags 0x48 are not one of"},
        {"a glyph string's length", OnePageJob(downloadFont + download + Patched(glyphString, 32, 4)),
         "(0x55): length 56 is not 60 (4 glyphs)"},
        {"a glyph string's padding", OnePageJob(downloadFont + download + Patched(glyphString, 55, 1)),
         "(0x55): padding byte 55 is 0x01, not 0"},
    };
    gryn::test::TempMachine scratch;
    const std::string path = scratch.Root() + "/job.prn";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.job);
        HostRun run = RunHost("decode --check " + path, {Errors::Joined});
        if (c.error) {
            EXPECT_NE(run.status, 0) << run.out;
            EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.status, 0) << run.out;
        }
    }
    // A glyph downloaded on one page is gone on the next.
    WriteFile(path, TwoPageJob(downloadFont + download + glyphString, downloadFont + glyphString + download));
    HostRun nextPage = RunHost("decode --check " + path, {Errors::Joined});
    EXPECT_NE(nextPage.status, 0);
    EXPECT_NE(nextPage.out.find("page 2: record at 120 (0x54): defines code 0x004C, which a glyph string"),
              std::string::npos)
        << nextPage.out;
    WriteFile(path, TwoPageJob(downloadFont + download + glyphString, downloadFont + download + glyphString));
    EXPECT_EQ(RunHost("decode --check " + path, {Errors::Dropped}).status, 0);
}

// decode --png draws the text records in the text's colour: downloaded glyphs from their bitmaps
// (a download drawn by a glyph string twice and by a glyph record without data; a glyph record of
// the cache off from its own rows), an outline filled, and device characters in the face their font
// record names (drawn through FreeType; their pixels are counted, not compared).
TEST(HostDecodeTest, PngDrawsTextRecords) {
    gryn::test::TempMachine scratch;
    const std::string path = scratch.Root() + "/job.prn";
    WriteFile(path, OnePageJob(RedText() + EveryTextRecord()));
    const std::string pages = std::string(GRYN_TEST_OUTPUT_DIR) + "/text_records";
    HostRun run = RunHost("decode --check --png " + pages + " " + path, {Errors::Joined});
    ASSERT_EQ(run.status, 0) << run.out;
    const Picture page = ReadPng(pages + "/page-1.png");
    ASSERT_EQ(page.width, 64);
    ASSERT_EQ(page.height, 48);
    constexpr std::uint32_t kRed = 0xFF0000;
    constexpr std::uint32_t kWhite = 0xFFFFFF;
    // The L of the string at (24, 30) and, past the space, at (48, 30); the glyph record's at
    // (50, 38); the uncached one at (14, 38).
    for (auto [left, top] : {std::pair{24, 30}, {48, 30}, {50, 38}, {14, 38}}) {
        SCOPED_TRACE(std::to_string(left) + ", " + std::to_string(top));
        EXPECT_EQ(page.At(left, top), kRed);
        EXPECT_EQ(page.At(left + 1, top + 5), kRed);
        EXPECT_EQ(page.At(left + 2, top), kWhite);
        EXPECT_EQ(page.At(left + 9, top + 5), kWhite);
        EXPECT_EQ(page.At(left + 9, top + 7), kRed);
    }
    EXPECT_EQ(page.At(38, 31), kWhite); // the space
    // The outline: a triangle (2, 30), (12, 30), (2, 40).
    EXPECT_EQ(page.At(3, 31), kRed);
    EXPECT_EQ(page.At(4, 34), kRed);
    EXPECT_EQ(page.At(10, 38), kWhite);
    // The characters: red inside their cells only.
    auto count = [&](int left, int top, int right, int bottom) {
        int red = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                red += page.At(x, y) == kRed ? 1 : 0;
            }
        }
        return red;
    };
    EXPECT_GT(count(2, 2, 22, 24), 20);
    EXPECT_GT(count(24, 2, 60, 26), 40);
    EXPECT_EQ(count(0, 0, 64, 2), 0);
    EXPECT_EQ(count(0, 2, 2, 28), 0);
    // A text record of a bad layout is not drawn: the page fails, naming it.
    GrWriteFontRecord(TestStream(), Font("DejaVu Sans", kGrTextModeCharacters, 20));
    WriteFile(path, OnePageJob(RedText() + Patched(Written(), 14, 44) + Bytes({0, 0, 0, 0})));
    HostRun bad = RunHost("decode --png " + pages + " " + path, {Errors::Joined});
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.out.find("page 1: the record at 24: length 44 is not 40"), std::string::npos) << bad.out;
}

namespace {

// The differences of two pages of the same size: pixels of another colour, and of those the ones
// whose colour neither page has within one pixel of the other's (a glyph edge moved by more than a
// pixel, a stroke missing); pixels drawn on either page.
struct PageDifference {
    std::size_t drawn = 0;
    std::size_t differ = 0;
    std::size_t unexplained = 0;
};

PageDifference Compare(const Picture& a, const Picture& b) {
    PageDifference d;
    auto near = [](const Picture& p, int x, int y, std::uint32_t colour) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < p.width && ny < p.height && p.At(nx, ny) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t p = a.At(x, y);
            const std::uint32_t q = b.At(x, y);
            d.drawn += p != 0xFFFFFF || q != 0xFFFFFF ? 1 : 0;
            if (p != q) {
                ++d.differ;
                d.unexplained += near(b, x, y, p) && near(a, x, y, q) ? 0 : 1;
            }
        }
    }
    return d;
}

} // namespace

// The text script (Latin and Japanese text in several sizes and colours, rotated, fixed-pitch,
// vertical and glyph-index strings, an opaque background, bold and italic; a second page with
// glyphs of the first) printed in vector mode with device characters (font records, strings,
// characters, outlines) and with downloaded glyphs (the model's text-as-bitmap item
// VPD_IDC_USER_OTHERS_CHOICE_TTF: glyph downloads once a page, glyph strings, glyph records of
// rotated text) decodes, records listed and checked, to the committed outputs. To write them again:
//   GRYN_REGENERATE_FIXTURES=1 build/ci/bin/host_tests --gtest_filter='HostPrintTest.Text*'
// The same script printed in raster mode (the engine draws the text on the bands) is compared with
// decode --png of the vector jobs (see below).
TEST(HostPrintTest, TextPrintsAndDrawsAlikeInVectorAndRasterMode) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string machine = demo.printer + " ";
    const std::string characters = demo.scratch.Root() + "/characters.dm";
    const std::string glyphs = demo.scratch.Root() + "/glyphs.dm";
    const std::string raster = demo.scratch.Root() + "/raster.dm";
    WriteShapesDevmodes(machine, characters, raster);
    // Text as downloaded glyphs: the model's text-as-bitmap item, chosen once printing as an image
    // (which the raster job stored) is taken back; the job's paper is the other jobs'.
    ASSERT_EQ(RunHost("settings " + machine +
                          "--set VPD_IDC_USER_OTHERS_CHOICE_IMAGE=0 --set VPD_IDC_USER_OTHERS_CHOICE_TTF=1 "
                          "--devmode-out " +
                          glyphs,
                      {Errors::Dropped})
                  .status,
              0);
    std::string bytes = ReadFile(glyphs);
    const std::string paper = ReadFile(characters);
    ASSERT_GT(bytes.size(), 84u);
    ASSERT_EQ(paper.size(), bytes.size());
    bytes.replace(72, 12, paper, 72, 12); // dmFields, orientation, paper size, length and width
    WriteFile(glyphs, bytes);
    const std::string fixtures = std::string(GRYN_FIXTURE_DIR) + "/host/text";
    const std::string script = fixtures + "/text.txt";
    for (const char* name : {"characters", "glyphs", "raster"}) {
        HostRun printed = RunHost("print " + machine + "--devmode " + demo.scratch.Root() + "/" + name +
                                      ".dm --out " + demo.scratch.Root() + "/" + name + ".prn " + script,
                                  {Errors::Joined});
        ASSERT_EQ(printed.status, 0) << name << "\n" << printed.out;
    }
    for (const char* name : {"characters", "glyphs"}) {
        SCOPED_TRACE(name);
        HostRun decoded = RunHost("decode --records --check " + demo.scratch.Root() + "/" + name + ".prn",
                                  {Errors::Joined});
        EXPECT_EQ(decoded.status, 0) << decoded.out;
        ExpectFixture(fixtures, std::string("text_") + name + "_decode.txt", decoded.out);
    }
    HostRun rasterChecked =
        RunHost("decode --check " + demo.scratch.Root() + "/raster.prn", {Errors::Joined});
    EXPECT_EQ(rasterChecked.status, 0) << rasterChecked.out;

    // The pages drawn; kept beside the build for a look when they differ.
    const std::string pages = std::string(GRYN_TEST_OUTPUT_DIR) + "/text";
    for (const char* name : {"characters", "glyphs", "raster"}) {
        HostRun drawn =
            RunHost("decode --png " + pages + "/" + name + " " + demo.scratch.Root() + "/" + name + ".prn",
                    {Errors::Joined});
        ASSERT_EQ(drawn.status, 0) << drawn.out;
    }
    for (const char* page : {"page-1.png", "page-2.png"}) {
        SCOPED_TRACE(page);
        const Picture r = ReadPng(pages + "/raster/" + page);
        const Picture g = ReadPng(pages + "/glyphs/" + page);
        const Picture c = ReadPng(pages + "/characters/" + page);
        ASSERT_GT(r.width, 0);
        for (const Picture* v : {&g, &c}) {
            ASSERT_EQ(v->width, r.width);
            ASSERT_EQ(v->height, r.height);
        }
        // Downloaded glyphs are the engine's own bitmaps at the engine's positions, and the opaque
        // box a rectangle: the page is the raster page, pixel for pixel.
        const PageDifference glyphDifference = Compare(g, r);
        EXPECT_GT(glyphDifference.drawn, 1000u);
        EXPECT_EQ(glyphDifference.differ, 0u) << "the pages are in " << pages;
        // Device characters are drawn by the device (here cairo's FreeType fonts) at the records'
        // points, where the engine drew its glyph bitmaps: the same faces and sizes, rasterised
        // apart, so glyph edges (and the simulated bold's widening) may fall a pixel apart. At
        // most 4% of the drawn pixels may differ, and at most 0.1% may lack their colour within a
        // pixel on the other page (a glyph misplaced, missing or of another face would pass that).
        const PageDifference characterDifference = Compare(c, r);
        EXPECT_LE(characterDifference.differ * 100, characterDifference.drawn * 4)
            << characterDifference.differ << " of " << characterDifference.drawn
            << " differ; the pages are in " << pages;
        EXPECT_LE(characterDifference.unexplained * 1000, characterDifference.drawn)
            << characterDifference.unexplained << " of " << characterDifference.drawn
            << " lack their colour nearby; the pages are in " << pages;
    }
}

// The transfers script (bit-block transfers of every ROP family, masks, copies of whole bitmaps and
// parts, stretches enlarged and mirrored on each axis, with ROPs, masks and each mode, from
// sources of 1, 4, 8 and 24 bits) printed in vector mode decodes, records listed and checked, to
// the committed output. To write it again:
//   GRYN_REGENERATE_FIXTURES=1 build/ci/bin/host_tests --gtest_filter='HostPrintTest.Transfers*'
// The same script printed in raster mode (the engine draws the transfers on the bands) is compared
// with decode --png of the vector job (see below).
TEST(HostPrintTest, TransfersPrintAndDrawAlikeInVectorAndRasterMode) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    // The job text carries the date and time.
    ASSERT_TRUE(FixClock(demo));
    const std::string machine = demo.printer + " ";
    const std::string vector = demo.scratch.Root() + "/vector.dm";
    const std::string raster = demo.scratch.Root() + "/raster.dm";
    WriteShapesDevmodes(machine, vector, raster);
    // A shorter paper: 60 x 40 mm.
    for (const std::string& file : {vector, raster}) {
        std::string bytes = ReadFile(file);
        SetUserPaper(bytes, {.length = 400, .width = 600});
        WriteFile(file, bytes);
    }
    const std::string fixtures = std::string(GRYN_FIXTURE_DIR) + "/host/transfers";
    const std::string script = fixtures + "/transfers.txt";
    for (const auto& [devmode, name] : {std::pair{vector, "vector"}, {raster, "raster"}}) {
        HostRun printed = RunHost("print " + machine + "--devmode " + devmode + " --out " +
                                      demo.scratch.Root() + "/" + name + ".prn " + script,
                                  {Errors::Joined});
        ASSERT_EQ(printed.status, 0) << name << "\n" << printed.out;
    }
    HostRun decoded =
        RunHost("decode --records --check " + demo.scratch.Root() + "/vector.prn", {Errors::Joined});
    EXPECT_EQ(decoded.status, 0) << decoded.out;
    ExpectFixture(fixtures, "transfers_decode.txt", decoded.out);
    HostRun rasterChecked =
        RunHost("decode --check " + demo.scratch.Root() + "/raster.prn", {Errors::Joined});
    EXPECT_EQ(rasterChecked.status, 0) << rasterChecked.out;

    // Both pages drawn; kept beside the build for a look when they differ.
    const std::string pages = std::string(GRYN_TEST_OUTPUT_DIR) + "/transfers";
    for (const char* name : {"vector", "raster"}) {
        HostRun drawn =
            RunHost("decode --png " + pages + "/" + name + " " + demo.scratch.Root() + "/" + name + ".prn",
                    {Errors::Joined});
        ASSERT_EQ(drawn.status, 0) << drawn.out;
    }
    const Picture v = ReadPng(pages + "/vector/page-1.png");
    const Picture r = ReadPng(pages + "/raster/page-1.png");
    ASSERT_GT(v.width, 0);
    ASSERT_EQ(v.width, r.width);
    ASSERT_EQ(v.height, r.height);
    // Transfers are copies of the same pixels at the same places, and decode --png scales images
    // by nearest neighbour as the engine stretches them: outside the areas below, the pages agree
    // pixel for pixel (no tolerance). Inside them they differ, for reasons of their own:
    //  - the black (0000) and white (FFFF) fills: the library's ROP2-to-ROP3 table writes ROP 0xFF
    //    for the black ROP2 and 0x00 for the white one, which decode --png draws as white and black;
    //  - pattern brushes: the device enlarges them to 32 x 32 tiles where the engine tiles them as
    //    they are (as in the shapes script);
    //  - the masked stretch without a ROP: the library sends ROP4 0xCCAA (the source where the
    //    mask is 0), where the engine's stretch copies the source where the mask is 1.
    const std::vector<std::array<int, 4>> apart = {
        {200, 90, 308, 122},
        {320, 90, 428, 122},
        {260, 160, 365, 192},
        {320, 300, 416, 364},
    };
    std::size_t drawn = 0;
    std::size_t differ = 0;
    for (int y = 0; y < v.height; ++y) {
        for (int x = 0; x < v.width; ++x) {
            bool inside = false;
            for (const auto& area : apart) {
                inside = inside || (x >= area[0] && y >= area[1] && x < area[2] && y < area[3]);
            }
            if (inside) {
                continue;
            }
            drawn += v.At(x, y) != 0xFFFFFF || r.At(x, y) != 0xFFFFFF ? 1 : 0;
            differ += v.At(x, y) != r.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, 50000u);
    EXPECT_EQ(differ, 0u) << "the pages are in " << pages;
}
