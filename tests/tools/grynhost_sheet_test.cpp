// The host's sheet command on the demo machine: the sheets it opens through the spooler with their
// pages, what OK writes and Cancel leaves alone, and how a bad script or printer fails.
#include "host_test_support.h"

#include "platform/wintypes.h"

#include <cstring>
#include <map>
#include <string>

using namespace gryn::test::hosttest;

namespace {

// The demo machine made ready: the model's compiled cache made once by the device capabilities,
// and with `firstSheet` the printer's first sheet shown once. While the device's information is
// pending (a new printer), the driver keeps the sheet's settings and reports OK whatever the user
// pressed; the sheets after it report what the user pressed.
void PrepareMachine(DemoMachine& demo, bool firstSheet) {
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    ASSERT_EQ(RunHost("caps " + demo.printer + " papers", {Errors::Dropped}).status, 0);
    if (firstSheet) {
        const HostRun first = RunHost("sheet " + demo.printer, {Errors::Joined});
        ASSERT_EQ(first.status, 0) << first.out;
        EXPECT_NE(first.out.find("outcome: OK\n"), std::string::npos) << first.out;
    }
}

// Runs the sheet command with the script (written into the scratch folder) and the options.
HostRun RunSheet(DemoMachine& demo, const std::string& script, const std::string& options = {}) {
    const std::string file = demo.scratch.Root() + "/script.txt";
    WriteFile(file, script);
    return RunHost("sheet " + demo.printer + " " + options + " " + file, {Errors::Joined});
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// The document sheet opens with the document pages in table order; OK writes the output devmode
// (the driver's whole devmode) and the stored settings, and tells both.
TEST(HostSheetTest, OkWritesTheDevmodeAndTheStoredSettings) {
    DemoMachine demo;
    PrepareMachine(demo, false);
    const std::string devmode = demo.scratch.Root() + "/out.devmode";
    const std::string pictures = demo.scratch.Root() + "/pages";
    const HostRun run =
        RunSheet(demo, "page 1002\npage 1042\nok\n", "--devmode-out " + devmode + " --png " + pictures);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "sheet: \"GRYN Demo Properties\"\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "pages: 1001 1002 1003 1004 1042 1005 1006 1010\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "shown: 1001 1002 1042\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "outcome: OK\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "written to " + devmode)) << run.out;
    EXPECT_TRUE(Has(run.out, "written: drives/c/_gryn/PRNDV170.ini\nwritten: registry/HKLM.hive\n"))
        << run.out;
    const std::string bytes = ReadFile(devmode);
    ASSERT_GE(bytes.size(), sizeof(DEVMODEW));
    DEVMODEW header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(bytes.size(), std::size_t{header.dmSize} + header.dmDriverExtra);
    EXPECT_TRUE(Has(run.out, "devmode: " + std::to_string(bytes.size()) + " bytes")) << run.out;
    // Every page shown is drawn, at the size of its template.
    EXPECT_FALSE(Has(run.out, "pictures not drawn")) << run.out;
    for (const char* page : {"1001", "1002", "1042"}) {
        const std::string file = pictures + "/page-" + page + ".png";
        EXPECT_TRUE(Has(run.out, "picture: " + file + "\n")) << run.out;
        EXPECT_GT(ReadPng(file).width, 0) << file;
    }
}

// Cancel (pressed, or the script running out) writes nothing: no devmode, every file of the
// machine as it was.
TEST(HostSheetTest, CancelWritesNothing) {
    DemoMachine demo;
    PrepareMachine(demo, true);
    const std::map<std::string, std::string> before = gryn::test::MachineFileBytes(demo.dir);
    const std::string devmode = demo.scratch.Root() + "/out.devmode";
    for (const char* script : {"page 1003\ncancel\n", ""}) {
        SCOPED_TRACE(script);
        const HostRun run = RunSheet(demo, script, "--devmode-out " + devmode);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(Has(run.out, "outcome: Cancel\nwritten: nothing\n")) << run.out;
        EXPECT_FALSE(Has(run.out, "devmode:")) << run.out;
        EXPECT_TRUE(ReadFile(devmode).empty());
    }
    EXPECT_TRUE(gryn::test::MachineFileBytes(demo.dir) == before);
}

