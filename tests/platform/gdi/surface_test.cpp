// Engine surfaces: bitmaps of every format in both row orders, caller memory, erasing, device
// surfaces, locks, deletion, bad handles and the bitmap byte limit.
#include "gdi/gdi.h"
#include "gdi/host.h"
#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace gryn::gdi;

namespace {

std::string Hex(const BYTE* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string Rep(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += text;
    }
    return out;
}

HSURF Surf(HBITMAP hbm) {
    return reinterpret_cast<HSURF>(hbm);
}

// Bitmaps are 13 x 5. Erasing pixels 1..3 of rows 1..2 with the colour gives those rows the
// packed bytes `row`; the other rows, and every byte past the packed row, stay zero.
constexpr SIZEL kSize{13, 5};
const RECTL kEraseRect{1, 1, 4, 3};
struct FormatCase {
    ULONG format;
    LONG packed;  // bytes of a packed row
    LONG rounded; // rounded up to 4 bytes
    ULONG color;  // bits above the pixel's size are not used
    std::string row;
};
const std::vector<FormatCase>& Formats() {
    static const std::vector<FormatCase> cases = {
        {BMF_1BPP, 2, 4, 0xFF01, "7000"},
        {BMF_4BPP, 7, 8, 0xF0A, "0aaa" + Rep("00", 5)},
        {BMF_8BPP, 13, 16, 0xAB5C, "00" + Rep("5c", 3) + Rep("00", 9)},
        {BMF_16BPP, 26, 28, 0xFFFF1234, "0000" + Rep("3412", 3) + Rep("0000", 9)},
        {BMF_24BPP, 39, 40, 0xFF112233, "000000" + Rep("332211", 3) + Rep("000000", 9)},
        {BMF_32BPP, 52, 52, 0x11223344, "00000000" + Rep("44332211", 3) + Rep("00000000", 9)},
    };
    return cases;
}

// Row y (0 the top) of the bitmap as it lies in memory: top-down bitmaps start with row 0,
// bottom-up bitmaps with the last row.
const BYTE* MemoryRow(const SURFOBJ& so, LONG stride, bool topDown, LONG y) {
    LONG index = topDown ? y : so.sizlBitmap.cy - 1 - y;
    return static_cast<const BYTE*>(so.pvBits) + static_cast<size_t>(index) * stride;
}

// Checks layout and erasing of a locked bitmap whose rows are `stride` bytes apart in memory.
void CheckBitmap(const FormatCase& c, const SURFOBJ& so, LONG stride, bool topDown) {
    EXPECT_EQ(so.iType, STYPE_BITMAP);
    EXPECT_EQ(so.iBitmapFormat, c.format);
    EXPECT_EQ(so.sizlBitmap.cx, kSize.cx);
    EXPECT_EQ(so.sizlBitmap.cy, kSize.cy);
    EXPECT_EQ(so.cjBits, static_cast<ULONG>(stride * kSize.cy));
    EXPECT_EQ(so.fjBitmap, topDown ? BMF_TOPDOWN : 0u);
    EXPECT_EQ(so.lDelta, topDown ? stride : -stride);
    EXPECT_EQ(so.pvScan0, MemoryRow(so, stride, topDown, 0));
    EXPECT_EQ(so.dhsurf, nullptr);

    RECTL rect = kEraseRect;
    ASSERT_TRUE(EngEraseSurface(const_cast<SURFOBJ*>(&so), &rect, c.color));
    for (LONG y = 0; y < kSize.cy; ++y) {
        std::string expected = (y == 1 || y == 2) ? c.row : Rep("00", c.packed);
        const BYTE* row = MemoryRow(so, stride, topDown, y);
        EXPECT_EQ(Hex(row, c.packed), expected) << "row " << y;
        EXPECT_EQ(Hex(row + c.packed, stride - c.packed), Rep("00", stride - c.packed))
            << "padding of row " << y;
    }
}

TEST(GdiBitmapTest, EngineMemoryInEveryFormatAndRowOrder) {
    for (const FormatCase& c : Formats()) {
        for (bool topDown : {true, false}) {
            SCOPED_TRACE("format " + std::to_string(c.format) + (topDown ? " top-down" : " bottom-up"));
            // The engine rounds rows to 4 bytes and does not take the caller's width.
            HBITMAP hbm = EngCreateBitmap(kSize, 1, c.format, topDown ? BMF_TOPDOWN : 0, nullptr);
            ASSERT_NE(hbm, nullptr);
            SURFOBJ* so = EngLockSurface(Surf(hbm));
            ASSERT_NE(so, nullptr);
            EXPECT_EQ(so->hsurf, Surf(hbm));
            CheckBitmap(c, *so, c.rounded, topDown);
            SurfaceInfo info;
            ASSERT_TRUE(GetSurfaceInfo(Surf(hbm), &info));
            EXPECT_FALSE(info.callerBits);
            EXPECT_EQ(info.locks, 1);
            EngUnlockSurface(so);
            EXPECT_TRUE(EngDeleteSurface(Surf(hbm)));
        }
    }
    EXPECT_EQ(LiveSurfaceCount(), 0u);
}

TEST(GdiBitmapTest, CallerMemoryKeepsTheCallersWidthAndStaysTheCallers) {
    for (const FormatCase& c : Formats()) {
        for (bool topDown : {true, false}) {
            SCOPED_TRACE("format " + std::to_string(c.format) + (topDown ? " top-down" : " bottom-up"));
            LONG width = c.packed + 5; // any width that holds a packed row, used as it is
            std::vector<BYTE> memory(static_cast<size_t>(width * kSize.cy), 0);
            HBITMAP hbm = EngCreateBitmap(kSize, width, c.format, topDown ? BMF_TOPDOWN : 0, memory.data());
            ASSERT_NE(hbm, nullptr);
            SURFOBJ* so = EngLockSurface(Surf(hbm));
            ASSERT_NE(so, nullptr);
            EXPECT_EQ(so->pvBits, memory.data());
            CheckBitmap(c, *so, width, topDown);
            SurfaceInfo info;
            ASSERT_TRUE(GetSurfaceInfo(Surf(hbm), &info));
            EXPECT_TRUE(info.callerBits);
            EngUnlockSurface(so);
            EXPECT_TRUE(EngDeleteSurface(Surf(hbm))); // the memory stays the caller's
            memory[0] = 1;
            // A width that does not hold a packed row is refused.
            EXPECT_EQ(EngCreateBitmap(kSize, c.packed - 1, c.format, 0, memory.data()), nullptr);
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
    }
}

TEST(GdiBitmapTest, EraseClipsToTheBitmapAndLeavesPaddingAlone) {
    for (const FormatCase& c : Formats()) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        HBITMAP hbm = EngCreateBitmap(kSize, 0, c.format, BMF_TOPDOWN, nullptr);
        SURFOBJ* so = EngLockSurface(Surf(hbm));
        ASSERT_NE(so, nullptr);
        RECTL all{-100, -100, 1000, 1000};
        ASSERT_TRUE(EngEraseSurface(so, &all, 0xFFFFFFFF));
        // Every pixel set, nothing past the last pixel of a row (1 and 4 bits per pixel end
        // inside a byte).
        std::string full = c.format == BMF_1BPP   ? "fff8"
                           : c.format == BMF_4BPP ? "fffffffffffff0"
                                                  : Rep("ff", c.packed);
        for (LONG y = 0; y < kSize.cy; ++y) {
            const BYTE* row = MemoryRow(*so, c.rounded, true, y);
            EXPECT_EQ(Hex(row, c.rounded), full + Rep("00", c.rounded - c.packed)) << "row " << y;
        }
        // An empty or inverted rectangle draws nothing; no rectangle is refused.
        RECTL inverted{5, 3, 2, 1};
        ASSERT_TRUE(EngEraseSurface(so, &inverted, 0));
        EXPECT_EQ(Hex(MemoryRow(*so, c.rounded, true, 2), c.packed), full);
        EXPECT_FALSE(EngEraseSurface(so, nullptr, 0));
        EngUnlockSurface(so);
        EngDeleteSurface(Surf(hbm));
    }
}

TEST(GdiBitmapTest, BadArgumentsAreRefused) {
    struct Bad {
        SIZEL size;
        LONG width;
        ULONG format;
        bool callerBits;
    };
    const Bad cases[] = {
        {{13, 5}, 0, 0, false},                          // no format
        {{13, 5}, 0, 7, false},                          // a compressed format
        {{0, 5}, 0, BMF_8BPP, false},                    // empty
        {{13, -1}, 0, BMF_8BPP, false},                  // negative height
        {{13, 5}, 0, BMF_8BPP, true},                    // caller memory without a width
        {{13, 5}, -16, BMF_8BPP, true},                  // negative width
        {{0x7FFFFFFF, 0x7FFFFFFF}, 0, BMF_32BPP, false}, // bits beyond 32 bits of size
        {{0x7FFFFFFF, 1}, 0, BMF_32BPP, false},          // a row beyond 31 bits
    };
    BYTE memory[64] = {};
    for (const Bad& c : cases) {
        SetLastError(0);
        EXPECT_EQ(EngCreateBitmap(c.size, c.width, c.format, 0, c.callerBits ? memory : nullptr), nullptr)
            << c.size.cx << "x" << c.size.cy << " format " << c.format;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(LiveSurfaceCount(), 0u);
}

TEST(GdiSurfaceTest, DeviceSurfaceAssociatedWithADevice) {
    int driverState = 0;
    int driverSurface = 0;
    HSURF hsurf =
        EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&driverSurface), SIZEL{4960, 7016}, BMF_24BPP);
    ASSERT_NE(hsurf, nullptr);
    HDEV hdev = CreateDevice();
    ASSERT_NE(hdev, nullptr);
    ASSERT_TRUE(SetDevicePdev(hdev, reinterpret_cast<DHPDEV>(&driverState)));

