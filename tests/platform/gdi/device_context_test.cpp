// Device contexts of engine devices: an application's escapes reach the driver's DrvEscape.
#include "gdi/gdi.h"
#include "gdi/host.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gryn::gdi::CallLog;
using gryn::gdi::CreateDeviceContext;
using gryn::gdi::EnableCallLog;

namespace {

// Records what a driver's escape entry point receives, to be compared with what the application
// passed. ExtEscape on a device context goes through the device's function table to TestEscape,
// which appends its arguments to the global g_escapeCalls and answers a fixed 7. The test clears
// that list first, makes one good call, then takes away the entry point, the device and the
// context in turn. The list must still hold one record after the first two.
struct EscapeCall {
    SURFOBJ* surface;
    ULONG escape;
    ULONG inputBytes;
    const void* input;
    ULONG outputBytes;
    void* output;
};
std::vector<EscapeCall> g_escapeCalls;

ULONG TestEscape(SURFOBJ* surface, ULONG escape, ULONG inputBytes, void* input, ULONG outputBytes,
                 void* output) {
    g_escapeCalls.push_back({surface, escape, inputBytes, input, outputBytes, output});
    return 7;
}

} // namespace

// An application's escape on a device context reaches the driver's DrvEscape with the device's
// surface, locked for the call; without the device or the entry point it answers 0.
TEST(GdiDeviceContextTest, EscapesReachTheDriverWithTheLockedSurface) {
    gryn::gdi::ResetControls();
    g_escapeCalls.clear();
    HDEV hdev = gryn::gdi::CreateDevice();
    // The table stores untyped PFN pointers, so the compiler cannot check the signature:
    // TestEscape has to match the parameters of DrvEscape itself.
    DRVFN fn{INDEX_DrvEscape, reinterpret_cast<PFN>(reinterpret_cast<void*>(&TestEscape))};
    DRVENABLEDATA data{DDI_DRIVER_VERSION_NT5, 1, &fn};
    ASSERT_TRUE(gryn::gdi::SetDeviceDriverFunctions(hdev, &data));
    HSURF surface = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
    HDC dc = CreateDeviceContext(hdev, surface);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(CreateDeviceContext(nullptr, surface), nullptr);

    const char input[3] = {1, 2, 3};
    char output[4] = {};
    EnableCallLog(true);
    EXPECT_EQ(ExtEscape(dc, 122, 3, input, 4, output), 7);
    EnableCallLog(false);
    ASSERT_EQ(g_escapeCalls.size(), 1u);
    const EscapeCall& call = g_escapeCalls[0];
    EXPECT_EQ(call.escape, 122u);
    EXPECT_EQ(call.inputBytes, 3u);
    EXPECT_EQ(call.input, input);
    EXPECT_EQ(call.outputBytes, 4u);
    EXPECT_EQ(call.output, output);
    ASSERT_NE(call.surface, nullptr);
    EXPECT_EQ(call.surface->hsurf, surface);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"DrvEscape iEsc=122"});
    gryn::gdi::SurfaceInfo info;
    ASSERT_TRUE(gryn::gdi::GetSurfaceInfo(surface, &info));
    EXPECT_EQ(info.locks, 0) << "unlocked after the call";

    // A negative input size answers 0 without reaching the driver, as the unchanged record count
    // below confirms.
    EXPECT_EQ(ExtEscape(dc, 122, -1, input, 0, nullptr), 0);
    DRVENABLEDATA none{DDI_DRIVER_VERSION_NT5, 0, nullptr};
    // A table of no functions replaces the earlier one, so the device lives on without its
    // DrvEscape.
    ASSERT_TRUE(gryn::gdi::SetDeviceDriverFunctions(hdev, &none));
    EXPECT_EQ(ExtEscape(dc, 122, 3, input, 0, nullptr), 0) << "no DrvEscape";
    ASSERT_TRUE(gryn::gdi::DeleteDevice(hdev));
    EXPECT_EQ(ExtEscape(dc, 122, 3, input, 0, nullptr), 0) << "the device is gone";
    EXPECT_EQ(g_escapeCalls.size(), 1u);
    EXPECT_TRUE(DeleteDC(dc));
    // The handle is dead after the first deletion: a second one fails, and an escape on it sets
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(ExtEscape(dc, 122, 3, input, 0, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EngDeleteSurface(surface);
}
