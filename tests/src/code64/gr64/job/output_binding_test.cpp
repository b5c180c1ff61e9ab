// The output library binding through the real stand-ins: the spool library writing the job file,
// a chain of two filter plug-ins, the spool library's failure switches, the libraries that lack
// an export or refuse a call, and the driver directory in PATH.
#include "gr64/job/output_binding.h"
#include "gr64/job/output_path.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/render_pdev.h"

#include "demo_machine.h"
#include "machine_fixture.h"
#include "platform/winbase.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/engine/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace gryn::render;

namespace {

using gryn::test::PrinterMachine;

constexpr char16_t kJobFile[] = u"C:\\jobs\\job.bin";
constexpr std::uint32_t kJobId = 7;

std::string ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bytes of one page without drawing: the page-start and page-end records in one frame.
const std::string kPageFrame("\xF5\0\0\0\x14\0\0\0"
                             "\x60\0\0\0\x10\0\0\0\x20\0\0\0\x58\x02\x58\x02"
                             "\x61\0\0\0",
                             28);

class OutputBindingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        machine.Set("Identity", "Administrator", "1");
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        SetPrinterText(u"GrynJobFile", kJobFile);
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\jobs\\keep"), ""));
        NewPdev();
    }
    void TearDown() override {
        FreePdev();
        ClosePrinter(printer);
    }
    // A fresh device state for the printer, with nothing bound.
    void NewPdev() {
        pdev = std::make_unique<RenderPdev>();
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        pdev->pool = GrCreatePool();
        pdev->printer = printer;
        pdev->stream.printer = printer;
        pdev->stream.owner = pdev.get();
        pdev->spoolLibraryName = u"PRNSL124.DLL";
        GrStreamReset(&pdev->stream);
    }
    void FreePdev() {
        FreePluginList(pdev->filterList);
        GrDestroyPool(pdev->pool);
    }

    void SetPrinterText(LPCWSTR name, const std::u16string& text) {
        ASSERT_EQ(SetPrinterDataW(printer, name, REG_SZ,
                                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text.c_str())),
                                  static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    void SetPrinterNumber(LPCWSTR name, DWORD value) {
        ASSERT_EQ(SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    // Puts a built library into the driver folder under the file name.
    void Install(const std::string& built, const std::string& as) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(machine.DriverFolder()) + "/" + as + ".keep", ""));
        ASSERT_TRUE(gryn::demo::ReplaceWithCopy(gryn::test::BuiltLibraryDir() + "/" + built,
                                                machine.Host(machine.DriverFolder()) + "/" + as));
    }
    std::string Directory() const {
        std::u16string folder = machine.DriverFolder();
        folder.pop_back();
        return std::string(folder.begin(), folder.end());
    }
    // The filter list of the driver folder, as the device state reads it when it is created.
    void ReadFilters(const std::string& ini) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(machine.DriverFolder() + u"GRYNPLUG.ini"), ini));
        pdev->filterList = ReadPluginList("iGRYNFilter", Directory().c_str());
        pdev->filterInUse = pdev->filterList ? 1 : 0;
    }

    // One document of one empty page through the bound library: the results of the start, the
    // page's flush and its end.
    struct Run {
        int started = 0;
        int flushed = 0;
        int pageEnded = 0;
    };
    Run PrintPage() {
        Run run;
        run.started = GrStartOutputDocument(pdev.get(), kJobId);
        if (run.started) {
            GrOutputStartPage(pdev.get());
            pdev->pageCount = 1;
            GrPageStartRecord(&pdev->stream, 16, 32, 600, 600);
            GrPageEndRecord(&pdev->stream);
            run.pageEnded = GrOutputEndPage(pdev.get());
            run.flushed = run.pageEnded ? GrStreamFlush(&pdev->stream) : 0;
        }
        GrEndOutputDocument(pdev.get());
        return run;
    }
    // Registers the filter plug-in id under the root's "Software\KESMO\GrynPlugins\iGRYNFilter"
    // with the library path (none when empty).
    void RegisterFilter(HKEY root, const std::u16string& id, const std::u16string& path) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, (u"Software\\KESMO\\GrynPlugins\\iGRYNFilter\\" + id).c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (!path.empty()) {
            ASSERT_EQ(RegSetValueExW(key, u"InstallPath", 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(path.c_str()),
                                     static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR))),
                      ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }
    std::string JobBytes() const { return ReadHost(machine.Host(kJobFile)); }
    std::string CallLog() const { return ReadHost(machine.Host(kJobFile) + ".log"); }
    std::string FilterLog() const { return ReadHost(machine.Root() + "/GrynFilter.log"); }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    std::unique_ptr<RenderPdev> pdev;
};

