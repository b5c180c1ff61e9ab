// The host's pjl command: a base block and a request file sent through the settings library's Duz
// calls, loaded from the driver folder as a program loads it, on settings of the handle's own.
#include "host_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace gryn::test::hosttest;

namespace {

constexpr char kBase[] = "@PJL SET APLPAGESIZE = A4\n"
                         "@PJL SET APLPAGELAYOUT = PORTRAIT\n"
                         "@PJL SET PAPER = A4\n"
                         "@PJL SET TRAY = ALL\n"
                         "@PJL SET STAPLE = OFF\n";

TEST(HostPjlTest, RequestPrintsTheChangedLinesAndLeavesThePrintersSettings) {
    DemoMachine machine;
    ASSERT_EQ(machine.install.status, 0) << machine.install.out;
    // The device is asked once here, so that a new handle finds its trays and options remembered
    // instead of asking it (and storing what it answers) itself.
    ASSERT_EQ(RunHost("query " + machine.printer, {Errors::Joined}).status, 0);
    const std::string settings = "settings " + machine.printer;
    const HostRun before = RunHost(settings, {Errors::Joined});
    ASSERT_EQ(before.status, 0) << before.out;
    const std::string base = machine.scratch.Root() + "/base.pjl";
    const std::string request = machine.scratch.Root() + "/request.pjl";
    WriteFile(base, kBase);
    // Lines ending in LF alone or in CR LF, a blank line, a key the driver does not know.
    WriteFile(request, "@PJL SET STAPLE = LEFTTOP\n@PJL SET COPIES = 3\r\n\n@PJL SET NOSUCHKEY = 1\n");
    const std::string pjl = "pjl " + machine.printer + " --base " + base + " ";

    const HostRun run = RunHost(pjl + request, {Errors::Joined});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "base:\n"
                       "  no change\n"
                       "request: @PJL SET STAPLE = LEFTTOP\n"
                       "  @PJL SET STAPLE = OFF\n"
                       "request: @PJL SET COPIES = 3\n"
                       "  no change\n"
                       "request: @PJL SET NOSUCHKEY = 1\n"
                       "  no change\n");
    // The same request from standard input.
    EXPECT_EQ(RunHost(pjl + "- < " + request, {Errors::Joined}).out, run.out);
    // The handle's settings were its own.
    EXPECT_EQ(RunHost(settings, {Errors::Joined}).out, before.out);

    // Without --base the request is the base.
    EXPECT_EQ(RunHost("pjl " + machine.printer + " " + base, {Errors::Joined}).out, "base:\n  no change\n");
    const HostRun values = RunHost(pjl + "values STAPLE", {Errors::Joined});
    EXPECT_EQ(values.status, 0) << values.out;
    EXPECT_EQ(values.out, "values: OFF\nallowed: OFF\noffered: OFF\ncurrent: OFF\n");
    EXPECT_EQ(RunHost(pjl + "values TRAYPAPER1", {Errors::Joined}).out, "current: A4\n");
}

TEST(HostPjlTest, RefusedBlocksAndArgumentsNameTheirFault) {
    DemoMachine machine;
    ASSERT_EQ(machine.install.status, 0) << machine.install.out;
    const std::string root = machine.scratch.Root();
    WriteFile(root + "/base.pjl", kBase);
    WriteFile(root + "/notray.pjl",
              "@PJL SET APLPAGESIZE = A4\n@PJL SET APLPAGELAYOUT = PORTRAIT\n@PJL SET PAPER = A4\n");
    WriteFile(root + "/bad.pjl", "@PJL SET COPIES 3\n");
    const std::string pjl = "pjl " + machine.printer + " ";
    const struct {
        std::string arguments;
        std::string out;
    } cases[] = {
        {"--base " + root + "/notray.pjl " + root + "/base.pjl",
         "grynhost: pjl: the base block is empty or does not set APLPAGESIZE, APLPAGELAYOUT, PAPER and "
         "TRAY\n"},
        {"--base " + root + "/bad.pjl " + root + "/base.pjl",
         "grynhost: pjl: a line of the base block does not parse as \"@PJL SET KEY = VALUE\"\n"},
        {"--base " + root + "/base.pjl " + root + "/bad.pjl",
         "base:\n  no change\nrequest: @PJL SET COPIES 3\ngrynhost: pjl: the request line does not parse as "
         "\"@PJL SET KEY = VALUE\": "
         "@PJL SET COPIES 3\n"},
        {root + "/missing.pjl",
         "grynhost: pjl: cannot read " + root + "/missing.pjl: No such file or directory\n"},
        {"values NOSUCHKEY", "grynhost: pjl: the key \"NOSUCHKEY\" has no values to list\n"},
    };
    for (const auto& c : cases) {
        const HostRun run = RunHost(pjl + c.arguments, {Errors::Joined});
        EXPECT_NE(run.status, 0) << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.arguments;
    }
    for (const std::string& bad : {std::string("values"), std::string(""), root + "/a " + root + "/b"}) {
        EXPECT_NE(RunHost(pjl + bad, {Errors::Dropped}).status, 0) << bad;
    }
    EXPECT_NE(RunHost("pjl --machine " + machine.dir + " --printer \"No Such\" " + root + "/base.pjl",
                      {Errors::Dropped})
                  .status,
              0);
}

} // namespace
