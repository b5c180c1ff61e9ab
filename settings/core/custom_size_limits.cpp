// Custom paper size limits of a tray and orientation from the size-limit tables.
#include "settings/core/custom_size_limits.h"

#include "settings/core/context_api.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"
#include "settings/core/units.h"

namespace {

constexpr std::int16_t kPlatformBoth = 3;
constexpr std::int16_t kPlatformWin9x = 1;
constexpr std::int16_t kPlatformNt = 2;
// The masks have a bit for each of the places 1 to 64 of the model list.
constexpr int kMaskBits = 64;

const SizeLimitRow* FindRow(const SizeLimitRow* table, std::int32_t tray, std::int32_t orientation) {
    const std::int16_t wanted = IsWin9xPlatform() ? kPlatformWin9x : kPlatformNt;
    for (const SizeLimitRow* row = table; row->paperKey != 0; ++row) {
        if (row->paperKey == tray && row->secondKey == orientation &&
            (row->platform == kPlatformBoth || row->platform == wanted)) {
            return row;
        }
    }
    return nullptr;
}

// A limit moved inwards to a length the display unit shows: a maximum whose display length
// converts back to more dots loses one display step, a minimum that converts back to fewer gains
// one.
std::int32_t RoundInwards(SettingsContext* context, std::int32_t dots, bool isMaximum) {
    const std::int32_t shown = ToDisplayUnit(context, kNoField, dots);
    const std::int32_t back = FromDisplayUnit(context, kNoField, shown);
    if (isMaximum && back > dots && shown > 0) {
        return FromDisplayUnit(context, kNoField, shown - 1);
    }
    if (!isMaximum && back < dots) {
        return FromDisplayUnit(context, kNoField, shown + 1);
    }
    return dots;
}

} // namespace

const SizeLimitRow* FindModelSizeLimitTable(SettingsContext* context) {
    if (!context) {
        return nullptr;
    }
    const std::u16string_view driverName = WView(DriverNameOf(context));
    int place = -1;
    for (int i = 0; i < ModelRowCount(context); ++i) {
        const ModelRow* row = ModelRowAt(context, i);
        if (row && row->driverName && driverName == WView(row->driverName)) {
            place = i;
            break;
        }
    }
    if (place < 1 || place > kMaskBits) {
        return nullptr;
    }
    for (const ModelSizeLimits* entry = GetModelSizeLimitTables(); entry->table; ++entry) {
        if (entry->models & (std::uint64_t{1} << (place - 1))) {
            return entry->table;
        }
    }
    return nullptr;
}

int GetCustomSizeLimits(SettingsContext* context, std::int32_t tray, std::int32_t orientation,
                        std::int32_t* maximum, std::int32_t* minimum, int lengthFlag) {
    if (!context || !maximum || !minimum) {
        return 0;
    }
    const SizeLimitRow* table = FindModelSizeLimitTable(context);
    const SizeLimitRow* row = FindRow(table ? table : GetDefaultSizeLimitTable(), tray, orientation);
    if (!row) {
        return 0;
    }
    const bool inch = DisplayUnitOf(context) == kUnitSelectHundredthInch;
    std::int32_t high = 0;
    std::int32_t low = 0;
    if (lengthFlag) {
        high = inch ? row->inchMax1 : row->metricMax1;
        low = inch ? row->inchMin1 : row->metricMin1;
    } else {
        high = inch ? row->inchMax2 : row->metricMax2;
        low = inch ? row->inchMin2 : row->metricMin2;
    }
    *maximum = RoundInwards(context, high, true);
    *minimum = RoundInwards(context, low, false);
    return 1;
}