TEST_F(OutputBindingTest, PlainSpoolLibraryWritesTheJobFile) {
    Install("PRNSL124.so", "PRNSL124.so");
    ASSERT_EQ(GrBindOutputLibrary(pdev.get()), 1);
    EXPECT_EQ(pdev->filterInUse, 0u);
    const Run run = PrintPage();
    EXPECT_EQ(run.flushed, 1);
    EXPECT_EQ(JobBytes(), kPageFrame);
    EXPECT_EQ(CallLog(), "StartDocEx 7\nStartPage\nEndPage\nWrite 8\nWrite 20\nEndDoc\nClose\n");
    EXPECT_EQ(pdev->stream.library, nullptr);
    EXPECT_EQ(pdev->stateFlags, 0u);
}

TEST_F(OutputBindingTest, AChainOfTwoFiltersPassesTheJobOn) {
    Install("PRNSL124.so", "PRNSL124.so");
    Install("GrynFilter.so", "FilterA.so");
    Install("GrynFilter.so", "FilterB.so");
    // The first row (the registry's) has no library: the chain holds the paths of the other two.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KESMO\\GrynPlugins\\iGRYNFilter\\a", 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ReadFilters("[iGRYNFilter]\nCount=2\nPluginID0=b\nPluginID1=c\n"
                "[b]\nInstallPath=FilterA.DLL\n[c]\nInstallPath=FilterB.DLL\n");
    ASSERT_EQ(PluginListCount(pdev->filterList), 3u);
    ASSERT_NE(pdev->filterList, nullptr);
    ASSERT_EQ(GrBindOutputLibrary(pdev.get()), 1);
    ASSERT_EQ(pdev->filterInUse, 1u);
    ASSERT_NE(pdev->filterChain, nullptr);
    const std::string dir = Directory();
    ASSERT_EQ(pdev->filterChain->count, 4u);
    EXPECT_STREQ(pdev->filterChain->paths[0], (dir + "\\FilterA.DLL").c_str());
    EXPECT_STREQ(pdev->filterChain->paths[1], (dir + "\\FilterB.DLL").c_str());
    EXPECT_STREQ(pdev->filterChain->paths[2], (dir + "\\PRNSL124.DLL").c_str());
    EXPECT_EQ(pdev->filterChain->paths[3], nullptr);

    const Run run = PrintPage();
    EXPECT_EQ(run.flushed, 1);
    EXPECT_EQ(JobBytes(), kPageFrame);
    EXPECT_EQ(FilterLog(),
              "FilterA.DLL Open FilterB.DLL\nFilterB.DLL Open PRNSL124.DLL\n"
              "FilterA.DLL StartDoc 7\nFilterB.DLL StartDoc 7\n"
              "FilterA.DLL StartPage\nFilterB.DLL StartPage\n"
              "FilterA.DLL EndPage\nFilterB.DLL EndPage\n"
              "FilterA.DLL Write 8\nFilterB.DLL Write 8\nFilterA.DLL Write 20\nFilterB.DLL Write 20\n"
              "FilterA.DLL EndDoc\nFilterB.DLL EndDoc\nFilterA.DLL Close\nFilterB.DLL Close\n");
    EXPECT_EQ(CallLog(), "StartDocEx 7\nStartPage\nEndPage\nWrite 8\nWrite 20\nEndDoc\nClose\n");
}

// A filter in a folder of its own, named by a full path in the administrators' registry key, is
// loaded from there and passes the job on.
TEST_F(OutputBindingTest, AFilterAtAFullPathOfTheAdministratorsKeyIsLoaded) {
    Install("PRNSL124.so", "PRNSL124.so");
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\filters\\keep"), ""));
    ASSERT_TRUE(gryn::demo::ReplaceWithCopy(gryn::test::BuiltLibraryDir() + "/GrynFilter.so",
                                            machine.Host(u"C:\\filters\\GrynFilter.so")));
    RegisterFilter(HKEY_LOCAL_MACHINE, u"f", u"C:\\filters\\GrynFilter.DLL");
    ReadFilters("");
    ASSERT_EQ(PluginListCount(pdev->filterList), 1u);
    ASSERT_EQ(GrBindOutputLibrary(pdev.get()), 1);
    ASSERT_EQ(pdev->filterInUse, 1u);
    ASSERT_NE(pdev->filterChain, nullptr);
    ASSERT_EQ(pdev->filterChain->count, 3u);
    EXPECT_STREQ(pdev->filterChain->paths[0], "C:\\filters\\GrynFilter.DLL");
    EXPECT_STREQ(pdev->filterChain->paths[1], (Directory() + "\\PRNSL124.DLL").c_str());
    const Run run = PrintPage();
    EXPECT_EQ(run.flushed, 1);
    EXPECT_EQ(JobBytes(), kPageFrame);
    EXPECT_EQ(FilterLog(),
              "GrynFilter.DLL Open PRNSL124.DLL\nGrynFilter.DLL StartDoc 7\nGrynFilter.DLL StartPage\n"
              "GrynFilter.DLL EndPage\nGrynFilter.DLL Write 8\nGrynFilter.DLL Write 20\n"
              "GrynFilter.DLL EndDoc\nGrynFilter.DLL Close\n");
}