// The input devmode is the sheet's start: the orientation and copies of a devmode that the
// settings command wrote for another printer come back out of an OK, and the printer's own stored
// settings stay as they were (a document's settings are not the printer's).
TEST(HostSheetTest, TheInputDevmodeIsMerged) {
    DemoMachine demo;
    PrepareMachine(demo, true);
    const std::string in = demo.scratch.Root() + "/in.devmode";
    const std::string out = demo.scratch.Root() + "/out.devmode";
    ASSERT_EQ(RunHost("install --machine " + demo.dir + " --printer Other", {Errors::Dropped}).status, 0);
    ASSERT_EQ(RunHost("settings --machine " + demo.dir +
                          " --printer Other --set dmCopies=3 --set dmOrientation=IDC_PRESET_RADIO_LANDSCAPE"
                          " --devmode-out " +
                          in,
                      {Errors::Dropped})
                  .status,
              0);
    const HostRun run = RunSheet(demo, "ok\n", "--devmode " + in + " --devmode-out " + out);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "outcome: OK\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "written: nothing\n")) << run.out;
    const std::string bytes = ReadFile(out);
    ASSERT_GE(bytes.size(), sizeof(DEVMODEW));
    DEVMODEW taken{};
    std::memcpy(&taken, bytes.data(), sizeof taken);
    EXPECT_EQ(taken.u1.s1.dmOrientation, 2);
    EXPECT_EQ(taken.u1.s1.dmCopies, 3);
}

// --device opens the printer-properties sheet with the device pages.
TEST(HostSheetTest, DeviceOpensThePrinterPropertiesSheet) {
    DemoMachine demo;
    PrepareMachine(demo, false);
    const HostRun run = RunSheet(demo, "page 1008\nshow 2\ncancel\n", "--device");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "pages: 1011 1009 1008 1015\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "shown: 1011 1008\n")) << run.out;
    // What a show step saw of a control (the sheet's Cancel button here) is printed.
    EXPECT_TRUE(Has(run.out, "control 2: Button \"Cancel\"\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "outcome: Cancel\n")) << run.out;
}

// A statement that does not read fails before the sheet opens; a step the user could not do ends
// the sheet as Cancel; both name the script's line. A missing printer is named.
TEST(HostSheetTest, FailuresAreNamed) {
    DemoMachine demo;
    PrepareMachine(demo, true);
    struct Case {
        const char* script;
        const char* printer;
        const char* says;
        bool opened;
    };
    const Case cases[] = {
        {"page 1002\nfrobnicate 3\nok\n", nullptr, "script.txt:2: unknown statement 'frobnicate'", false},
        {"page\n", nullptr, "script.txt:1: page needs a number", false},
        {"# a comment\n\npage 4242\nok\n", nullptr, "script.txt:3: page: the sheet has no page 4242", true},
        {"answer yes\n", nullptr, "script.txt:1: answer: no message box is up", true},
        {"ok\n", "Nobody", "sheet: no printer \"Nobody\" on the machine", false},
        {"ok\n", "\"GRYN Demo\" --devmode /dev/null/x", "sheet: cannot read /dev/null/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string file = demo.scratch.Root() + "/script.txt";
        WriteFile(file, c.script);
        const std::string printer = c.printer ? std::string(c.printer) : "\"GRYN Demo\"";
        const HostRun run =
            RunHost("sheet --machine " + demo.dir + " --printer " + printer + " " + file, {Errors::Joined});
        EXPECT_NE(run.status, 0) << run.out;
        EXPECT_TRUE(Has(run.out, c.says)) << run.out;
        EXPECT_EQ(Has(run.out, "outcome: Cancel\n"), c.opened) << run.out;
    }
}
