// The GRYNDrv exports of the settings library: thin entry points over the handles, the tables
// and the status engine.
#include "api_handles.h"
#include "status_engine.h"

#include "gryn/gryndrv.h"
#include "settings/engine/api.h"

#include <cstring>

#define GRYN_EXPORT extern "C" __attribute__((visibility("default")))

using namespace gryn::api;

namespace {

constexpr std::int32_t kDevmodeBytes = GRYNDRV_DEVMODE_BYTES;
static_assert(sizeof(GRYNDrvCallerInfo) == sizeof(DrvCallerInfo));
static_assert(offsetof(GRYNDrvCallerInfo, callerVersion) == offsetof(DrvCallerInfo, callerVersion));

// The devmode of the handle's settings as it stands, copied out; -1 (code 100) when the printer
// cannot be opened. The requests' building steps join with the devmode calls.
std::int32_t CopyDevmodeOut(ApiHandle* record, std::int32_t flags, void* out) {
    const CallPrinter printer(record, 0);
    if (!printer.Opened()) {
        SetDrvLastError(record->id, DrvError::kInternal);
        return -1;
    }
    if ((flags & (GRYNDRV_DEVMODE_DEFAULTS | GRYNDRV_DEVMODE_NEW | GRYNDRV_DEVMODE_REFRESH)) == 0) {
        SetDrvLastError(record->id, DrvError::kNoRequestFlag);
        return -1;
    }
    if (flags & (GRYNDRV_DEVMODE_DEFAULTS | GRYNDRV_DEVMODE_NEW)) {
        SetDrvLastError(record->id, DrvError::kNone);
    }
    const BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(record->context));
    if (!devmode) {
        SetDrvLastError(record->id, DrvError::kInternal);
        return -1;
    }
    if (out) {
        std::memcpy(out, devmode, kDevmodeBytes);
    }
    return kDevmodeBytes;
}

} // namespace

GRYN_EXPORT int32_t GRYNDrvCheckAPIVer(const char* printerName) {
    return CheckApiVersion(printerName);
}

GRYN_EXPORT int32_t GRYNDrvInit(uint32_t value, const GRYNDrvCallerInfo* info) {
    return InitApi(value, reinterpret_cast<const DrvCallerInfo*>(info));
}

GRYN_EXPORT GRYNDRV_HANDLE GRYNDrvEnable(const char* printerName) {
    return EnableHandle(printerName);
}

GRYN_EXPORT int32_t GRYNDrvDisable(GRYNDRV_HANDLE handle) {
    return DisableHandle(handle);
}

GRYN_EXPORT int32_t GRYNDrvGetDevmode(GRYNDRV_HANDLE handle, int32_t flags, void* out) {
    ApiHandle* record = FindHandle(handle);
    return record ? CopyDevmodeOut(record, flags, out) : -1;
}

GRYN_EXPORT int32_t GRYNDrvGetDevmodeEx(GRYNDRV_HANDLE handle, int32_t flags, void* out,
                                        const void* devmode) {
    if (flags & (GRYNDRV_DEVMODE_DEFAULTS | GRYNDRV_DEVMODE_NEW | GRYNDRV_DEVMODE_REFRESH)) {
        return GRYNDrvGetDevmode(handle, flags, out);
    }
    ApiHandle* record = FindHandle(handle);
    if (!record) {
        return -1;
    }
    if (flags == GRYNDRV_DEVMODE_MERGE && !devmode) {
        SetDrvLastError(handle, DrvError::kNoPointer);
        return -1;
    }
    // The merge of a caller's devmode joins with the devmode calls; until then it is refused as a
    // request the driver does not know.
    SetDrvLastError(handle, DrvError::kNoRequestFlag);
    return -1;
}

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
    ApiHandle* record = FindHandle(handle);
    if (!record || !record->qualityCopy) {
        return 0;
    }
    CopySettingsImage(record->qualityCopy, GetSettingsImage(record->context));
    return 1;
}

GRYN_EXPORT int32_t GRYNDrvRestoreQualityData(GRYNDRV_HANDLE handle) {
    // The field-by-field restore of the quality settings joins with the devmode calls; until then
    // the call answers as for a handle without a quality copy.
    (void)handle;
    return 0;
}

GRYN_EXPORT int32_t GRYNDrvGetLastError(GRYNDRV_HANDLE handle) {
    return GetDrvLastError(handle);
}
