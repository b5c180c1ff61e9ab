// The device information in the printer's section of the common INI "PRNCM171.ini": the flags
// "BidiFlag", "BidiFunc", "BidiExFlag" and the device items, written by contexts of users who may
// not write printer data and read back, item by item within its range, by every context.
#include "settings/store/device/device_info.h"

#include "platform/winfile.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"
#include "settings/store/device/device_items.h"
#include "settings/store/persist/ini_text.h"
#include "settings/store/persist/persist_internal.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/core/registry_access.h"
#include "names/field_dictionary.h"

#include <string>
#include <vector>

namespace {

constexpr WCHAR kCommonIniName[] = u"PRNCM171.ini";
constexpr WCHAR kBidiFlagKey[] = u"BidiFlag";
constexpr WCHAR kBidiFuncKey[] = u"BidiFunc";
constexpr WCHAR kBidiExFlagKey[] = u"BidiExFlag";
// "BidiFlag" read with this default is absent.
constexpr INT kNoBidiFlag = 7;

// The header of a device section, as the settings files write it.
constexpr WCHAR kVersionKey[] = u"VstVersion";
constexpr WCHAR kMachineKey[] = u"VstMachine";
constexpr WCHAR kLanguageKey[] = u"VstLanguage";
constexpr WCHAR kOsKindKey[] = u"VstOSKind";
constexpr int kVersionSlot = 58;
constexpr int kMachineSlot = 36;
constexpr std::int32_t kNoHeaderValue = 0xFFFF;
// Bytes of the section built in memory (the device items take about 15 KB).
constexpr std::uint32_t kSectionBytes = 32768;
// Characters of a number's value as read back.
constexpr std::uint16_t kNumberChars = 16;

// The common INI's path; empty when it does not fit.
std::u16string CommonIni(SettingsContext* context) {
    WCHAR path[kPathChars] = {};
    return CommonIniPath(context, path, kPathChars) ? std::u16string(path) : std::u16string();
}

// The context's printer name as an INI text section name ('[' and ']' become ',').
std::u16string SectionName(SettingsContext* context) {
    std::u16string name(WView(PrinterNameOf(context)));
    EscapeIniBrackets(name.data());
    return name;
}

std::u16string Decimal(std::uint64_t value) {
    std::u16string text;
    for (char c : std::to_string(value)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

std::int32_t DriverSlot(const SettingsContext* context, int slot) {
    return context->driverRecord ? static_cast<std::int32_t>(context->driverRecord->slot[slot]) : 0;
}

// The header lines of the section.
bool AppendHeader(SettingsContext* context, IniTextBuffer* output) {
    const std::u16string version = Decimal(static_cast<std::uint32_t>(DriverSlot(context, kVersionSlot)));
    const std::u16string machine = Decimal(static_cast<std::uint32_t>(DriverSlot(context, kMachineSlot)));
    const std::u16string language = Decimal(GetItemValue(context, FieldId::vdmLanguageID) & 0xFFFFFFFF);
    const std::u16string osKind = Decimal(GetWorkField707(context));
    return ReplaceIniTextKey(output, kVersionKey, version.c_str()) &&
           ReplaceIniTextKey(output, kMachineKey, machine.c_str()) &&
           ReplaceIniTextKey(output, kLanguageKey, language.c_str()) &&
           ReplaceIniTextKey(output, kOsKindKey, osKind.c_str());
}

// True when the section was written for this driver's machine, the context's language and a
// version of the current hundred.
bool HeaderMatches(SettingsContext* context, const char* body, std::uint32_t* cursor) {
    const std::int32_t version = GetIniTextInt(kVersionKey, kNoHeaderValue, body, cursor);
    const std::int32_t machine = GetIniTextInt(kMachineKey, kNoHeaderValue, body, cursor);
    const std::int32_t language = GetIniTextInt(kLanguageKey, kNoHeaderValue, body, cursor);
    if (version == kNoHeaderValue || machine == kNoHeaderValue || language == kNoHeaderValue) {
        return false;
    }
    const auto current = static_cast<std::uint16_t>(DriverSlot(context, kVersionSlot));
    return machine == DriverSlot(context, kMachineSlot) &&
           static_cast<std::uint32_t>(language) ==
               (GetItemValue(context, FieldId::vdmLanguageID) & 0xFFFFFFFF) &&
           static_cast<std::uint16_t>(version) / 100 == current / 100;
}

// A decimal number written as the stored-settings writers write it: an optional '-', then digits
// only, at most ten of them.
bool ParseStrictDecimal(std::u16string_view text, std::int64_t* value) {
    const bool negative = !text.empty() && text[0] == u'-';
    if (negative) {
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 10) {
        return false;
    }
    std::int64_t n = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        n = n * 10 + (c - u'0');
    }
    *value = negative ? -n : n;
    return true;
}

// One device item from the section body: stored only when present and inside its range.
void ReadDeviceItem(SettingsContext* context, FieldDescriptor* row, const char* body, std::uint32_t* cursor) {
    const LPCWSTR name = FieldKeyName(context, FieldIdOf(static_cast<std::uint16_t>(row->id)));
    if (!name) {
        return;
    }
    if (IsDeviceTextItem(row)) {
        // One character more than the field, so that a text too long for it is seen as such.
        std::u16string text(FieldSize(row) + 2, u'\0');
        const int n =
            GetIniTextString(name, u"", text.data(), static_cast<std::uint16_t>(text.size()), body, cursor);
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        if (n > 0 && static_cast<std::uint32_t>(n) < FieldSize(row) &&
            IsDeviceItemTextAllowed(row, text.c_str())) {
            SetFieldText(context, row, text.c_str());
        }
        return;
    }
    WCHAR text[kNumberChars] = {};
    std::int64_t value = 0;
    if (GetIniTextString(name, u"", text, kNumberChars, body, cursor) > 0 &&
        ParseStrictDecimal(WView(text), &value) && IsDeviceItemValueAllowed(context, row, value)) {
        SetFieldValue(context, row, static_cast<std::uint64_t>(value));
    }
}

// Appends the device items' key lines; false when any line could not be appended.
bool AppendDeviceItems(SettingsContext* context, LPCWSTR iniPath, IniTextBuffer* output) {
    FieldDictionary* dictionary = context->dictionary;
    bool complete = true;
    for (int i = 0; dictionary && dictionary->rows && i < dictionary->count; ++i) {
        FieldDescriptor* row = &dictionary->rows[i];
        const LPCWSTR name = IsDeviceItem(row)
                                 ? FieldKeyName(context, FieldIdOf(static_cast<std::uint16_t>(row->id)))
                                 : nullptr;
        if (!name) {
            continue;
        }
        RowKeyScope scope(row, name);
        complete = WriteFieldToIni(context->printer, context, row, iniPath, output) && complete;
    }
    return complete;
}

// Writes the context's device items as the printer's section of the INI.
int SaveDeviceItemsToIni(SettingsContext* context, LPCWSTR iniPath) {
    const std::u16string section = SectionName(context);
    std::vector<char> bytes(kSectionBytes, '\0');
    IniTextBuffer output{bytes.data(), kSectionBytes, 0};
    const bool built = InsertIniTextKey(&output, section.c_str()) && AppendHeader(context, &output) &&
                       AppendDeviceItems(context, iniPath, &output);
    if (!built) {
        return 0;
    }
    // The profile functions' view of the file is flushed before the file is rewritten under them.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, iniPath);
    return WriteIniTextValue(nullptr, iniPath, section.c_str(), bytes.data(), output.offset);
}

int WriteIniKey(SettingsContext* context, LPCWSTR key, LPCWSTR value) {
    const std::u16string path = CommonIni(context);
    if (path.empty()) {
        return 0;
    }
    return IniWriteString(PrinterNameOf(context), key, value, path.c_str()) ? 1 : 0;
}

UINT ReadIniKey(SettingsContext* context, LPCWSTR key, INT fallback, bool* found) {
    const std::u16string path = CommonIni(context);
    *found = !path.empty();
    return *found ? IniReadInt(PrinterNameOf(context), key, fallback, path.c_str())
                  : static_cast<UINT>(fallback);
}

} // namespace

int CommonIniPath(SettingsContext* context, LPWSTR buffer, std::size_t size) {
    if (!context || !buffer || size == 0) {
        return 0;
    }
    buffer[0] = 0;
    JoinSharedDir(context, buffer, size, kCommonIniName);
    return buffer[0] != 0 ? 1 : 0;
}

int HasBidiFlagInIni(SettingsContext* context) {
    bool found = false;
    return context &&
                   ReadIniKey(context, kBidiFlagKey, kNoBidiFlag, &found) != static_cast<UINT>(kNoBidiFlag) &&
                   found
               ? 1
               : 0;
}

int IsBidiFlagSet(SettingsContext* context) {
    bool found = false;
    return context && ReadIniKey(context, kBidiFlagKey, 0, &found) != 0 && found ? 1 : 0;
}

int WriteBidiFlagToIni(SettingsContext* context, int flag) {
    return context ? WriteIniKey(context, kBidiFlagKey, flag ? u"1" : u"0") : 0;
}

int SaveBidiFuncToIni(SettingsContext* context, DWORD value) {
    return context ? WriteIniKey(context, kBidiFuncKey, Decimal(value & 0xFF).c_str()) : 0;
}

int SaveBidiExFlag(SettingsContext* context, int flag) {
    return context ? WriteIniKey(context, kBidiExFlagKey, flag ? u"1" : u"0") : 0;
}

int LoadBidiFuncFrom(SettingsContext* context, LPCWSTR iniPath) {
    if (!context || !iniPath || iniPath[0] == 0) {
        return 0;
    }
    const UINT value = IniReadInt(PrinterNameOf(context), kBidiFuncKey, 0, iniPath);
    SetWorkField722(context, value <= 0xFF && (value & ~kBidiFuncKnownBits) == 0 ? value : 0);
    return 1;
}

int LoadBidiFuncFromIni(SettingsContext* context) {
    const std::u16string path = context ? CommonIni(context) : std::u16string();
    return path.empty() ? 0 : LoadBidiFuncFrom(context, path.c_str());
}

int SaveDeviceInfoToCommonIni(SettingsContext* context) {
    const std::u16string path = context ? CommonIni(context) : std::u16string();
    if (path.empty() || !context->dictionary) {
        return 0;
    }
    const int items = SaveDeviceItemsToIni(context, path.c_str());
    const int flag = WriteBidiFlagToIni(context, 1);
    const int func = SaveBidiFuncToIni(context, GetWorkField722(context));
    const int extra = SaveBidiExFlag(context, 1);
    return items && flag && func && extra ? 1 : 0;
}

int ReloadBidiSettingsFrom(SettingsContext* context, LPCWSTR iniPath) {
    if (!context || !context->dictionary || !context->image || !IsLocalIniPath(iniPath)) {
        return 0;
    }
    char* text = LoadIniText(iniPath, 0);
    const char* body = text ? FindIniTextSection(SectionName(context).c_str(), text) : nullptr;
    std::uint32_t cursor = 0;
    const bool matches = body && HeaderMatches(context, body, &cursor);
    FieldDictionary* dictionary = context->dictionary;
    for (int i = 0; matches && dictionary->rows && i < dictionary->count; ++i) {
        if (IsDeviceItem(&dictionary->rows[i])) {
            ReadDeviceItem(context, &dictionary->rows[i], body, &cursor);
        }
    }
    FreeIniText(text);
    if (!matches) {
        return 0;
    }
    LoadBidiFuncFrom(context, iniPath);
    return 1;
}

int ReloadBidiSettings(SettingsContext* context) {
    const std::u16string path = context ? CommonIni(context) : std::u16string();
    return path.empty() ? 0 : ReloadBidiSettingsFrom(context, path.c_str());
}

int ClearBidiIniSection(SettingsContext* context) {
    const std::u16string path = context ? CommonIni(context) : std::u16string();
    if (path.empty()) {
        return 0;
    }
    return IniWriteString(PrinterNameOf(context), nullptr, nullptr, path.c_str()) ? 1 : 0;
}
