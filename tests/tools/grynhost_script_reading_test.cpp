// The host's reading of drawing scripts: the forms a script may take (blanks between words, line
// ends, signs and points of numbers, comments) give the same drawing as the plainest form.
#include "host_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace gryn::test::hosttest;

namespace {

// The job without the clock time its job text names (the two prints may lie a second apart).
std::string WithoutTime(std::string job) {
    const std::string key = "@PJL SET TIME = \"";
    if (const std::size_t at = job.find(key); at != std::string::npos && at + key.size() + 8 <= job.size()) {
        job.replace(at + key.size(), 8, 8, '?');
    }
    return job;
}

// Prints the two scripts (named for their files) and expects both jobs to be the same and not
// empty, but for the clock.
void ExpectTheSameJob(const DemoMachine& demo, const std::string& name1, const std::string& script1,
                      const std::string& name2, const std::string& script2) {
    const std::string root = demo.scratch.Root();
    std::string jobs[2];
    const std::pair<const std::string*, const std::string*> scripts[2] = {{&name1, &script1},
                                                                          {&name2, &script2}};
    for (int i = 0; i < 2; ++i) {
        const std::string& name = *scripts[i].first;
        WriteFile(root + "/" + name + ".txt", *scripts[i].second);
        const HostRun run = RunHost("print " + demo.printer + " --out " + root + "/" + name + ".prn " + root +
                                        "/" + name + ".txt",
                                    {Errors::Joined});
        EXPECT_EQ(run.status, 0) << name << ": " << run.out;
        jobs[i] = WithoutTime(ReadFile(root + "/" + name + ".prn"));
    }
    EXPECT_FALSE(jobs[0].empty());
    EXPECT_TRUE(jobs[1] == jobs[0]) << name2 << " printed another job than " << name1;
}

// One page of each kind of statement, written plainly and written in every other form the reader
// takes: tabs, vertical tabs, form feeds and runs of blanks between words, blanks and carriage
// returns at line ends, blank and comment lines, numbers with a sign, leading zeros up to the
// longest number of 32 characters, a point without a fraction or a fraction without a digit before
// the point. Both print the same job.
TEST(HostScriptReadingTest, EveryFormOfAStatementDrawsAsItsPlainForm) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string plain = "document Forms\n"
                              "page\n"
                              "brush solid 3070C0\n"
                              "pen geometric 12 round butt 10 C02020 24 12\n"
                              "move 100 200\n"
                              "line 400 200\n"
                              "curve 450 250 450 350 400.5 400\n"
                              "line -0 400\n"
                              "close\n"
                              "strokefill winding\n"
                              "pen cosmetic 202020 6 3\n"
                              "move 0.5 500\n"
                              "line 600 500\n"
                              "stroke\n"
                              "clip rect 0 0 700 700\n"
                              "text \"DejaVu Sans\" 40 100 650 colour 1F3A80 : Forms of a statement\n"
                              "clip none\n"
                              "endpage\n"
                              "enddocument\n";
    const std::string forms = "# the same page in other forms\n"
                              "\n"
                              "document Forms\r\n"
                              "  page  \n"
                              "brush\tsolid \t3070C0\n"
                              "pen geometric +12 round\vbutt 10.\fC02020 24.0 012\n"
                              "move\t+0000000000000000000000000000100 200\r\n"
                              "line 400   200\t\n"
                              "curve +450.0 250.000 450 350 400.50 400\n"
                              "\t\n"
                              "line 0 +400\n"
                              "close \n"
                              "strokefill\twinding\n"
                              "pen cosmetic 202020 6. 3\n"
                              "move .5 500\n"
                              "line 600 500\n"
                              "# a comment between statements\n"
                              "stroke\n"
                              "clip rect 0 -0 700 700.\n"
                              "text \"DejaVu Sans\" 40\t100 650\vcolour 1F3A80 : Forms of a statement\r\n"
                              "clip  none\n"
                              "endpage\n"
                              "enddocument";
    ExpectTheSameJob(demo, "plain", plain, "forms", forms);
}

// A script is read in blocks: statements that the block ends cut in two, a comment line longer
// than a block and a last line without a line end are read as in a script of short lines.
TEST(HostScriptReadingTest, LinesAcrossTheFileBlocksReadAsShortLines) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    std::string shapes;
    for (int i = 0; i < 4000; ++i) { // about 200 KB of statements
        const std::string x = std::to_string(100 + i % 400);
        shapes += "move " + x + " 100\nline " + x + ".5 700\ncurve 10 20 30 40 50 60.25\nstroke\n";
    }
    const std::string plain = "document Blocks\npage\n" + shapes + "endpage\nenddocument\n";
    const std::string blocks = "document Blocks\npage\n# " + std::string(150000, 'c') + "\n" + shapes + "# " +
                               std::string(70000, 'd') + "\nendpage\nenddocument";
    const std::string root = demo.scratch.Root();
    ExpectTheSameJob(demo, "plain", plain, "blocks", blocks);
    // A refused line far into the file is told by its number.
    WriteFile(root + "/late.txt", "document Late\npage\n" + shapes + "move 1 2 3\nendpage\nenddocument\n");
    const HostRun late = RunHost("print " + demo.printer + " " + root + "/late.txt", {Errors::Joined});
    EXPECT_NE(late.status, 0);
    EXPECT_NE(late.out.find("line 16003: move needs X Y"), std::string::npos) << late.out;
}

} // namespace
