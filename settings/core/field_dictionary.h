// The field dictionary and typed access to settings by field id.
//
// Every setting is a numbered field: rows 1-1558 hold ids 1-1558 and rows 1559-1992 hold ids
// 10001-10434. A row says where the field lives in the settings image, how wide and how typed it
// is, whether and under which key it is stored, how its stored values map to the model's option
// numbers, and its name. The static dictionary is library data; each context has its own run-time
// copy (the change state of a row is per context).
#pragma once

#include "settings/core/context.h"
#include "settings/core/public/fields.h"

#include "names/field_dictionary.h"

#include <cstdint>

constexpr int kFieldCount = 1992;
constexpr int kLastLowFieldId = 1558;
constexpr int kFirstHighFieldId = 10001;
constexpr int kLastHighFieldId = 10434;

// Type codes (bits 24-29 of the type word).
enum FieldTypeCode : std::uint8_t {
    kTypeSigned8 = 1,
    kTypeSigned16 = 2,
    kTypeUnsigned32 = 3,
    kTypeUnsigned8 = 4,
    kTypeUnsigned16 = 5,
    kTypeUnsigned32B = 6,
    kTypeAnsiText = 7,
    kTypeWideText = 8,
    kTypeRaw = 9,
    kTypeAnsiTextB = 10,
    kTypeWideTextB = 11,
    kTypeRawB = 12, // 12-15 raw bytes
    kTypeFirstBit = 16,
    kTypeLastBit = 47
};

// Areas of the settings image (bits 30-31 of the type word).
enum FieldArea : std::uint8_t { kAreaNone = 0, kAreaDevmode = 1, kArea2 = 2, kArea3 = 3 };

// Storage classes.
enum FieldStorageClass : std::uint8_t { kNotStored = 0, kStoredPrinterData = 1, kStoredIni = 2 };

// Set membership bits of the flags word (bits 2-3 layout, 4-5 quality, 6-7 watermark; bits 0-1
// the change state).
constexpr std::uint64_t kFieldChanged = 0x1;
constexpr std::uint64_t kFieldChangeMask = 0x3;
constexpr std::uint64_t kFieldLayoutSet = 0x4;
constexpr std::uint64_t kFieldQualitySet = 0x10;
constexpr std::uint64_t kFieldWatermarkSet = 0x40;

// Option number of a stored value that has no option (hidden).
constexpr std::uint16_t kHiddenOption = 0xFFFF;

// One row of a value map: a stored value and its option number; option 0 ends a segment.
struct FieldValueMapRow {
    std::uint32_t value;
    std::uint16_t option;
    std::uint16_t reserved;
};
static_assert(sizeof(FieldValueMapRow) == 8);

// A row of the static dictionary (library data, eleven 64-bit words).
struct StaticFieldDescriptor {
    std::uint64_t id;
    std::uint64_t modelKey;
    std::uint64_t typeWord; // bits 0-15 size, 24-29 type code, 30-31 area
    std::uint64_t offset;
    std::uint64_t storageClass;
    const WCHAR* section;
    const WCHAR* key;
    const FieldValueMapRow* valueMap; // first segment; a second follows the first's end row
    std::uint64_t specialKind;
    std::uint64_t flags; // set membership bits; change state 0
    const WCHAR* name;
};
static_assert(sizeof(StaticFieldDescriptor) == 88);

// What a run-time row keeps beside it: library data that every dictionary's rows share.
struct FieldSideRecord {
    const FieldValueMapRow* valueMap; // null for none
    const WCHAR* name;                // null for the rows without a name
};

// A row of a context's dictionary: the words a context reads for every field (place, type and
// change state) packed into 40 bytes, so that a context's rows fill few pages of memory.
struct FieldDescriptor {
    const WCHAR* section;
    const WCHAR* key;
    const FieldSideRecord* side;
    std::uint32_t typeWord; // bits 0-15 size, 24-29 type code, 30-31 area
    std::uint16_t id;
    std::uint16_t modelKey;
    std::uint16_t offset;
    std::uint16_t flags; // bits 0-1 change state, 2-9 set membership
    std::uint8_t storageClass;
    std::uint8_t specialKind;
    // Bits 16-31 of the row's UI attribute word, which the user-interface library sets up for
    // its pages (the only bits its pages give a meaning to); 0 in a new dictionary.
    std::uint16_t uiAttributes;
};
static_assert(sizeof(FieldDescriptor) == 40);

