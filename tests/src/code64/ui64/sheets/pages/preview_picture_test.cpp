// The preview pictures of a real page: the layers the settings choose (against a committed list),
// the picture painted on its window through the layer cache with the modules' overlay on its
// sheet, and the information icon's bitmap.
#include "machine_fixture.h"
#include "ui_library_policy.h"
#include "contexts/ui_context.h"

#include "sheets/controls/control_window.h"
#include "sheets/drawing/illustration.h"
#include "sheets/pages/page_dialog.h"
#include "sheets/previews/stamp_previews.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/files.h"
#include "settings/engine/engine.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/ui.h"
#include "settings/store/public/feature_modules.h"
#include "names/feature_event_codes.h"
#include "ui/host.h"
#include "ui/windc.h"
#include "ui/winpaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

using gryn::ui::DrawPreviewPicture;
using gryn::ui::DrawWindowToBitmap;
using gryn::ui::PictureLayer;
using gryn::ui::WindowPicture;

constexpr std::int16_t kBasicPage = 1002;
constexpr std::int16_t kPreview = 2039;
constexpr std::int16_t kPrinter = 2067;
// The job's orientation values (dmOrientation).
constexpr std::uint64_t kPortrait = 1;
constexpr std::uint64_t kLandscape = 2;
// The colour the layers cut out.
constexpr COLORREF kTransparentColour = 0x3300CC;
// A colour as the window's picture holds it (0x00RRGGBB).
std::uint32_t PixelOf(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// The watermark's red, as the window's picture holds it.
constexpr std::uint32_t kRedPixel = 0xFF0000;

FeatureModule g_savedStamps{};

// Plays the stamps module's part of the overlay event: the watermark painter gets the record.
std::int32_t DrawOverlay(SettingsContext* context, FeatureEvent event, void* argument, void* data) {
    if (event == FeatureEvent::kPictureOverlay) {
        const auto* record = static_cast<const PictureOverlayEvent*>(argument);
        gryn::ui::DrawWatermarkPreview(context, record->control, record->sheetWidth, record->sheetHeight,
                                       record->dc, record->rect);
        return 1;
    }
    return g_savedStamps.OnEvent ? g_savedStamps.OnEvent(context, event, argument, data) : 0;
}

class PreviewPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        gryn::ui::ResetUi();
        EngineProcessAttach();
        SelectUiBuild(EngineBuild::Ui);
        g_savedStamps = GetFeatureModules(nullptr)[kModuleStamps];
        SetFeatureModuleHandlers(kModuleStamps, g_savedStamps.OnCommand, g_savedStamps.OnMessage,
                                 DrawOverlay);
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = gryn::ui::CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull,
                                              ContextKind::kUserInterface);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        if (sheet) {
            DestroyWindow(sheet);
        }
        gryn::ui::ResetUi();
        SetFeatureModuleHandlers(kModuleStamps, g_savedStamps.OnCommand, g_savedStamps.OnMessage,
                                 g_savedStamps.OnEvent);
        DestroyContextEx(context, ReleaseType::kDestroy);
        EngineProcessDetach();
        ClosePrinter(printer);
        SelectEngineBuild(EngineBuild::Shared);
    }

    // The page made in a plain window standing for the sheet, laid out and shown.
    HWND MakePage(std::int16_t pageId) {
        sheet = CreateWindowExW(0, u"STATIC", u"Sheet", WS_POPUP | WS_VISIBLE, 0, 0, 1400, 600, nullptr,
                                nullptr, nullptr, nullptr);
        EXPECT_NE(sheet, nullptr);
        SetContextCurrentPageId(context, static_cast<std::uint16_t>(pageId));
        HWND page = CreateDialogParamW(ResDllLoad(context), MAKEINTRESOURCEW(pageId), sheet,
                                       gryn::ui::PageDialogProc, reinterpret_cast<LPARAM>(context));
        RunQueue();
        if (page) {
            ShowWindow(page, SW_SHOW);
        }
        return page;
    }
    static void RunQueue() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
    }
    ControlRecord* Control(std::int16_t pageId, std::int16_t controlId) const {
        PageRecord* page = FindPageById(context, pageId);
        return page ? FindControlById(context, page, controlId) : nullptr;
    }
    // The pixels of the control's window as the page's picture shows them, row by row.
    std::vector<std::uint32_t> PixelsOf(HWND page, std::int16_t controlId) const {
        WindowPicture picture;
        std::string why;
        EXPECT_TRUE(DrawWindowToBitmap(page, &picture, &why)) << why;
        RECT frame{};
        RECT rect{};
        GetWindowRect(page, &frame);
        GetWindowRect(GetDlgItem(page, controlId), &rect);
        std::vector<std::uint32_t> pixels;
        for (LONG y = rect.top - frame.top; y < rect.bottom - frame.top && y < picture.height; ++y) {
            for (LONG x = rect.left - frame.left; x < rect.right - frame.left && x < picture.width; ++x) {
                pixels.push_back(picture.pixels[static_cast<std::size_t>(y) * picture.width + x]);
            }
        }
        return pixels;
    }
    // A text stamp in red, opaque, on A4 at 600 dpi.
    void WatermarkOn(bool on) {
        SetItemValue(context, FieldId::vdmDstPaperWidthDot, 4960);
        SetItemValue(context, FieldId::vdmDstPaperLengthDot, 7016);
        SetItemValue(context, FieldId::vdmDstResolutionW, 600);
        SetItemOption(context, FieldId::vdmFuncSelectWaterMark, on ? 1 : 0);
        SetItemOption(context, FieldId::vdmWmKind, 1);
        SetFieldText(context, FieldId::wdmWmChar, u"MWM");
        SetFieldText(context, FieldId::wdmWmFontName, u"DejaVu Sans");
        SetItemValue(context, FieldId::wdmWmColor, 1);
        SetItemValue(context, FieldId::wdmWmEffect, 0);
        SetItemValue(context, FieldId::wdmWmPosi, 0);
        SetItemValue(context, FieldId::wdmWmPosiTile, 0);
        SetItemOption(context, FieldId::wdmWmOpaque, 1);
        SetItemOption(context, FieldId::wdmWmDensity, 100);
        SetItemOption(context, FieldId::wdmWmAngle, 0);
        SetItemOption(context, FieldId::wdmWmFontPoint, 144);
    }
    // The layers the picture chooses, drawn into a memory context: "id/flags ..." in drawing order.
    std::string Layers(ControlRecord* control) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ bitmap = CreateCompatibleBitmap(dc, 120, 100);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT rect{0, 0, 120, 100};
        std::string text;
        for (const PictureLayer& layer : DrawPreviewPicture(context, nullptr, control, dc, &rect)) {
            text += " " + std::to_string(layer.bitmapId) + "/" + std::to_string(layer.layerFlags);
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return text;
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    HWND sheet = nullptr;
};

