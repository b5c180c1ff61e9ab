// The field default table, its fix-up handlers and the fix-up walk.
#include "settings/engine/field_defaults.h"

#include "settings/core/locale.h"
#include "settings/core/static_tables.h"
#include "settings/core/units.h"
#include "settings/engine/validators.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace {

// The handlers in the order of their kinds.
constexpr FieldFixupHandler kFixupHandlers[] = {
    FixupSetDefault,    FixupSetSwitchDefault, FixupKeepEnumerated, FixupKeepEnumeratedDriverDefault,
    FixupKeepInRange,   FixupMarginLimit,      FixupMachineId,      FixupPresetNo,
    FixupDstResolution, FixupOutPaperSize,     FixupOutputTray,     FixupInsertTray,
    FixupLanguage,      FixupDisplayLanguage,  FixupKeepValue,      FixupNothing,
};

// The table as generated, with the names as text. It is only read while compiling: the rows the
// library keeps name their text by its offset in one array of characters. In here a handler's
// name stands for its kind, so that the rows hold its number instead of its address.
namespace source {

enum HandlerKind : std::uint32_t {
    FixupSetDefault,
    FixupSetSwitchDefault,
    FixupKeepEnumerated,
    FixupKeepEnumeratedDriverDefault,
    FixupKeepInRange,
    FixupMarginLimit,
    FixupMachineId,
    FixupPresetNo,
    FixupDstResolution,
    FixupOutPaperSize,
    FixupOutputTray,
    FixupInsertTray,
    FixupLanguage,
    FixupDisplayLanguage,
    FixupKeepValue,
    FixupNothing,
    kHandlerKindCount
};
static_assert(kHandlerKindCount == std::size(kFixupHandlers));

// A handler cell: a kind, or null for none.
struct HandlerCell {
    constexpr HandlerCell(std::nullptr_t) {}
    constexpr HandlerCell(HandlerKind kind) : ref(FieldFixupRef::Kind(kind)) {}
    FieldFixupRef ref;
};

struct FieldDefaultSource {
    std::uint32_t fieldId;
    HandlerCell handler;
    std::uint32_t defaultValue;
    const char* name;
};
constexpr FieldDefaultSource kRows[] = {
#include "tables/field_defaults.inc"
};
static_assert(std::size(kRows) == kFieldDefaultCount);

} // namespace source

using source::FieldDefaultSource;
constexpr const auto& kFieldDefaultSource = source::kRows;

constexpr std::size_t kFieldDefaultTextBytes = PooledTextBytes(kFieldDefaultSource);
static_assert(kFieldDefaultTextBytes <= 0xFFFFFFFF);

constexpr std::array<char, kFieldDefaultTextBytes> kFieldDefaultText = [] {
    std::array<char, kFieldDefaultTextBytes> text{};
    AppendPooledText(text, 0, kFieldDefaultSource);
    return text;
}();

constexpr auto kFieldDefaults = [] {
    constexpr auto names = PooledNamesOf<PooledName<FieldDefaultText>>(kFieldDefaultSource, 0);
    std::array<FieldDefaultEntry, kFieldDefaultCount> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FieldDefaultSource& row = kFieldDefaultSource[i];
        rows[i] = FieldDefaultEntry{row.fieldId, row.handler.ref, row.defaultValue, names[i]};
    }
    return rows;
}();

constexpr bool AscendingIds() {
    for (std::size_t i = 1; i < std::size(kFieldDefaults); ++i) {
        if (kFieldDefaults[i].fieldId <= kFieldDefaults[i - 1].fieldId) {
            return false;
        }
    }
    return true;
}
static_assert(AscendingIds());

// Built-in ranges of FixupKeepInRange.
struct FixupRange {
    std::uint16_t field;
    std::int32_t low;
    std::int32_t high;
    std::uint8_t isSigned;
    const char* name;
};
constexpr FixupRange kFixupRanges[] = {
#include "tables/field_fixup_ranges.inc"
};
static_assert(std::size(kFixupRanges) == 14);

// Slots of the driver record read by the handlers.
constexpr int kSlotModelKind = 36;
constexpr int kSlotDstResolutionW = 38;
constexpr int kSlotDstResolutionH = 39;
constexpr int kSlotLanguage = 40;
constexpr int kSlotDisplayLanguage = 41;
constexpr int kSlotDisplayUnit = 42;
constexpr int kSlotExtPrintArea = 44;
constexpr int kSlotCommandVersion = 45;

// The margin limit: 50 mm in units of 0.1 mm.
constexpr std::uint32_t kUnitTenthMm = 1;
constexpr std::uint32_t kMarginLimitTenthMm = 500;

// A number slot of the context's driver record; the template's when the context has none.
std::uint32_t DriverSlot(const SettingsContext* context, int slot) {
    const DriverRecord* record =
        context && context->driverRecord ? context->driverRecord : GetTemplateDriverRecord();
    return static_cast<std::uint32_t>(record->slot[slot]);
}

