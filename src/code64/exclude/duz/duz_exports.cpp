// The Duz exports of the settings library: entry points with C linkage over the Duz interface.
#include "duz/duz_interface.h"

#include "gryn/gryndrv.h"

// Gives the functions of gryn::duz unmangled, visible names so that other programs can find them
// in the library. Each export passes its arguments straight on and, where there is a result,
// returns it unchanged; only handles are converted, between the public type and an untyped
// pointer. Argument checks are therefore left to the interface behind them.
#define GRYN_EXPORT extern "C" __attribute__((visibility("default")))

using namespace gryn::duz;

namespace {

// Callers size their buffers by the public constant, so the build stops if it drifts from the size
// used inside.
static_assert(GRYNDUZ_DEVMODE_BYTES == kAnsiDevmodeBytes);

// The inverse of the cast in DuzGetExclusive; it does not look at what the handle points to.
void* Address(GRYNDUZ_HANDLE handle) {
    return static_cast<void*>(handle);
}

} // namespace

GRYN_EXPORT int32_t DuzGetIniFileName(const char* printerName, int32_t size, char* buffer, int32_t* needed) {
    return GetIniFileName(printerName, size, buffer, needed);
}

GRYN_EXPORT int32_t DuzGetDriverDevmode(const char* printerName, int32_t flags, int32_t size, void* buffer,
                                        int32_t* needed) {
    return GetDriverDevmode(printerName, flags, size, buffer, needed);
}

GRYN_EXPORT GRYNDUZ_HANDLE DuzGetExclusive(const char* printerName) {
    // The pointer itself serves as the handle, so a null result reaches the caller as a null
    // handle.
    return reinterpret_cast<GRYNDUZ_HANDLE>(GetExclusive(printerName));
}

// Takes a handle obtained from DuzGetExclusive and reports no result.
GRYN_EXPORT void DuzFreeExclusive(GRYNDUZ_HANDLE handle) {
    FreeExclusive(Address(handle));
}

GRYN_EXPORT int32_t DuzGetPrinterOption(GRYNDUZ_HANDLE handle, const char* key, int32_t size, char* buffer,
                                        int32_t* needed) {
    return GetPrinterOption(Address(handle), key, size, buffer, needed);
}

GRYN_EXPORT int32_t DuzGetPrinterValue(GRYNDUZ_HANDLE handle, const char* key, int32_t size, char* buffer,
                                       int32_t* needed) {
    return GetPrinterValue(Address(handle), key, size, buffer, needed);
}

GRYN_EXPORT int32_t DuzGetWaterMarkList(GRYNDUZ_HANDLE handle, int32_t kind, int32_t size, char* buffer,
                                        int32_t* needed) {
    return GetWaterMarkList(Address(handle), kind, size, buffer, needed);
}

GRYN_EXPORT int32_t DuzSetCommandBase(GRYNDUZ_HANDLE handle, const char* block, int32_t* needed) {
    return SetCommandBase(Address(handle), block, needed);
}

GRYN_EXPORT int32_t DuzGetCommandBase(GRYNDUZ_HANDLE handle, int32_t size, char* buffer, int32_t* needed) {
    return GetCommandBase(Address(handle), size, buffer, needed);
}

GRYN_EXPORT int32_t DuzUpdateCommand(GRYNDUZ_HANDLE handle, const char* request, int32_t* needed) {
    return UpdateCommand(Address(handle), request, needed);
}

GRYN_EXPORT int32_t DuzGetCommandChange(GRYNDUZ_HANDLE handle, int32_t size, char* buffer, int32_t* needed) {
    return GetCommandChange(Address(handle), size, buffer, needed);
}

// allowedOnly travels as a plain 32-bit integer, which keeps the signature usable from C.
GRYN_EXPORT int32_t DuzGetCommandValue(GRYNDUZ_HANDLE handle, const char* key, int32_t allowedOnly,
                                       int32_t size, char* buffer, int32_t* needed) {
    return GetCommandValue(Address(handle), key, allowedOnly, size, buffer, needed);
}