// Every other way of naming a filter outside the driver folder is refused, although the library
// is there: the job goes to the spool library and the filter never loads.
TEST_F(OutputBindingTest, FiltersNamedOutsideTheDriverFolderOtherwiseNeverLoad) {
    Install("PRNSL124.so", "PRNSL124.so");
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\filters\\keep"), ""));
    for (const char16_t* at : {u"C:\\filters\\GrynFilter.so", u"C:\\jobs\\GrynFilter.so"}) {
        ASSERT_TRUE(
            gryn::demo::ReplaceWithCopy(gryn::test::BuiltLibraryDir() + "/GrynFilter.so", machine.Host(at)));
    }
    Install("GrynFilter.so", "../GrynFilter.so");
    Install("GrynFilter.so", "filters/GrynFilter.so");
    struct Case {
        const char* what;
        HKEY root; // null: the plug-in INI
        std::u16string path;
    };
    const Case cases[] = {
        {"registry: a key without a library", HKEY_LOCAL_MACHINE, u""},
        {"registry: a path relative to the driver folder", HKEY_LOCAL_MACHINE, u"filters\\GrynFilter.DLL"},
        {"registry: a relative path up", HKEY_LOCAL_MACHINE, u"..\\GrynFilter.DLL"},
        {"registry: a full path with ..", HKEY_LOCAL_MACHINE, u"C:\\jobs\\..\\filters\\GrynFilter.DLL"},
        {"registry: a path relative to a drive", HKEY_LOCAL_MACHINE, u"C:filters\\GrynFilter.DLL"},
        {"a key that users can write", HKEY_CURRENT_USER, u"C:\\filters\\GrynFilter.DLL"},
        {"plug-in INI: a full path", nullptr, u"C:\\filters\\GrynFilter.DLL"},
        {"plug-in INI: a name with a folder", nullptr, u"filters\\GrynFilter.DLL"},
        {"plug-in INI: a relative path up", nullptr, u"..\\GrynFilter.DLL"},
        {"a missing file of the driver folder", nullptr, u"Missing.DLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(machine.WriteHostFile(machine.Root() + "/GrynFilter.log", ""));
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\KESMO\\GrynPlugins\\iGRYNFilter\\f");
        RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\KESMO\\GrynPlugins\\iGRYNFilter\\f");
        std::string ini;
        if (c.root) {
            RegisterFilter(c.root, u"f", c.path);
        } else {
            ini = "[iGRYNFilter]\nCount=1\nPluginID0=f\n[f]\nInstallPath=" +
                  std::string(c.path.begin(), c.path.end()) + "\n";
        }
        FreePdev();
        NewPdev();
        ReadFilters(ini);
        ASSERT_EQ(GrBindOutputLibrary(pdev.get()), 1);
        EXPECT_EQ(pdev->filterInUse, 0u);
        EXPECT_EQ(pdev->filterList, nullptr);
        EXPECT_EQ(PrintPage().flushed, 1);
        EXPECT_EQ(JobBytes(), kPageFrame);
        EXPECT_EQ(FilterLog(), "");
    }
}

TEST_F(OutputBindingTest, SpoolFailureSwitchesFailTheJob) {
    // (printer data value, number) -> the calls the spool library saw; each fails the job.
    struct Case {
        const char16_t* value;
        DWORD number;
        const char* log;
    };
    const Case cases[] = {
        // The second frame is written short.
        {u"GrynSplShortWriteAfter", 12,
         "StartDocEx 7\nStartPage\nEndPage\nWrite 8\nWrite 20\nEndDoc\nClose\n"},
        // The first write (call 4) is refused.
        {u"GrynSplFailCall", 4, "StartDocEx 7\nStartPage\nEndPage\nWrite 8\nEndDoc\nClose\n"},
    };
    Install("PRNSL124.so", "PRNSL124.so");
    for (const Case& c : cases) {
        SetPrinterNumber(c.value, c.number);
        std::remove((machine.Host(kJobFile) + ".log").c_str());
        pdev->stateFlags = 0;
        ASSERT_EQ(GrBindOutputLibrary(pdev.get()), 1);
        const Run run = PrintPage();
        EXPECT_EQ(run.flushed, 0) << c.number;
        EXPECT_EQ(pdev->stateFlags, kPdevJobFailed) << c.number;
        EXPECT_EQ(CallLog(), c.log) << c.number;
        ASSERT_EQ(DeletePrinterDataW(printer, c.value), static_cast<DWORD>(ERROR_SUCCESS));
    }
    // The same switch from the machine settings: a start that fails leaves no job, and every
    // write then fails.
    machine.Set("PRNSL124", "FailCall", "1");
    pdev->stateFlags = 0;
    ASSERT_EQ(GrBindOutputLibrary(pdev.get()), 1);
    EXPECT_EQ(PrintPage().flushed, 0);
    EXPECT_EQ(pdev->stateFlags, kPdevJobFailed);
}

TEST_F(OutputBindingTest, SpoolLibraryWithoutAnExport) {
    // Without DrvSplStartDocEx the job starts with DrvSplStartDoc.
    Install("PRNSL124NoStartDocEx.so", "PRNSL124.so");
    ASSERT_EQ(GrBindOutputLibrary(pdev.get()), 1);
    EXPECT_EQ(PrintPage().flushed, 1);
    EXPECT_EQ(CallLog(), "StartDoc 7\nStartPage\nEndPage\nWrite 8\nWrite 20\nEndDoc\nClose\n");
}

TEST_F(OutputBindingTest, SpoolLibraryWithoutAWriteFunctionIsNotBound) {
    // Its pages would be dropped while the job reported success.
    Install("PRNSL124NoWrite.so", "PRNSL124.so");
    EXPECT_EQ(GrBindOutputLibrary(pdev.get()), 0);
    EXPECT_EQ(pdev->stream.library, nullptr);
    EXPECT_EQ(pdev->stream.write, nullptr);
}

TEST_F(OutputBindingTest, FiltersThatLackTheInterfaceOrRefuseACall) {
    Install("PRNSL124.so", "PRNSL124.so");
    const std::string ini = "[iGRYNFilter]\nCount=1\nPluginID0=f\n[f]\nInstallPath=Filter.DLL\n";
    // Without IGRYNGetInterface: the binding fails, with no fall-back to the spool library.
    Install("GrynFilterNoInterface.so", "Filter.so");
    ReadFilters(ini);
    EXPECT_EQ(GrBindOutputLibrary(pdev.get()), 0);
    EXPECT_EQ(pdev->stream.library, nullptr);
    EXPECT_EQ(pdev->filterInUse, 0u);
    EXPECT_EQ(pdev->filterList, nullptr);

    // Open refused: the document does not start.
    Install("GrynFilterFailOpen.so", "Filter.so");
    ReadFilters(ini);
    ASSERT_EQ(GrBindOutputLibrary(pdev.get()), 1);
    EXPECT_EQ(PrintPage().started, 0);
    EXPECT_EQ(pdev->stream.library, nullptr);

    // EndPage refused: the page fails before its data is written.
    FreePluginList(pdev->filterList);
    Install("GrynFilterFailEndPage.so", "Filter.so");
    ReadFilters(ini);
    ASSERT_EQ(GrBindOutputLibrary(pdev.get()), 1);
    const Run run = PrintPage();
    EXPECT_EQ(run.started, 1);
    EXPECT_EQ(run.pageEnded, 0);
    EXPECT_EQ(JobBytes(), "");
}

TEST_F(OutputBindingTest, DriverDirectoryJoinsPathOnceAsAWholeEntry) {
    Install("PRNSL124.so", "PRNSL124.so");
    const std::u16string dir = [&] {
        std::u16string folder = machine.DriverFolder();
        folder.pop_back();
        return folder;
    }();
    std::u16string lower = dir;
    for (auto& c : lower) {
        c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    }
    // PATH before -> PATH after.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"C:\\bin", u"C:\\bin;" + dir},
        {u"C:\\bin;" + dir + u";D:\\x", u"C:\\bin;" + dir + u";D:\\x"},
        {lower + u"\\", lower + u"\\"},
        // Only part of a longer entry: not held.
        {dir + u"\\sub;" + dir + u"x", dir + u"\\sub;" + dir + u"x;" + dir},
    };
    for (const auto& [before, after] : cases) {
        ASSERT_TRUE(SetEnvironmentVariableW(u"PATH", before.c_str()));
        WCHAR buffer[kGrSpoolPathChars] = {};
        ASSERT_EQ(GrSpoolLibraryPath(pdev.get(), printer, buffer, true), 1);
        EXPECT_EQ(std::u16string(buffer), dir + u"\\PRNSL124.DLL");
        ASSERT_EQ(GrSpoolLibraryPath(pdev.get(), printer, buffer, false), 1); // a second time
        WCHAR path[4096] = {};
        GetEnvironmentVariableW(u"PATH", path, 4096);
        EXPECT_EQ(std::u16string(path), after) << gryn::test::Utf8(before);
    }
}

} // namespace
