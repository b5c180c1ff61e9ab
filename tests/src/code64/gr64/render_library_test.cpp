// The rendering library as the graphics engine loads it from the printer's driver folder: the
// driver functions, the entry-point table, the device state's life, its check at every entry
// point, and the reset of a device state.
#include "gr64/entry_points.h"
#include "gr64/device/render_pdev.h"

#include "gdi/host.h"
#include "gdi/icm.h"
#include "loaded_driver.h"
#include "machine_fixture.h"
#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/image.h"
#include "settings/engine/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace gryn::render;

namespace {

using gryn::test::PrinterMachine;
using gryn::test::TestPrinter;

// The fixture's machine is built from this description before SetUp runs, because SetUp loads the
// library out of that machine's driver folder.
TestPrinter WholeDriver() {
    TestPrinter printer;
    printer.wholeDriver = true;
    return printer;
}

using QueryDriverInfoFn = BOOL (*)(DWORD, void*, DWORD, DWORD*);
using EnableDriverFn = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);

// The index order of the table the library hands out.
constexpr ULONG kTableOrder[] = {0,  2,  1,  7,  3,  4,  33, 32, 35, 34, 57, 58, 18, 20, 14,
                                 15, 16, 12, 24, 37, 13, 19, 26, 28, 27, 64, 65, 69, 53, 23};

// Takes the part of the graphics engine: it loads the library, asks DrvEnableDriver for the table
// and from then on reaches the other functions by their index in it. Enable makes a device state
// and Disable ends it; a test pairs the two itself, since TearDown knows nothing of device states.
class RenderLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        const std::u16string path = machine.DriverFolder() + u"PRNDV100.DLL";
        module = LoadLibraryW(path.c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
        // These two are looked up by name because the table does not exist until DrvEnableDriver
        // has filled it.
        queryInfo = reinterpret_cast<QueryDriverInfoFn>(GetProcAddress(module, "DrvQueryDriverInfo"));
        enableDriver = reinterpret_cast<EnableDriverFn>(GetProcAddress(module, "DrvEnableDriver"));
        ASSERT_NE(queryInfo, nullptr);
        ASSERT_NE(enableDriver, nullptr);
        // The entry points in the table lie inside the loaded module, so the table is of use only
        // until TearDown frees it.
        ASSERT_TRUE(enableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof(table), &table));
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        device = gryn::gdi::CreateDevice();
    }
    // The module goes last, as the function pointers and the table point into it. The null checks
    // cover a SetUp that stopped at a failed assertion before the printer or the module was there.
    void TearDown() override {
        gryn::gdi::DeleteDevice(device);
        if (printer) {
            ClosePrinter(printer);
        }
        if (module) {
            FreeLibrary(module);
        }
    }

    // F is a function type such as decltype(DrvEnablePDEV). decltype only reads the declaration,
    // so a test calls the loaded library's function and needs no linked one of that name.
    template <typename F> F* Fn(ULONG index) { return gryn::test::DriverEntry<F>(table, index); }

    std::vector<BYTE> DefaultDevmode() { return gryn::test::EngineDefaultDevmode(printer); }
    static void Put(std::vector<BYTE>& devmode, FieldId id, std::uint32_t value) {
        gryn::test::PutDevmodeField(devmode, id, value);
    }

    // What one enable gives back: the device state, and the two structures the library filled for
    // the engine. They start as zeros, so a member the library does not write stays zero.
    struct Enabled {
        RenderPdev* pdev = nullptr;
        GDIINFO gdi{};
        DEVINFO dev{};
    };
    // Enables and completes a device state as the engine would. Without a devmode the library gets
    // null and the state has no job devmode. On failure the test is marked failed and pdev stays
    // null, so callers assert on it before use.
    Enabled Enable(std::vector<BYTE>* devmode = nullptr) {
        Enabled e;
        // The handles are made-up numbers that stand for no surface. The enable must overwrite
        // them, and finding null in the third shows that it went through to the end of the array.
        HSURF patterns[3] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(2),
                             reinterpret_cast<HSURF>(3)};
        auto* enable = Fn<decltype(DrvEnablePDEV)>(INDEX_DrvEnablePDEV);
        DHPDEV handle = enable(devmode ? reinterpret_cast<DEVMODEW*>(devmode->data()) : nullptr, nullptr, 3,
                               patterns, sizeof(GDIINFO), reinterpret_cast<ULONG*>(&e.gdi), sizeof(DEVINFO),
                               &e.dev, device, nullptr, printer);
        EXPECT_NE(handle, nullptr);
        EXPECT_EQ(patterns[2], nullptr);
        if (handle) {
            // Completing comes only after a successful enable, and the state's engineDevice is
            // expected to be this device afterwards.
            Fn<decltype(DrvCompletePDEV)>(INDEX_DrvCompletePDEV)(handle, device);
        }
        e.pdev = reinterpret_cast<RenderPdev*>(handle);
        return e;
    }
    void Disable(RenderPdev* pdev) {
        Fn<decltype(DrvDisablePDEV)>(INDEX_DrvDisablePDEV)(reinterpret_cast<DHPDEV>(pdev));
    }

    PrinterMachine machine{WholeDriver()};
    HMODULE module = nullptr;
    QueryDriverInfoFn queryInfo = nullptr;
    EnableDriverFn enableDriver = nullptr;
    DRVENABLEDATA table{};
    HANDLE printer = nullptr;
    HDEV device = nullptr;
};

