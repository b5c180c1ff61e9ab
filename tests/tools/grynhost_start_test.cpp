// What the host loads for a command: the commands that neither print nor draw start without the
// drawing module and the drawing and picture libraries (caps loads the printer's user-interface
// library with what it needs, but not the drawing module); print and decode load the module, and
// fail with a clear reason when it is missing.
#include "host_test_support.h"

#include <filesystem>
#include <string>

using namespace gryn::test::hosttest;
namespace fs = std::filesystem;

namespace {

// The libraries that only printing and drawing pictures use.
constexpr const char* kDrawingLibraries[] = {"grynhost_draw.so", "libgdi.so", "libcairo", "libpng",
                                             "libfreetype",      "libpixman", "libX11",   "libfontconfig"};

// A run of the host with the dynamic loader telling each library it loads (on the error output,
// joined).
HostRun RunTellingLibraries(const std::string& arguments) {
    return RunHost(arguments, {.errors = Errors::Joined, .environment = "LD_DEBUG=libs"});
}

} // namespace

TEST(HostStartTest, CommandsThatDrawNothingLoadNoDrawingLibrary) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    for (const std::string& arguments : {"settings " + demo.printer, "query " + demo.printer}) {
        SCOPED_TRACE(arguments);
        const HostRun run = RunTellingLibraries(arguments);
        ASSERT_EQ(run.status, 0) << run.out;
        // The loader's lines are there: the platform is loaded.
        ASSERT_NE(run.out.find("libplatform.so"), std::string::npos) << run.out;
        for (const char* library : kDrawingLibraries) {
            EXPECT_EQ(run.out.find(library), std::string::npos) << library << " loaded:\n" << run.out;
        }
    }
}

// caps asks the printer's user-interface library, as an application's call does: that library
// brings the window system and the graphics engine, but the host's drawing module and cairo stay
// out.
TEST(HostStartTest, CapsLoadsTheUserInterfaceLibraryButNoDrawingModule) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const HostRun run = RunTellingLibraries("caps " + demo.printer + " papers");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("PRNDV130.so"), std::string::npos) << run.out;
    for (const char* library : {"grynhost_draw.so", "libcairo", "libpixman"}) {
        EXPECT_EQ(run.out.find(library), std::string::npos) << library << " loaded:\n" << run.out;
    }
}

TEST(HostStartTest, PrintAndDecodeLoadTheDrawingModule) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string job = demo.scratch.Root() + "/shapes.prn";
    const HostRun print = RunTellingLibraries("print " + demo.printer + " --out " + job + " " +
                                              GRYN_FIXTURE_DIR "/host/shapes/shapes.txt");
    ASSERT_EQ(print.status, 0) << print.out;
    EXPECT_NE(print.out.find("grynhost_draw.so"), std::string::npos) << print.out;
    const HostRun decode = RunTellingLibraries("decode --check " + job);
    ASSERT_EQ(decode.status, 0) << decode.out;
    EXPECT_NE(decode.out.find("grynhost_draw.so"), std::string::npos) << decode.out;
    EXPECT_NE(decode.out.find("check: "), std::string::npos) << decode.out;
}

// cairo and the libraries it brings are loaded when the engine first draws a path itself: not for
// a print that the driver draws alone (text and images), but for one whose shapes the driver hands
// back to the engine; the page pictures of decode draw through cairo in the decoding module.
TEST(HostStartTest, CairoIsLoadedOnlyWhenSomethingDrawsThroughIt) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const std::string job = demo.scratch.Root() + "/job.prn";
    const struct {
        const char* script;
        bool cairo;
    } cases[] = {{"text/text.txt", false}, {"transfers/transfers.txt", false}, {"shapes/shapes.txt", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const HostRun print = RunTellingLibraries("print " + demo.printer + " --out " + job + " " +
                                                  GRYN_FIXTURE_DIR "/host/" + c.script);
        ASSERT_EQ(print.status, 0) << print.out;
        for (const char* library : {"libcairo", "libpixman", "libX11", "libfontconfig"}) {
            EXPECT_EQ(print.out.find(library) != std::string::npos, c.cairo) << library << ":\n" << print.out;
        }
        EXPECT_EQ(print.out.find("grynhost_decode.so"), std::string::npos) << print.out;
    }
    const HostRun decode = RunTellingLibraries("decode --png " + demo.scratch.Root() + "/pages " + job);
    ASSERT_EQ(decode.status, 0) << decode.out;
    EXPECT_NE(decode.out.find("grynhost_decode.so"), std::string::npos) << decode.out;
    EXPECT_NE(decode.out.find("libcairo"), std::string::npos) << decode.out;
}

// A copy of the host whose library folder lacks the module: print and decode fail naming it, the
// other commands work, and the usage says what is missing.
TEST(HostStartTest, AMissingDrawingModuleIsAClearFailure) {
    DemoMachine demo;
    ASSERT_EQ(demo.install.status, 0) << demo.install.out;
    const fs::path app = fs::path(demo.scratch.Root()) / "app";
    fs::create_directories(app / "bin");
    fs::create_directories(app / "lib");
    fs::copy_file(GRYN_HOST, app / "bin" / "grynhost");
    const HostOptions copy{.errors = Errors::Joined, .program = (app / "bin" / "grynhost").string()};

    for (const std::string& arguments :
         {"print " + demo.printer + " " + GRYN_FIXTURE_DIR "/host/shapes/shapes.txt",
          std::string("decode x.prn")}) {
        SCOPED_TRACE(arguments);
        const HostRun run = RunHost(arguments, copy);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(
            run.out.find("cannot load the drawing module " + (app / "lib" / "grynhost_draw.so").string()),
            std::string::npos)
            << run.out;
    }
    const HostRun settings = RunHost("settings " + demo.printer, copy);
    EXPECT_EQ(settings.status, 0) << settings.out;
    const HostRun help = RunHost("--help", copy);
    EXPECT_EQ(help.status, 0) << help.out;
    EXPECT_NE(help.out.find("print, decode"), std::string::npos) << help.out;
}
