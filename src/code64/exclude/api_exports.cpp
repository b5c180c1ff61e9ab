// The GRYNDrv exports of the settings library: thin entry points over the handles, the tables
// and the status engine.
#include "api_handles.h"
#include "devmode_calls.h"
#include "status_engine.h"

#include "gryn/gryndrv.h"
#include "settings/engine/api.h"

#include <cstring>

// Gives the settings library its C entry points. Each export hands its arguments straight to one
// function of gryn::api and returns that function's answer, keeping no state and testing nothing
// itself. C linkage keeps the names unmangled for callers that look them up, and default
// visibility exports them even in a build that hides symbols.
#define GRYN_EXPORT extern "C" __attribute__((visibility("default")))

using namespace gryn::api;

namespace {

// The devmode exports take plain void pointers without a length, so the public header and the
// library must agree on the size at build time.
static_assert(GRYNDRV_DEVMODE_BYTES == kApiDevmodeBytes);
// GRYNDrvInit reinterprets the caller's struct as the library's own, so the two declarations must
// be changed together.
static_assert(sizeof(GRYNDrvCallerInfo) == sizeof(DrvCallerInfo));
static_assert(offsetof(GRYNDrvCallerInfo, callerVersion) == offsetof(DrvCallerInfo, callerVersion));

} // namespace

GRYN_EXPORT int32_t GRYNDrvCheckAPIVer(const char* printerName) {
    return CheckApiVersion(printerName);
}

GRYN_EXPORT int32_t GRYNDrvInit(uint32_t value, const GRYNDrvCallerInfo* info) {
    // Nothing is copied: the library sees the caller's own memory, and a null info arrives as
    // null.
    return InitApi(value, reinterpret_cast<const DrvCallerInfo*>(info));
}

GRYN_EXPORT GRYNDRV_HANDLE GRYNDrvEnable(const char* printerName) {
    return EnableHandle(printerName);
}

GRYN_EXPORT int32_t GRYNDrvDisable(GRYNDRV_HANDLE handle) {
    return DisableHandle(handle);
}

GRYN_EXPORT int32_t GRYNDrvGetDevmode(GRYNDRV_HANDLE handle, int32_t flags, void* out) {
    return GetDevmode(handle, flags, out);
}

GRYN_EXPORT int32_t GRYNDrvGetDevmodeEx(GRYNDRV_HANDLE handle, int32_t flags, void* out,
                                        const void* devmode) {
    return GetDevmodeEx(handle, flags, out, devmode);
}

// No length travels with the buffer, so the caller has to size it for the id it asks about.
GRYN_EXPORT int32_t GRYNDrvGetCaps(GRYNDRV_HANDLE handle, uint32_t id, void* buffer) {
    return GetCaps(handle, id, buffer);
}

GRYN_EXPORT int32_t GRYNDrvSetStatus(GRYNDRV_HANDLE handle, uint32_t id, void* packet, uint8_t* changed,
                                     int32_t mode) {
    return SetStatus(handle, id, packet, changed, mode);
}

GRYN_EXPORT int32_t GRYNDrvGetStatus(GRYNDRV_HANDLE handle, uint32_t id, void* packet, uint32_t version) {
    return GetStatus(handle, id, packet, version);
}

GRYN_EXPORT int32_t GRYNDrvSaveQualityData(GRYNDRV_HANDLE handle) {
    return SaveQualityData(handle);
}

GRYN_EXPORT int32_t GRYNDrvRestoreQualityData(GRYNDRV_HANDLE handle) {
    return RestoreQualityData(handle);
}

GRYN_EXPORT int32_t GRYNDrvGetLastError(GRYNDRV_HANDLE handle) {
    return GetDrvLastError(handle);
}