struct FieldDictionary {
    std::int16_t count;
    FieldDescriptor* rows; // sorted by ascending id
};

// Accessors of a type word.
inline std::uint32_t FieldSize(const FieldDescriptor* d) {
    return static_cast<std::uint32_t>(d->typeWord & 0xFFFF);
}
inline std::uint32_t FieldTypeCode(const FieldDescriptor* d) {
    return static_cast<std::uint32_t>((d->typeWord >> 24) & 0x3F);
}
inline std::uint32_t FieldAreaOf(const FieldDescriptor* d) {
    return static_cast<std::uint32_t>((d->typeWord >> 30) & 0x3);
}
inline bool IsBitType(std::uint32_t code) {
    return code >= kTypeFirstBit && code <= kTypeLastBit;
}
inline bool IsTextType(std::uint32_t code) {
    return code == 7 || code == 8 || code == 10 || code == 11;
}
inline bool IsWideTextType(std::uint32_t code) {
    return code == 8 || code == 11;
}
inline bool IsBytesType(std::uint32_t code) {
    return code >= 7 && code <= 15;
}

// The library's static dictionary (kFieldCount rows in id order); never null.
const StaticFieldDescriptor* GetStaticFieldTable();
// The rows every new dictionary starts from (kFieldCount rows in id order, change state 0), the
// same fields, texts and side records as the static rows; never null. The library's own readers
// of its static fields read these.
const FieldDescriptor* GetTemplateFieldRows();

// A new run-time dictionary converted from the static one, each row pointing at its side record
// of the library's; null when memory is short. The caller frees it with DestroyFieldDictionary.
FieldDictionary* CreateFieldDictionary();
// Frees a dictionary from CreateFieldDictionary; null is ignored.
void DestroyFieldDictionary(FieldDictionary* dictionary);

// --- Lookups: descriptors are rows of the context's dictionary, null for none.

// The field's UTF-16 name; null when it has none or there is no such field.
LPCWSTR FieldKeyName(const SettingsContext* context, FieldId id);

// --- Places and typed access. A field's place is image + area base + offset, with the area
// bases taken from the image's private header; a place that does not lie wholly inside its area
// of the image is refused (null place, reads 0, writes nothing).

// FieldAddress marks the field's row in the context's read record while one is kept
// (UiState::fieldReads, kFieldReadWords words).
constexpr int kFieldReadWords = (kFieldCount + 1 + 63) / 64;
BYTE* FieldAddress(const SettingsContext* context, const FieldDescriptor* d);
BYTE* FieldAddressSaved(const SettingsContext* context, const FieldDescriptor* d);
BYTE* FieldAddressDefault(const SettingsContext* context, const FieldDescriptor* d);
// The place of a field in a given image (the address used by the three above). Area n runs from
// base n to base n + 1 (area 3 to the end of the image); null for area 0, bases out of order or
// past the image, a place that does not lie wholly inside its area, a type code outside 1-47, a
// number wider than its place or a bit whose byte lies outside it.
BYTE* FieldAddressIn(SettingsImage* image, const FieldDescriptor* d);
// Whether the field holds the same value in the context's saved image as in its image: the same
// bit for a bit field (a missing place reads 0), the same bytes for any other field (false when
// either image has no place for it).
bool FieldEqualsSaved(const SettingsContext* context, const FieldDescriptor* d);