    EXPECT_FALSE(
        EngAssociateSurface(hsurf, reinterpret_cast<HDEV>(&driverState), HOOK_BITBLT)); // not a device
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(EngAssociateSurface(nullptr, hdev, HOOK_BITBLT));
    ASSERT_TRUE(EngAssociateSurface(hsurf, hdev, 0x24EB));
    ASSERT_TRUE(EngMarkBandingSurface(hsurf));

    SURFOBJ* so = EngLockSurface(hsurf);
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->iType, STYPE_DEVICE);
    EXPECT_EQ(so->iBitmapFormat, BMF_24BPP);
    EXPECT_EQ(so->dhsurf, reinterpret_cast<DHSURF>(&driverSurface));
    EXPECT_EQ(so->dhpdev, reinterpret_cast<DHPDEV>(&driverState));
    EXPECT_EQ(so->hdev, hdev);
    EXPECT_EQ(so->sizlBitmap.cx, 4960);
    EXPECT_EQ(so->sizlBitmap.cy, 7016);
    EXPECT_EQ(so->pvBits, nullptr);
    EXPECT_EQ(so->pvScan0, nullptr);
    EXPECT_EQ(so->cjBits, 0u);
    RECTL rect{0, 0, 1, 1};
    EXPECT_FALSE(EngEraseSurface(so, &rect, 0)); // no bits to erase
    SurfaceInfo info;
    ASSERT_TRUE(GetSurfaceInfo(hsurf, &info));
    EXPECT_EQ(info.type, STYPE_DEVICE);
    EXPECT_EQ(info.hdev, hdev);
    EXPECT_EQ(info.hooks, 0x24EBu);
    EXPECT_TRUE(info.banding);
    EngUnlockSurface(so);
    EXPECT_TRUE(EngDeleteSurface(hsurf));
    EXPECT_TRUE(DeleteDevice(hdev));
    EXPECT_FALSE(DeleteDevice(hdev));
    EXPECT_FALSE(SetDevicePdev(hdev, nullptr));

    // Bad sizes and formats.
    EXPECT_EQ(EngCreateDeviceSurface(nullptr, SIZEL{0, 10}, BMF_24BPP), nullptr);
    EXPECT_EQ(EngCreateDeviceSurface(nullptr, SIZEL{10, 10}, 9), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(GdiSurfaceTest, LocksNestAndBadOrDeletedHandlesFailSafely) {
    HBITMAP hbm = EngCreateBitmap(kSize, 0, BMF_8BPP, 0, nullptr);
    HSURF hsurf = Surf(hbm);
    SURFOBJ* first = EngLockSurface(hsurf);
    SURFOBJ* second = EngLockSurface(hsurf);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    SurfaceInfo info;
    ASSERT_TRUE(GetSurfaceInfo(hsurf, &info));
    EXPECT_EQ(info.locks, 2);
    // A locked surface is not deleted.
    EXPECT_FALSE(EngDeleteSurface(hsurf));
    EngUnlockSurface(first);
    EXPECT_FALSE(EngDeleteSurface(hsurf));
    EngUnlockSurface(second);
    EngUnlockSurface(second); // one unlock too many is ignored
    ASSERT_TRUE(GetSurfaceInfo(hsurf, &info));
    EXPECT_EQ(info.locks, 0);
    RECTL rect{0, 0, 1, 1};
    EXPECT_FALSE(EngEraseSurface(first, &rect, 1)); // no longer locked
    EXPECT_TRUE(EngDeleteSurface(hsurf));

    // A deleted handle, a palette, a made-up value and null: failures, no crash.
    HPALETTE hpal = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    SURFOBJ fake{};
    for (HSURF bad :
         {hsurf, reinterpret_cast<HSURF>(hpal), reinterpret_cast<HSURF>(std::uintptr_t{0x12345671}),
          reinterpret_cast<HSURF>(&fake), HSURF{}}) {
        SetLastError(0);
        EXPECT_EQ(EngLockSurface(bad), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(EngDeleteSurface(bad));
        EXPECT_FALSE(EngAssociateSurface(bad, nullptr, 0));
        EXPECT_FALSE(EngMarkBandingSurface(bad));
        EXPECT_FALSE(GetSurfaceInfo(bad, &info));
    }
    EngUnlockSurface(first); // a deleted surface's SURFOBJ
    EngUnlockSurface(&fake);
    EngUnlockSurface(nullptr);
    EXPECT_FALSE(EngEraseSurface(&fake, &rect, 0));
    EXPECT_FALSE(EngEraseSurface(nullptr, &rect, 0));
    EXPECT_TRUE(EngDeletePalette(hpal));
    EXPECT_EQ(LiveSurfaceCount(), 0u);
}

TEST(GdiSurfaceTest, BitmapsAboveTheByteLimitFail) {
    // 13 x 5 in 24 bits: rows of 40 bytes, 200 bytes of bits.
    SetBitmapByteLimit(200);
    HBITMAP fits = EngCreateBitmap(kSize, 0, BMF_24BPP, 0, nullptr);
    EXPECT_NE(fits, nullptr);
    SetBitmapByteLimit(199);
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap(kSize, 0, BMF_24BPP, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    std::vector<BYTE> memory(41 * 5);
    EXPECT_EQ(EngCreateBitmap(kSize, 41, BMF_24BPP, 0, memory.data()), nullptr);    // caller memory too
    HSURF device = EngCreateDeviceSurface(nullptr, SIZEL{10000, 10000}, BMF_24BPP); // no bits
    EXPECT_NE(device, nullptr);
    SetBitmapByteLimit(0);
    HBITMAP big = EngCreateBitmap(SIZEL{1000, 1000}, 0, BMF_24BPP, 0, nullptr);
    EXPECT_NE(big, nullptr);
    EngDeleteSurface(Surf(fits));
    EngDeleteSurface(Surf(big));
    EngDeleteSurface(device);
}

TEST(GdiSurfaceTest, ThreadsCreateDrawAndDeleteTheirOwnBitmaps) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 100; ++i) {
                HBITMAP hbm = EngCreateBitmap(SIZEL{8, 8}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
                SURFOBJ* so = EngLockSurface(Surf(hbm));
                RECTL rect{0, 0, 8, 8};
                bool ok = so && EngEraseSurface(so, &rect, static_cast<ULONG>(t + 1)) &&
                          static_cast<BYTE*>(so->pvScan0)[63] == t + 1;
                EngUnlockSurface(so);
                ok = EngDeleteSurface(Surf(hbm)) && ok;
                failures[t] += ok ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    EXPECT_EQ(LiveSurfaceCount(), 0u);
}

} // namespace
