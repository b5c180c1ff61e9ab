// The host's names: printer names that install refuses, option names and command names in its
// messages.
#include "host_test_support.h"

#include <filesystem>
#include <string>

using namespace gryn::test::hosttest;

namespace {

// A shell word that stands for the text as it is.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// A name no printer can have is refused before anything is made, with the rule in the message.
TEST(HostNamesTest, InstallRefusesANameNoPrinterCanHave) {
    gryn::test::TempMachine scratch;
    const std::string names[] = {"",    " ",    "\t", "a\tb", "a\x1b[2Jb",          "a,b",
                                 "a!b", "a\\b", " a", "a ",   std::string(221, 'n')};
    int n = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string dir = scratch.Root() + "/m" + std::to_string(++n);
        const HostRun run =
            RunHost("install --machine " + dir + " --printer " + Quoted(name), {Errors::Joined});
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(Holds(run.out, "cannot be a printer name (a printer name has 1 to 220 characters"))
            << run.out;
        EXPECT_FALSE(Holds(run.out, "\x1b")) << "a control character is shown as a code";
        EXPECT_FALSE(std::filesystem::exists(dir));
    }
    // The longest name is a name.
    const HostRun longest = RunHost(
        "install --machine " + scratch.Root() + "/long --printer " + std::string(220, 'n'), {Errors::Joined});
    EXPECT_EQ(longest.status, 0) << longest.out;
}

// Installing under the name of an installed printer, in any case, is refused, and that printer
// keeps everything it had: its stored settings above all.
TEST(HostNamesTest, InstallRefusesAnInstalledNameInAnyCaseAndKeepsItsSettings) {
    gryn::test::TempMachine scratch;
    const std::string dir = scratch.Root() + "/demo";
    ASSERT_EQ(RunHost("install --machine " + dir, {Errors::Joined}).status, 0);
    const std::string settings = "settings --machine " + dir + " --printer \"GRYN Demo\"";
    ASSERT_EQ(
        RunHost(settings + " --set dmPaperSize=IDS_PAPERSIZE_A3 --set dmCopies=3", {Errors::Joined}).status,
        0);
    const std::string listing = RunHost(settings, {Errors::Joined}).out;
    ASSERT_TRUE(Holds(listing, "\tdmPaperSize\tPickPage\tIDS_PAPERSIZE_A3\t")) << listing;
    const std::string hive = ReadFile(dir + "/registry/HKLM.hive");

    for (const char* name : {"GRYN Demo", "gryn demo", "GRYN DEMO"}) {
        SCOPED_TRACE(name);
        const HostRun run =
            RunHost("install --machine " + dir + " --printer " + Quoted(name), {Errors::Joined});
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(Holds(run.out, "already has a printer named \"GRYN Demo\"")) << run.out;
        EXPECT_EQ(Holds(run.out, "without regard to case"), std::string(name) != "GRYN Demo") << run.out;
        EXPECT_TRUE(ReadFile(dir + "/registry/HKLM.hive") == hive);
    }
    EXPECT_EQ(RunHost(settings, {Errors::Joined}).out, listing);
}

TEST(HostNamesTest, MessagesNameTheUnknownCommandAndTheOptionsAnItemHas) {
    const HostRun unknown = RunHost("frobnicate --machine x", {Errors::Joined});
    EXPECT_NE(unknown.status, 0);
    EXPECT_EQ(unknown.out.rfind("grynhost: unknown command \"frobnicate\"\nusage: grynhost <command>", 0), 0u)
        << unknown.out;
    EXPECT_EQ(RunHost("model undo", {Errors::Joined})
                  .out.rfind("grynhost: unknown command \"model undo\"\nusage:", 0),
              0u);

    gryn::test::TempMachine scratch;
    const std::string dir = scratch.Root() + "/demo";
    ASSERT_EQ(RunHost("install --machine " + dir, {Errors::Joined}).status, 0);
    const std::string settings = "settings --machine " + dir + " --printer \"GRYN Demo\"";
    // Every option of the item on the one line, in the model's order.
    const HostRun named = RunHost(settings + " --set dmPaperSize=A4", {Errors::Joined});
    EXPECT_NE(named.status, 0);
    EXPECT_EQ(named.out,
              "grynhost: settings: dmPaperSize has no option A4; its options are IDS_PAPERSIZE_A3, "
              "IDS_PAPERSIZE_A4, IDS_PAPERSIZE_A5, IDS_PAPERSIZE_A6, IDS_PAPERSIZE_B4, "
              "IDS_PAPERSIZE_B5, IDS_PAPERSIZE_B6, IDS_PAPERSIZE_LETTER, IDS_PAPERSIZE_LEGAL, "
              "IDS_PAPERSIZE_HLT, IDS_PAPERSIZE_DLT, IDS_PAPERSIZE_POSTCARD, "
              "IDS_PAPERSIZE_DBL_POSTCARD, IDS_FREESIZE_INPUT, IDS_FREESIZE1, IDS_FREESIZE2, "
              "IDS_FREESIZE3, IDS_FREESIZE4, IDS_FREESIZE5, IDS_FREESIZE6, IDS_FREESIZE7, "
              "IDS_FREESIZE8, IDS_FREESIZE9, IDS_FREESIZE10 (or an option's number)\n");
    const HostRun number = RunHost(settings + " --set dmCopies=three", {Errors::Joined});
    EXPECT_NE(number.status, 0);
    EXPECT_EQ(number.out, "grynhost: settings: dmCopies has no option three; its options are numbers\n");
}