// Typed reads: numbers as 32-bit values in a 64-bit word (sign-extended for the signed codes),
// bits 0 or 1, texts and bytes the address of the place; 0 when there is no place.
std::uint64_t GetFieldValue(const SettingsContext* context, const FieldDescriptor* d);
std::uint64_t GetFieldValueSaved(const SettingsContext* context, const FieldDescriptor* d);
std::uint64_t GetFieldValueDefault(const SettingsContext* context, const FieldDescriptor* d);
// The typed read above of a place that FieldAddressIn gave for the field (not null), for a caller
// that holds the place already.
std::uint64_t FieldValueAt(const BYTE* place, const FieldDescriptor* d);
// Writes a row's flags word; while a SettingsQueryScope lives the row's flags are logged first,
// so that the scope can put them back. Every write of a row's flags goes through it, except the
// restores of kept flags (snapshots and query scopes), which put back the flags of before.
void SetRowFlags(SettingsContext* context, FieldDescriptor* d, std::uint64_t flags);
// Typed write into the saved image; records no change.
int SetFieldValueSaved(SettingsContext* context, FieldDescriptor* d, std::uint64_t value);

// Value maps: the option of a stored value (the value itself when unmapped or hidden), whether a
// value has an option other than hidden in the active segment, and the stored value of an option
// (the option itself when unmapped). The N-up, duplex, punch and staple types have a second
// segment for the landscape sheet: an option that only the other segment holds (a picture of the
// other orientation) gives its value carried to the active orientation (CarryToActiveSegment).
std::uint64_t MapValueToOption(const SettingsContext* context, const FieldDescriptor* d, std::uint64_t value);
// The N-up kind (vdmNUPPOSTKind) of an N-up type code (vdmNUPType); 0 for codes of no kind.
std::uint32_t MapNupKind(std::uint32_t nupType);
int IsValueMapped(const SettingsContext* context, const FieldDescriptor* d, std::uint64_t value);
// A stored value of the N-up, duplex, punch or staple type that the active segment does not hold,
// as the value of the same layout for the sheet's orientation: a 2-up N-up layout becomes 1 in
// portrait and 3 in landscape, a booklet duplex type its counterpart of field groups 9-12 (18, 19
// to 17 and 21, 22 to 20 in landscape; 17 to 19 and 20 to 22 in portrait). Any other value, and
// every value of another field, is answered as it is.
std::uint64_t CarryToActiveSegment(const SettingsContext* context, const FieldDescriptor* d,
                                   std::uint64_t value);
// IsValueMapped of the value, and when it is 0 CarryToActiveSegment of it into *carried and
// IsValueMapped of that into *carriedMapped, from one look at the sheet's orientation.
int IsValueMappedOrCarried(const SettingsContext* context, const FieldDescriptor* d, std::uint64_t value,
                           std::uint64_t* carried, bool* carriedMapped);

// --- By field id: FindField plus the descriptor operation; readers take an optional out-pointer
// that receives the descriptor (null when the field does not exist).

std::uint64_t GetItemValueSaved(const SettingsContext* context, FieldId id, FieldDescriptor** out = nullptr);
std::uint64_t GetItemValueDefault(const SettingsContext* context, FieldId id,
                                  FieldDescriptor** out = nullptr);
int SetItemValueSaved(SettingsContext* context, FieldId id, std::uint64_t value);
// For text and byte codes 7, 8, 10, 11, 13-15 the option is a string id whose decorated text is
// stored with SetFieldText; otherwise SetFieldOption. 0 when the field does not exist.
int SetItemOptionOrText(SettingsContext* context, FieldId id, std::uint64_t option);
// The same on the field's descriptor (0 for null).
int SetFieldOptionOrText(SettingsContext* context, FieldDescriptor* d, std::uint64_t option);

// --- Change flags of the context.

// RaiseChangeFlags, ChangeFlags and ClearChangeFlags: settings/core/public/fields.h.
void SetPresetLoadFlag(SettingsContext* context, std::int32_t value);
std::int32_t GetPresetLoadFlag(const SettingsContext* context);
// Change flag that says the ten user paper sizes are loaded.
constexpr std::uint32_t kChangeUserSizesLoaded = 0x4000000;
