// The illustration's pure rules: the library of a bitmap id and the colour adjustment.
#include "sheets/drawing/illustration.h"

#include <gtest/gtest.h>

namespace gryn::test {
namespace {

using gryn::ui::AdjustColourBy;
using gryn::ui::BitmapLibrary;
using gryn::ui::BitmapLibraryOfId;

// The edges of the id ranges; the first row that holds an id decides.
TEST(IllustrationSourcesTest, IdRangesNameTheLibrary) {
    struct Case {
        std::uint32_t id;
        BitmapLibrary library;
    };
    const Case cases[] = {
        {8213, BitmapLibrary::kBitmaps},     {8212, BitmapLibrary::kUiResources},
        {10000, BitmapLibrary::kBitmaps},    {10001, BitmapLibrary::kNone},
        {6000, BitmapLibrary::kNone},        {6001, BitmapLibrary::kUiResources},
        {6228, BitmapLibrary::kUiResources}, {6229, BitmapLibrary::kBitmaps},
        {6238, BitmapLibrary::kBitmaps},     {6239, BitmapLibrary::kUiResources},
        {6400, BitmapLibrary::kUiResources}, {6401, BitmapLibrary::kBitmaps},
        {7954, BitmapLibrary::kBitmaps},     {7955, BitmapLibrary::kUiResources},
        {7972, BitmapLibrary::kUiResources}, {7973, BitmapLibrary::kBitmaps},
        {7982, BitmapLibrary::kBitmaps},     {7983, BitmapLibrary::kUiResources},
        {7999, BitmapLibrary::kUiResources}, {8000, BitmapLibrary::kBitmaps},
        {8100, BitmapLibrary::kBitmaps},     {8101, BitmapLibrary::kUiResources},
        {8169, BitmapLibrary::kUiResources}, {8170, BitmapLibrary::kBitmaps},
        {8183, BitmapLibrary::kBitmaps},     {8184, BitmapLibrary::kUiResources},
        {0, BitmapLibrary::kNone},           {65535, BitmapLibrary::kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitmapLibraryOfId(c.id), c.library) << c.id;
    }
}

// Worked values of the integer formulas (divisions truncate toward zero), with the channel limits.
TEST(IllustrationColourTest, AdjustmentTable) {
    struct Case {
        const char* what;
        std::int32_t p[6];
        COLORREF in;
        bool grey;
        COLORREF out;
    };
    const Case cases[] = {
        {"neutral keeps the colour, greyscale too", {50, 50, 50, 50, 50, 50}, 0x123456, true, 0x123456},
        // c = 150: (356 v) / 256 - 50; 200 -> 228, 250 -> 297 limited to 255, 0 -> -50 limited to 0.
        {"contrast 100", {50, 100, 50, 50, 50, 50}, 0x00FAC8, false, 0x00FFE4},
        // Y = (30*200 + 59*100 + 11*50) / 100 = 124; greyscale gives Y in every channel.
        {"greyscale of a colour", {50, 50, 50, 50, 50, 49}, 0x3264C8, true, 0x7C7C7C},
        // Balance adds p - 50 to each channel and limits it.
        {"balance", {50, 50, 50, 60, 40, 0}, 0x1080F8, false, 0x0076FF},
        // Brightness 70: k = 30; Y = 124 -> (158 * 124) / 128 = 153; dR = 76, dB = -74;
        // R = 153 + 76 = 229, G = 153 - 30*76/59 - 11*(-74)/59 = 153 - 38 + 13 = 128, B = 153 - 74 = 79.
        {"brightness up", {70, 50, 50, 50, 50, 50}, 0x3264C8, false, 0x4F80E5},
        // Saturation 0: k = -75; dR = 76 -> 53*76/128 = 31, dB = -74 -> 53*(-74)/128 = -30;
        // G = 124 - 15 + 5 = 114 (30*31/59 = 15, 11*(-30)/59 = -5).
        {"saturation down", {50, 50, 0, 50, 50, 50}, 0x3264C8, false, 0x5E729B},
        // Brightness 100 on a light colour: Y = 255 > 128, k = 75: ((53) 255 + 255 * 75) / 128 = 255.
        {"white stays white", {100, 50, 50, 50, 50, 50}, 0xFFFFFF, false, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AdjustColourBy(c.p, c.in, c.grey), c.out)
            << c.what << std::hex << " got " << AdjustColourBy(c.p, c.in, c.grey);
    }
}

} // namespace
} // namespace gryn::test
