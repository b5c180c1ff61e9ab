// The stamp previews: their arithmetic as tables (rotation, boxes, font heights, image sizes,
// colours, places) and the pictures they draw on a sheet in a memory context.
#include "ui_services_fixture.h"

#include "sheets/previews/preview_geometry.h"
#include "sheets/previews/stamp_previews.h"
#include "settings/core/public/fields.h"
#include "settings/model/public/rules.h"
#include "ui/host.h"
#include "ui/windc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

using namespace gryn::ui::previews;

TEST(StampPreviewGeometry, RotationTables) {
    struct Case {
        int k;
        int sin;
        int cos;
    };
    for (const Case c : {Case{0, 0, 100}, Case{1, 2, 100}, Case{6, 10, 99}, Case{45, 71, 71},
                         Case{90, 100, 0}, Case{180, 0, -100}, Case{270, -100, 0}, Case{359, -2, 100}}) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(SinTable()[c.k], c.sin);
        EXPECT_EQ(CosTable()[c.k], c.cos);
    }
}

TEST(StampPreviewGeometry, PlainAndCircleBoxes) {
    struct Case {
        const char* name;
        bool circle;
        int cx, cy, escapement;
        POINT origin;
        int width, height;
        POINT textAt;
    };
    const Case cases[] = {
        // Watermark text of 40 x 20 (extent already widened by 2 and 10).
        {"angle 0", false, 40, 20, 0, {1, 5}, 40, 20, {1, 5}},
        {"angle 90 turns the box", false, 40, 20, 900, {1, 5}, 20, 40, {5, 39}},
        {"angle 180", false, 40, 20, 1800, {1, 5}, 40, 20, {39, 15}},
        {"angle 270", false, 40, 20, 2700, {1, 5}, 20, 40, {15, 1}},
        // Copy-protect text: the origin at the text's corner.
        {"copy-protect angle 90", false, 40, 20, 900, {0, 0}, 20, 40, {0, 40}},
        {"circle angle 0", true, 40, 20, 0, {}, 52, 52, {7, 21}},
        {"circle of a tall text", true, 10, 30, 0, {}, 42, 42, {17, 11}},
        {"circle angle 180", true, 40, 20, 1800, {}, 52, 52, {45, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextBox box = c.circle ? CircleTextBox(c.cx, c.cy, c.escapement)
                                     : PlainTextBox(c.cx, c.cy, c.escapement, c.origin);
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.height, c.height);
        EXPECT_EQ(box.origin.x, c.textAt.x);
        EXPECT_EQ(box.origin.y, c.textAt.y);
    }
    EXPECT_EQ(TurningAngle(900), 270);
    EXPECT_EQ(TurningAngle(0), 0);
    EXPECT_EQ(TurningAngle(450), 315);
    EXPECT_EQ(TurningAngle(4500), 270);
}

TEST(StampPreviewGeometry, FontHeights) {
    struct Case {
        const char* name;
        int points, escapement;
        PaperScale scale;
        std::optional<int> height;
    };
    const Case cases[] = {
        {"72 points, 8 whole inches", 72, 0, {4960, 600}, 6},
        {"10 points raised to 2", 10, 0, {4960, 600}, 2},
        {"10 points turned raised to 3", 10, 900, {4960, 600}, 3},
        {"a partial inch does not count", 72, 0, {1199, 600}, 50},
        {"exactly one inch", 72, 0, {600, 600}, 50},
        {"short side under one inch", 72, 0, {599, 600}, std::nullopt},
        {"no paper", 72, 0, {0, 600}, std::nullopt},
        {"no resolution", 72, 0, {4960, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StampFontHeight(c.points, c.escapement, c.scale), c.height);
    }
}

TEST(StampPreviewGeometry, ImageSizes) {
    struct Case {
        const char* name;
        int pixels, percent;
        PaperScale scale;
        std::optional<int> length;
    };
    const Case cases[] = {
        {"300 pixels at 100 percent on 600 dpi A4", 300, 100, {4960, 600}, 18},
        {"half scale", 300, 50, {4960, 600}, 9},
        {"a tiny image is raised to 1", 1, 100, {4960, 600}, 1},
        {"no image stays 0", 0, 100, {4960, 600}, 0},
        {"dpi counts in whole hundreds", 300, 100, {4960, 650}, 18},
        {"no paper", 300, 100, {0, 600}, std::nullopt},
        {"short side under one inch", 300, 100, {500, 600}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StampImageLength(c.pixels, c.percent, c.scale), c.length);
    }
}

TEST(StampPreviewGeometry, ColoursByLevel) {
    EXPECT_EQ(LevelColour(102, 4), 0xFFFF66u);
    EXPECT_EQ(LevelColour(0, 1), 0x0000FFu);
    EXPECT_EQ(LevelColour(0, 5), 0xFF00FFu);
    EXPECT_EQ(LevelColour(0, 6), 0x00FFFFu);
    EXPECT_EQ(LevelColour(0, 7), 0u);
    EXPECT_EQ(WatermarkLevel(100), 0);
    EXPECT_EQ(WatermarkLevel(0), 255);
    EXPECT_EQ(CopyProtectLevel(5), 0);
    EXPECT_EQ(CopyProtectLevel(0), 255);
    EXPECT_EQ(CopyProtectLevel(3), 102);
    // A density above 5 wraps through the level's low 8 bits.
    EXPECT_EQ(LevelColour(CopyProtectLevel(6), 0), 0xCDCDCDu);
}

TEST(StampPreviewGeometry, PlacesAndAreas) {
    struct Case {
        std::uint64_t position;
        POINT at;
    };
    for (const Case c : {Case{0, {19, 30}}, Case{1, {0, 0}}, Case{2, {19, 0}}, Case{4, {38, 0}},
                         Case{8, {0, 61}}, Case{16, {19, 61}}, Case{32, {38, 61}}, Case{64, {0, 0}}}) {
        SCOPED_TRACE(c.position);
        const POINT at = PlaceBox(c.position, 48, 67, 10, 6);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
    const RECT picture{0, 0, 60, 80};
    const RECT portrait = PreviewArea(Painter::Watermark, 50, 69, picture);
    EXPECT_EQ(portrait.left, 5);
    EXPECT_EQ(portrait.top, 5);
    EXPECT_EQ(portrait.right - portrait.left, 48);
    EXPECT_EQ(portrait.bottom - portrait.top, 67);
    const RECT landscape = PreviewArea(Painter::Watermark, 68, 50, picture);
    EXPECT_EQ(landscape.left, -4);
    EXPECT_EQ(landscape.top, 13);
    const RECT copy = PreviewArea(Painter::CopyProtect, 68, 50, picture);
    EXPECT_EQ(copy.left, -5);
    EXPECT_EQ(copy.top, 15);
}

TEST(StampPreviewGeometry, TextWidthWidenedByOverhangs) {
    const CharWidths negativeA[] = {{-2, 5, 1}};
    EXPECT_EQ(WidenedTextWidth(3, negativeA, 1), 6);
    // One character: a negative C does not widen it.
    const CharWidths negativeC[] = {{0, 5, -2}};
    EXPECT_EQ(WidenedTextWidth(5, negativeC, 1), 5);
    const CharWidths two[] = {{1, 5, 1}, {0, 6, -3}};
    EXPECT_EQ(WidenedTextWidth(10, two, 2), 13);
    // The extent wins when it is wider.
    EXPECT_EQ(WidenedTextWidth(20, two, 2), 20);
}

TEST(StampPreviewGeometry, ImagePathsThatNameSharesOrDevicesAreRefused) {
    struct Case {
        const char16_t* path;
        bool allowed;
    };
    for (const Case c :
         {Case{u"C:\\Stamps\\logo.bmp", true}, Case{u"logo.bmp", true},
          Case{u"C:\\Stamps\\console.bmp", true}, Case{u"\\\\server\\share\\logo.bmp", false},
          Case{u"//server/share/logo.bmp", false}, Case{u"\\\\.\\COM1", false},
          Case{u"\\\\?\\C:\\logo.bmp", false}, Case{u"C:\\Stamps\\nul.bmp", false}, Case{u"LPT1", false},
          Case{u"c:\\x\\Con", false}, Case{u"COM10.bmp", true}, Case{u"", false}}) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        EXPECT_EQ(IsAllowedImagePath(c.path), c.allowed);
    }
}

// The sheet: a 60 x 80 picture in a memory context, light grey, with a portrait sheet of 50 x 69
// whose preview area is 48 x 67 at (5, 5).
constexpr COLORREF kSheetGrey = 0xC0C0C0;
constexpr RECT kArea{5, 5, 53, 72};

class StampPreviewTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        picture = CreateCompatibleDC(nullptr);
        ASSERT_NE(picture, nullptr);
        bitmap = CreateCompatibleBitmap(picture, 60, 80);
        ASSERT_NE(bitmap, nullptr);
        oldBitmap = SelectObject(picture, bitmap);
        HBRUSH grey = CreateSolidBrush(kSheetGrey);
        const RECT all{0, 0, 60, 80};
        FillRect(picture, &all, grey);
        DeleteObject(grey);
        control.descriptor = kWatermarkWords;
        // A4 at 600 dpi: 8 whole inches.
        SetItemValue(context, FieldId::vdmDstPaperWidthDot, 4960);
        SetItemValue(context, FieldId::vdmDstPaperLengthDot, 7016);
        SetItemValue(context, FieldId::vdmDstResolutionW, 600);
        SetItemOption(context, FieldId::vdmFuncSelectWaterMark, 1);
        SetItemOption(context, FieldId::vdmWmKind, 1);
        SetFieldText(context, FieldId::wdmWmChar, u"MWM");
        SetFieldText(context, FieldId::wdmWmFontName, u"DejaVu Sans");
        SetItemValue(context, FieldId::wdmWmColor, 1);
        SetItemValue(context, FieldId::wdmWmEffect, 0);
        SetItemValue(context, FieldId::wdmWmPosi, 0);
        SetItemValue(context, FieldId::wdmWmPosiTile, 0);
        SetItemValue(context, FieldId::wdmWmFontStyle, 0);
        SetItemOption(context, FieldId::wdmWmOpaque, 1);
        SetItemOption(context, FieldId::wdmWmDensity, 100);
        SetItemOption(context, FieldId::wdmWmAngle, 0);
        SetItemOption(context, FieldId::wdmWmFontPoint, 144);
    }
    void TearDown() override {
        SelectObject(picture, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(picture);
        UiServicesTest::TearDown();
    }
    // The pixels of the picture, row by row.
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 60; ++x) {
                pixels.push_back(GetPixel(picture, x, y));
            }
        }
        return pixels;
    }
    // The bounds of the pixels of the colour (empty when none).
    RECT Bounds(COLORREF colour) const {
        RECT bounds{60, 80, 0, 0};
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 60; ++x) {
                if (GetPixel(picture, x, y) == colour) {
                    bounds = RECT{std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y),
                                  std::max<LONG>(bounds.right, x + 1), std::max<LONG>(bounds.bottom, y + 1)};
                }
            }
        }
        return bounds;
    }
    int Count(COLORREF colour) const {
        int n = 0;
        for (const COLORREF c : Pixels()) {
            n += c == colour ? 1 : 0;
        }
        return n;
    }
    std::int64_t Draw(Recolouring recolouring = Recolouring::AsDisplayNeeds) {
        const RECT rect{0, 0, 60, 80};
        return DrawWatermarkInto(context, &control, 50, 69, picture, rect, recolouring);
    }

    // The watermark descriptor: its type word, then the fields it names.
    static constexpr std::uint16_t kWatermarkWords[15] = {
        8,
        FieldNumber(FieldId::wdmWmChar),
        FieldNumber(FieldId::wdmWmFontName),
        FieldNumber(FieldId::wdmWmFontStyle),
        FieldNumber(FieldId::wdmWmEffect),
        FieldNumber(FieldId::wdmWmColor),
        FieldNumber(FieldId::wdmWmDensity),
        FieldNumber(FieldId::wdmWmAngle),
        FieldNumber(FieldId::wdmWmFontPoint),
        FieldNumber(FieldId::wdmWmImage),
        FieldNumber(FieldId::wdmWmFontScale),
        FieldNumber(FieldId::wdmWmPosi),
        FieldNumber(FieldId::wdmWmPosiTile),
        FieldNumber(FieldId::wdmWmOpaque),
        FieldNumber(FieldId::wdmWmPage),
    };
    HDC picture = nullptr;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    ControlRecord control{};
};

