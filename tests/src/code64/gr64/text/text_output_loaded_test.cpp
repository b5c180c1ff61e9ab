// Text through the loaded rendering library: the settings that choose how text goes, the
// library's font queries, and the font and downloaded glyphs that pages and resets forget.
#include "gr64/entry_points.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"
#include "gr64/text/text_math.h"
#include "gr64/text/text_output.h"
#include "text_output_helpers.h"
#include "text_record_bytes.h"

#include "gdi/host.h"
#include "loaded_driver.h"
#include "machine_fixture.h"
#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace gryn::render;

namespace gryn::test {
namespace {

// Drives the rendering library the way the engine does: it is loaded from the driver folder, its
// function table is fetched, and all drawing goes through that table. The fixture turns a devmode
// into a device state with a locked surface, and the tests read the text records back from that
// state's stream or look for an engine call in the log. One font, one brush and one printer handle
// serve all device states of a test. States must be disabled while the library is still loaded,
// because disabling also goes through the table.
TestPrinter WholeDriver() {
    TestPrinter printer;
    printer.wholeDriver = true;
    return printer;
}

// Every byte reserved in a device state's stream.
Bytes StreamBytes(OutputStream& stream) {
    // Walks the block list from the head and joins the used part of each block, from its data
    // start to its current position. The first block is part of the stream itself and has its own
    // data start; later blocks give theirs through Data(). A stream without blocks gives no bytes.
    Bytes all;
    for (GrStreamBlock* block = stream.head; block; block = block->next) {
        const BYTE* start = block == &stream.firstBlock ? stream.firstData : block->Data();
        all.insert(all.end(), start, static_cast<const BYTE*>(block->position));
    }
    return all;
}

// The rendering library loaded from the printer's driver folder, with device states enabled from
// devmodes and their surfaces.
class LoadedTextTest : public ::testing::Test {
  protected:
    // A failed ASSERT leaves this method early and the test body is skipped, but TearDown still
    // runs, which is why the handles start as null and are tested there.
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        const std::u16string path = machine.DriverFolder() + u"PRNDV100.DLL";
        module = LoadLibraryW(path.c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
        auto enableDriver = reinterpret_cast<BOOL (*)(ULONG, ULONG, DRVENABLEDATA*)>(
            GetProcAddress(module, "DrvEnableDriver"));
        ASSERT_NE(enableDriver, nullptr);
        // Fills the table that Fn reads, so no driver function can be called before this succeeds.
        ASSERT_TRUE(enableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof(table), &table));
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        // Documents go to a file of the machine.
        machine.Set("Identity", "Administrator", "1");
        const std::u16string file = u"C:\\jobs\\text.bin";
        // The size is in bytes and includes the terminator: 16 characters plus one, times two, is
        // 34.
        ASSERT_EQ(SetPrinterDataW(printer, u"GrynJobFile", REG_SZ,
                                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(file.c_str())),
                                  static_cast<DWORD>((file.size() + 1) * sizeof(WCHAR))),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\jobs\\keep"), ""));
        FontDesc desc = Face(kLatin, 40);
        font = gdi::CreateFont(desc);
        ASSERT_NE(font, nullptr);
        black = gdi::CreateSolidBrush(0);
    }
    // Releases in reverse order of use: device states first, since Disable calls into the library,
    // then the strings before the font they were made from, and the library last.
    void TearDown() override {
        gdi::ResetControls();
        for (Device& d : devices) {
            Disable(d);
        }
        for (STROBJ* string : strings) {
            EXPECT_TRUE(gdi::DeleteString(string));
        }
        gdi::DeleteBrush(black);
        if (font) {
            EXPECT_TRUE(gdi::DeleteFont(font));
        }
        if (printer) {
            ClosePrinter(printer);
        }
        if (module) {
            FreeLibrary(module);
        }
    }

    // F is a function type, normally the decltype of the DDI declaration, so a call through the
    // returned pointer is checked against the real signature. The index must belong to the same
    // function, since the table itself carries no types.
    template <typename F> F* Fn(ULONG index) { return DriverEntry<F>(table, index); }

