// The host's print command on hostile input: scripts, images, masks, devmodes and texts that are
// folders, devices, named pipes, too large or too complex each fail with a message naming the file
// or the statement's line (or print), without hanging, aborting or taking gigabytes; the help
// lists every statement of scripts.
#include "host_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

using namespace gryn::test::hosttest;

namespace {

// The host ended by itself with the exit status of a failure, and said nothing of a sanitizer.
void ExpectCleanFailure(const HostRun& run) {
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status << "\n" << run.out;
    for (const char* bad : {"runtime error", "Sanitizer", "terminate called"}) {
        EXPECT_EQ(run.out.find(bad), std::string::npos) << run.out;
    }
}

// A scratch machine with the demo printer, and in its folder the hostile files: a folder, a named
// pipe with no writer, a link to /dev/zero (all named as BMPs), and a script file name.
struct Scratch : DemoMachine {
    Scratch() {
        EXPECT_EQ(install.status, 0) << install.out;
        machine = printer + " ";
        root = scratch.Root();
        fs::create_directory(root + "/folder.bmp");
        EXPECT_EQ(::mkfifo((root + "/pipe.bmp").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", root + "/zero.bmp");
        script = root + "/script.txt";
    }
    std::string machine;
    std::string root;
    std::string script;
};

// A document of one page with the statements.
std::string OnePage(const std::string& statements) {
    return "document\npage\n" + statements + "endpage\nenddocument\n";
}

// A path of `count` lines from far off the page to far off on its other side, stroked.
std::string FarLines(int count) {
    std::string body = "move -1000000 -1000000\n";
    for (int i = 0; i < count; ++i) {
        body += i % 2 ? "line -1000000 " + std::to_string(-1000000 + 1000 * i) + "\n"
                      : "line 1000000 " + std::to_string(1000000 - 1000 * i) + "\n";
    }
    return body + "stroke\n";
}

} // namespace

// Hostile scripts, one kind of fault each, in vector and raster mode: a clip path of extreme
// coordinates and dashes of extreme lengths print; a BMP, mask or pattern that is a folder, a named
// pipe or /dev/zero, a reset devmode that is a pipe, a dashed stroke of too many dashes and scripts
// past the reader's limits fail with a message naming the script and the statement's line.
TEST(HostHostileTest, ScriptsFailAtTheirLineOrPrint) {
    Scratch s;
    const std::string image = std::string(GRYN_FIXTURE_DIR) + "/host/transfers/image8.bmp";
    std::string longPath = "move 0 0\n";
    for (int i = 0; i < 16384; ++i) {
        longPath += "line " + std::to_string(i % 100) + " 5\n";
    }
    std::string clipRects = "clip rect";
    for (int i = 0; i < 1025; ++i) {
        clipRects += " 0 0 1 1";
    }
    const struct {
        const char* name;
        std::string script;
        const char* error; // empty: the script prints
    } cases[] = {
        {"clip path far off the page",
         OnePage(
             "move -1000000 -1000000\nline 1000000 -1000000\nline 1000000 1000000\nline -1000000 "
             "1000000\nclose\nclip path\nmove -1000000 0\nline 1000000 999999\ncurve -1000000 1000000 "
             "1000000 -1000000 0 0\nclose\nclip path winding\nmove 10 10\nline 90 10\nline 50 80\nfill\n"),
         ""},
        {"dashes of every length",
         OnePage("pen geometric 6 round round 10 FF0000 0.001 0.001\nmove 10 10\nline 1000000 30\nstroke\n"
                 "pen geometric 4 miter butt 4 0000FF 1000000 1\nmove 10 50\nline 500 50\nstroke\n"
                 "pen geometric 3 bevel square 10 00FF00 7 3 0.5 3\nmove 10 80\nline 400 300\nline 20 "
                 "300\nstrokefill\n"),
         ""},
        {"image that is a folder", OnePage("image folder.bmp 10 10\n"), "line 3: cannot read"},
        {"image that is a named pipe", OnePage("image pipe.bmp 10 10\n"), "line 3: cannot read"},
        {"copy of /dev/zero", OnePage("copy zero.bmp 10 10\n"), "line 3: cannot read"},
        {"pattern of /dev/zero", OnePage("brush pattern zero.bmp\n"), "line 3: cannot read"},
        {"mask that is a named pipe", OnePage("bitblt " + image + " 1 1 CCAA mask pipe.bmp\n"),
         "line 3: cannot read"},
        {"reset with a named pipe", "document\nreset pipe.bmp\npage\nendpage\nenddocument\n",
         "line 2: cannot read"},
        {"dashes along lines far off the page",
         OnePage("pen geometric 4 round round 10 000000 5 5\n" + FarLines(100)),
         "line 105: EngStrokePath failed"},
        {"a path of too many statements", OnePage(longPath), "line 16387: a path holds at most 16384"},
        {"a clip of too many rectangles", OnePage(clipRects + "\n"), "line 3: clip rect takes at most 1024"},
        {"a line too long", OnePage("text \"DejaVu Sans\" 20 10 10 : " + std::string(300000, 'a') + "\n"),
         "line 3: longer than 262144 bytes"},
    };
    for (const auto& c : cases) {
        for (const char* mode : {"", "--raster "}) {
            SCOPED_TRACE(std::string(c.name) + " " + mode);
            WriteFile(s.script, c.script);
            const HostRun run = RunHost(
                "print " + s.machine + mode + "--out " + s.root + "/job.prn " + s.script, {Errors::Joined});
            if (c.error[0] == '\0') {
                EXPECT_EQ(run.status, 0) << run.out;
                continue;
            }
            ExpectCleanFailure(run);
            EXPECT_NE(run.out.find("print: " + s.script + ": " + c.error), std::string::npos) << run.out;
            // A drawing that fails is reported once, at its statement, in both modes.
            EXPECT_EQ(run.out.find("the driver refused"), std::string::npos) << run.out;
        }
    }
    // The reader's limit of statements, before the library is loaded.
    std::string many = "document\npage\n";
    for (int i = 0; i < 500000; ++i) {
        many += "clip none\n";
    }
    WriteFile(s.script, many + "endpage\nenddocument\n");
    const HostRun run = RunHost("print " + s.machine + s.script, {Errors::Joined});
    ExpectCleanFailure(run);
    EXPECT_NE(run.out.find(s.script + ": line 500001: a script holds at most 500000 statements"),
              std::string::npos)
        << run.out;
}

// Files the command reads that are no regular files, or too large, are refused at once, naming
// them: the script itself and --devmode as a named pipe (which would wait for a writer), /dev/zero
// (which never ends) or a folder, and a devmode file larger than any devmode; model dump takes the
// same reads.
TEST(HostHostileTest, FilesThatAreNoRegularFilesAreRefusedWithoutWaiting) {
    Scratch s;
    WriteFile(s.script, "# nothing\n");
    WriteFile(s.root + "/big.dm", std::string(200000, '\0'));
    const struct {
        std::string arguments;
        std::string error;
    } cases[] = {
        {"print " + s.machine + s.root + "/pipe.bmp",
         "cannot read " + s.root + "/pipe.bmp: not a regular file"},
        {"print " + s.machine + s.root + "/zero.bmp",
         "cannot read " + s.root + "/zero.bmp: not a regular file"},
        {"print " + s.machine + s.root + "/folder.bmp", "cannot read " + s.root + "/folder.bmp: a folder"},
        {"print " + s.machine + "--devmode " + s.root + "/pipe.bmp " + s.script,
         "pipe.bmp: not a regular file"},
        {"print " + s.machine + "--devmode " + s.root + "/zero.bmp " + s.script,
         "zero.bmp: not a regular file"},
        {"print " + s.machine + "--devmode " + s.root + "/big.dm " + s.script,
         "big.dm: larger than 131072 bytes"},
        {"model dump " + s.root + "/pipe.bmp", "model dump: cannot read " + s.root + "/pipe.bmp"},
        {"sheet " + s.machine + s.root + "/pipe.bmp",
         "cannot read " + s.root + "/pipe.bmp: not a regular file"},
        {"sheet " + s.machine + s.root + "/folder.bmp", "cannot read " + s.root + "/folder.bmp: a folder"},
        {"sheet " + s.machine + "--devmode " + s.root + "/big.dm " + s.script,
         "big.dm: larger than 131072 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const HostRun run = RunHost(c.arguments, {Errors::Joined});
        ExpectCleanFailure(run);
        EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
    }
}

// A devmode of a 1 x 1 user paper (0.1 mm each way, smaller than the margins) fails the print at the
// device state's surface, with no signed overflow on the way (GDIINFO's sizes in micrometres).
TEST(HostHostileTest, ADevmodeOfATinyPaperFailsCleanly) {
    Scratch s;
    const std::string devmode = s.root + "/tiny.dm";
    ASSERT_EQ(RunHost("settings " + s.machine + "--devmode-out " + devmode, {Errors::Joined}).status, 0);
    std::string bytes = ReadFile(devmode);
    ASSERT_GT(bytes.size(), 84u);
    bytes[72] = static_cast<char>(bytes[72] | 0x0F); // orientation, paper size, length, width
    PutLe(bytes, 76, 1, 2);                          // portrait
    PutLe(bytes, 78, 256, 2);                        // a user paper size
    PutLe(bytes, 80, 1, 2);                          // length, 0.1 mm
    PutLe(bytes, 82, 1, 2);                          // width, 0.1 mm
    WriteFile(devmode, bytes);
    WriteFile(s.script, OnePage("move 0 0\nline 10 10\nstroke\n"));
    const HostRun run =
        RunHost("print " + s.machine + "--devmode " + devmode + " --dump-info " + s.script, {Errors::Joined});
    ExpectCleanFailure(run);
    EXPECT_NE(run.out.find("DrvEnableSurface failed"), std::string::npos) << run.out;
}

// Dashed geometric pens, which the library hands back to the engine, print in vector mode as the
// engine's pixels filled by the library, and the page drawn by decode --png is the page the engine
// draws in raster mode, pixel for pixel (a 60 x 130 mm user paper at 600 dpi; the demo printer
// prints in colour).
TEST(HostHostileTest, DashedPensPrintAsTheEngineDrawsThem) {
    Scratch s;
    const std::string vector = s.root + "/vector.dm";
    const std::string raster = s.root + "/raster.dm";
    ASSERT_EQ(RunHost("settings " + s.machine + "--devmode-out " + vector, {Errors::Joined}).status, 0);
    ASSERT_EQ(
        RunHost("settings " + s.machine + "--set VPD_IDC_USER_OTHERS_CHOICE_IMAGE=1 --devmode-out " + raster,
                {Errors::Joined})
            .status,
        0);
    for (const std::string& file : {vector, raster}) {
        std::string bytes = ReadFile(file);
        ASSERT_GT(bytes.size(), 808u);
        EXPECT_EQ(bytes[808] & 0x01, 0x01) << "the demo printer is a colour machine";
        SetSmallUserPaper(bytes);
        WriteFile(file, bytes);
    }
    WriteFile(s.script,
              OnePage("pen geometric 12 round round 10 FF0000 30 15\nmove 100 100\nline 1300 400\n"
                      "curve 1400 500 1300 900 900 1000\nstroke\n"
                      "pen geometric 8 miter square 4 0000FF 0.01 0.01\nmove 100 1400\nline 1300 "
                      "1400\nstroke\n"
                      "brush solid FFCC00\npen geometric 10 round butt 10 000000 20 10 5 10\nmove "
                      "200 2000\nline 1200 2000\nline 1200 2600\nline 200 2600\nclose\nstrokefill\n"));
    Picture pages[2];
    const std::string devmodes[2] = {vector, raster};
    for (int i = 0; i < 2; ++i) {
        const std::string job = s.root + "/job" + std::to_string(i) + ".prn";
        const HostRun printed =
            RunHost("print " + s.machine + "--devmode " + devmodes[i] + " --out " + job + " " + s.script,
                    {Errors::Joined});
        ASSERT_EQ(printed.status, 0) << printed.out;
        const std::string png = s.root + "/png" + std::to_string(i);
        const HostRun drawn = RunHost("decode --check --png " + png + " " + job, {Errors::Joined});
        ASSERT_EQ(drawn.status, 0) << drawn.out;
        pages[i] = ReadPng(png + "/page-1.png");
    }
    ASSERT_GT(pages[0].width, 0);
    ASSERT_EQ(pages[0].width, pages[1].width);
    ASSERT_EQ(pages[0].pixels.size(), pages[1].pixels.size());
    std::size_t drawn = 0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < pages[0].pixels.size(); ++i) {
        drawn += pages[0].pixels[i] != 0xFFFFFF ? 1 : 0;
        differ += pages[0].pixels[i] != pages[1].pixels[i] ? 1 : 0;
    }
    EXPECT_GT(drawn, 50000u);
    EXPECT_EQ(differ, 0u);
}

// The help lists every statement of scripts, drawing statements included.
TEST(HostHostileTest, HelpListsEveryStatement) {
    const HostRun help = RunHost("--help", {Errors::Joined});
    ASSERT_EQ(help.status, 0);
    const char* const statements[] = {"document",   "page",    "endpage", "enddocument", "reset", "escape",
                                      "move",       "line",    "curve",   "close",       "fill",  "stroke",
                                      "strokefill", "clip",    "brush",   "pen",         "image", "bitblt",
                                      "copy",       "stretch", "text"};
    for (const char* statement : statements) {
        EXPECT_NE(help.out.find("\n" + std::string(35, ' ') + statement + " "), std::string::npos)
            << statement;
    }
}