// A 144-point text on 8 inches is 12 pixels high: upright it lies across the centre of the area,
// turned by 90 degrees it stands; nothing is drawn outside the area.
TEST_F(StampPreviewTest, TextStampLiesInItsTurnedBoxInsideTheArea) {
    struct Case {
        int angle;
        bool wide;
    };
    for (const Case c : {Case{0, true}, Case{90, false}}) {
        SCOPED_TRACE(c.angle);
        SetItemOption(context, FieldId::wdmWmAngle, static_cast<std::uint64_t>(c.angle));
        const RECT all{0, 0, 60, 80};
        HBRUSH grey = CreateSolidBrush(kSheetGrey);
        FillRect(picture, &all, grey);
        DeleteObject(grey);
        ASSERT_EQ(Draw(), 1);
        const RECT red = Bounds(0x0000FF);
        ASSERT_LT(red.left, red.right) << "no text drawn";
        EXPECT_GE(red.left, kArea.left);
        EXPECT_GE(red.top, kArea.top);
        EXPECT_LE(red.right, kArea.right);
        EXPECT_LE(red.bottom, kArea.bottom);
        const LONG width = red.right - red.left;
        const LONG height = red.bottom - red.top;
        EXPECT_EQ(width > height, c.wide);
        // Centred: the middle of the ink is near the middle of the area.
        EXPECT_NEAR((red.left + red.right) / 2, (kArea.left + kArea.right) / 2, 4);
        EXPECT_NEAR((red.top + red.bottom) / 2, (kArea.top + kArea.bottom) / 2, 5);
        // Opaque: the sheet's grey stays around the text.
        EXPECT_EQ(GetPixel(picture, kArea.left, kArea.top), kSheetGrey);
        EXPECT_EQ(GetPixel(picture, 0, 0), kSheetGrey);
    }
}