// Tries both sides of each limit: version 0x30000 passes and 0x2FFFF gives 119 (bad driver level);
// 16 bytes, the whole structure in 64-bit code, pass and 15 give 87 (invalid parameter).
TEST_F(RenderLibraryTest, EnableDriverChecksVersionAndTableSize) {
    struct Case {
        ULONG version, size;
        BOOL ok;
        DWORD error;
    };
    for (const Case& c : {Case{0x30000, 16, TRUE, 0}, Case{0x30101, 64, TRUE, 0},
                          Case{0x2FFFF, 16, FALSE, 119}, Case{0x30000, 15, FALSE, 87}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version << " size " << std::dec << c.size);
        DRVENABLEDATA data{};
        // Cleared before the call, so the 0 expected on success means that this call set no error,
        // and a code left by an earlier case cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(enableDriver(c.version, c.size, &data), c.ok);
        EXPECT_EQ(GetLastError(), c.error);
        // The structure started as zeros, so a count of 0 shows that a refused call left it empty.
        EXPECT_EQ(data.c, c.ok ? 30u : 0u);
    }
    // The table: version, count and the indexes in their order.
    EXPECT_EQ(table.iDriverVersion, 0x30101u);
    // Stops here on another count, since the loop would otherwise read past the 30 entries of
    // kTableOrder.
    ASSERT_EQ(table.c, 30u);
    for (ULONG i = 0; i < table.c; ++i) {
        // Compared place by place: an entry that is present but has moved fails too.
        EXPECT_EQ(table.pdrvfn[i].iFunc, kTableOrder[i]) << i;
        EXPECT_NE(table.pdrvfn[i].pfn, nullptr);
    }
    // Only the four driver functions are exported.
    EXPECT_NE(GetProcAddress(module, "DllMain"), nullptr);
    // The other two exports were already found by name in SetUp.
    EXPECT_NE(GetProcAddress(module, "DrvDisableDriver"), nullptr);
    // An entry point is reached through the table alone, and an internal helper not at all.
    EXPECT_EQ(GetProcAddress(module, "DrvEnablePDEV"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "GrCheckPdev"), nullptr);
}

// Query 1 answers with the value 1 in four bytes. A missing or too small buffer gives 122
// (insufficient buffer) but still reports the 4 bytes needed; an unknown query gives 87 and
// reports nothing.
TEST_F(RenderLibraryTest, QueryDriverInfoAnswersUserModeOnly) {
    struct Case {
        DWORD query;
        bool buffer;
        DWORD size;
        BOOL ok;
        DWORD error;
        DWORD needed;
    };
    for (const Case& c :
         {Case{1, true, 4, TRUE, 0, 4}, Case{1, true, 8, TRUE, 0, 4}, Case{1, true, 3, FALSE, 122, 4},
          Case{1, false, 4, FALSE, 122, 4}, Case{2, true, 4, FALSE, 87, 99}}) {
        SCOPED_TRACE(testing::Message() << c.query << " " << c.buffer << " " << c.size);
        DWORD value = 0;
        // 99 is a size the library would not report, so finding it again shows that needed was
        // left alone, as query 2 expects.
        DWORD needed = 99;
        SetLastError(0);
        EXPECT_EQ(queryInfo(c.query, c.buffer ? &value : nullptr, c.size, &needed), c.ok);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(needed, c.needed);
        // On failure value must still be 0, even with a buffer of 3 bytes: no part of the answer
        // is written.
        EXPECT_EQ(value, c.ok ? 1u : 0u);
    }
}

