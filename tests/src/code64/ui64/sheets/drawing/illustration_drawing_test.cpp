// The illustration on the demo printer: the bitmaps of the two resource libraries, a picture
// composed of layers through the layer cache, and the background that shows through a layer's
// transparent parts (the themed tab pane or the plain colour).
#include "ui_services_fixture.h"

#include "sheets/controls/click_regions.h"
#include "sheets/drawing/dib_file.h"
#include "sheets/drawing/illustration.h"
#include "ui/host.h"
#include "ui/windc.h"
#include "ui/winpaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kSilver = 0xC0C0C0;
constexpr COLORREF kBlack = 0;
constexpr COLORREF kKey = 0x3300CC;
// The picture before anything is drawn: a colour none of the bitmaps uses.
constexpr COLORREF kUndrawn = 0x123456;
// The colour the visual-styles stand-in paints the tab pane in.
constexpr COLORREF kTabPane = 0xE8F4FC;
// The printer's base and finisher layers, and the picture's size.
constexpr std::uint32_t kPrinterBase = 7238;
constexpr std::uint32_t kFinisher = 7242;
constexpr int kPictureWidth = 108;
constexpr int kPictureHeight = 91;

// A page window with the picture control as its child, and a memory picture that all drawing uses
// (the painting context), in a colour of its own before anything is drawn.
class IllustrationDrawingTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ResetUi();
        pageWindow = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(pageWindow, nullptr);
        pictureWindow = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, kPictureWidth,
                                        kPictureHeight, pageWindow, nullptr, nullptr, nullptr);
        ASSERT_NE(pictureWindow, nullptr);
        control.controlId = 2039;
        control.window = pictureWindow;
        page.pageId = 1002;
        page.window = pageWindow;
        picture = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(picture, kPictureWidth, kPictureHeight);
        oldBitmap = SelectObject(picture, bitmap);
        Clear();
        ContextPageState(context)->paintDc = picture;
        ContextPageState(context)->pictureBackground = GetSysColor(COLOR_BTNFACE);
        // Neutral colour adjustments, as a page sets them up: base layers keep their colours.
        std::fill(std::begin(ContextPageState(context)->pictureAdjust),
                  std::end(ContextPageState(context)->pictureAdjust), 50);
    }
    void TearDown() override {
        ContextPageState(context)->paintDc = nullptr;
        SelectObject(picture, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(picture);
        ResetUi();
        UiServicesTest::TearDown();
    }
    void Clear() {
        HBRUSH undrawn = CreateSolidBrush(kUndrawn);
        const RECT all{0, 0, kPictureWidth, kPictureHeight};
        FillRect(picture, &all, undrawn);
        DeleteObject(undrawn);
    }
    int Count(COLORREF colour) const {
        int n = 0;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                n += GetPixel(picture, x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }
    // Copies a library of the build over one of the machine's system folder, or removes it.
    void PutSystemLibrary(const std::u16string& name, const char* from) {
        const std::string target = machine.Host(u"C:\\Windows\\system32\\" + name);
        std::filesystem::remove(target);
        if (from) {
            std::ifstream in(std::filesystem::path(GRYN_LIB_DIR) / from, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_FALSE(bytes.empty()) << from;
            ASSERT_TRUE(machine.WriteHostFile(target, bytes));
        }
    }

    HWND pageWindow = nullptr;
    HWND pictureWindow = nullptr;
    ControlRecord control{};
    PageRecord page{};
    HDC picture = nullptr;
    HBITMAP bitmap = nullptr;
    HBITMAP oldBitmap = nullptr;
};

// Every bitmap the pages name loads from the library the id-range table gives it and passes the
// bitmap checks, at the size its header gives: the placement rows and their companions, the sheets
// of the preview lists, the quality-set, orientation, option and information icons, the model's
// option pictures and the printer with its layers.
TEST_F(IllustrationDrawingTest, EveryBitmapThePagesNameLoads) {
    std::vector<std::uint32_t> ids;
    for (const BitmapPlacement* row = GetBitmapPlacementTable(); row->bitmapId != 0; ++row) {
        ids.push_back(row->bitmapId);
        if (row->companionId != 0) {
            ids.push_back(row->companionId);
        }
    }
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {6001, 6046}, {6137, 6144}, {6152, 6159}, {6193, 6194}, {6245, 6250}, {6255, 6262},
        {6287, 6295}, {6300, 6303}, {6327, 6329}, {6341, 6343}, {6357, 6357}, {6360, 6363},
        {6377, 6378}, {6381, 6381}, {6383, 6384}, {6395, 6397}, {6401, 6403}, {6801, 6805},
        {7001, 7004}, {7006, 7006}, {7238, 7248}, {7414, 7415},
    };
    for (const auto& [first, last] : ranges) {
        for (std::uint32_t id = first; id <= last; ++id) {
            ids.push_back(id);
        }
    }
    for (const std::uint32_t id : ids) {
        SCOPED_TRACE(id);
        HBITMAP loaded = LoadItemBitmap(context, id);
        ASSERT_NE(loaded, nullptr);
        std::size_t size = 0;
        const void* data = FindBitmapResource(context, id, &size);
        DibLayout layout;
        ASSERT_TRUE(CheckDib(data, size, &layout));
        BITMAP object{};
        ASSERT_EQ(GetObjectW(loaded, sizeof object, &object), static_cast<int>(sizeof object));
        EXPECT_EQ(object.bmWidth, layout.width);
        EXPECT_EQ(object.bmHeight, layout.height);
        DeleteObject(loaded);
    }
    // The printer's layers lie over the base: all of its size.
    for (std::uint32_t id = 7239; id <= 7248; ++id) {
        std::size_t size = 0;
        const void* data = FindBitmapResource(context, id, &size);
        DibLayout layout;
        ASSERT_TRUE(CheckDib(data, size, &layout)) << id;
        EXPECT_EQ(layout.width, kPictureWidth) << id;
        EXPECT_EQ(layout.height, kPictureHeight) << id;
    }
}

// The printer drawn as a base layer and the finisher as a transparent overlay through the layer
// cache: the finisher shows beside the body only when its layer is drawn, the base shows through
// the overlay's key colour, and the picture reaches the window in one step at the end.
TEST_F(IllustrationDrawingTest, BaseAndTransparentOverlayThroughTheLayerCache) {
    for (const bool finisher : {false, true}) {
        SCOPED_TRACE(finisher ? "with the finisher" : "without the finisher");
        Clear();
        BeginLayerCache(context);
        DrawIllustration(context, &page, &control, pictureWindow, nullptr, kPrinterBase, kLayerBase, false);
        if (finisher) {
            DrawIllustration(context, &page, &control, pictureWindow, nullptr, kFinisher, kLayerTransparent,
                             false);
        }
        // Nothing reaches the picture before the end.
        EXPECT_EQ(GetPixel(picture, 40, 40), kUndrawn);
        EndLayerCache(context, pictureWindow, nullptr);
        EXPECT_EQ(GetPixel(picture, 2, 2), kWhite) << "the base's ground";
        EXPECT_EQ(GetPixel(picture, 40, 40), kSilver) << "the body, under the overlay's key colour";
        EXPECT_EQ(GetPixel(picture, 14, 22), kBlack) << "the body's frame";
        EXPECT_EQ(GetPixel(picture, 90, 60), finisher ? kSilver : kWhite) << "the finisher";
        EXPECT_EQ(GetPixel(picture, 80, 18), finisher ? kBlack : kWhite) << "the finisher's frame";
        EXPECT_EQ(Count(kKey), 0);
        EXPECT_EQ(Count(kUndrawn), 0);
    }
}

// An overlay drawn without the transparent style shows the themed tab pane through its transparent
// parts only with visual styles at work: common controls 6.00 and the visual-styles library
// present, the button-face background, no no-theme flag and a page that is not a modal sub-dialog;
// otherwise the picture's background colour.
TEST_F(IllustrationDrawingTest, ThemedPaneOrPlainBackground) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(face, kTabPane);
    struct Case {
        const char* name;
        const char* comctl32;
        const char* uxtheme;
        bool noTheme;
        std::uint32_t modal;
        COLORREF background;
        COLORREF shows;
    };
    const Case cases[] = {
        {"visual styles", "comctl32.so", "UxTheme.so", false, 0, face, kTabPane},
        {"common controls 5.82", "comctl32v5.so", "UxTheme.so", false, 0, face, face},
        {"no common controls", nullptr, "UxTheme.so", false, 0, face, face},
        {"no visual-styles library", "comctl32.so", nullptr, false, 0, face, face},
        {"no-theme flag", "comctl32.so", "UxTheme.so", true, 0, face, face},
        {"modal sub-dialog", "comctl32.so", "UxTheme.so", false, 1, face, face},
        {"white background", "comctl32.so", "UxTheme.so", false, 0, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutSystemLibrary(u"comctl32.so", c.comctl32);
        PutSystemLibrary(u"UxTheme.so", c.uxtheme);
        EXPECT_EQ(gryn::ui::CommonControlsVersion(), !c.comctl32                                ? 0
                                                     : std::string(c.comctl32) == "comctl32.so" ? 600
                                                                                                : 582);
        page.modalMark = c.modal;
        ContextPageState(context)->pictureBackground = c.background;
        Clear();
        const RECT all{0, 0, kPictureWidth, kPictureHeight};
        DrawIllustrationLayer(context, &page, &control, picture, all, 0, 0, BitmapName{kFinisher, nullptr}, 0,
                              c.noTheme);
        EXPECT_EQ(GetPixel(picture, 2, 2), c.shows);
        EXPECT_EQ(GetPixel(picture, 90, 60), kSilver) << "the layer itself";
        EXPECT_EQ(GetPixel(picture, 80, 18), kBlack);
        EXPECT_EQ(Count(kKey), 0);
    }
}

} // namespace
} // namespace gryn::test