    // A device state of the devmode with its surface locked, as the engine drives a job.
    struct Device {
        HDEV hdev = nullptr;
        RenderPdev* pdev = nullptr;
        HSURF surface = nullptr;
        SURFOBJ* object = nullptr;
    };
    // Disabled at the end of the test.
    Device& Enable(std::vector<BYTE>& devmode) {
        // The returned reference points into the vector, and a test may hold it while enabling
        // another state; the reserved capacity keeps it valid.
        devices.emplace_back();
        Device& d = devices.back();
        d.hdev = gdi::CreateDevice();
        const HDEV device = d.hdev;
        GDIINFO gdiInfo{};
        DEVINFO devInfo{};
        // The steps follow the engine's order: enable the state, complete it with the engine's
        // handle, attach it to the device, and only then create and lock the surface.
        DHPDEV handle = Fn<decltype(DrvEnablePDEV)>(INDEX_DrvEnablePDEV)(
            reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, 0, nullptr, sizeof(gdiInfo),
            reinterpret_cast<ULONG*>(&gdiInfo), sizeof(devInfo), &devInfo, device, nullptr, printer);
        EXPECT_NE(handle, nullptr);
        // On failure pdev stays null, so callers assert on it before drawing.
        if (!handle) {
            return d;
        }
        d.pdev = reinterpret_cast<RenderPdev*>(handle);
        Fn<decltype(DrvCompletePDEV)>(INDEX_DrvCompletePDEV)(handle, device);
        gdi::SetDevicePdev(device, handle);
        d.surface = Fn<decltype(DrvEnableSurface)>(INDEX_DrvEnableSurface)(handle);
        d.object = d.surface ? EngLockSurface(d.surface) : nullptr;
        EXPECT_NE(d.object, nullptr);
        return d;
    }
    // Undoes Enable backwards: unlock the surface, disable it, disable the state, then delete the
    // device. The members that were never set are skipped.
    void Disable(Device& d) {
        if (d.object) {
            EngUnlockSurface(d.object);
        }
        if (d.pdev) {
            auto* handle = reinterpret_cast<DHPDEV>(d.pdev);
            Fn<decltype(DrvDisableSurface)>(INDEX_DrvDisableSurface)(handle);
            Fn<decltype(DrvDisablePDEV)>(INDEX_DrvDisablePDEV)(handle);
        }
        gdi::DeleteDevice(d.hdev);
        // Clearing the slot lets TearDown pass over a state the test already disabled without
        // unlocking or disabling it twice.
        d = Device{};
    }
    // Builds the string from the shared font and keeps it for deletion in TearDown, so it must not
    // be deleted by the test.
    STROBJ* String(const StringDesc& desc) {
        STROBJ* string = gdi::CreateString(font, desc);
        EXPECT_NE(string, nullptr);
        if (string) {
            strings.push_back(string);
        }
        return string;
    }
    // No clip, extra rectangles or opaque rectangle are passed, so the call has nothing to draw
    // but the text.
    BOOL TextOut(Device& d, STROBJ* string) {
        return Fn<decltype(DrvTextOut)>(INDEX_DrvTextOut)(d.object, string, font, nullptr, nullptr, nullptr,
                                                          black, nullptr, nullptr, kCopyTransparent);
    }