TEST_F(RenderLibraryTest, EnablesTheDemoPrinterAndFreesEverything) {
    // Counted before the enable, so the test relies only on the difference: one palette more while
    // the device state lives, none after its disable.
    const std::size_t palettes = gryn::gdi::LivePaletteCount();
    Enabled e = Enable();
    ASSERT_NE(e.pdev, nullptr);
    // The state carries the same mark at both ends, and each end is checked at the entry points.
    EXPECT_EQ(e.pdev->headMagic, kRenderPdevMagic);
    EXPECT_EQ(e.pdev->tailMagic, kRenderPdevMagic);
    EXPECT_EQ(e.pdev->engineDevice, device);
    EXPECT_EQ(e.pdev->printer, printer);
    EXPECT_NE(e.pdev->clipCache, nullptr);
    // Enable was called without a devmode, so there is none to keep.
    EXPECT_EQ(e.pdev->jobDevmode, nullptr);
    EXPECT_EQ(e.pdev->osVersion.dwOSVersionInfoSize, sizeof(OSVERSIONINFOW));
    EXPECT_NE(e.pdev->osVersion.dwMajorVersion, 0u);
    EXPECT_EQ(e.gdi.ulVersion, 0x500u);
    EXPECT_EQ(e.gdi.ulTechnology, DT_RASPRINTER);
    EXPECT_EQ(e.gdi.ulLogPixelsX, e.pdev->resolution);
    EXPECT_EQ(e.gdi.ulHorzRes, e.pdev->printableWidth);
    EXPECT_GT(e.gdi.ulHorzRes, 0u);
    EXPECT_EQ(e.dev.cFonts, 0u);
    EXPECT_EQ(e.dev.hpalDefault, e.pdev->defaultPalette);
    EXPECT_EQ(gryn::gdi::LivePaletteCount(), palettes + 1);
    Disable(e.pdev);
    EXPECT_EQ(gryn::gdi::LivePaletteCount(), palettes);
}

TEST_F(RenderLibraryTest, EnableFailsCleanlyWhateverAllocationFails) {
    // Each of the first allocations of an enable fails in turn: the enable answers null and leaves
    // nothing behind (the sanitizer build's leak check, the engine's palettes), or answers a whole
    // device state, its clip cache included.
    std::vector<BYTE> devmode = DefaultDevmode();
    ASSERT_FALSE(devmode.empty());
    const std::size_t palettes = gryn::gdi::LivePaletteCount();
    // Called directly and not through Enable, which would count a null handle as a test failure;
    // here null is one of the two right answers.
    auto* enable = Fn<decltype(DrvEnablePDEV)>(INDEX_DrvEnablePDEV);
    int refused = 0;
    // Round n makes the nth allocation fail. Once n is past the number of allocations an enable
    // makes, nothing fails and the enable succeeds, so the later rounds check the whole state.
    for (DWORD n = 1; n <= 100; ++n) {
        SCOPED_TRACE(n);
        GDIINFO gdi{};
        DEVINFO dev{};
        GrynFailGlobalAllocAt(n);
        DHPDEV handle = enable(reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, 0, nullptr, sizeof(gdi),
                               reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, device, nullptr, printer);
        // Switched off before anything else runs, so the checks and the disable are not hit by a
        // failure still pending.
        GrynFailGlobalAllocAt(0);
        if (!handle) {
            ++refused;
            EXPECT_EQ(gryn::gdi::LivePaletteCount(), palettes);
            continue;
        }
        auto* pdev = reinterpret_cast<RenderPdev*>(handle);
        // An enable may get over a failed allocation, but then it must not hand out a state that
        // lacks its clip cache or palette.
        EXPECT_NE(pdev->clipCache, nullptr);
        EXPECT_NE(pdev->defaultPalette, nullptr);
        Disable(pdev);
        EXPECT_EQ(gryn::gdi::LivePaletteCount(), palettes);
    }
    // Without one refusal the forced failures would not have reached the library, and the loop
    // would have proved nothing.
    EXPECT_GT(refused, 0);
}

TEST_F(RenderLibraryTest, DevmodeSettingsReachTheDeviceState) {
    // Print quality 0 is 600 dpi; the devmode is kept as the job devmode.
    std::vector<BYTE> devmode = DefaultDevmode();
    ASSERT_FALSE(devmode.empty());
    Put(devmode, FieldId::dmPrintQuality, 0);
    Enabled e = Enable(&devmode);
    ASSERT_NE(e.pdev, nullptr);
    EXPECT_EQ(e.pdev->resolution, 600);
    EXPECT_EQ(e.gdi.ulHTPatternSize, 7u);
    ASSERT_NE(e.pdev->jobDevmode, nullptr);
    EXPECT_EQ(e.pdev->jobDevmodeBytes, devmode.size());
    // Compares all the bytes, so the driver's private part behind the public fields must be kept
    // as well.
    EXPECT_EQ(std::memcmp(e.pdev->jobDevmode, devmode.data(), devmode.size()), 0);
    Disable(e.pdev);

    // Raster mode, unless passthrough is on.
    for (std::uint32_t passthrough : {0u, 1u}) {
        SCOPED_TRACE(passthrough);
        // Starts again from the defaults, so that the two rounds differ in the passthrough field
        // alone.
        devmode = DefaultDevmode();
        Put(devmode, FieldId::vdmImagePrint, 1);
        Put(devmode, FieldId::vdmJobBinder, passthrough);
        e = Enable(&devmode);
        ASSERT_NE(e.pdev, nullptr);
        EXPECT_EQ(e.pdev->passthrough, static_cast<std::int16_t>(passthrough));
        // Raster mode was asked for in both rounds: with passthrough 0 it is on, with passthrough
        // 1 it gives way.
        EXPECT_EQ(e.pdev->rasterMode, passthrough ? 0 : 1);
        // The mask 0x43F is the union of the two expected values, 0x1F and 0x430. A bit that
        // belongs only to the other mode therefore fails the comparison, while bits outside the
        // mask are left open.
        EXPECT_EQ(e.dev.flGraphicsCaps & 0x43F, passthrough ? 0x1Fu : 0x430u);
        Disable(e.pdev);
    }
}

