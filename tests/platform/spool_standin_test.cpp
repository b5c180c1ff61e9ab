// The spool library stand-in: a job's bytes reach its file whole and in order, and its calls its
// log, at the ends of pages and of the job however the bytes were cut; a file that does not take
// the bytes fails the job.
#include "machine_fixture.h"

#include "platform/winspool.h"

#include <dlfcn.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using gryn::test::PrinterMachine;

namespace {

// The stand-in's exports, as the rendering library calls them.
using SplStartDocProc = void* (*)(HANDLE printer, DWORD jobId);
using SplWritePrinterProc = BOOL (*)(void* job, const void* bytes, DWORD count, DWORD* written);
using SplJobProc = BOOL (*)(void* job);

std::string ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The built spool stand-in, loaded for the test, with the printer of a fresh machine whose job
// file is C:\jobs\job.prn.
class SpoolStandInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        machine.Set("Identity", "Administrator", "1");
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        const std::u16string jobFile = u"C:\\jobs\\job.prn";
        ASSERT_EQ(SetPrinterDataW(printer, u"GrynJobFile", REG_SZ,
                                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(jobFile.c_str())),
                                  static_cast<DWORD>((jobFile.size() + 1) * sizeof(WCHAR))),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\jobs\\job.prn"), "an earlier job"));
        library = dlopen((gryn::test::BuiltLibraryDir() + "/PRNSL124.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        start = reinterpret_cast<SplStartDocProc>(dlsym(library, "DrvSplStartDocEx"));
        write = reinterpret_cast<SplWritePrinterProc>(dlsym(library, "DrvSplWritePrinter"));
        startPage = reinterpret_cast<SplJobProc>(dlsym(library, "DrvSplStartPage"));
        endPage = reinterpret_cast<SplJobProc>(dlsym(library, "DrvSplEndPage"));
        endDoc = reinterpret_cast<SplJobProc>(dlsym(library, "DrvSplEndDoc"));
        close = reinterpret_cast<SplJobProc>(dlsym(library, "DrvSplClose"));
        ASSERT_TRUE(start && write && startPage && endPage && endDoc && close);
    }
    void TearDown() override {
        if (library) {
            dlclose(library);
        }
        if (printer) {
            ClosePrinter(printer);
        }
    }

    // Writes the bytes in one call; its answer, with every byte taken.
    bool Write(void* job, const std::string& bytes) {
        DWORD written = 0;
        const BOOL ok = write(job, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
        return ok && written == bytes.size();
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    void* library = nullptr;
    SplStartDocProc start = nullptr;
    SplWritePrinterProc write = nullptr;
    SplJobProc startPage = nullptr;
    SplJobProc endPage = nullptr;
    SplJobProc endDoc = nullptr;
    SplJobProc close = nullptr;
};

// Pages of small writes, of writes that fill blocks past their size, and of single writes larger
// than a block: at each page's end the file holds every byte given before it, and the log every
// call; at the close the file holds the job alone, in order.
TEST_F(SpoolStandInTest, JobReachesItsFileWholeAtPageEnds) {
    const std::string file = machine.Host(u"C:\\jobs\\job.prn");
    void* job = start(printer, 7);
    ASSERT_NE(job, nullptr);
    std::string expected;
    std::string log = "StartDocEx 7\n";
    // Pieces of each page: many small ones, 4 KiB ones over several blocks, one of 1 MiB.
    const std::vector<std::vector<std::size_t>> pages = {
        {3, 8, 20, 1, 959}, std::vector<std::size_t>(300, 4096), {100, std::size_t{1} << 20, 7}};
    for (std::size_t page = 0; page < pages.size(); ++page) {
        ASSERT_TRUE(startPage(job));
        log += "StartPage\n";
        for (std::size_t size : pages[page]) {
            std::string piece(size, '\0');
            for (std::size_t i = 0; i < size; ++i) {
                piece[i] = static_cast<char>('a' + (expected.size() + i) % 26);
            }
            ASSERT_TRUE(Write(job, piece)) << size;
            expected += piece;
            log += "Write " + std::to_string(size) + "\n";
        }
        ASSERT_TRUE(endPage(job));
        log += "EndPage\n";
        EXPECT_TRUE(ReadHost(file) == expected) << "page " << page;
        EXPECT_EQ(ReadHost(file + ".log"), log) << "page " << page;
    }
    ASSERT_TRUE(Write(job, "end"));
    expected += "end";
    EXPECT_TRUE(endDoc(job));
    EXPECT_TRUE(close(job));
    EXPECT_TRUE(ReadHost(file) == expected);
    EXPECT_EQ(ReadHost(file + ".log"), log + "Write 3\nEndDoc\nClose\n");
}

// A job whose file takes no bytes (a full device) fails: the call that writes them answers so, and
// so does every later call of the job, so that the rendering library ends the job as failed instead
// of reporting it printed.
TEST_F(SpoolStandInTest, FileThatTakesNoBytesFailsTheJob) {
    std::u16string output = u"/dev/full";
    std::u16string name = u"full";
    DOC_INFO_1W doc{name.data(), output.data(), nullptr};
    const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(jobId, 0u);
    void* job = start(printer, jobId);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(startPage(job));
    Write(job, "page bytes");
    EXPECT_FALSE(endPage(job));
    EXPECT_FALSE(Write(job, "more"));
    EXPECT_FALSE(Write(job, std::string(std::size_t{1} << 20, 'x')));
    EXPECT_FALSE(endDoc(job));
    EXPECT_FALSE(close(job));
    EndDocPrinter(printer);
}

} // namespace
