// The engine stand-in's controls for the host and the tests: engine devices, what the engine
// knows of its surfaces and palettes, the call log, and failure injection.
#pragma once

#include "gdi/gdi.h"

#include <string>
#include <string_view>
#include <vector>

#define GDI_EXPORT __attribute__((visibility("default")))

namespace gryn::gdi {

// ---- Engine devices ----
// Creates an engine device handle, as the engine makes one for each device state it enables
// (the host passes it to DrvEnablePDEV and DrvCompletePDEV).
GDI_EXPORT HDEV CreateDevice();
// Records the driver's device state that DrvEnablePDEV answered for the device; surfaces
// associated with the device carry it as SURFOBJ dhpdev. False for an unknown device.
GDI_EXPORT bool SetDevicePdev(HDEV hdev, DHPDEV dhpdev);
// Forgets a device; surfaces associated with it keep their handles. False for an unknown one.
GDI_EXPORT bool DeleteDevice(HDEV hdev);

// ---- What the engine knows of an object (for tests and the host) ----
struct SurfaceInfo {
    USHORT type = 0;  // STYPE_BITMAP or STYPE_DEVICE
    ULONG format = 0; // BMF_*
    SIZEL size{};
    HDEV hdev = nullptr;     // as associated (null before EngAssociateSurface)
    FLONG hooks = 0;         // as associated
    bool banding = false;    // EngMarkBandingSurface was called
    bool callerBits = false; // the bits are the caller's memory
    int locks = 0;           // EngLockSurface calls not yet unlocked
};
// False for an unknown or deleted surface.
GDI_EXPORT bool GetSurfaceInfo(HSURF hsurf, SurfaceInfo* info);
struct PaletteInfo {
    ULONG mode = 0;             // PAL_*
    std::vector<ULONG> entries; // PAL_INDEXED: the entries; PAL_BITFIELDS: the three masks
};
// False for an unknown or deleted palette.
GDI_EXPORT bool GetPaletteInfo(HPALETTE hpal, PaletteInfo* info);
// The count of live surfaces and palettes (to find leaks of a driver).
GDI_EXPORT size_t LiveSurfaceCount();
GDI_EXPORT size_t LivePaletteCount();

// ---- Call log ----
// An ordered log of the engine's services and of the driver's entry points, one entry a call:
// the name, then its key arguments as " name=value" (numbers decimal, flags 0x hexadecimal,
// handles as h<serial> of the object, so logs compare between runs). The engine appends its own
// calls while the log is on; the host appends each Drv* call it makes. Off at start.
GDI_EXPORT void EnableCallLog(bool on);
// Appends an entry (while the log is on), e.g. "DrvEnableSurface".
GDI_EXPORT void LogCall(std::string_view entry);
GDI_EXPORT std::vector<std::string> CallLog();
GDI_EXPORT void ClearCallLog();
// The name under which the log shows a handle ("h7"; "null" for a null handle).
GDI_EXPORT std::string HandleName(const void* handle);

// ---- Failure injection ----
// Bitmaps whose bits would take more than maxBytes fail (EngCreateBitmap answers null with
// ERROR_NOT_ENOUGH_MEMORY); 0 removes the limit. Process-wide. (The Nth GlobalAlloc is failed by
// GrynFailGlobalAllocAt of the platform.)
GDI_EXPORT void SetBitmapByteLimit(size_t maxBytes);

// Clears every control above: the log (and turns it off) and the byte limit. Objects stay.
GDI_EXPORT void ResetControls();

} // namespace gryn::gdi