// Damages the mark at one end of a live device state at a time and calls 29 entry points with it.
// Each must give its own failure value and error code without using the state, which is then
// repaired so that it can be disabled.
TEST_F(RenderLibraryTest, EveryEntryPointRefusesADamagedDeviceState) {
    Enabled e = Enable();
    ASSERT_NE(e.pdev, nullptr);
    auto* handle = reinterpret_cast<DHPDEV>(e.pdev);
    SURFOBJ surface{};
    // Functions that take a surface find the device state through this member; the others get the
    // handle itself.
    surface.dhpdev = handle;
    ULONG_PTR id = 5;
    // One entry point with the answer it must give. The lambdas turn pointers and BOOLs into a
    // number, so that one loop can compare them all.
    struct Call {
        const char* name;
        std::function<long long()> call;
        long long failure;
        DWORD error; // 0: no error code
    };
    const std::vector<Call> calls = {
        {"DrvCompletePDEV",
         [&] {
             // A function without a result reports its refusal through the last error only, so the
             // lambda returns a fixed 0.
             Fn<decltype(DrvCompletePDEV)>(1)(handle, device);
             return 0LL;
         },
         0, 87},
        {"DrvDisablePDEV",
         [&] {
             Fn<decltype(DrvDisablePDEV)>(2)(handle);
             return 0LL;
         },
         0, 87},
        {"DrvResetPDEV", [&] { return (long long)Fn<decltype(DrvResetPDEV)>(7)(handle, handle); }, 0, 87},
        {"DrvEnableSurface",
         [&] { return (long long)(Fn<decltype(DrvEnableSurface)>(3)(handle) != nullptr); }, 0, 87},
        {"DrvDisableSurface",
         [&] {
             // Sets no error code either, so what is checked here is that the call returns and
             // leaves the last error at 0.
             Fn<decltype(DrvDisableSurface)>(4)(handle);
             return 0LL;
         },
         0, 0},
        {"DrvStartPage", [&] { return (long long)Fn<decltype(DrvStartPage)>(33)(&surface); }, 0, 87},
        {"DrvSendPage", [&] { return (long long)Fn<decltype(DrvSendPage)>(32)(&surface); }, 0, 87},
        {"DrvStartDoc", [&] { return (long long)Fn<decltype(DrvStartDoc)>(35)(&surface, nullptr, 1); }, 0,
         87},
        {"DrvEndDoc", [&] { return (long long)Fn<decltype(DrvEndDoc)>(34)(&surface, 0); }, 0, 87},
        {"DrvStartBanding", [&] { return (long long)Fn<decltype(DrvStartBanding)>(57)(&surface, nullptr); },
         0, 87},
        {"DrvNextBand", [&] { return (long long)Fn<decltype(DrvNextBand)>(58)(&surface, nullptr); }, 0, 87},
        {"DrvBitBlt",
         [&] {
             // The remaining arguments are null on purpose: the device state has to be checked
             // before any of them is used.
             return (long long)Fn<decltype(DrvBitBlt)>(18)(&surface, nullptr, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           0xCCCC);
         },
         0, 87},
        {"DrvStretchBlt",
         [&] {
             return (long long)Fn<decltype(DrvStretchBlt)>(20)(&surface, nullptr, nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, nullptr, nullptr, nullptr,
                                                               0);
         },
         0, 87},
        {"DrvStrokePath",
         [&] {
             // The path functions fail with -1, because 0 from them does not mean an error to the
             // engine but asks it to draw the path another way.
             return (long long)Fn<decltype(DrvStrokePath)>(14)(&surface, nullptr, nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, 0);
         },
         -1, 87},
        {"DrvFillPath",
         [&] {
             return (long long)Fn<decltype(DrvFillPath)>(15)(&surface, nullptr, nullptr, nullptr, nullptr, 0,
                                                             0);
         },
         -1, 87},
        {"DrvStrokeAndFillPath",
         [&] {
             return (long long)Fn<decltype(DrvStrokeAndFillPath)>(16)(
                 &surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
         },
         -1, 87},
        {"DrvRealizeBrush",
         [&] {
             // Here the surface is the second argument; the brush before it is null, so the state
             // can only be found through the target surface.
             return (long long)Fn<decltype(DrvRealizeBrush)>(12)(nullptr, &surface, nullptr, nullptr, nullptr,
                                                                 0);
         },
         0, 87},
        {"DrvEscape",
         [&] { return (long long)Fn<decltype(DrvEscape)>(24)(&surface, 8, 0, nullptr, 0, nullptr); }, 0, 87},
        {"DrvGetGlyphMode", [&] { return (long long)Fn<decltype(DrvGetGlyphMode)>(37)(handle, nullptr); }, 0,
         87},
        // The dither question needs nothing of the device state: always the halftone answer.
        {"DrvDitherColor", [&] { return (long long)Fn<decltype(DrvDitherColor)>(13)(handle, 0, 0, nullptr); },
         2, 0},
        {"DrvCopyBits",
         [&] {
             return (long long)Fn<decltype(DrvCopyBits)>(19)(&surface, nullptr, nullptr, nullptr, nullptr,
                                                             nullptr);
         },
         0, 87},
        {"DrvQueryFont",
         [&] { return (long long)(Fn<decltype(DrvQueryFont)>(26)(handle, 0, 1, &id) != nullptr); }, 0, 87},
        {"DrvQueryFontData",
         [&] {
             return (long long)Fn<decltype(DrvQueryFontData)>(28)(handle, nullptr, 0, 0, nullptr, nullptr, 0);
         },
         -1, 87},
        {"DrvQueryFontTree",
         [&] { return (long long)(Fn<decltype(DrvQueryFontTree)>(27)(handle, 0, 1, 2, &id) != nullptr); }, 0,
         87},
        {"DrvIcmCreateColorTransform",
         [&] {
             return (long long)(Fn<decltype(DrvIcmCreateColorTransform)>(64)(
                                    handle, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0) != nullptr);
         },
         0, 87},
        {"DrvIcmDeleteColorTransform",
         [&] { return (long long)Fn<decltype(DrvIcmDeleteColorTransform)>(65)(handle, nullptr); }, 0, 87},
        {"DrvStretchBltROP",
         [&] {
             return (long long)Fn<decltype(DrvStretchBltROP)>(69)(&surface, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr, 0, nullptr, 0);
         },
         0, 87},
        {"DrvQueryAdvanceWidths",
         [&] {
             // Refuses with 0 but sets no error code, unlike the font queries above.
             return (long long)Fn<decltype(DrvQueryAdvanceWidths)>(53)(handle, nullptr, 0, nullptr, nullptr,
                                                                       0);
         },
         0, 0},
        {"DrvTextOut",
         [&] {
             return (long long)Fn<decltype(DrvTextOut)>(23)(&surface, nullptr, nullptr, nullptr, nullptr,
                                                            nullptr, nullptr, nullptr, nullptr, 0);
         },
         0, 87},
    };
    // A function added to the table without a line in the list above fails here, so the check
    // cannot be forgotten for it.
    ASSERT_EQ(calls.size() + 1, table.c); // every entry point but DrvEnablePDEV
    // Only one mark is wrong at a time, so an entry point that looks at just the head or just the
    // tail is caught in one of the two rounds.
    for (std::uint32_t* magic : {&e.pdev->headMagic, &e.pdev->tailMagic}) {
        *magic = 0x19651014;
        for (const Call& c : calls) {
            SCOPED_TRACE(testing::Message() << c.name << (magic == &e.pdev->headMagic ? " head" : " tail"));
            SetLastError(0);
            EXPECT_EQ(c.call(), c.failure);
            EXPECT_EQ(GetLastError(), c.error);
        }
        *magic = kRenderPdevMagic;
    }
    EXPECT_EQ(e.pdev->engineDevice, device); // the refused DrvCompletePDEV stored nothing
    // A null device state is refused the same way.
    SetLastError(0);
    // The new device state is whole again by now, so the refusal comes from the null old one.
    EXPECT_FALSE(Fn<decltype(DrvResetPDEV)>(7)(nullptr, handle));
    EXPECT_EQ(GetLastError(), 87u);
    // Both marks have been restored; with a damaged one the disable would be refused and the state
    // would stay allocated.
    Disable(e.pdev);
}

// Follows a surface from enable to disable in both modes: vector mode gives a device surface of
// the printable width, raster mode a banding bitmap.
TEST_F(RenderLibraryTest, SurfacesOfVectorAndRasterMode) {
    for (std::uint32_t raster : {0u, 1u}) {
        SCOPED_TRACE(raster);
        std::vector<BYTE> devmode = DefaultDevmode();
        Put(devmode, FieldId::vdmImagePrint, raster);
        Enabled e = Enable(&devmode);
        ASSERT_NE(e.pdev, nullptr);
        auto* handle = reinterpret_cast<DHPDEV>(e.pdev);
        HSURF surface = Fn<decltype(DrvEnableSurface)>(INDEX_DrvEnableSurface)(handle);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(e.pdev->surface, surface);
        gryn::gdi::SurfaceInfo info;
        ASSERT_TRUE(gryn::gdi::GetSurfaceInfo(surface, &info));
        EXPECT_EQ(info.hdev, device);
        if (raster) {
            // The printable width of A4 at 600 dpi, 4761 dots: rows of 596 bytes, 544 lines a
            // band (the page is longer).
            ASSERT_EQ(e.pdev->pageWidth, 4761);
            EXPECT_EQ(info.type, STYPE_BITMAP);
            EXPECT_TRUE(info.banding);
            EXPECT_EQ(info.hooks, 0xBu);
            EXPECT_EQ(info.size.cx, 4761);
            EXPECT_EQ(info.size.cy, 544);
        } else {
            EXPECT_EQ(info.type, STYPE_DEVICE);
            // Asks only that these hooks are there and allows more, while the raster surface's
            // hooks are compared exactly.
            EXPECT_EQ(info.hooks & 0x4EBu, 0x4EBu);
            EXPECT_EQ(info.size.cx, static_cast<LONG>(e.pdev->printableWidth));
        }
        Fn<decltype(DrvDisableSurface)>(INDEX_DrvDisableSurface)(handle);
        EXPECT_EQ(e.pdev->surface, nullptr);
        // The engine no longer knows the handle, so the surface was deleted and not merely
        // forgotten by the device state.
        EXPECT_FALSE(gryn::gdi::GetSurfaceInfo(surface, &info));
        Disable(e.pdev);
    }
}

TEST_F(RenderLibraryTest, BandHeightOfRasterPages) {
    // The band holds about 300 KB of 1-bit rows, whole multiples of 32 rows plus 32, and never
    // more rows than the page has; the band format does not change it. Expected heights worked
    // out by hand for each width: row bytes (whole 32-dot words), the rows 307200 bytes hold,
    // down to a multiple of 32, plus 32.
    struct Case {
        const char* what;
        LONG width, height;
        bool oneBit;
        LONG band; // 0: no surface
    };
    // For 2480 dots: 78 words are 312 bytes, 307200 / 312 gives 984 rows, down to 960, plus 32
    // makes 992. For 76801 dots only 31 rows of 9604 bytes fit, which rounds down to 0, so the
    // added 32 are the whole band. A shorter page cuts the band to its own height, as 511 does.
    const Case cases[] = {
        {"4960 dots (620-byte rows)", 4960, 7016, true, 512},
        {"the same in 24-bit colour", 4960, 7016, false, 512},
        {"4761 dots (596-byte rows)", 4761, 6814, true, 544},
        {"a page of exactly one band", 4960, 512, true, 512},
        {"a page one row shorter than a band", 4960, 511, true, 511},
        {"a page of one row", 4960, 1, true, 1},
        {"A4 at 300 dpi (312-byte rows)", 2480, 3508, true, 992},
        {"one dot wide (4-byte rows)", 1, 100000, true, 76832},
        {"one full word wide", 32, 100000, true, 76832},
        {"one dot past a word (8-byte rows)", 33, 100000, true, 38432},
        {"rows of 9600 bytes: 32 rows fit", 76800, 1000, true, 64},
        {"rows of 9604 bytes: fewer than 32 fit", 76801, 1000, true, 32},
        {"one row fills the band memory", 2457600, 100, true, 32},
        {"one row exceeds the band memory", 2457632, 100, true, 32},
        {"no width", 0, 7016, true, 0},
        {"no height", 4960, 0, true, 0},
    };
    std::vector<BYTE> devmode = DefaultDevmode();
    // Only raster mode makes band surfaces; the assertion after the enable confirms that the field
    // took effect.
    Put(devmode, FieldId::vdmImagePrint, 1);
    Enabled e = Enable(&devmode);
    ASSERT_NE(e.pdev, nullptr);
    ASSERT_EQ(e.pdev->rasterMode, 1);
    auto* handle = reinterpret_cast<DHPDEV>(e.pdev);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page size is written straight into the device state, so one enable serves all the
        // cases and widths no paper has can be tried.
        e.pdev->pageWidth = c.width;
        e.pdev->pageHeight = c.height;
        // Both colour members are changed together, 1 for a 1-bit page and 2 for a colour one.
        e.pdev->colorProcess = c.oneBit ? 1 : 2;
        e.pdev->color = c.oneBit ? 1 : 2;
        HSURF surface = Fn<decltype(DrvEnableSurface)>(INDEX_DrvEnableSurface)(handle);
        if (c.band == 0) {
            // A page without width or height gets no surface, so there is none to disable before
            // the next case.
            EXPECT_EQ(surface, nullptr);
            continue;
        }
        ASSERT_NE(surface, nullptr);
        gryn::gdi::SurfaceInfo info;
        ASSERT_TRUE(gryn::gdi::GetSurfaceInfo(surface, &info));
        EXPECT_EQ(info.size.cx, c.width);
        EXPECT_EQ(info.size.cy, c.band);
        // Each surface is ended before the next case enables one on the same device state.
        Fn<decltype(DrvDisableSurface)>(INDEX_DrvDisableSurface)(handle);
    }
    Disable(e.pdev);
}

