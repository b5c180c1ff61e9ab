// One persistent field in printer data: its value read into the image and written from it.
#include "settings/store/persist/persist_internal.h"
#include "settings/store/persist/persistent_settings.h"

#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/store/device/device_info.h"
#include "settings/core/printer_data.h"
#include "names/field_dictionary.h"

#include <cstring>

namespace {

// Values up to this size are read through a buffer on the stack instead of a new block.
constexpr std::uint32_t kScratchBytes = 1044;
// Bytes of a bit field's value.
constexpr DWORD kBitValueBytes = 4;

DWORD ValueTypeOf(const FieldDescriptor* row) {
    return row->id == FieldNumber(FieldId::vdmLogging) ? REG_DWORD : REG_BINARY;
}

// Reads at most size bytes of the row's value into the buffer, which the caller zero-filled, so a
// shorter stored value leaves zeros behind it; a larger one fails.
bool ReadValue(HANDLE printer, const FieldDescriptor* row, PersistFlags mode, CommonDriverApi* block,
               BYTE* buffer, DWORD size) {
    if (HasAnyFlag(mode, PersistFlags::kServiceBlock)) {
        DWORD type = 0;
        DWORD got = 0;
        return CopyPrinterDataValue(printer, row->key, &type, buffer, size, &got, ValueTypeOf(row), block) ==
               1;
    }
    DWORD type = 0;
    DWORD needed = 0;
    return GetPrinterDataW(printer, row->key, &type, buffer, size, &needed) == ERROR_SUCCESS;
}

// True when the printer's data already holds exactly these bytes with this type.
bool IsStoredAs(HANDLE printer, LPCWSTR key, DWORD type, const BYTE* bytes, DWORD size) {
    // One byte more than the value, so that a longer stored value is seen as different.
    BYTE scratch[kScratchBytes + 1];
    BYTE* buffer = scratch;
    if (size + 1 > sizeof scratch && !(buffer = static_cast<BYTE*>(AllocZeroed(size + 1)))) {
        return false;
    }
    DWORD storedType = 0;
    DWORD needed = 0;
    const bool same =
        GetPrinterDataW(printer, key, &storedType, buffer, size + 1, &needed) == ERROR_SUCCESS &&
        storedType == type && needed == size && std::memcmp(buffer, bytes, size) == 0;
    if (buffer != scratch) {
        FreeGlobal(buffer);
    }
    return same;
}

// Writes the value unless the printer's data holds it already: every write is a call into the
// spooler that rewrites its store.
int WriteValue(HANDLE printer, LPCWSTR key, DWORD type, const BYTE* bytes, DWORD size) {
    if (printer && size > 0 && IsStoredAs(printer, key, type, bytes, size)) {
        return 1;
    }
    return SetPrinterDataTyped(printer, bytes, size, type, key);
}

// Bytes of a number's value by type code.
DWORD NumberWidth(std::uint32_t code) {
    switch (code) {
    case kTypeSigned8:
    case kTypeUnsigned8:
        return 1;
    case kTypeSigned16:
    case kTypeUnsigned16:
        return 2;
    default:
        return 4;
    }
}

} // namespace

int ReadFieldFromPrinterData(HANDLE printer, SettingsContext* context, FieldDescriptor* row,
                             PersistFlags mode, CommonDriverApi* block) {
    if (!context || !row) {
        return 0;
    }
    if (!row->key) {
        return 1;
    }
    if (IsBitType(FieldTypeCode(row))) {
        BYTE value[kBitValueBytes] = {};
        if (!ReadValue(printer, row, mode, block, value, kBitValueBytes)) {
            return 0;
        }
        std::uint32_t number = 0;
        std::memcpy(&number, value, sizeof number);
        return SetFieldValue(context, row, number) ? 1 : 0;
    }
    const std::uint32_t size = FieldSize(row);
    BYTE* place = FieldAddress(context, row);
    if (size == 0 || !place) {
        return 0;
    }
    // A fresh zero-filled buffer for every value: what a shorter stored value does not cover is
    // zero, never bytes of an earlier read.
    BYTE scratch[kScratchBytes];
    BYTE* buffer = scratch;
    if (size <= kScratchBytes) {
        std::memset(scratch, 0, size);
    } else if (!(buffer = static_cast<BYTE*>(AllocZeroed(size)))) {
        return 0;
    }
    const bool read = ReadValue(printer, row, mode, block, buffer, size);
    if (read) {
        std::memcpy(place, buffer, size);
    }
    if (buffer != scratch) {
        FreeGlobal(buffer);
    }
    return read ? 1 : 0;
}

int WriteFieldToPrinterData(HANDLE printer, SettingsContext* context, FieldDescriptor* row) {
    if (!context || !row) {
        return 0;
    }
    if (!row->key) {
        return 1;
    }
    const BYTE* place = FieldAddress(context, row);
    if (!place) {
        return 1;
    }
    const std::uint32_t code = FieldTypeCode(row);
    if (IsBytesType(code)) {
        return WriteValue(printer, row->key, ValueTypeOf(row), place, FieldSize(row));
    }
    const auto value = static_cast<std::uint32_t>(GetFieldValue(context, row));
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                           static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    return WriteValue(printer, row->key, ValueTypeOf(row), bytes, NumberWidth(code));
}

int LoadFieldByAltName(HANDLE printer, SettingsContext* context, FieldDescriptor* row) {
    if (!context || !row) {
        return 0;
    }
    LPCWSTR name = FieldKeyName(context, FieldIdOf(static_cast<std::uint16_t>(row->id)));
    if (!name || !*name) {
        return 0;
    }
    // The row is the context's own: its value name is swapped for the read only, so that the
    // read marks the field's change state as any read does.
    const WCHAR* usual = row->key;
    row->key = name;
    const int read = ReadFieldFromPrinterData(printer, context, row, PersistFlags::kNone, nullptr);
    row->key = usual;
    return read;
}