    PrinterMachine machine{WholeDriver()};
    HMODULE module = nullptr;
    DRVENABLEDATA table{};
    HANDLE printer = nullptr;
    FONTOBJ* font = nullptr;
    BRUSHOBJ* black = nullptr;
    // Each Enable takes a new slot, even after a Disable. Up to 16 slots fit without reallocation;
    // a seventeenth would move the vector and invalidate the references held by tests.
    std::vector<Device> devices = [] {
        std::vector<Device> v;
        v.reserve(16);
        return v;
    }();
    std::vector<STROBJ*> strings;
};

TEST_F(LoadedTextTest, TheSettingsChooseHowTextGoes) {
    struct Field {
        FieldId id;
        std::uint32_t value;
    };
    struct Case {
        const char* what;
        std::vector<Field> fields;
        std::u16string text;
        const char* records; // the text records written; "engine" for the engine's drawing
    };
    // The opcodes show the route taken. For two characters, "50 52" is a font record and one
    // string record, "50 51 51" a font record and one record per character, and "56 54 54 55" a
    // downloaded font, two glyph downloads and the string that uses them.
    const Case cases[] = {
        {"device characters", {}, u"AB", "50 52"},
        {"no text drawn", {{FieldId::vdmHiddenFunc18, 1}}, u"AB", ""},
        {"raster page", {{FieldId::vdmImagePrint, 1}}, u"AB", "engine"},
        {"text as bitmaps", {{FieldId::vdmQualityFuncTextBitmap, 1}}, u"AB", "56 54 54 55"},
        // The hidden switch counts only where the model does not offer text as bitmaps (the demo
        // model offers it).
        {"the hidden switch where the model offers text as bitmaps",
         {{FieldId::vdmHiddenFunc26, 1}},
         u"AB",
         "50 52"},
        {"private characters ordinary", {}, u"A\uE000", "50 52"},
        {"private characters", {{FieldId::vdmHiddenFunc15, 1}}, u"A\uE000", "50 51 51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh default devmode, so a field set by one case cannot affect
        // the next.
        std::vector<BYTE> devmode = EngineDefaultDevmode(printer);
        for (const Field& f : c.fields) {
            PutDevmodeField(devmode, f.id, f.value);
        }
        Device& d = Enable(devmode);
        ASSERT_NE(d.pdev, nullptr);
        STROBJ* string = String(Text(c.text));
        ASSERT_NE(string, nullptr);
        // Logging starts just before the call, so that engine calls made while enabling the device
        // are not taken for the drawing.
        gdi::EnableCallLog(true);
        gdi::ClearCallLog();
        EXPECT_EQ(TextOut(d, string), TRUE);
        bool engine = false;
        for (const std::string& entry : gdi::CallLog()) {
            engine = engine || entry.rfind("EngTextOut ", 0) == 0;
        }
        gdi::EnableCallLog(false);
        // An engine call decides the result alone; otherwise the stream is reduced to its text
        // opcodes, so brush or page state records do not matter. An empty string therefore means
        // that neither route was used.
        EXPECT_EQ(engine ? std::string("engine") : TextShape(StreamBytes(d.pdev->stream)), c.records);
        Disable(d);
    }
}

TEST_F(LoadedTextTest, TheLibraryHasNoDeviceFonts) {
    std::vector<BYTE> devmode = EngineDefaultDevmode(printer);
    Device& d = Enable(devmode);
    ASSERT_NE(d.pdev, nullptr);
    auto* handle = reinterpret_cast<DHPDEV>(d.pdev);
    EXPECT_EQ(Fn<decltype(DrvGetGlyphMode)>(INDEX_DrvGetGlyphMode)(handle, font), 1u);
    // Kerning pairs: an empty list, its terminating pair all zero.
    ULONG_PTR id = 5;
    SetLastError(0);
    const auto* pairs = static_cast<const FD_KERNINGPAIR*>(
        Fn<decltype(DrvQueryFontTree)>(INDEX_DrvQueryFontTree)(handle, 0, 1, QFT_KERNPAIRS, &id));
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs[0].wcFirst, 0);
    EXPECT_EQ(pairs[0].wcSecond, 0);
    EXPECT_EQ(pairs[0].fwdKern, 0);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(GetLastError(), 0u);
    // No glyph set, without an error; no ligatures, with one.
    EXPECT_EQ(Fn<decltype(DrvQueryFontTree)>(INDEX_DrvQueryFontTree)(handle, 0, 1, QFT_GLYPHSET, &id),
              nullptr);
    // The last error is still 0 from before the kerning query, so this shows that neither query
    // set one.
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(Fn<decltype(DrvQueryFontTree)>(INDEX_DrvQueryFontTree)(handle, 0, 1, QFT_LIGATURES, &id),
              nullptr);
    // 87 is ERROR_INVALID_PARAMETER, the error expected for each refused query in this test.
    EXPECT_EQ(GetLastError(), 87u);
    // No font, no font data.
    id = 5;
    SetLastError(0);
    EXPECT_EQ(Fn<decltype(DrvQueryFont)>(INDEX_DrvQueryFont)(handle, 0, 1, &id), nullptr);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(GetLastError(), 87u);
    SetLastError(0);
    EXPECT_EQ(Fn<decltype(DrvQueryFontData)>(INDEX_DrvQueryFontData)(handle, font, 1, 0, nullptr, nullptr, 0),
              -1);
    EXPECT_EQ(GetLastError(), 87u);
    // Advance widths: none asked for is answered, others are not.
    HGLYPH glyphs[2] = {1, 2};
    USHORT widths[2] = {};
    struct Case {
        ULONG mode, count;
        BOOL result;
        DWORD error;
    };
    // The last case also asks for no widths but uses a mode outside the two named ones, so a count
    // of 0 succeeds only with a known mode.
    for (const Case& c : {Case{QAW_GETWIDTHS, 0, TRUE, 0}, Case{QAW_GETEASYWIDTHS, 2, FALSE, 87},
                          Case{QAW_GETWIDTHS, 2, FALSE, 87}, Case{2, 0, FALSE, 87}}) {
        SetLastError(0);
        EXPECT_EQ(Fn<decltype(DrvQueryAdvanceWidths)>(INDEX_DrvQueryAdvanceWidths)(handle, font, c.mode,
                                                                                   glyphs, widths, c.count),
                  c.result)
            << c.mode << " " << c.count;
        EXPECT_EQ(GetLastError(), c.error) << c.mode << " " << c.count;
    }
}

// Follows one string through two pages of a document and then through a device reset. The full
// download must reappear whenever the device may have lost its fonts, and must not be repeated
// within a page.
TEST_F(LoadedTextTest, PagesAndResetsForgetTheFontAndTheDownloadedGlyphs) {
    std::vector<BYTE> devmode = EngineDefaultDevmode(printer);
    PutDevmodeField(devmode, FieldId::vdmQualityFuncTextBitmap, 1);
    Device& d = Enable(devmode);
    ASSERT_NE(d.pdev, nullptr);
    STROBJ* string = String(Text(u"AB"));
    ASSERT_NE(string, nullptr);
    // The text records one call adds to the device state's stream.
    auto drawn = [&](Device& on) {
        // Only the bytes added by this call are kept: the stream's size is taken before it and the
        // earlier part is cut off afterwards.
        const std::size_t before = StreamBytes(on.pdev->stream).size();
        EXPECT_EQ(TextOut(on, string), TRUE);
        const Bytes after = StreamBytes(on.pdev->stream);
        return TextShape(Bytes(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()));
    };
    std::u16string name = u"Text";
    ASSERT_TRUE(Fn<decltype(DrvStartDoc)>(INDEX_DrvStartDoc)(d.object, name.data(), 7));
    ASSERT_TRUE(Fn<decltype(DrvStartPage)>(INDEX_DrvStartPage)(d.object));
    EXPECT_EQ(drawn(d), "56 54 54 55");
    // Font and glyphs are already on the page, so the second call writes the string record alone.
    EXPECT_EQ(drawn(d), "55");
    ASSERT_TRUE(Fn<decltype(DrvSendPage)>(INDEX_DrvSendPage)(d.object));
    ASSERT_TRUE(Fn<decltype(DrvStartPage)>(INDEX_DrvStartPage)(d.object));
    EXPECT_EQ(drawn(d), "56 54 54 55");
    // A reset: the old state's cache is emptied, the new state downloads the glyphs again.
    const std::uint16_t generation = d.pdev->glyphCacheState;
    std::vector<BYTE> next = devmode;
    Device& e = Enable(next);
    ASSERT_NE(e.pdev, nullptr);
    ASSERT_TRUE(Fn<decltype(DrvResetPDEV)>(INDEX_DrvResetPDEV)(reinterpret_cast<DHPDEV>(d.pdev),
                                                               reinterpret_cast<DHPDEV>(e.pdev)));
    EXPECT_EQ(d.pdev->glyphCacheState, generation + 1);
    // Every list head must be null, so no entry of the old state can still be found.
    for (const GrGlyphCacheEntry* head : d.pdev->glyphCache) {
        EXPECT_EQ(head, nullptr);
    }
    EXPECT_EQ(e.pdev->glyphCacheState, generation);
    // The new state gets no DrvStartDoc: it carries on the document begun on the old one, and also
    // ends it below.
    ASSERT_TRUE(Fn<decltype(DrvStartPage)>(INDEX_DrvStartPage)(e.object));
    EXPECT_EQ(drawn(e), "56 54 54 55");
    ASSERT_TRUE(Fn<decltype(DrvSendPage)>(INDEX_DrvSendPage)(e.object));
    ASSERT_TRUE(Fn<decltype(DrvEndDoc)>(INDEX_DrvEndDoc)(e.object, 0));
}

} // namespace
} // namespace gryn::test