// Neither device state has a document started, so the reset succeeds but carries nothing over.
TEST_F(RenderLibraryTest, ResetBeforeAnyDocumentChangesNothing) {
    Enabled old = Enable();
    Enabled fresh = Enable();
    ASSERT_NE(old.pdev, nullptr);
    ASSERT_NE(fresh.pdev, nullptr);
    // Values other than zero, so that a copy into the new device state would show.
    old.pdev->pageCount = 3;
    old.pdev->jobId = 9;
    // The flags are compared with what they were just before the reset, so the test does not
    // depend on which ones an enable sets.
    const std::uint32_t oldFlags = old.pdev->stateFlags;
    const std::uint32_t newFlags = fresh.pdev->stateFlags;
    EXPECT_TRUE(Fn<decltype(DrvResetPDEV)>(INDEX_DrvResetPDEV)(reinterpret_cast<DHPDEV>(old.pdev),
                                                               reinterpret_cast<DHPDEV>(fresh.pdev)));
    EXPECT_EQ(fresh.pdev->pageCount, 0);
    EXPECT_EQ(fresh.pdev->jobId, 0u);
    EXPECT_EQ(old.pdev->stateFlags, oldFlags);
    EXPECT_EQ(fresh.pdev->stateFlags, newFlags);
    Disable(old.pdev);
    Disable(fresh.pdev);
}

