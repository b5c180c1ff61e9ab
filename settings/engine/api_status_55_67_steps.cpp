// The engine steps that the driver API's status records of the security pattern, presets,
// authentication, load sharing, tray information, covers and chapters ask for.
#include "settings/core/context.h"
#include "settings/core/custom_size_limits.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/public/display_units.h"
#include "settings/core/public/fields.h"
#include "settings/core/setting_predicates.h"
#include "settings/core/static_tables.h"
#include "settings/engine/api.h"
#include "settings/model/computed_fields.h"
#include "settings/model/model_desc.h"
#include "settings/model/public/rules.h"
#include "settings/model/rule_eval.h"
#include "settings/store/modules/special_items.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/public/named_lists.h"

namespace {

// The computed rule field that judges a load-sharing mode against the current paper.
constexpr unsigned kLoadShareConflictField = 863;
// Size-limit rows of the Windows NT family: platform 2 (NT) or 3 (both).
constexpr std::int16_t kPlatformNt = 2;
constexpr std::int16_t kPlatformBoth = 3;

} // namespace

int ApiNodeRange(SettingsContext* context, FieldId id, std::int32_t* minimum, std::int32_t* maximum) {
    if (!context || (GetNodeType(id, context) & 0xFF) != kUiNumeric) {
        return 0;
    }
    const auto* range = static_cast<const NumericValueRecord*>(GetNodeValues(id, context, nullptr));
    if (!range) {
        return 0;
    }
    *minimum = range->minimum;
    *maximum = range->maximum;
    return 1;
}

int ApiPresetCount(SettingsContext* context) {
    return context ? PresetCount(context) : 0;
}

int ApiLoadPreset(SettingsContext* context, int index) {
    return context ? LoadPresetByIndex(context, index) : 0;
}

int ApiIsAllowedInputChar(WCHAR character, int kind) {
    return IsAllowedInputChar(character, kind);
}

int ApiWriteFieldToPrinterData(SettingsContext* context, FieldId id) {
    FieldDescriptor* row = context ? FindField(context, id) : nullptr;
    return row ? WriteFieldToPrinterData(context->printer, context, row) : 0;
}

int ApiRecalcAndTest863(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    RecalcAndCheckPaperLimits(context);
    return CallBuiltInFunction(context, FieldIdOf(kLoadShareConflictField)) != 0 ? 1 : 0;
}

int ApiTraySizeLimits(SettingsContext* context, std::int32_t tray, std::int32_t limits1[4],
                      std::int32_t limits2[4]) {
    if (!context) {
        return 0;
    }
    const SizeLimitRow* rows = FindModelSizeLimitTable(context);
    if (!rows) {
        rows = GetDefaultSizeLimitTable();
    }
    bool first = false;
    bool second = false;
    // The table ends at its zero row; a later row of a type overwrites an earlier one until both
    // types have been filled.
    for (const SizeLimitRow* row = rows; row && row->platform != 0 && !(first && second); ++row) {
        if (row->paperKey != tray || (row->platform != kPlatformNt && row->platform != kPlatformBoth)) {
            continue;
        }
        std::int32_t* out = row->secondKey == 1 ? limits1 : limits2;
        const std::int32_t values[4] = {row->inchMax1, row->inchMin1, row->inchMax2, row->inchMin2};
        for (int i = 0; i < 4; ++i) {
            out[i] = ToDisplayUnit(context, kNoField, values[i]);
        }
        (row->secondKey == 1 ? first : second) = true;
    }
    return 1;
}

int ApiCanSetByNode(SettingsContext* context, FieldId id, std::uint32_t value) {
    FieldDescriptor* row = context ? FindField(context, id) : nullptr;
    return row ? CanSetFieldValueByNode(row, id, value, context) : 0;
}

int ApiChapterOperation(SettingsContext* context, std::int32_t operation, std::int32_t record[8]) {
    if (operation < kSpecialChapterAdd || operation > kSpecialChapterRead) {
        return 0;
    }
    return QuerySpecialItem(context, operation, record);
}
