// A whole job of one blank page written through the bound spool library on the demo printer with
// the example model, compared byte for byte with the committed job file.
#include "gr64/job/output_binding.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/render_pdev.h"

#include "demo_machine.h"
#include "machine_fixture.h"
#include "render_library_policy.h"
#include "platform/winspool.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace gryn::render;

namespace {

using gryn::test::PrinterMachine;

constexpr char16_t kJobFile[] = u"C:\\jobs\\job.prn";
// The committed job, and the name the job written here takes beside the build when it differs.
constexpr char kFixtureName[] = "job_one_page.prn";

std::string ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The offset of the first byte where two jobs differ (the shorter one's size when one is the
// other's start).
std::size_t FirstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    return i;
}

class OutputJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        machine.Set("Identity", "Administrator", "1");
        SelectRenderBuild(EngineBuild::Render);
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        const std::u16string jobFile = kJobFile;
        ASSERT_EQ(SetPrinterDataW(printer, u"GrynJobFile", REG_SZ,
                                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(jobFile.c_str())),
                                  static_cast<DWORD>((jobFile.size() + 1) * sizeof(WCHAR))),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\jobs\\keep"), ""));
        ASSERT_TRUE(gryn::demo::ReplaceWithCopy(gryn::test::BuiltLibraryDir() + "/PRNSL124.so",
                                                machine.Host(machine.DriverFolder()) + "/PRNSL124.so"));
        context = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
        ASSERT_NE(context, nullptr);
        pdev = std::make_unique<RenderPdev>();
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        pdev->pool = GrCreatePool();
        ASSERT_NE(pdev->pool, nullptr);
        pdev->printer = printer;
        pdev->stream.printer = printer;
        pdev->stream.owner = pdev.get();
        pdev->spoolLibraryName = u"PRNSL124.DLL";
        GrStreamReset(&pdev->stream);
    }
    void TearDown() override {
        if (pdev) {
            GrDestroyPool(pdev->pool);
        }
        if (context) {
            DestroyContextEx(context, ReleaseType::kDestroy);
        }
        ClosePrinter(printer);
        SelectEngineBuild(EngineBuild::Shared);
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    std::unique_ptr<RenderPdev> pdev;
};

// The job text, one A4 page at 600 dpi without drawing (its page-start and page-end records),
// and the page-end text, in the order a job is written.
TEST_F(OutputJobTest, OneBlankPageEqualsTheCommittedJob) {
    // The job text carries the date and time of printing: the clock stands still.
    machine.Set("Clock", "SystemTime", "2010-12-15 09:08:07");
    ASSERT_EQ(GrBindOutputLibrary(pdev.get()), 1);
    ASSERT_EQ(GrStartOutputDocument(pdev.get(), 1), 1);
    EXPECT_EQ(GrJobStartBlock(&pdev->stream, context), 1);
    EXPECT_EQ(GrPageStartBlock(&pdev->stream, context), 1);
    EXPECT_NE(GrPageStartRecord(&pdev->stream, 4761, 6816, 600, 600), nullptr);
    EXPECT_NE(GrPageEndRecord(&pdev->stream), nullptr);
    EXPECT_EQ(GrStreamFlush(&pdev->stream), 1);
    EXPECT_EQ(GrPageEndBlock(&pdev->stream, context), 1);
    GrEndOutputDocument(pdev.get());
    EXPECT_EQ(pdev->stateFlags & kPdevJobFailed, 0u);

    const std::string job = ReadHost(machine.Host(kJobFile));
    const std::string fixture = std::string(GRYN_FIXTURE_DIR) + "/host/" + kFixtureName;
    const std::string expected = ReadHost(fixture);
    if (job == expected) {
        return;
    }
    // Kept beside the build for a maintainer to look at (grynhost decode) and copy over the
    // committed file when the change is meant.
    const std::string written = std::string(GRYN_TEST_OUTPUT_DIR) + "/" + kFixtureName;
    std::filesystem::create_directories(GRYN_TEST_OUTPUT_DIR);
    std::ofstream(written, std::ios::binary | std::ios::trunc) << job;
    ADD_FAILURE() << "the job (" << job.size() << " bytes) differs from " << fixture << " ("
                  << expected.size() << " bytes) from byte " << FirstDifference(job, expected)
                  << "; the job written is in " << written;
}

} // namespace