// The layers of the basic page's sheet preview and printer for three settings (a portrait job
// without the finisher, the finisher installed, a landscape job) are the committed ones, whether
// or not their bitmaps load.
TEST_F(PreviewPictureTest, TheLayersChosenAreTheCommittedOnes) {
    gryn::ui::InitPageControls(context, FindPageById(context, kBasicPage));
    struct Setting {
        const char* name;
        std::uint64_t finisher;
        std::uint64_t orientation;
    };
    std::string actual;
    for (const Setting& s : {Setting{"portrait", 0, kPortrait}, Setting{"finisher", 1, kPortrait},
                             Setting{"landscape", 0, kLandscape}}) {
        SetItemOption(context, FieldId::vdmOutputOptionTypeFin2000, s.finisher);
        SetItemValue(context, FieldId::dmOrientation, s.orientation);
        for (const std::int16_t id : {kPreview, kPrinter}) {
            ControlRecord* control = Control(kBasicPage, id);
            ASSERT_NE(control, nullptr) << id;
            actual += std::string(s.name) + " " + std::to_string(id) + ":" + Layers(control) + "\n";
        }
    }
    const std::string path = std::string(GRYN_FIXTURE_DIR) + "/ui/picture_layers.txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string expected;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            expected += line + "\n";
        }
    }
    if (actual != expected) {
        std::filesystem::create_directories(GRYN_TEST_OUTPUT_DIR);
        std::ofstream(std::string(GRYN_TEST_OUTPUT_DIR) + "/picture_layers.txt") << actual;
    }
    EXPECT_EQ(actual, expected);
}