int Write(SettingsContext* context, FieldDescriptor* d, std::uint32_t value) {
    SetFieldValue(context, d, value);
    return 0;
}

bool Validating(std::int32_t mode) {
    return mode == kFixupValidation;
}

const FixupRange* RangeOf(FieldId fieldId) {
    for (const FixupRange& r : kFixupRanges) {
        if (r.field == FieldNumber(fieldId)) {
            return &r;
        }
    }
    return nullptr;
}

bool InRange(const FixupRange* r, std::uint32_t value) {
    if (!r) {
        return false;
    }
    if (r->isSigned) {
        const auto v = static_cast<std::int32_t>(value);
        return r->low <= v && v <= r->high;
    }
    return static_cast<std::uint32_t>(r->low) <= value && value <= static_cast<std::uint32_t>(r->high);
}

bool IsListed(FieldId fieldId, std::uint32_t value) {
    return IsValueInFieldEnumeration(FieldNumber(fieldId), static_cast<std::int32_t>(value)) != 0;
}

} // namespace

// Not inlined: a name's offset is known to be within the text only where the row was made, and a
// reader of the text that sees the array's size takes every offset a 32-bit number can hold as
// possible.
[[gnu::noinline]] const char* FieldDefaultText() {
    return kFieldDefaultText.data();
}

FieldFixupRef::operator FieldFixupHandler() const {
    return kindAndOne_ != 0 && kindAndOne_ <= std::size(kFixupHandlers) ? kFixupHandlers[kindAndOne_ - 1]
                                                                        : nullptr;
}

const FieldDefaultEntry* GetFieldDefaultTable() {
    return kFieldDefaults.data();
}

const FieldDefaultEntry* FindFieldDefault(FieldId fieldId) {
    const FieldDefaultEntry* end = kFieldDefaults.data() + kFieldDefaults.size();
    const FieldDefaultEntry* row =
        std::lower_bound(kFieldDefaults.data(), end, FieldNumber(fieldId),
                         [](const FieldDefaultEntry& e, std::uint16_t id) { return e.fieldId < id; });
    return row != end && row->fieldId == FieldNumber(fieldId) ? row : nullptr;
}

int IsTemplateModelId(std::uint32_t value) {
    return value == static_cast<std::uint32_t>(GetTemplateDriverRecord()->slot[kSlotModelKind]) ? 1 : 0;
}

namespace {

// Fields that the dialog controls editing them name in the model's vocabulary, but that most
// models do not describe: where the model has no entry for one, its built-in default and range
// stand, as for a field the vocabulary does not know.
constexpr FieldId kControlNamedFields[] = {
    FieldId::vdmICMType,
    FieldId::vdmICMIntent,
    FieldId::vdmColorMatchingMode,
    FieldId::vdmColorMode,
    FieldId::vdmSaturation,
    FieldId::vdmColorBalanceR,
    FieldId::vdmColorBalanceG,
    FieldId::vdmColorBalanceB,
    FieldId::vdmCornerPosi,
    FieldId::vdmFoldingType,
    FieldId::vdmFoldingLongFanType,
    FieldId::vdmFoldingCustomType,
    FieldId::vdmFoldingProgramType,
};

} // namespace

bool FixupTakesBuiltInDefault(FieldId id, int answer) {
    if (answer == kFieldNotInVocabulary) {
        return true;
    }
    return answer == kFieldNoEntry &&
           std::find(std::begin(kControlNamedFields), std::end(kControlNamedFields), id) !=
               std::end(kControlNamedFields);
}

void ItemFixupWalk(SettingsImage* image, SettingsContext* context, std::int32_t mode) {
    if (!context) {
        return;
    }
    SettingsImage* own = context->image;
    if (image) {
        context->image = image;
    }
    // While the reads of a step are being recorded every row's field is read, so that the record
    // holds them all; otherwise a field the model's vocabulary does not know and that has no
    // handler is passed over unread: the validator would answer "not in the vocabulary" for it
    // without looking at its value or repairing anything, and nothing else would be done with it.
    const bool recordingReads = context->work && context->work->fieldReads;
    for (const FieldDefaultEntry& entry : kFieldDefaults) {
        const auto id = static_cast<std::uint16_t>(entry.fieldId);
        FieldDescriptor* d = FindField(context, FieldIdOf(id));
        const FieldFixupHandler handler = entry.handler;
        if (!recordingReads && !handler && (!d || d->modelKey == 0)) {
            continue;
        }
        const auto value = static_cast<std::uint32_t>(GetFieldValue(context, d));
        if (FixupTakesBuiltInDefault(FieldIdOf(id), CheckFieldValueEx(FieldIdOf(id), value, context)) &&
            handler) {
            handler(FieldIdOf(id), value, d, entry.defaultValue, mode, context);
        }
    }
    context->image = own;
}

// --- Handlers.

int FixupSetDefault(FieldId, std::uint32_t, FieldDescriptor* d, std::uint32_t defaultValue, std::int32_t,
                    SettingsContext* context) {
    return Write(context, d, defaultValue);
}