// Paper whose short side is under an inch, no paper, no resolution, the function off and an
// overlay stamp leave the picture as it was.
TEST_F(StampPreviewTest, NothingIsDrawnWithoutAUsableScaleOrATextStamp) {
    const std::vector<COLORREF> before = Pixels();
    struct Case {
        const char* name;
        FieldId field;
        std::uint64_t value;
        bool option;
    };
    const Case cases[] = {
        {"short side under an inch", FieldId::vdmDstPaperWidthDot, 599, false},
        {"no paper", FieldId::vdmDstPaperLengthDot, 0, false},
        {"no resolution", FieldId::vdmDstResolutionW, 0, false},
        {"watermark off", FieldId::vdmFuncSelectWaterMark, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t old = c.option ? GetItemOption(context, c.field) : GetItemValue(context, c.field);
        c.option ? SetItemOption(context, c.field, c.value) : SetItemValue(context, c.field, c.value);
        EXPECT_EQ(Draw(), 0);
        EXPECT_EQ(Pixels(), before);
        c.option ? SetItemOption(context, c.field, old) : SetItemValue(context, c.field, old);
    }
    // An overlay composes the area back unchanged.
    SetItemOption(context, FieldId::vdmWmKind, 3);
    EXPECT_EQ(Draw(), 1);
    EXPECT_EQ(Pixels(), before);
    // A control without the watermark descriptor is not the painter's.
    SetItemOption(context, FieldId::vdmWmKind, 1);
    ControlRecord other{};
    const RECT rect{0, 0, 60, 80};
    EXPECT_EQ(DrawWatermarkInto(context, &other, 50, 69, picture, rect, Recolouring::AsDisplayNeeds), 0);
    EXPECT_EQ(Pixels(), before);
}

// The recolouring of palette displays gives the picture the direct drawing gives, over a copied
// background and over a white one (where the sheet shows through and the stamp darkens it).
TEST_F(StampPreviewTest, RecolouringMatchesDirectDrawing) {
    for (const std::uint64_t opaque : {1u, 0u}) {
        for (const std::uint64_t effect : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE("opaque " + std::to_string(opaque) + " effect " + std::to_string(effect));
            SetItemOption(context, FieldId::wdmWmOpaque, opaque);
            SetItemValue(context, FieldId::wdmWmEffect, effect);
            SetItemOption(context, FieldId::wdmWmDensity, 40);
            SetItemValue(context, FieldId::wdmWmColor, 4);
            const std::vector<COLORREF> before = Pixels();
            ASSERT_EQ(Draw(Recolouring::AsDisplayNeeds), 1);
            const std::vector<COLORREF> direct = Pixels();
            EXPECT_NE(direct, before);
            // Put the sheet back and draw through the recolouring.
            const RECT all{0, 0, 60, 80};
            HBRUSH grey = CreateSolidBrush(kSheetGrey);
            FillRect(picture, &all, grey);
            DeleteObject(grey);
            ASSERT_EQ(Draw(Recolouring::Always), 1);
            EXPECT_EQ(Pixels(), direct);
            FillRect(picture, &all, grey = CreateSolidBrush(kSheetGrey));
            DeleteObject(grey);
        }
    }
}

// Tiling repeats the box over the area; the outline draws the letters' edges only.
TEST_F(StampPreviewTest, TilingAndOutline) {
    SetItemOption(context, FieldId::wdmWmFontPoint, 72);
    const int once = (Draw(), Count(0x0000FF));
    const RECT all{0, 0, 60, 80};
    HBRUSH grey = CreateSolidBrush(kSheetGrey);
    FillRect(picture, &all, grey);
    SetItemValue(context, FieldId::wdmWmPosiTile, 1);
    Draw();
    const int tiled = Count(0x0000FF);
    EXPECT_GT(tiled, 3 * once);
    // The first tile starts at the area's left edge (the text one pixel in, plus its bearing).
    EXPECT_LE(Bounds(0x0000FF).left, kArea.left + 3);
    FillRect(picture, &all, grey);
    SetItemValue(context, FieldId::wdmWmPosiTile, 0);
    SetItemOption(context, FieldId::wdmWmFontPoint, 144);
    Draw();
    const std::vector<COLORREF> filled = Pixels();
    FillRect(picture, &all, grey);
    SetItemValue(context, FieldId::wdmWmEffect, 3);
    Draw();
    DeleteObject(grey);
    EXPECT_GT(Count(0x0000FF), 0);
    EXPECT_NE(Pixels(), filled);
}

// The copy-protect pictures: the printed sheet is an even tint of the density's level; the copy
// shows the hidden text, and under the copy guard the tint of the model's default density.
TEST_F(StampPreviewTest, CopyProtectTintAndHiddenText) {
    SetItemOption(context, FieldId::vdmFuncSelectCopyProtect, 1);
    SetItemOption(context, FieldId::vdmCopyProtectDensity, 3);
    SetItemValue(context, FieldId::vdmCopyProtectColor, 0);
    SetItemValue(context, FieldId::vdmCopyProtectFuncSelectCopyGuard, 0);
    SetFieldText(context, FieldId::vdmCopyProtectChar, u"COPY");
    SetFieldText(context, FieldId::vdmCopyProtectFontName, u"DejaVu Sans");
    SetItemOption(context, FieldId::vdmCopyProtectFontPoint, 144);
    SetItemValue(context, FieldId::vdmCopyProtectFuncSelectRepeat, 1);
    SetItemValue(context, FieldId::vdmCopyProtectFuncSelectReverse, 1);
    const RECT rect{0, 0, 60, 80};
    ControlRecord printed{};
    printed.controlId = gryn::ui::kCopyProtectPrintedPreview;
    ASSERT_EQ(DrawCopyProtectInto(context, &printed, 50, 69, picture, rect, Recolouring::AsDisplayNeeds), 1);
    const COLORREF tint = 0x666666;
    // The copy-protect area is 48 x 67 at (4, 5).
    EXPECT_EQ(Count(tint), 48 * 67);
    EXPECT_EQ(Bounds(tint).left, 4);
    EXPECT_EQ(GetPixel(picture, 3, 5), kSheetGrey);

    const RECT all{0, 0, 60, 80};
    HBRUSH grey = CreateSolidBrush(kSheetGrey);
    FillRect(picture, &all, grey);
    ControlRecord copiedSheet{};
    copiedSheet.controlId = gryn::ui::kCopyProtectCopiedPreview;
    ASSERT_EQ(DrawCopyProtectInto(context, &copiedSheet, 50, 69, picture, rect, Recolouring::AsDisplayNeeds),
              1);
    const int text = Count(tint);
    EXPECT_GT(text, 20);
    EXPECT_LT(text, 48 * 67 / 2);
    const std::vector<COLORREF> direct = Pixels();
    FillRect(picture, &all, grey);
    ASSERT_EQ(DrawCopyProtectInto(context, &copiedSheet, 50, 69, picture, rect, Recolouring::Always), 1);
    EXPECT_EQ(Pixels(), direct);

    // Under the copy guard the whole area takes the default density's tint.
    FillRect(picture, &all, grey);
    DeleteObject(grey);
    SetItemValue(context, FieldId::vdmCopyProtectFuncSelectCopyGuard, 1);
    ASSERT_EQ(DrawCopyProtectInto(context, &copiedSheet, 50, 69, picture, rect, Recolouring::AsDisplayNeeds),
              1);
    const auto level =
        static_cast<std::uint8_t>(GetNodeDefaultValue(FieldId::vdmCopyProtectDensity, context));
    const COLORREF guard = LevelColour(CopyProtectLevel(level), 0);
    EXPECT_EQ(Count(guard), 48 * 67);
    // Not its own picture: nothing.
    ControlRecord other{};
    other.controlId = 2039;
    EXPECT_EQ(DrawCopyProtectInto(context, &other, 50, 69, picture, rect, Recolouring::AsDisplayNeeds), 0);
}

// The image stamp: the committed 16 x 8 file (left half red, right half blue) on one inch of paper at
// 600 dpi and 100 percent is 8 x 4 pixels on the preview, stretched into its box at the position
// or tiled from the area's corner; a path to a share or a device, or a missing file, is not drawn.
TEST_F(StampPreviewTest, ImageStampFillsItsBox) {
    std::ifstream in(std::filesystem::path(GRYN_FIXTURE_DIR) / "ui" / "stamp_red_blue.bmp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\stamp.bmp"), bytes));
    SetItemValue(context, FieldId::vdmDstPaperWidthDot, 600);
    SetItemValue(context, FieldId::vdmDstPaperLengthDot, 849);
    SetItemOption(context, FieldId::vdmWmKind, 2);
    SetItemOption(context, FieldId::wdmWmFontScale, 100);
    ASSERT_EQ(GetItemOption(context, FieldId::wdmWmFontScale), 100u);

    const std::vector<COLORREF> before = Pixels();
    for (const char16_t* path :
         {u"\\\\server\\share\\stamp.bmp", u"\\\\.\\C:\\stamp.bmp", u"C:\\CON.bmp", u"C:\\missing.bmp"}) {
        SCOPED_TRACE(std::string(path, path + std::char_traits<char16_t>::length(path)));
        SetFieldText(context, FieldId::wdmWmImage, path);
        EXPECT_EQ(Draw(), 1);
        EXPECT_EQ(Pixels(), before);
    }

    SetFieldText(context, FieldId::wdmWmImage, u"C:\\stamp.bmp");
    ASSERT_EQ(Draw(), 1);
    const POINT at = PlaceBox(0, kArea.right - kArea.left, kArea.bottom - kArea.top, 8, 4);
    const RECT red = Bounds(0x0000FF);
    const RECT blue = Bounds(0xFF0000);
    EXPECT_EQ(red.left, kArea.left + at.x);
    EXPECT_EQ(red.top, kArea.top + at.y);
    EXPECT_EQ(red.right, kArea.left + at.x + 4);
    EXPECT_EQ(red.bottom, kArea.top + at.y + 4);
    EXPECT_EQ(blue.left, red.right);
    EXPECT_EQ(blue.right, red.right + 4);
    EXPECT_EQ(blue.top, red.top);
    EXPECT_EQ(blue.bottom, red.bottom);
    EXPECT_EQ(Count(0x0000FF), 16);
    EXPECT_EQ(Count(0xFF0000), 16);

    // Tiled: the tiles meet without gaps from the area's top-left corner and are cut at its edges.
    const RECT all{0, 0, 60, 80};
    HBRUSH grey = CreateSolidBrush(kSheetGrey);
    FillRect(picture, &all, grey);
    DeleteObject(grey);
    SetItemValue(context, FieldId::wdmWmPosiTile, 1);
    ASSERT_EQ(Draw(), 1);
    EXPECT_EQ(Bounds(0x0000FF).left, kArea.left);
    EXPECT_EQ(Bounds(0x0000FF).top, kArea.top);
    EXPECT_EQ(Bounds(0xFF0000).right, kArea.right);
    EXPECT_EQ(Bounds(0xFF0000).bottom, kArea.bottom);
    EXPECT_EQ(Count(0x0000FF) + Count(0xFF0000), (kArea.right - kArea.left) * (kArea.bottom - kArea.top));
    EXPECT_EQ(GetPixel(picture, kArea.left - 1, kArea.top), kSheetGrey);
}

} // namespace
} // namespace gryn::test