// A stand-in write function of an output binding.
BOOL WriteNothing(void*, const void*, DWORD count, DWORD* written) {
    *written = count;
    // Success with the full count makes a caller see a complete write, though no byte is stored.
    return TRUE;
}

TEST_F(RenderLibraryTest, ResetHandsTheDocumentToTheNewDeviceState) {
    // The old job devmode is larger than the new one: the merge grows the new copy (the sanitizer
    // build sees any write past it).
    std::vector<BYTE> oldDevmode = DefaultDevmode();
    std::vector<BYTE> newDevmode = oldDevmode;
    // The 64 bytes added at the end hold 0x5A, so the last byte of the merged devmode tells
    // whether the old tail came along.
    oldDevmode.resize(oldDevmode.size() + 64, 0x5A);
    // The devmode's own size fields have to grow with the buffer, or the added bytes would not
    // count as part of it.
    reinterpret_cast<DEVMODEW*>(oldDevmode.data())->dmDriverExtra += 64;
    // The orientations differ, so the merged devmode shows which side this page field came from.
    Put(newDevmode, FieldId::dmOrientation, 2);
    Put(oldDevmode, FieldId::dmOrientation, 1);
    Enabled old = Enable(&oldDevmode);
    Enabled fresh = Enable(&newDevmode);
    ASSERT_NE(old.pdev, nullptr);
    ASSERT_NE(fresh.pdev, nullptr);
    // If the enable had kept fewer bytes, the old devmode would not be the larger one and the
    // growth would go untested.
    ASSERT_EQ(old.pdev->jobDevmodeBytes, oldDevmode.size());

    // A document is going on at the old device state, with a bound output and a name.
    int job = 0;
    // Setting the flag by hand puts the state into a running document without a DrvStartDoc call;
    // it is what makes this reset differ from one before any document.
    old.pdev->stateFlags |= kPdevDocumentStarted;
    old.pdev->pageCount = 2;
    old.pdev->jobId = 41;
    old.pdev->takeOver = 1;
    old.pdev->passthrough = 1;
    // Only the address of this local is compared later; it stands for a bound job.
    old.pdev->stream.job = &job;
    old.pdev->stream.write = WriteNothing;
    old.pdev->filterInUse = 1;
    char name[] = "report";
    old.pdev->documentName = name;
    // The length leaves out the terminator: "report" has 6 characters.
    old.pdev->documentNameLength = 6;

    ASSERT_TRUE(Fn<decltype(DrvResetPDEV)>(INDEX_DrvResetPDEV)(reinterpret_cast<DHPDEV>(old.pdev),
                                                               reinterpret_cast<DHPDEV>(fresh.pdev)));
    EXPECT_EQ(fresh.pdev->pageCount, 2);
    EXPECT_EQ(fresh.pdev->jobId, 41u);
    EXPECT_EQ(fresh.pdev->stateFlags & (kPdevDocumentStarted | kPdevDocumentInherited),
              kPdevDocumentStarted | kPdevDocumentInherited);
    // Both sides are marked as inherited, the old state as well as the new one.
    EXPECT_TRUE(old.pdev->stateFlags & kPdevDocumentInherited);
    // The binding moved: the old device state holds none of it and says it handed it over.
    EXPECT_EQ(fresh.pdev->stream.job, &job);
    EXPECT_EQ(fresh.pdev->stream.write, &WriteNothing);
    EXPECT_EQ(fresh.pdev->filterInUse, 1u);
    // Had the old state kept the binding, two device states would hold the same job.
    EXPECT_EQ(old.pdev->stream.job, nullptr);
    EXPECT_EQ(old.pdev->stream.write, nullptr);
    EXPECT_TRUE(old.pdev->stateFlags & kPdevBindingHandedOver);
    // The document name is the new device state's own copy.
    ASSERT_NE(fresh.pdev->documentName, nullptr);
    // Another address with the same text: the copy must outlast the old device state.
    EXPECT_NE(fresh.pdev->documentName, name);
    EXPECT_STREQ(fresh.pdev->documentName, "report");
    // Same resolution, colour and duplex: the old job stands but for the page fields; the
    // passthrough flag comes along.
    EXPECT_EQ(fresh.pdev->takeOver, 1u);
    EXPECT_EQ(fresh.pdev->passthrough, 1);
    // The result has the old devmode's larger size and its last byte 0x5A, but orientation 2 from
    // the new one.
    ASSERT_EQ(fresh.pdev->jobDevmodeBytes, oldDevmode.size());
    EXPECT_EQ(fresh.pdev->jobDevmode->u1.s1.dmOrientation, 2);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(fresh.pdev->jobDevmode)[oldDevmode.size() - 1], 0x5A);
    // The name is an array on this function's stack and not the device state's memory, so it is
    // taken out before the disable.
    old.pdev->documentName = nullptr;
    Disable(old.pdev);
    Disable(fresh.pdev);
}

