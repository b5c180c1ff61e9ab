// The install programs of the model INI's "Expand File" section, run on the demo printer with the
// stand-in programs: their order and folders, the names that are refused, a program that never
// ends, and the global mutex while they run.
#include "printer_data/file_expansion.h"
#include "printer_data/safe_paths.h"
#include "ui_services_fixture.h"

#include "platform/machine.h"
#include "platform/winsync.h"
#include "settings/core/environment.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;
namespace fs = std::filesystem;

class FileExpansionTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ClearRefusedPaths();
        const std::string driver = machine.Host(machine.DriverFolder());
        for (const char* program : {"GrynSetup", "GrynSetupFail", "GrynSetupHang"}) {
            fs::copy_file(gryn::test::BuiltLibraryDir() + "/" + program, driver + "/" + program + ".exe");
        }
        fs::create_directories(driver + "/sub");
        fs::copy_file(gryn::test::BuiltLibraryDir() + "/GrynSetup", driver + "/sub/Inner.exe");
        // The link leads to a program that is itself accepted, so a refusal of Linked.exe can only
        // come from its being a link.
        fs::create_symlink(driver + "/GrynSetup.exe", driver + "/Linked.exe");
        // This copy is a working program too. Were its name let through, it would leave a line in
        // the log.
        fs::copy_file(gryn::test::BuiltLibraryDir() + "/GrynSetup", machine.Root() + "/drives/c/Outside.exe");
        // The driver's installed files name the programs (and the link, and the one outside).
        gryn::machine::PrinterSetup setup;
        setup.printerName = machine.Printer().name;
        setup.driverName = machine.Printer().driverName;
        setup.driverFile = u"PRNDV100.DLL";
        setup.configFile = u"PRNDV130.DLL";
        setup.dataFile = machine.Printer().dataFile;
        setup.helpFile = u"PRNDV1us.chm";
        for (const char16_t* file :
             {u"PRNDV172.ini", u"GrynSetup.exe", u"GrynSetupFail.exe", u"GrynSetupHang.exe",
              u"sub\\Inner.exe", u"Linked.exe", u"C:\\Outside.exe"}) {
            // The added NUL ends each name inside the one string. Appending the C string alone
            // would drop it and run the names together.
            setup.dependentFiles += std::u16string(file) + u'\0';
        }
        ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
    }

    // The assertion leaves only this helper when the write fails; the calling test is marked
    // failed but carries on.
    void Entry(const std::u16string& key, const std::u16string& value) {
        const std::u16string ini = machine.DriverFolder() + u"PRNDV172.ini";
        ASSERT_TRUE(WritePrivateProfileStringW(u"Expand File", key.c_str(), value.c_str(), ini.c_str()));
    }

    // A log that does not exist yet reads as an empty string, so empty means that no program has
    // recorded a start.
    std::string Log() const {
        std::ifstream in(machine.Root() + "/install-programs.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Builds one expected log line. The program keeps its Windows path while the folder is turned
    // into the host path, and the closing newline lets lines be joined to check the order of
    // several runs.
    std::string Ran(const std::u16string& program, const std::u16string& folder) const {
        return "ran " + gryn::test::Utf8(program) + " in " + machine.Host(folder) + " args inherited 0\n";
    }

    // 1 when another thread can take the global mutex within the time.
    static bool OtherThreadTakesMutex(DWORD ms) {
        bool taken = false;
        // A Win32 mutex belongs to a thread, and its owner can take it again at once, so a wait on
        // the calling thread would prove nothing. The join makes the result complete before it is
        // returned.
        std::thread([&] {
            HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kGlobalMutexName);
            if (mutex && WaitForSingleObject(mutex, ms) != WAIT_TIMEOUT) {
                taken = true;
                ReleaseMutex(mutex);
            }
            if (mutex) {
                CloseHandle(mutex);
            }
        }).join();
        return taken;
    }
};

// Names in both groups are looked up in the driver folder; the group decides only the working
// folder. The count of 3 covers the numbers 1 to 3, and the absent SystemDir1 is passed over
// without a run record or a refusal.
TEST_F(FileExpansionTest, RunsTheProgramsOneAfterAnotherInTheirFolders) {
    Entry(u"SystemDirfiles", u"3");
    Entry(u"SystemDir2", u"GrynSetupFail.exe"); // the first entry is missing
    Entry(u"SystemDir3", u"sub\\Inner.exe");
    Entry(u"DriverDirfiles", u"1");
    Entry(u"DriverDir1", u"GrynSetup.exe");
    std::vector<InstallProgramRun> runs;
    ExpandInstallFiles(context, 20000, &runs);

    const std::u16string driver = machine.DriverFolder();
    // DriverFolder ends in a backslash, which the working folder of a run does not have.
    const std::u16string driverFolder = driver.substr(0, driver.size() - 1);
    const std::u16string system = u"C:\\Windows\\system32";
    EXPECT_EQ(Log(), Ran(driver + u"GrynSetupFail.exe", system) + Ran(driver + u"sub\\Inner.exe", system) +
                         Ran(driver + u"GrynSetup.exe", driverFolder));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].key, u"SystemDir2");
    EXPECT_EQ(runs[0].outcome, InstallProgramOutcome::kRan);
    // A nonzero exit code still counts as kRan and does not stop the programs after it.
    EXPECT_EQ(runs[0].exitCode, 3u);
    EXPECT_EQ(runs[0].folder, system);
    EXPECT_EQ(runs[1].exitCode, 0u);
    EXPECT_EQ(runs[2].key, u"DriverDir1");
    EXPECT_EQ(runs[2].folder, driverFolder);
    EXPECT_TRUE(RefusedPaths().empty());
}

