// The print job's lifecycle in the host: prints at once to one printer and to their own files,
// killed and failed prints, and documents without a page.
#include "host_test_support.h"

#include "platform/winspool.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace gryn::test::hosttest;

namespace {

// A job of three pages that draw, long enough for jobs printed at once to overlap.
constexpr char kScript[] = "document Lines\n"
                           "page\nmove 10 10\nline 900 900\nline 10 900\nclose\nstrokefill\nendpage\n"
                           "page\nbrush hatch 4 000000 FFFFFF\nmove 100 100\nline 800 100\nline 800 800\n"
                           "close\nfill\nendpage\n"
                           "page\nendpage\n"
                           "enddocument\n";

// A machine with the demo printer installed (its job file "C:\GrynJobs\GRYN Demo.prn"), and a
// folder of the test's own for the job script and the --out files.
class HostJobsTest : public ::testing::Test, protected DemoMachine {
  protected:
    void SetUp() override {
        ASSERT_EQ(install.status, 0) << install.out;
        ASSERT_TRUE(std::filesystem::create_directory(work));
        WriteFile(script, kScript);
    }
    std::string Print(const std::string& options = "") const {
        return "print " + printer + " " + options + " " + script;
    }
    // The job file as the printer's data names it ("GrynJobFile"), read in the demo machine.
    std::u16string PrinterJobFile() const {
        const std::string was = gryn::machine::Root();
        ::setenv("GRYN_MACHINE", dir.c_str(), 1);
        gryn::machine::Reload();
        std::u16string file;
        HANDLE printer = nullptr;
        if (OpenPrinterW(u"GRYN Demo", &printer, nullptr)) {
            WCHAR buffer[260] = {};
            DWORD type = 0;
            DWORD needed = 0;
            if (GetPrinterDataW(printer, u"GrynJobFile", &type, reinterpret_cast<LPBYTE>(buffer),
                                sizeof buffer - sizeof(WCHAR), &needed) == ERROR_SUCCESS &&
                type == REG_SZ) {
                file = buffer;
            }
            ClosePrinter(printer);
        }
        ::setenv("GRYN_MACHINE", was.c_str(), 1);
        gryn::machine::Reload();
        return file;
    }
    // decode --check of a job file: its output, empty when the job is whole.
    static std::string CheckJob(const std::string& job) {
        const HostRun run = RunHost("decode --check " + job, {Errors::Joined});
        return run.status == 0 ? std::string() : job + ": " + run.out;
    }

    const std::string work = scratch.Root() + "/work";
    const std::string script = work + "/job.txt";
    const std::string jobs = dir + "/drives/c/GrynJobs";
    const std::string own = jobs + "/GRYN Demo.prn";
};

} // namespace

// Eight prints at once to the printer's own job file are written one after another: the spool
// library's call log holds eight jobs, each from its start to its close with no other call among
// them, and the file holds the last one whole. Eight prints at once with --out each write their
// own file whole. Neither leaves anything else in the machine's job folder or beside the files.
TEST_F(HostJobsTest, PrintsAtOnceWriteEachJobWhole) {
    constexpr int kPrints = 8;
    const std::vector<HostRun> toPrinter =
        RunHostsAtOnce(std::vector<std::string>(kPrints, Print()), {Errors::Joined});
    for (const HostRun& run : toPrinter) {
        EXPECT_EQ(run.status, 0) << run.out;
    }
    EXPECT_EQ(CheckJob("\"" + own + "\""), "");
    std::istringstream log(ReadFile(own + ".log"));
    int started = 0;
    bool open = false;
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("StartDoc", 0) == 0) {
            EXPECT_FALSE(open) << "job " << started + 1 << " starts inside another";
            open = true;
            ++started;
        } else {
            EXPECT_TRUE(open) << line << " outside a job";
            open = line != "Close";
        }
    }
    EXPECT_EQ(started, kPrints);
    EXPECT_FALSE(open);

    std::vector<std::string> commands;
    std::vector<std::string> files;
    for (int i = 0; i < kPrints; ++i) {
        files.push_back("out" + std::to_string(i) + ".prn");
        commands.push_back(Print("--out " + work + "/" + files.back()));
    }
    const std::vector<HostRun> toFiles = RunHostsAtOnce(commands, {Errors::Joined});
    for (int i = 0; i < kPrints; ++i) {
        EXPECT_EQ(toFiles[i].status, 0) << toFiles[i].out;
        EXPECT_EQ(CheckJob(work + "/" + files[i]), "");
    }
    files.push_back("job.txt");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(FilesIn(work), files);
    EXPECT_EQ(FilesIn(jobs), (std::vector<std::string>{"GRYN Demo.prn", "GRYN Demo.prn.log"}));
    EXPECT_EQ(PrinterJobFile(), u"C:\\GrynJobs\\GRYN Demo.prn");
}