int FixupSetSwitchDefault(FieldId fieldId, std::uint32_t, FieldDescriptor* d, std::uint32_t defaultValue,
                          std::int32_t, SettingsContext* context) {
    return Write(context, d,
                 fieldId == FieldId::vdmGRYNVer ? DriverSlot(context, kSlotCommandVersion) : defaultValue);
}

int FixupKeepEnumerated(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                        std::int32_t mode, SettingsContext* context) {
    if (Validating(mode) && IsListed(fieldId, value)) {
        return 1;
    }
    return Write(context, d, defaultValue);
}

int FixupKeepEnumeratedDriverDefault(FieldId fieldId, std::uint32_t value, FieldDescriptor* d,
                                     std::uint32_t defaultValue, std::int32_t mode,
                                     SettingsContext* context) {
    if (Validating(mode) && IsListed(fieldId, value)) {
        return 1;
    }
    std::uint32_t written = defaultValue;
    if (fieldId == FieldId::vdmDspUnit) {
        written = DriverSlot(context, kSlotDisplayUnit);
    } else if (fieldId == FieldId::vdmExtPrintArea) {
        written = DriverSlot(context, kSlotExtPrintArea);
    }
    return Write(context, d, written);
}

int FixupKeepInRange(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                     std::int32_t mode, SettingsContext* context) {
    if (Validating(mode) && InRange(RangeOf(fieldId), value)) {
        return 1;
    }
    return Write(context, d, defaultValue);
}

int FixupMarginLimit(FieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                     std::int32_t mode, SettingsContext* context) {
    if (Validating(mode)) {
        const auto dpi = static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmDstResolutionW));
        // The limit is taken as a signed 32-bit count, as a field value is compared with it.
        const std::uint32_t limit = std::min<std::uint32_t>(
            UnitsToDotsEven(kUnitTenthMm, kMarginLimitTenthMm, dpi), static_cast<std::uint32_t>(INT32_MAX));
        if (value <= limit) {
            return 1;
        }
    }
    return Write(context, d, defaultValue);
}

int FixupMachineId(FieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t, std::int32_t mode,
                   SettingsContext* context) {
    if (Validating(mode) && IsTemplateModelId(value)) {
        return 1;
    }
    return Write(context, d, DriverSlot(context, kSlotModelKind));
}

int FixupPresetNo(FieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                  std::int32_t mode, SettingsContext* context) {
    if (Validating(mode) && (value <= 127 || (value & 0xFF) == 0xFF)) {
        return 1;
    }
    return Write(context, d, defaultValue);
}

int FixupDstResolution(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t,
                       std::int32_t mode, SettingsContext* context) {
    if (Validating(mode) && IsListed(fieldId, value)) {
        return 1;
    }
    const auto quality = static_cast<std::int16_t>(GetItemValue(context, FieldId::dmPrintQuality));
    if (IsPrintQualityValid(quality, context)) {
        return Write(context, d, static_cast<std::uint32_t>(static_cast<std::int32_t>(quality)));
    }
    const int slot = fieldId == FieldId::vdmDstResolutionH ? kSlotDstResolutionH : kSlotDstResolutionW;
    return Write(context, d, DriverSlot(context, slot));
}

int FixupOutPaperSize(FieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                      std::int32_t mode, SettingsContext* context) {
    const auto paper = static_cast<std::int16_t>(value);
    if (Validating(mode) && (IsPaperSizeBuiltIn(paper) || IsUserPaperSize(paper))) {
        return 1;
    }
    return Write(context, d, defaultValue);
}

int FixupOutputTray(FieldId, std::uint32_t, FieldDescriptor* d, std::uint32_t defaultValue, std::int32_t mode,
                    SettingsContext* context) {
    if (Validating(mode)) {
        return 1;
    }
    return Write(context, d, defaultValue);
}

int FixupInsertTray(FieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                    std::int32_t mode, SettingsContext* context) {
    if (Validating(mode) && IsDefaultSourceBuiltIn(static_cast<std::int16_t>(value))) {
        return 1;
    }
    return Write(context, d, defaultValue);
}

int FixupLanguage(FieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t, std::int32_t mode,
                  SettingsContext* context) {
    if (Validating(mode) && IsKnownLanguageId(value)) {
        return 1;
    }
    return Write(context, d, DriverSlot(context, kSlotLanguage));
}

int FixupDisplayLanguage(FieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t, std::int32_t mode,
                         SettingsContext* context) {
    if (Validating(mode) && IsKnownLanguageId(value)) {
        return 1;
    }
    return Write(context, d, DriverSlot(context, kSlotDisplayLanguage));
}

int FixupKeepValue(FieldId, std::uint32_t, FieldDescriptor*, std::uint32_t, std::int32_t, SettingsContext*) {
    return 1;
}

int FixupNothing(FieldId, std::uint32_t, FieldDescriptor*, std::uint32_t, std::int32_t, SettingsContext*) {
    return 0;
}
