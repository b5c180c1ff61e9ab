// The settings a device query produces and the range of each.
#include "settings/store/device/device_items.h"

#include "settings/core/paths.h"
#include "settings/core/static_tables.h"
#include "names/field_dictionary.h"

#include <string>

namespace {

enum class DeviceRange {
    kFlag,      // 0 or 1
    kMapped,    // a value of the field's own value map
    kTrayPaper, // 0 or a value of the field's own value map
    kTrayMedia, // 0 or a value of vdmMediaType's value map
    kTray,      // 0 or a driver tray value of the device tray maps
    kAnyNumber, // any value of the field's type
    kText,      // a printable text that fits the field
};

struct DeviceItemRows {
    FieldId first;
    FieldId last;
    DeviceRange range;
};

// In ascending id order. The tray locks (10239-10270) are left out: they are lock values, which a
// file that every user can write never gives.
constexpr DeviceItemRows kDeviceItems[] = {
    {FieldId::vdmPrinterMemory, FieldId::vdmPrinterMemory, DeviceRange::kMapped},
    {FieldId::vdmMemoryType, FieldId::vdmMemoryType, DeviceRange::kFlag},
    {FieldId::vdmSourceOptionTypeDuplex, FieldId::vdmOutputOption2TypeLCOT,
     DeviceRange::kFlag}, // installed source and output options
    {FieldId::vdmTrayField0, FieldId::vdmTrayOrient31, DeviceRange::kFlag}, // tray present, tray orientation
    {FieldId::vdmTray1Paper, FieldId::vdmTray32PaperExt3, DeviceRange::kTrayPaper}, // paper of each tray
    {FieldId::vdmTray1Media, FieldId::vdmTray32MediaExt3, DeviceRange::kTrayMedia}, // medium of each tray
    {FieldId::vdmSystemVersion, FieldId::vdmEmulationVersion,
     DeviceRange::kText}, // system and emulation versions
    {FieldId::vdmOther, FieldId::vdmOther, DeviceRange::kText},
    {FieldId::vdmCoverDefTray, FieldId::vdmChapterDefTray3,
     DeviceRange::kTray}, // cover, multi-purpose and chapter default trays
    {FieldId::vdmTrayChapterSep1, FieldId::vdmTrayChapterSep3,
     DeviceRange::kAnyNumber}, // chapter-separator tray masks
    {FieldId::vdmReverseCoverDefTray, FieldId::vdmReverseCoverDefTray,
     DeviceRange::kTray}, // reverse-cover default tray
    {FieldId::vdmOutputOption3TypeFoldingUnit, FieldId::vdmOutputOption4Type31,
     DeviceRange::kFlag}, // installed output options 3 and 4
};

const DeviceItemRows* RowsOf(const FieldDescriptor* row) {
    if (!row) {
        return nullptr;
    }
    for (const DeviceItemRows& r : kDeviceItems) {
        if (row->id >= FieldNumber(r.first) && row->id <= FieldNumber(r.last)) {
            return &r;
        }
    }
    return nullptr;
}

bool FitsType(const FieldDescriptor* row, std::int64_t value) {
    const std::uint32_t code = FieldTypeCode(row);
    if (IsBitType(code)) {
        return value == 0 || value == 1;
    }
    switch (code) {
    case kTypeSigned8:
        return value >= INT8_MIN && value <= INT8_MAX;
    case kTypeUnsigned8:
        return value >= 0 && value <= UINT8_MAX;
    case kTypeSigned16:
        return value >= INT16_MIN && value <= INT16_MAX;
    case kTypeUnsigned16:
        return value >= 0 && value <= UINT16_MAX;
    case kTypeUnsigned32:
    case kTypeUnsigned32B:
        return value >= 0 && value <= UINT32_MAX;
    default:
        return false;
    }
}

bool InCodeMap(const DeviceCodeRow* map, std::int64_t value) {
    for (const DeviceCodeRow* r = map; r && r->value != 0; ++r) {
        if (r->value == value) {
            return true;
        }
    }
    return false;
}

bool IsDriverTrayValue(std::int64_t value) {
    return InCodeMap(GetTrayBinCodeMap(), value) || InCodeMap(GetTrayBinCodeMapOverride(), value);
}

} // namespace

int IsDeviceItem(const FieldDescriptor* row) {
    return RowsOf(row) ? 1 : 0;
}

int IsDeviceTextItem(const FieldDescriptor* row) {
    const DeviceItemRows* r = RowsOf(row);
    return r && r->range == DeviceRange::kText ? 1 : 0;
}

int IsDeviceItemValueAllowed(const SettingsContext* context, const FieldDescriptor* row, std::int64_t value) {
    const DeviceItemRows* r = RowsOf(row);
    if (!context || !r || !FitsType(row, value)) {
        return 0;
    }
    switch (r->range) {
    case DeviceRange::kFlag:
        return value == 0 || value == 1 ? 1 : 0;
    case DeviceRange::kMapped:
        return IsValueMapped(context, row, static_cast<std::uint64_t>(value));
    case DeviceRange::kTrayPaper:
        return value == 0 || IsValueMapped(context, row, static_cast<std::uint64_t>(value)) ? 1 : 0;
    case DeviceRange::kTrayMedia:
        return value == 0 || IsValueMapped(context, FindField(context, FieldId::vdmMediaType),
                                           static_cast<std::uint64_t>(value))
                   ? 1
                   : 0;
    case DeviceRange::kTray:
        return value == 0 || IsDriverTrayValue(value) ? 1 : 0;
    case DeviceRange::kAnyNumber:
        return 1;
    case DeviceRange::kText:
        return 0;
    }
    return 0;
}

int IsDeviceItemTextAllowed(const FieldDescriptor* row, LPCWSTR text) {
    if (!text || !IsDeviceTextItem(row)) {
        return 0;
    }
    for (LPCWSTR p = text; *p; ++p) {
        if (*p < 0x20 || *p == 0x7F) {
            return 0;
        }
    }
    // The field holds 8-bit text; its terminator must fit as well.
    const std::uint32_t size = FieldSize(row);
    std::string narrow(size, '\0');
    return size > 0 && WideToAnsi(narrow.data(), text, static_cast<int>(size)) >= 0 ? 1 : 0;
}
