// The custom media list in printer data: reset, load and save of the slots' fields.
#include "settings/store/device/custom_media.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/static_tables.h"
#include "settings/core/printer_data.h"
#include "settings/core/registry_access.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kRecordBytes = sizeof(CustomMediaRecord);
// Name bytes a slot takes: its 257-byte field with the terminator.
constexpr std::size_t kNameBytes = 256;
constexpr std::size_t kNameFieldBytes = kNameBytes + 1;

// The slots of the table, in order (at most kCustomMediaSlotCount).
std::size_t TableSlots() {
    std::size_t count = 0;
    for (const CustomMediaSlot* slot = GetCustomMediaSlots();
         slot->option != 0 && count < kCustomMediaSlotCount; ++slot) {
        ++count;
    }
    return count;
}

std::uint32_t LoadLe32(const BYTE* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void StoreLe32(BYTE* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

// Copies a name of at most kNameBytes bytes up to its terminator; the destination, of at least
// kNameBytes + 1 bytes, is zero-filled first, so the copy is always terminated.
void CopyName(BYTE* destination, const BYTE* source, std::size_t sourceBytes) {
    std::memset(destination, 0, kNameFieldBytes);
    const std::size_t limit = std::min(sourceBytes, kNameBytes);
    const auto* end = std::find(source, source + limit, BYTE{0});
    std::memcpy(destination, source, static_cast<std::size_t>(end - source));
}

// The name field of a slot; null when the field is missing or not of the name's size.
FieldDescriptor* NameField(SettingsContext* context, const CustomMediaSlot& slot) {
    FieldDescriptor* d = FindField(context, slot.nameField);
    return d && FieldSize(d) == kNameFieldBytes ? d : nullptr;
}

// The slot from one stored record.
void TakeRecord(SettingsContext* context, const CustomMediaSlot& slot, const BYTE* record) {
    SetItemValue(context, slot.quotaField, LoadLe32(record));
    SetItemValue(context, slot.charSetField, LoadLe32(record + 4));
    if (FieldDescriptor* d = NameField(context, slot)) {
        BYTE name[kNameFieldBytes];
        CopyName(name, record + 8, kRecordBytes - 8);
        SetFieldValue(context, d, reinterpret_cast<std::uint64_t>(name));
    }
}

// One record from the slot (the record zero-filled before).
void MakeRecord(SettingsContext* context, const CustomMediaSlot& slot, BYTE* record) {
    StoreLe32(record, static_cast<std::uint32_t>(GetItemValue(context, slot.quotaField)));
    StoreLe32(record + 4, static_cast<std::uint32_t>(GetItemValue(context, slot.charSetField)));
    FieldDescriptor* d = NameField(context, slot);
    const BYTE* place = d ? FieldAddress(context, d) : nullptr;
    if (place) {
        CopyName(record + 8, place, FieldSize(d));
    }
}

} // namespace

std::size_t CustomMediaSlotCount(const SettingsContext* context) {
    if (!context) {
        return 0;
    }
    return std::min<std::size_t>(GetItemValue(context, FieldId::wdmCustomMediaMaxNum), TableSlots());
}

void ResetCustomMedia(SettingsContext* context) {
    if (!context) {
        return;
    }
    SetItemValue(context, FieldId::wdmCustomMediaDataNum, CustomMediaSlotCount(context));
    const CustomMediaSlot* slots = GetCustomMediaSlots();
    for (std::size_t i = 0, n = TableSlots(); i < n; ++i) {
        SetItemValue(context, slots[i].quotaField, 1);
        SetItemValue(context, slots[i].charSetField, 0);
        if (FieldDescriptor* d = NameField(context, slots[i])) {
            SetFieldValue(context, d, 0);
        }
    }
}

int LoadCustomMedia(HANDLE printer, SettingsContext* context) {
    if (!context) {
        return 0;
    }
    ResetCustomMedia(context);
    BYTE countBytes[2] = {};
    DWORD stored = 0;
    if (!GetPrinterDataSized(printer, countBytes, sizeof countBytes, kCustomMediaDataNumValue, &stored) ||
        stored != sizeof countBytes) {
        return 0;
    }
    const std::size_t count = static_cast<std::size_t>(countBytes[0] | countBytes[1] << 8);
    const std::size_t slots = CustomMediaSlotCount(context);
    if (count == 0 || slots == 0) {
        return 0;
    }
    BYTE records[kCustomMediaSlotCount * kRecordBytes] = {};
    if (!GetPrinterDataSized(printer, records, static_cast<DWORD>(slots * kRecordBytes),
                             kCustomMediaDataValue, &stored)) {
        return 0;
    }
    // Only slots that the array holds, and whose record was stored whole.
    const std::size_t taken = std::min({count, slots, static_cast<std::size_t>(stored) / kRecordBytes});
    SetItemValue(context, FieldId::wdmCustomMediaDataNum, taken);
    const CustomMediaSlot* table = GetCustomMediaSlots();
    for (std::size_t i = 0; i < taken; ++i) {
        TakeRecord(context, table[i], records + i * kRecordBytes);
    }
    return 1;
}

int SaveCustomMedia(HANDLE printer, SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const std::size_t slots = CustomMediaSlotCount(context);
    BYTE records[kCustomMediaSlotCount * kRecordBytes] = {};
    const CustomMediaSlot* table = GetCustomMediaSlots();
    for (std::size_t i = 0; i < slots; ++i) {
        MakeRecord(context, table[i], records + i * kRecordBytes);
    }
    const auto count = static_cast<std::uint16_t>(
        std::min<std::uint64_t>(GetItemValue(context, FieldId::wdmCustomMediaDataNum), slots));
    const BYTE countBytes[2] = {static_cast<BYTE>(count & 0xFF), static_cast<BYTE>(count >> 8)};
    if (!SetPrinterDataBinary(printer, countBytes, sizeof countBytes, kCustomMediaDataNumValue)) {
        return 0;
    }
    if (slots == 0) {
        return 1;
    }
    return SetPrinterDataBinary(printer, records, static_cast<DWORD>(slots * kRecordBytes),
                                kCustomMediaDataValue);
}
