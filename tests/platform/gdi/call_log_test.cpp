// The call log of engine and driver calls, in the order they were made.
#include "gdi/gdi.h"
#include "gdi/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gryn::gdi;

// Checks that the call log keeps calls while it is switched on, in the order they were made and in
// a fixed text form. The test first shows that nothing is kept with the log off, then takes one
// bitmap from creation to deletion, mixing the engine's own entries with LogCall entries that
// stand for the driver's side. Expected handles are spelled with HandleName, so the list holds for
// whatever handles a run gets. Clearing empties the log but leaves it on, while ResetControls also
// turns it off.
TEST(GdiCallLogTest, EngineAndDriverCallsInOrder) {
    ResetControls();
    HDEV hdev = CreateDevice();
    HBITMAP before = EngCreateBitmap(SIZEL{1, 1}, 0, BMF_1BPP, 0, nullptr); // log off: not logged
    LogCall("DrvEnablePDEV");
    EXPECT_TRUE(CallLog().empty());

    EnableCallLog(true);
    LogCall("DrvEnableSurface");
    HBITMAP band = EngCreateBitmap(SIZEL{4960, 416}, 620, BMF_1BPP, BMF_TOPDOWN, nullptr);
    HSURF hsurf = reinterpret_cast<HSURF>(band);
    EngMarkBandingSurface(hsurf);
    EngAssociateSurface(hsurf, hdev, HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT);
    SURFOBJ* so = EngLockSurface(hsurf);
    RECTL rect{0, 0, 2, 2};
    EngEraseSurface(so, &rect, 1);
    EngUnlockSurface(so);
    HPALETTE hpal = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    EngDeletePalette(hpal);
    // A refused call is logged as well: the null handle gives surf=null and result=0.
    EngDeleteSurface(nullptr);
    LogCall("DrvDisableSurface");
    EngDeleteSurface(hsurf);

    std::string s = HandleName(hsurf);
    // The numbers follow from the calls above: hooks=0xb is 1 | 2 | 8 for the three HOOK_ flags,
    // and a row of 4960 one-bit pixels takes 620 bytes.
    std::vector<std::string> expected = {
        "DrvEnableSurface",
        "EngCreateBitmap cx=4960 cy=416 width=620 format=1 fl=0x1 bits=engine result=" + s,
        "EngMarkBandingSurface surf=" + s + " result=1",
        "EngAssociateSurface surf=" + s + " hdev=" + HandleName(hdev) + " hooks=0xb result=1",
        "EngLockSurface surf=" + s + " result=1",
        "EngEraseSurface surf=" + s + " rect=0,0,2,2 color=0x1 result=1",
        "EngUnlockSurface surf=" + s,
        "EngCreatePalette mode=0x8 colors=0 result=" + HandleName(hpal),
        "EngDeletePalette pal=" + HandleName(hpal) + " result=1",
        "EngDeleteSurface surf=null result=0",
        "DrvDisableSurface",
        "EngDeleteSurface surf=" + s + " result=1",
    };
    EXPECT_EQ(CallLog(), expected);
    EXPECT_NE(HandleName(hsurf), HandleName(hpal));

    ClearCallLog();
    EXPECT_TRUE(CallLog().empty());
    EngDeleteSurface(reinterpret_cast<HSURF>(before));
    EXPECT_EQ(CallLog().size(), 1u);
    ResetControls(); // off and empty
    LogCall("DrvDisablePDEV");
    EXPECT_TRUE(CallLog().empty());
    DeleteDevice(hdev);
}