// The sheet preview paints on its window: its sheet goes through the layer cache, the overlay
// event lets the watermark painter draw on the sheet in the cache, and the composed picture
// reaches the window; with the watermark off the picture has none of its red.
TEST_F(PreviewPictureTest, TheWatermarkDrawnOnTheSheetReachesThePicturesWindow) {
    HWND page = MakePage(kBasicPage);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(Control(kBasicPage, kPreview)->node, nullptr);
    // (The page's binding loads the stored stamp: the test's stamp comes after it.)
    WatermarkOn(true);
    const std::vector<std::uint32_t> with = PixelsOf(page, kPreview);
    ASSERT_FALSE(with.empty());
    EXPECT_GT(std::count(with.begin(), with.end(), kRedPixel), 20);
    std::string why;
    EXPECT_TRUE(gryn::ui::DrawWindowToPng(page, ::testing::TempDir() + "watermark-preview-1002.png", &why))
        << why;

    WatermarkOn(false);
    const std::vector<std::uint32_t> without = PixelsOf(page, kPreview);
    EXPECT_EQ(std::count(without.begin(), without.end(), kRedPixel), 0);
}

// A setting that picks a layer changes the picture's pixels: the orientation the sheet of the
// preview, the finisher the printer. Only where the bitmaps load.
TEST_F(PreviewPictureTest, ASettingThatPicksALayerChangesThePixels) {
    if (!gryn::ui::LoadItemBitmap(context, 6016) || !gryn::ui::LoadItemBitmap(context, 7242)) {
        GTEST_SKIP() << "the bitmaps of the pictures do not load on this machine";
    }
    HWND page = MakePage(kBasicPage);
    ASSERT_NE(page, nullptr);
    const std::vector<std::uint32_t> portrait = PixelsOf(page, kPreview);
    const std::vector<std::uint32_t> bare = PixelsOf(page, kPrinter);
    SetItemValue(context, FieldId::dmOrientation, kLandscape);
    SetItemOption(context, FieldId::vdmOutputOptionTypeFin2000, 1);
    EXPECT_NE(PixelsOf(page, kPreview), portrait);
    EXPECT_NE(PixelsOf(page, kPrinter), bare);
}

// The information icon of a control shows the information bitmap over its ground: every pixel of
// bitmap 7006 but its transparent ones.
TEST_F(PreviewPictureTest, TheInformationIconShowsItsBitmap) {
    HBITMAP info = gryn::ui::LoadItemBitmap(context, 7006);
    if (!info) {
        GTEST_SKIP() << "the information bitmap does not load on this machine";
    }
    HWND page = MakePage(kBasicPage);
    ASSERT_NE(page, nullptr);
    HWND icon = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | SS_BITMAP, 0, 0, 20,
                                20, page, nullptr, nullptr, nullptr);
    ASSERT_NE(icon, nullptr);
    SetWindowLongPtrW(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&gryn::ui::InfoIconProc));
    SetWindowLongPtrW(icon, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Control(kBasicPage, kPrinter)));
    WindowPicture picture;
    std::string why;
    ASSERT_TRUE(DrawWindowToBitmap(icon, &picture, &why)) << why;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info);
    int opaque = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            if (c != kTransparentColour) {
                ++opaque;
                EXPECT_EQ(picture.pixels[static_cast<std::size_t>(y) * picture.width + x], PixelOf(c))
                    << x << "," << y;
            }
        }
    }
    EXPECT_GT(opaque, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(info);
}

} // namespace
} // namespace gryn::test