#ifdef GRYN_HOST_TEST_HOOKS
// A print killed inside its job leaves the printer's data as it was: after an --out print killed
// so, the next print goes to the printer's own file. A print to the printer's own file killed
// inside its job leaves the file's lock to the next print, which writes its job whole.
TEST_F(HostJobsTest, KilledPrintLeavesThePrinterAsItWas) {
    const std::u16string named = PrinterJobFile();
    ASSERT_EQ(named, u"C:\\GrynJobs\\GRYN Demo.prn");
    const std::string out = work + "/killed.prn";
    EXPECT_TRUE(EndedBy(
        RunHost(Print("--out " + out), {.errors = Errors::Joined, .environment = "GRYNHOST_TEST_KILL_AT=job"})
            .status,
        SIGKILL));
    EXPECT_EQ(PrinterJobFile(), named);
    EXPECT_FALSE(std::filesystem::exists(out));

    EXPECT_TRUE(EndedBy(
        RunHost(Print(), {.errors = Errors::Joined, .environment = "GRYNHOST_TEST_KILL_AT=job"}).status,
        SIGKILL));
    const HostRun next = RunHost(Print(), {Errors::Joined});
    EXPECT_EQ(next.status, 0) << next.out;
    EXPECT_EQ(CheckJob("\"" + own + "\""), "");
    EXPECT_EQ(FilesIn(jobs), (std::vector<std::string>{"GRYN Demo.prn", "GRYN Demo.prn.log"}));
}
#endif

// A print that fails, in the host (a picture it cannot read) or in the spool library (a write it
// refuses), leaves no file: no --out file (an earlier one stays as it was), no part of one beside
// it, nothing in the machine's job folder.
TEST_F(HostJobsTest, FailedPrintLeavesNoFile) {
    const std::string out = work + "/job.prn";
    WriteFile(out, "an earlier job");
    struct Case {
        const char* name;
        const char* script;
        const char* spoolSwitches; // lines of the machine settings section [PRNSL124]
        const char* message;
    };
    const Case cases[] = {
        {"picture", "document D\npage\nimage missing.bmp 0 0\nendpage\nenddocument\n", "",
         "line 3: cannot read"},
        {"spool", "document D\npage\nendpage\nenddocument\n", "FailCall=3\n", "the driver refused"},
    };
    const std::string ini = ReadFile(dir + "/machine.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(script, c.script);
        WriteFile(dir + "/machine.ini", ini + "[PRNSL124]\n" + c.spoolSwitches);
        const HostRun run = RunHost(Print("--out " + out), {Errors::Joined});
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        EXPECT_EQ(ReadFile(out), "an earlier job");
        EXPECT_EQ(FilesIn(work), (std::vector<std::string>{"job.prn", "job.txt"}));
        EXPECT_EQ(FilesIn(jobs), std::vector<std::string>{});
    }
}

// A document without a page makes no job: the script is refused with the document's line before
// the library is loaded, and nothing is written. --out needs a document to write.
TEST_F(HostJobsTest, DocumentWithoutAPageIsRefused) {
    const std::string out = work + "/job.prn";
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"# nothing drawn\ndocument Empty\nenddocument\n", "job.txt: line 2: the document has no page"},
        {"document Escapes\nescape 20 out 4\nenddocument\n", "job.txt: line 1: the document has no page"},
        {"document One\npage\nendpage\nenddocument\ndocument Two\nenddocument\n",
         "job.txt: line 5: the document has no page"},
        {"# no document\n", "job.txt: no document, so no job to write into "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        WriteFile(script, c.script);
        const HostRun run = RunHost(Print("--out " + out), {Errors::Joined});
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(FilesIn(jobs), std::vector<std::string>{});
    }
    // Without --out, the printer's own job file is not made either.
    WriteFile(script, cases[0].script);
    EXPECT_NE(RunHost(Print(), {Errors::Joined}).status, 0);
    EXPECT_EQ(FilesIn(jobs), std::vector<std::string>{});
}