TEST_F(FileExpansionTest, HostileNamesAreRefusedAndReportedAndTheRestRuns) {
    const std::u16string driver = machine.DriverFolder();
    struct Case {
        std::u16string entry;
        PathRefusalReason reason;
    };
    // Outside.exe and Linked.exe are named by the installed driver, so being listed does not
    // excuse a bad form or a link. PRNDV172.ini is listed as well and fails on its extension
    // alone, while NotInstalled.exe has a good form and is not listed.
    const Case cases[] = {
        {u"..\\..\\..\\..\\..\\..\\Outside.exe", PathRefusalReason::kBadForm},
        {u"C:\\Outside.exe", PathRefusalReason::kBadForm},
        {u"\\Outside.exe", PathRefusalReason::kBadForm},
        {u"Linked.exe", PathRefusalReason::kLink},
        {u"PRNDV172.ini", PathRefusalReason::kExtension},
        {u"NotInstalled.exe", PathRefusalReason::kOutside},
    };
    // The count is written as one digit: six cases and the good program give '0' + 6 + 1, which is
    // "7". More than eight cases would go past '9'.
    Entry(u"DriverDirfiles", std::u16string(1, static_cast<char16_t>(u'0' + std::size(cases) + 1)));
    int n = 0;
    for (const Case& c : cases) {
        Entry(u"DriverDir" + std::u16string(1, static_cast<char16_t>(u'1' + n++)), c.entry);
    }
    // After the loop n is 6, so the good program becomes DriverDir7 and has to run after six
    // refusals.
    Entry(u"DriverDir" + std::u16string(1, static_cast<char16_t>(u'1' + n)), u"GrynSetup.exe");
    std::vector<InstallProgramRun> runs;
    ExpandInstallFiles(context, 20000, &runs);

    EXPECT_EQ(Log(), Ran(driver + u"GrynSetup.exe", driver.substr(0, driver.size() - 1)));
    ASSERT_EQ(runs.size(), std::size(cases) + 1);
    const std::vector<PathRefusal> refused = RefusedPaths();
    ASSERT_EQ(refused.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(runs[i].outcome, InstallProgramOutcome::kRefused) << gryn::test::Utf8(cases[i].entry);
        EXPECT_EQ(refused[i].reason, cases[i].reason) << gryn::test::Utf8(cases[i].entry);
        // The reported path is the driver folder with the entry joined on as written, even for an
        // absolute entry, and refusals come in the order of the entries.
        EXPECT_EQ(refused[i].path, driver + cases[i].entry);
    }
    EXPECT_EQ(runs.back().outcome, InstallProgramOutcome::kRan);
}

TEST_F(FileExpansionTest, AProgramThatNeverEndsIsEndedAndHoldsNoMutexMeanwhile) {
    Entry(u"SystemDirfiles", u"1");
    Entry(u"SystemDir1", u"GrynSetupHang.exe");
    Entry(u"DriverDirfiles", u"1");
    Entry(u"DriverDir1", u"GrynSetup.exe");
    // The caller holds the global mutex twice, as an install event under the mutex may.
    EnterGlobalMutex(nullptr);
    // The mutex counts its entries, so two enters need two leaves before another thread can have
    // it.
    EnterGlobalMutex(nullptr);
    std::atomic<bool> done{false};
    bool takenWhileRunning = false;
    std::thread watcher([&] {
        // Once the program has recorded its start, another thread gets the mutex.
        while (!done && Log().empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // This thread is joined while the caller holds the mutex again, so if the mutex was kept
        // during the run the wait ends after 5000 ms with false instead of blocking the join.
        takenWhileRunning = !done && OtherThreadTakesMutex(5000);
    });
    std::vector<InstallProgramRun> runs;
    // The first program uses up the 1500 ms and the second still has to run, so the limit counts
    // for each program by itself.
    ExpandInstallFiles(context, 1500, &runs);
    done = true;
    watcher.join();
    EXPECT_TRUE(takenWhileRunning);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].outcome, InstallProgramOutcome::kTimedOut);
    EXPECT_EQ(runs[0].exitCode, 1460u);
    EXPECT_EQ(runs[1].outcome, InstallProgramOutcome::kRan);

    // The caller holds the mutex again, as often as before; afterwards it is free.
    EXPECT_FALSE(OtherThreadTakesMutex(0));
    // One leave must not free the mutex yet. If the call had taken it back only once, the next
    // check would find it free.
    LeaveGlobalMutex(nullptr);
    EXPECT_FALSE(OtherThreadTakesMutex(0));
    LeaveGlobalMutex(nullptr);
    EXPECT_TRUE(OtherThreadTakesMutex(0));
}

TEST_F(FileExpansionTest, NothingRunsWithoutEntries) {
    std::vector<InstallProgramRun> runs;
    ExpandInstallFiles(context, 20000, &runs);
    // A null context must run nothing either. The log is read after both calls, so it covers the
    // first one too.
    ExpandInstallFiles(nullptr, 20000, &runs);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(Log(), "");
}

} // namespace
