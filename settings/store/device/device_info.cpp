// Reloads of the stored settings into a context, the device information flags in printer data,
// the promotion of the device information from the common INI into printer data, and the copy of
// another printer's device information.
#include "settings/store/device/device_info.h"

#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"
#include "settings/store/device/device_items.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/core/printer_data.h"
#include "settings/core/registry_access.h"
#include "settings/store/device/printer_fonts.h"

#include <string>

namespace {

constexpr WCHAR kBidiFlagValue[] = u"BidiFlag";
constexpr WCHAR kBidiFuncValue[] = u"BidiFunc";
constexpr WCHAR kPresetRefreshValue[] = u"PresetRefresh";
constexpr DWORD kFlagBytes = 4;

// Writes the context's device items that live in printer data, under the global mutex as every
// save of stored settings; true when every write succeeded.
bool WriteDeviceItemsToPrinterData(SettingsContext* context) {
    FieldDictionary* dictionary = context->dictionary;
    if (!dictionary || !dictionary->rows) {
        return false;
    }
    EnterGlobalMutex(context);
    bool complete = true;
    for (int i = 0; i < dictionary->count; ++i) {
        FieldDescriptor* row = &dictionary->rows[i];
        if (IsDeviceItem(row) && row->storageClass == kStoredPrinterData && row->key) {
            complete = WriteFieldToPrinterData(context->printer, context, row) && complete;
        }
    }
    LeaveGlobalMutex(context);
    return complete;
}

// Moves the device information that the context has just read from the common INI into printer
// data; true when all of it was written.
bool PromoteDeviceInformation(SettingsContext* context) {
    if (!WriteDeviceItemsToPrinterData(context)) {
        return false;
    }
    const int func = SetBidiFuncData(context->printer, GetWorkField722(context));
    return SetBidiFlagData(context->printer, 1) && func;
}

} // namespace

int LoadPersistentSettingsClass(HANDLE printer, SettingsContext* context, PersistArea area,
                                PersistFlags mode) {
    return LoadPersistentSettings(printer, context, area, mode, nullptr);
}

int ReloadPersistentSettings(HANDLE printer, ReloadKind kind, SettingsContext* context) {
    switch (kind) {
    case ReloadKind::kAll:
        LoadPersistentSettingsClass(printer, context, PersistArea::kAll, PersistFlags::kNone);
        LoadPrinterFonts(printer, context);
        break;
    case ReloadKind::kAreas3And1:
        LoadPersistentSettingsClass(printer, context, PersistArea::kWork, PersistFlags::kNone);
        LoadPersistentSettingsClass(printer, context, PersistArea::kDevmode, PersistFlags::kNone);
        break;
    case ReloadKind::kArea2:
        LoadPersistentSettingsClass(printer, context, PersistArea::kDevice, PersistFlags::kNone);
        LoadPrinterFonts(printer, context);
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
    ReloadPersistentSettings(context->printer, ReloadKind::kAll, context);
    RefreshDeviceInformation(context);
    return 1;
}

void RefreshDeviceInformation(SettingsContext* context) {
    if (!context || !context->image || GetWorkField714(context) == 1 || !IsBidiFlagSet(context)) {
        return;
    }
    const int read = ReloadBidiSettings(context);
    if (!MayWritePrinterData(context)) {
        return;
    }
    // A section that cannot be read (another driver's header, a damaged file) is of no use to
    // anyone and goes; a read one goes only once its content is safe in printer data.
    if (!read || PromoteDeviceInformation(context)) {
        ClearBidiIniSection(context);
    }
}

int RememberDeviceQueryResults(SettingsContext* context) {
    if (!context || !context->image) {
        return 0;
    }
    HANDLE printer = context->printer;
    // Writes a user may not make fail here without effect; the test below tells where it ended.
    const int flag = SetBidiFlagData(printer, 1);
    const int func = SetBidiFuncData(printer, GetWorkField722(context));
    if (RestoreBidiFlag(context)) {
        ClearBidiIniSection(context);
        return flag && func ? 1 : 0;
    }
    if (GetWorkField714(context) == 1) {
        return 0;
    }
    return SaveDeviceInfoToCommonIni(context);
}

int FreeFontBuffers(SettingsContext* context) {
    return FreeImageFontBlocks(context);
}

int GetBidiFlagData(HANDLE printer, DWORD* value) {
    if (!value) {
        return 0;
    }
    DWORD read = 0;
    if (!GetPrinterDataValue(printer, &read, kFlagBytes, kBidiFlagValue)) {
        return 0;
    }
    *value = read;
    return 1;
}

int SetBidiFlagData(HANDLE printer, DWORD value) {
    return SetPrinterDataBinary(printer, &value, kFlagBytes, kBidiFlagValue);
}

int SetBidiFuncData(HANDLE printer, DWORD value) {
    const auto low = static_cast<BYTE>(value);
    return SetPrinterDataBinary(printer, &low, 1, kBidiFuncValue);
}

int IsDeviceInfoObtained(HANDLE printer) {
    DWORD value = 0;
    return GetBidiFlagData(printer, &value) && (value & 1) ? 1 : 0;
}

int RestoreBidiFlag(SettingsContext* context) {
    DWORD value = 0;
    return context && GetBidiFlagData(context->printer, &value) && SetBidiFlagData(context->printer, value)
               ? 1
               : 0;
}

int MayWritePrinterData(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    if (RestoreBidiFlag(context)) {
        return 1;
    }
    // No "BidiFlag" yet (every query so far ran for users who may not write printer data): the
    // test is a write of the value that says "no device information".
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD rc = GetPrinterDataW(context->printer, kBidiFlagValue, &type, nullptr, 0, &needed);
    return rc == ERROR_FILE_NOT_FOUND && SetBidiFlagData(context->printer, 0) ? 1 : 0;
}

int PresetRefresh(LPCWSTR sourceIni, LPCWSTR sourceName, SettingsContext* context) {
    if (!sourceIni || !sourceName || !context || !context->work) {
        return 0;
    }
    const std::u16string_view source = WView(sourceName);
    if (source.size() >= kNameChars) {
        return 0;
    }
    if (IniReadInt(sourceName, kBidiFlagValue, 7, sourceIni) == 7) {
        ClearBidiIniSection(context);
        return 1;
    }
    // The source's section is read under the source's name; the context's own name comes back
    // before anything is written.
    const std::u16string own(WView(PrinterNameOf(context)));
    PutText(context->work->printerName, kNameChars, source);
    ReloadBidiSettingsFrom(context, sourceIni);
    PutText(context->work->printerName, kNameChars, own);
    SaveDeviceInfoToCommonIni(context);
    const DWORD one = 1;
    SetPrinterDataBinary(context->printer, &one, kFlagBytes, kPresetRefreshValue);
    const std::u16string iniPath(WView(IniPathOf(context)));
    IniWriteString(PrinterNameOf(context), kPresetRefreshValue, u"1", iniPath.c_str());
    return 1;
}

int PresetRefreshFromSource(LPCWSTR sourceIni, const PresetRefreshSource* source, SettingsContext* context) {
    if (!source) {
        return 0;
    }
    const std::u16string_view name(source->printerName, kNameChars);
    if (name.find(u'\0') == std::u16string_view::npos) {
        return 0;
    }
    return PresetRefresh(sourceIni, source->printerName, context);
}
