// Engine palettes: the modes, copied entries, bad arguments and deleted handles.
#include "gdi/gdi.h"
#include "gdi/host.h"
#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gryn::gdi;

// Creates palettes through the engine calls, reads them back with GetPaletteInfo and checks what
// is refused. Each test walks a table of cases, passing every row to EngCreatePalette. Handles
// that come back are deleted within the test, because both tests end by expecting a live palette
// count of zero.
TEST(GdiPaletteTest, ModesKeepWhatTheyTake) {
    ULONG blackWhite[] = {0x000000, 0xFFFFFF};
    struct Case {
        ULONG mode;
        ULONG count;
        ULONG* colors;
        FLONG masks[3];
        std::vector<ULONG> entries;
    };
    const Case cases[] = {
        {PAL_INDEXED, 2, blackWhite, {0, 0, 0}, {0x000000, 0xFFFFFF}},
        {PAL_BGR, 0, nullptr, {0, 0, 0}, {}},
        {PAL_RGB, 5, blackWhite, {0, 0, 0}, {}}, // entries of a non-indexed palette are not read
        {PAL_BITFIELDS, 0, nullptr, {0xF800, 0x07E0, 0x001F}, {0xF800, 0x07E0, 0x001F}},
    };
    for (const Case& c : cases) {
        HPALETTE hpal = EngCreatePalette(c.mode, c.count, c.colors, c.masks[0], c.masks[1], c.masks[2]);
        ASSERT_NE(hpal, nullptr) << "mode " << c.mode;
        blackWhite[1] = 0x123456; // the engine keeps its own copy
        PaletteInfo info;
        ASSERT_TRUE(GetPaletteInfo(hpal, &info));
        EXPECT_EQ(info.mode, c.mode);
        EXPECT_EQ(info.entries, c.entries) << "mode " << c.mode;
        // Put back because the cases share this array, so a later one starts from the same
        // colours.
        blackWhite[1] = 0xFFFFFF;
        EXPECT_TRUE(EngDeletePalette(hpal));
        // The first delete ends the handle, so a second delete and the later query must both fail.
        EXPECT_FALSE(EngDeletePalette(hpal));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(GetPaletteInfo(hpal, &info));
    }
    EXPECT_EQ(LivePaletteCount(), 0u);
}

TEST(GdiPaletteTest, BadArgumentsAndHandlesFail) {
    // One entry more than the largest palette accepted; the same buffer later backs the
    // 65536-entry palette that must succeed.
    std::vector<ULONG> many(65537, 0);
    struct Bad {
        ULONG mode;
        ULONG count;
        ULONG* colors;
        FLONG red;
    };
    const Bad cases[] = {
        {PAL_INDEXED, 0, many.data(), 0},     // no entries
        {PAL_INDEXED, 2, nullptr, 0},         // entries missing
        {PAL_INDEXED, 65537, many.data(), 0}, // too many
        {0, 0, nullptr, 0},                   // no mode
        {PAL_INDEXED | PAL_BGR, 2, many.data(), 0},
        {PAL_BITFIELDS, 0, nullptr, 0}, // a zero mask
        {0x10, 0, nullptr, 0},
    };
    for (const Bad& c : cases) {
        // Cleared so that an error left by the previous case cannot satisfy the check below.
        SetLastError(0);
        // Green and blue are fixed and non-zero, so in the PAL_BITFIELDS case only the red mask is
        // zero.
        EXPECT_EQ(EngCreatePalette(c.mode, c.count, c.colors, c.red, 0x00FF00, 0x0000FF), nullptr)
            << "mode " << c.mode;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    HPALETTE full = EngCreatePalette(PAL_INDEXED, 65536, many.data(), 0, 0, 0);
    EXPECT_NE(full, nullptr);
    EXPECT_TRUE(EngDeletePalette(full));

    HBITMAP hbm = EngCreateBitmap(SIZEL{1, 1}, 0, BMF_1BPP, 0, nullptr);
    EXPECT_FALSE(EngDeletePalette(reinterpret_cast<HPALETTE>(hbm))); // a surface is not a palette
    EXPECT_FALSE(EngDeletePalette(nullptr));
    EXPECT_FALSE(EngDeletePalette(reinterpret_cast<HPALETTE>(std::uintptr_t{0x7772})));
    // Succeeds only if the refused palette delete left the bitmap alive.
    EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(hbm)));
    EXPECT_EQ(LivePaletteCount(), 0u);
}
