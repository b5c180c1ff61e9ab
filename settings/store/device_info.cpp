// Reloads of the stored settings into a context and the copy of a printer data value from the
// terminal-server status service.
#include "settings/store/device_info.h"

#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/store/persistent_settings.h"
#include "settings/store/stored_settings_seams.h"

#include <cstring>

namespace {
// Name of the key on the server; CopyPrinterDataValue converts it anew for each fetch.
constexpr WCHAR kPrinterDriverDataKey[] = u"PrinterDriverData";
} // namespace

int LoadPersistentSettingsClass(HANDLE printer, SettingsContext* context, int area, int mode) {
    return LoadPersistentSettings(printer, context, area, static_cast<std::uint32_t>(mode), nullptr);
}

// The answers of the loads are dropped, so the 1 does not say that anything was loaded; a caller
// that needs the outcome has to call LoadPersistentSettingsClass itself.
int ReloadPersistentSettings(HANDLE printer, int kind, SettingsContext* context) {
    StoredSettingsSeams& seams = GetStoredSettingsSeams();
    switch (kind) {
    case kReloadAll:
        LoadPersistentSettingsClass(printer, context, kPersistAllAreas, 0);
        seams.loadPrinterFonts(printer, context);
        break;
    case kReloadAreas3And1:
        LoadPersistentSettingsClass(printer, context, kArea3, 0);
        LoadPersistentSettingsClass(printer, context, kAreaDevmode, 0);
        break;
    case kReloadArea2:
        LoadPersistentSettingsClass(printer, context, kArea2, 0);
        seams.loadPrinterFonts(printer, context);
        break;
    default:
        break;
    }
    return 1;
}

int RefreshAfterDeviceQuery(SettingsContext* context) {
    if (!context) {
        return 1;
    }
    // The reload comes first, so the device refresh below works on a context that already went
    // through loading its stored settings.
    ReloadPersistentSettings(context->printer, kReloadAll, context);
    // The device-query results remembered in the common INI come back in a later step.
    GetStoredSettingsSeams().refreshDeviceInformation(context);
    return 1;
}

// The service is never asked for the value's type: typeOut merely gets the caller's own type back.
// typeOut and sizeOut may be null, and both stay unwritten when the answer is 0.
int CopyPrinterDataValue(HANDLE printer, LPCWSTR valueName, DWORD* typeOut, BYTE* buffer, DWORD expectedSize,
                         DWORD* sizeOut, DWORD type, CommonDriverApi* block) {
    if (!block || !block->VMGetPrinterDataSize || !block->VMGetPrinterData || !valueName || !buffer) {
        return 0;
    }
    // Both names overwrite what an earlier fetch left in the block, and the two service calls
    // below read them from there, so fetches that share a block must not overlap.
    if (WideToAnsi(block->keyName, kPrinterDriverDataKey, kServiceNameBytes) < 0 ||
        WideToAnsi(block->valueName, valueName, kServiceNameBytes) < 0) {
        return 0;
    }
    DWORD size = 0;
    // The size is settled before anything is allocated or copied, which keeps the later copy
    // within the caller's buffer. With 68 expected, an answer of 72 ends here; a size of 0 is
    // refused even when 0 was expected.
    if (block->VMGetPrinterDataSize(block->connection, block->connectionByte, block->printerName,
                                    block->keyName, block->valueName, &size) != 0 ||
        size != expectedSize || size == 0) {
        return 0;
    }
    // The bytes land in a block of their own, so the caller's buffer is untouched when the second
    // service call fails.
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
