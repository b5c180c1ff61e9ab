// The host's api command: the settings library loaded from the driver folder and called as a
// program calls it.
#include "host_test_support.h"

#include "platform/winfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace gryn::test::hosttest;

namespace {

TEST(HostApiTest, VersionCapsAndStatusCallsAsAProgramMakesThem) {
    DemoMachine machine;
    ASSERT_EQ(machine.install.status, 0) << machine.install.out;
    const std::string api = "api " + machine.printer + " ";
    struct Case {
        const char* verb;
        int status;
        const char* out;
    };
    const Case cases[] = {
        {"version", 0, "model interface version: 3\n"},
        {"caps 0", 0,
         "caps 0: 32\nsupported status ids: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 "
         "25 26 27 28 29 30 31 32 33 34 35\n"},
        {"last-error", 0, "last error: -1\n"},
        {"get 1", 1, "grynhost: api: get 1 failed (last error -1)\n"},
        // A record's fields by their member names in the public header.
        {"get 7", 0,
         "status 7: 32 bytes\n  version = 1\n  paperSize = 9\n  width = 2100\n  length = 2970\n"
         "  orientation = 0\n"},
        {"set 26 userId=ABCDEFGHI", 1, "grynhost: api: set: userId holds at most 8 bytes\n"},
        {"set 7 width=wide", 1, "grynhost: api: set: width=wide is not FIELD=NUMBER\n"},
    };
    for (const Case& c : cases) {
        const HostRun run = RunHost(api + c.verb, {Errors::Joined});
        EXPECT_EQ(run.status == 0 ? 0 : 1, c.status) << c.verb;
        EXPECT_EQ(run.out, c.out) << c.verb;
    }
    // A model of version 16 agreed at 9: the codes are kept and the bitmap grows at version 6.
    const std::string ini = machine.dir + "/drives/c/Windows/system32/spool/drivers/x64/3/PRNDV172.ini";
    std::string text = ReadFile(ini);
    const std::size_t at = text.find("GRYNAPIVer=3");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 12, "GRYNAPIVer=16");
    WriteFile(ini, text);
    EXPECT_EQ(RunHost(api + "version", {Errors::Joined}).out, "model interface version: 16\n");
    EXPECT_EQ(RunHost(api + "get 79", {Errors::Joined}).out,
              "status 79: 32 bytes\n  version = 1\n  foldType = 255\n  variant = 0\n  options = 0\n");
    EXPECT_EQ(RunHost(api + "--api-version 9 get 80", {Errors::Joined}).out,
              "grynhost: api: get 80 failed (last error 2)\n");
    EXPECT_EQ(RunHost(api + "--api-version 6 caps 0", {Errors::Joined}).out,
              "caps 0: 64\nsupported status ids: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 "
              "24 25 26 27 28 29 30 31 32 33 34 35 36 38 39 40 41 42 43 45 "
              "257 258 259 260 261 262 264\n");
    for (const char* bad : {"set 1", "set 1 nofield=1", "caps x", "frobnicate"}) {
        EXPECT_NE(RunHost(api + bad, {Errors::Dropped}).status, 0) << bad;
    }
}

// The settings library loaded alone, as a program loads it, edits the chapter list: its contexts
// have no pages, and the list is kept in the printer's settings INI from one program to the next.
TEST(HostApiTest, ChaptersAreEditedThroughTheSettingsLibraryAlone) {
    DemoMachine machine;
    ASSERT_EQ(machine.install.status, 0) << machine.install.out;
    const std::string ini = machine.dir + "/drives/c/Windows/system32/spool/drivers/x64/3/PRNDV172.ini";
    std::string text = ReadFile(ini);
    const std::size_t at = text.find("GRYNAPIVer=3");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 12, "GRYNAPIVer=16");
    WriteFile(ini, text);
    // The chapter limits, from the printer's section of its settings INI, which the first program
    // to reach the printer writes.
    ASSERT_EQ(RunHost("api " + machine.printer + " get 67", {Errors::Joined}).status, 0);
    const std::string settings = machine.dir + "/drives/c/_gryn/PRNDV170.ini";
    text = ReadFile(settings);
    const std::size_t limit = text.find("ChapterMax=0\r\n");
    ASSERT_NE(limit, std::string::npos) << text;
    WriteFile(settings, text.replace(limit, 12, "ChapterMax=5"));

    const std::string set = "api " + machine.printer + " set 67 version=2 on=1 ";
    const auto count = [&] {
        const std::string out = RunHost("api " + machine.printer + " get 67", {Errors::Joined}).out;
        const std::size_t line = out.find("  count = ");
        return line == std::string::npos ? std::string("none")
                                         : out.substr(line + 10, out.find('\n', line) - line - 10);
    };
    for (const char* page : {"9", "2", "5"}) {
        const HostRun run = RunHost(set + "operation=1 kind=1 page=" + page, {Errors::Joined});
        ASSERT_EQ(run.status, 0) << run.out;
    }
    EXPECT_EQ(count(), "3");
    ASSERT_EQ(RunHost(set + "operation=2 index=2", {Errors::Joined}).status, 0);
    EXPECT_EQ(count(), "2");
    const std::string stored = ReadFile(settings);
    EXPECT_NE(stored.find("wdmChapterPage1=2\r\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("wdmChapterPage2=9\r\n"), std::string::npos) << stored;
    ASSERT_EQ(RunHost(set + "operation=3", {Errors::Joined}).status, 0);
    EXPECT_EQ(count(), "0");
}

// The api and pjl commands take the settings library by one step: an unknown printer and a driver
// folder without the library are named alike by both.
TEST(HostApiTest, LibraryCommandsNameAnUnknownPrinterAndAMissingLibrary) {
    DemoMachine machine;
    ASSERT_EQ(machine.install.status, 0) << machine.install.out;
    const std::string request = machine.scratch.Root() + "/request.pjl";
    WriteFile(request, "@PJL SET COPIES = 2\n");
    const auto run = [&](const std::string& command, const std::string& printer) {
        const std::string rest = command == "api" ? " version" : " " + request;
        return RunHost(command + " --machine " + machine.dir + " --printer \"" + printer + "\"" + rest,
                       {Errors::Joined});
    };
    for (const std::string command : {"api", "pjl"}) {
        const HostRun unknown = run(command, "No Such");
        EXPECT_NE(unknown.status, 0);
        EXPECT_EQ(unknown.out, "grynhost: " + command +
                                   ": no printer \"No Such\" on the machine, or it names no driver\n");
    }
    const std::string folder = machine.dir + "/drives/c/Windows/system32/spool/drivers/x64/3/";
    ASSERT_TRUE(std::filesystem::remove(folder + "PRNDV140.so"));
    for (const std::string command : {"api", "pjl"}) {
        const HostRun missing = run(command, "GRYN Demo");
        EXPECT_NE(missing.status, 0);
        EXPECT_EQ(missing.out, "grynhost: " + command +
                                   ": cannot load the settings library "
                                   "C:\\Windows\\system32\\spool\\drivers\\x64\\3\\PRNDV140.DLL\n");
    }
}

} // namespace
