// The terminal-server status service: whether it serves the printer, and the copy of a printer data
// value of the server through the user-interface library's service block.
#include "settings/store/device_info.h"

#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/feature_bits.h"
#include "settings/core/paths.h"
#include "settings/core/registry_access.h"

#include <cstring>

namespace {

// Picks one terminal-server status service by feature bit, checks its registry switch and its
// library file, and reports a state of 0, 1 or 2. GetStatusServiceState runs that chain in order:
// the terminal-server test, IsStatusServiceEnabled, then the DscomConnection value from printer
// data. CopyPrinterDataValue stands apart from it, fetching one value through the caller's service
// block and writing it to the local printer as well.
constexpr WCHAR kPrinterDriverDataKey[] = u"PrinterDriverData";
constexpr WCHAR kServiceKey[] = u"Software\\KESMO\\Common Printer Driver";
constexpr WCHAR kDscomConnectionValue[] = u"DscomConnection";

// A status service: the feature bit that selects it, its switch in the registry and its library.
struct StatusService {
    std::uint32_t featureBit;
    LPCWSTR switchValue;
    LPCWSTR library;
};
// In the order they are tried.
constexpr StatusService kServices[] = {
    {7, u"VMBIDI_FLG", u"ZIVUVIRA.dll"},
    {0, u"DSCOM_FLG", u"DSCOMSV.dll"},
};

// The first entry whose bit is set wins: with bits 7 and 0 both set, the VMBIDI_FLG entry is
// returned. Null means neither bit is set.
const StatusService* ActiveService() {
    for (const StatusService& s : kServices) {
        if (FeatureBit(s.featureBit)) {
            return &s;
        }
    }
    return nullptr;
}

} // namespace

int GetStatusServiceDllPath(LPWSTR buffer, std::size_t size, SettingsContext*) {
    const StatusService* service = ActiveService();
    if (!buffer || size == 0) {
        return 0;
    }
    // Cleared before the service test, so a usable buffer holds an empty string when no service is
    // selected.
    buffer[0] = 0;
    if (!service) {
        return 0;
    }
    JoinSystemDir(buffer, size, service->library);
    return buffer[0] != 0 ? 1 : 0;
}

int IsStatusServiceEnabled(SettingsContext* context) {
    const StatusService* service = ActiveService();
    if (!service) {
        return 0;
    }
    DWORD on = 0;
    // The switch must be exactly 1; a failed read or a value such as 2 leaves the service off.
    if (!ReadHklmValue(kServiceKey, service->switchValue, reinterpret_cast<BYTE*>(&on), sizeof on) ||
        on != 1) {
        return 0;
    }
    WCHAR path[kPathChars] = {};
    return GetStatusServiceDllPath(path, kPathChars, context) && FileExists(path) ? 1 : 0;
}

int ReadDscomConnection(SettingsContext* context, DWORD* value) {
    if (!context || !value) {
        return 0;
    }
    DWORD read = 0;
    // Read into a local first, so the caller's value stays unchanged on failure.
    if (!GetPrinterDataValue(context->printer, &read, sizeof read, kDscomConnectionValue)) {
        return 0;
    }
    *value = read;
    return 1;
}

int GetStatusServiceState(SettingsContext* context) {
    if (!context || !DetectTerminalServer(context->printer) || !IsStatusServiceEnabled(context)) {
        return 0;
    }
    DWORD connection = 0;
    // 2 means the service is enabled but DscomConnection could not be read or is not 1; 0 is kept
    // for no service at all.
    return ReadDscomConnection(context, &connection) && connection == 1 ? 1 : 2;
}

int CopyPrinterDataValue(HANDLE printer, LPCWSTR valueName, DWORD* typeOut, BYTE* buffer, DWORD expectedSize,
                         DWORD* sizeOut, DWORD type, CommonDriverApi* block) {
    if (!block || !block->VMGetPrinterDataSize || !block->VMGetPrinterData || !valueName || !buffer) {
        return 0;
    }
    // Both names are written into the block itself, so each call replaces the names left by the
    // previous one.
    if (WideToAnsi(block->keyName, kPrinterDriverDataKey, kServiceNameBytes) < 0 ||
        WideToAnsi(block->valueName, valueName, kServiceNameBytes) < 0) {
        return 0;
    }
    DWORD size = 0;
    // The size must match exactly, which keeps the later memcpy within the caller's buffer: with 4
    // expected and 8 reported, the call returns 0 before allocating.
    if (block->VMGetPrinterDataSize(block->connection, block->connectionByte, block->printerName,
                                    block->keyName, block->valueName, &size) != 0 ||
        size != expectedSize || size == 0) {
        return 0;
    }
    auto* data = static_cast<BYTE*>(AllocZeroed(size));
    if (!data) {
        return 0;
    }
    int copied = 0;
    DWORD got = size;
    if (block->VMGetPrinterData(block->connection, block->connectionByte, block->printerName, block->keyName,
                                block->valueName, got, data) == 0) {
        // The local copy is kept where the user may write printer data; the fetch stands either way.
        SetPrinterDataW(printer, valueName, type, data, size);
        std::memcpy(buffer, data, size);
        // The type handed back is the caller's own argument; the service calls supply only a size
        // and the bytes.
        if (typeOut) {
            *typeOut = type;
        }
        if (sizeOut) {
            *sizeOut = size;
        }
        copied = 1;
    }
    FreeGlobal(data);
    return copied;
}