// A profile the colour management system accepts: its size (big-endian) and "acsp" at 36.
std::vector<BYTE> ColorProfile() {
    // 132 bytes are the 128 of a profile's header and a 4-byte tag count, here 0. The size fits in
    // one byte, so only the last of its four big-endian bytes is set.
    std::vector<BYTE> profile(132, 0);
    profile[3] = 132;
    std::memcpy(profile.data() + 36, "acsp", 4);
    return profile;
}

TEST_F(RenderLibraryTest, ColourTransformsGoWithTheResetAndAreFreedOnceAtDisable) {
    std::vector<BYTE> profile = ColorProfile();
    LOGCOLORSPACEW space{};
    space.lcsSignature = LCS_SIGNATURE;
    const std::size_t profiles = gryn::gdi::LiveProfileCount();
    const std::size_t transforms = gryn::gdi::LiveTransformCount();
    auto* create = Fn<decltype(DrvIcmCreateColorTransform)>(INDEX_DrvIcmCreateColorTransform);
    // The counts are differences from those at the start of the test, so profiles and transforms
    // alive before it do not matter.
    const auto live = [&] {
        return std::pair{gryn::gdi::LiveProfileCount() - profiles,
                         gryn::gdi::LiveTransformCount() - transforms};
    };
    // A transform never deleted is freed by the disable.
    Enabled lone = Enable();
    ASSERT_NE(lone.pdev, nullptr);
    ASSERT_NE(create(reinterpret_cast<DHPDEV>(lone.pdev), &space, nullptr, 0, profile.data(),
                     static_cast<ULONG>(profile.size()), nullptr, 0, 0),
              nullptr);
    // One create makes one profile and one transform, and both have to go again.
    EXPECT_EQ(live(), std::pair(std::size_t{1}, std::size_t{1}));
    Disable(lone.pdev);
    EXPECT_EQ(live(), std::pair(std::size_t{0}, std::size_t{0}));

    // A reset during a document hands them to the new device state: the old one's disable frees
    // nothing, the new one's delete frees them once.
    Enabled old = Enable();
    Enabled fresh = Enable();
    ASSERT_NE(old.pdev, nullptr);
    ASSERT_NE(fresh.pdev, nullptr);
    HANDLE transform = create(reinterpret_cast<DHPDEV>(old.pdev), &space, nullptr, 0, profile.data(),
                              static_cast<ULONG>(profile.size()), nullptr, 0, 0);
    ASSERT_NE(transform, nullptr);
    // Without a started document the reset would leave the transform with the old device state.
    old.pdev->stateFlags |= kPdevDocumentStarted;
    ASSERT_TRUE(Fn<decltype(DrvResetPDEV)>(INDEX_DrvResetPDEV)(reinterpret_cast<DHPDEV>(old.pdev),
                                                               reinterpret_cast<DHPDEV>(fresh.pdev)));
    EXPECT_EQ(fresh.pdev->colorTransform[1], transform);
    // Both places are emptied, so the old state's disable finds nothing to free.
    EXPECT_EQ(old.pdev->colorTransform[0], nullptr);
    EXPECT_EQ(old.pdev->colorTransform[1], nullptr);
    Disable(old.pdev);
    // The transform outlives the state it was created on and is still there for the new one.
    EXPECT_EQ(live(), std::pair(std::size_t{1}, std::size_t{1}));
    // The handle came from the old state but is deleted through the new one, which owns it since
    // the reset.
    EXPECT_TRUE(Fn<decltype(DrvIcmDeleteColorTransform)>(INDEX_DrvIcmDeleteColorTransform)(
        reinterpret_cast<DHPDEV>(fresh.pdev), transform));
    EXPECT_EQ(live(), std::pair(std::size_t{0}, std::size_t{0}));
    // After the explicit delete the disable has nothing left to free; a second release would be
    // the error this looks for.
    Disable(fresh.pdev);
    EXPECT_EQ(live(), std::pair(std::size_t{0}, std::size_t{0}));
}

} // namespace
