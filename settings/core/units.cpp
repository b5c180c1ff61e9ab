// Display units and device lengths, user paper size limits and small setting predicates.
#include "settings/core/units.h"

#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/pages.h"
#include "settings/core/setting_rules.h"
#include "names/field_dictionary.h"

#include <limits>

namespace {

constexpr FieldId kFirstCustomFunc = FieldId::wdmCustomFunc0;
constexpr FieldId kLastCustomFunc = FieldId::wdmCustomFunc31;

// Driver record slots of the user size limits in 1200-dpi dots.
constexpr int kDrvMinFreeWidth = 59;
constexpr int kDrvMaxFreeWidth = 60;
constexpr int kDrvMinFreeLength = 61;
constexpr int kDrvMaxFreeLength = 62;

// The conversions step by at most a few units; this bounds their loops on any input.
constexpr int kMaxAdjustSteps = 64;

// a * b / c without overflow of the product; 0 for c = 0; saturated to 32 bits.
std::uint64_t MulDivWide(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    if (c == 0) {
        return 0;
    }
    return a * b / c;
}

std::uint32_t Clamp32(std::uint64_t value) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value > kMax ? kMax : value);
}

// A length in the unit as 1200-dpi dots, rounded down (Mul254Div / Mul100 at 1200 dpi).
std::uint64_t UnitToDots(bool tenthMm, std::uint64_t length) {
    return tenthMm ? MulDivWide(length, kUserSizeDpi, 254) : length * (kUserSizeDpi / 100);
}

// 1200-dpi dots as a length in the unit, rounded down (MulDiv254 / Div100 at 1200 dpi).
std::uint64_t DotsToUnit(bool tenthMm, std::uint64_t dots) {
    return tenthMm ? MulDivWide(dots, 254, kUserSizeDpi) : dots / (kUserSizeDpi / 100);
}

bool SelectsTenthMm(std::uint32_t unit) {
    return (unit & kUnitSelectTenthMm) != 0;
}

bool SelectsAnyUnit(std::uint32_t unit) {
    return (unit & (kUnitSelectTenthMm | kUnitSelectHundredthInch)) != 0;
}

} // namespace

// A 64-bit length as a signed 32-bit one for the display conversions: saturated, negative to 0.
std::int32_t ToInt32Length(std::int64_t value) {
    if (value < 0) {
        return 0;
    }
    return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

// The display-unit limits of a range of 1200-dpi dots, rounded inwards: the maximum down and the
// minimum up, so that neither shows a size beyond its limit.
void RoundLimitsInwards(SettingsContext* context, std::int32_t low, std::int32_t high, std::int32_t* minimum,
                        std::int32_t* maximum) {
    std::int32_t u = ToDisplayUnit(context, kNoField, high);
    *maximum = FromDisplayUnit(context, kNoField, u) > high ? u - 1 : u;
    u = ToDisplayUnit(context, kNoField, low);
    *minimum = FromDisplayUnit(context, kNoField, u) < low ? u + 1 : u;
}

std::uint32_t InchToMm(std::uint32_t a) {
    // The smallest r with r * 100 / 254 >= a is a * 254 / 100 rounded up.
    return Clamp32((std::uint64_t{a} * 254 + 99) / 100);
}

std::uint32_t MmToInch(std::uint32_t a) {
    return Clamp32(MulDivWide(a, 100, 254));
}

std::uint32_t MulDiv254(std::uint32_t a, std::uint32_t b) {
    return Clamp32(MulDivWide(a, 254, b));
}

std::uint32_t Div100(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t perHundredth = b / 100;
    return perHundredth == 0 ? 0 : a / perHundredth;
}

std::uint32_t Mul254Div(std::uint32_t a, std::uint32_t b) {
    return Clamp32(MulDivWide(a, b, 254));
}

std::uint32_t Mul100(std::uint32_t a, std::uint32_t b) {
    return Clamp32(std::uint64_t{a} * (b / 100));
}

std::uint32_t MulDivSafe(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (b == 0 || c == 0) {
        return 0;
    }
    return Clamp32(MulDivWide(a, c, b));
}

std::uint32_t UnitsToDotsEven(std::uint32_t unit, std::uint32_t length, std::uint32_t dpi) {
    if (!SelectsAnyUnit(unit)) {
        return 0;
    }
    const bool tenthMm = SelectsTenthMm(unit);
    std::uint64_t n = UnitToDots(tenthMm, length);
    // The largest even count whose length does not exceed the given one.
    for (int step = 0; n != 0 && ((n & 1) != 0 || DotsToUnit(tenthMm, n) > length) && step < kMaxAdjustSteps;
         ++step) {
        --n;
    }
    // A count beyond 32 bits stays even: the largest even 32-bit count.
    constexpr std::uint64_t kLargestEven = std::numeric_limits<std::uint32_t>::max() - 1;
    n = n > kLargestEven ? kLargestEven : n;
    return Clamp32(MulDivWide(n, dpi, kUserSizeDpi));
}

std::uint32_t DotsToUnits(std::uint32_t unit, std::uint32_t dots, std::uint32_t dpi) {
    if (!SelectsAnyUnit(unit) || dpi == 0) {
        return 0;
    }
    const bool tenthMm = SelectsTenthMm(unit);
    const std::uint64_t c = MulDivWide(dots, kUserSizeDpi, dpi);
    std::uint64_t i = DotsToUnit(tenthMm, c);
    // The first length from the rounded-down one upwards whose dots reach the given dots.
    for (int step = 0; UnitToDots(tenthMm, i) < c && step < kMaxAdjustSteps; ++step) {
        ++i;
    }
    return Clamp32(i);
}

std::uint32_t DisplayUnitOf(const SettingsContext* context) {
    return IsMetricUnit(context) ? kUnitSelectTenthMm : kUnitSelectHundredthInch;
}

std::int32_t ToDisplayUnit(SettingsContext* context, FieldId fieldId, std::int32_t dots) {
    if (fieldId != kNoField) {
        dots = static_cast<std::int32_t>(GetItemOption(context, fieldId));
    }
    if (dots < 0) {
        return 0;
    }
    const std::uint32_t units =
        DotsToUnits(DisplayUnitOf(context), static_cast<std::uint32_t>(dots), kUserSizeDpi);
    return static_cast<std::int32_t>(units > INT32_MAX ? INT32_MAX : units);
}

std::int32_t FromDisplayUnit(SettingsContext* context, FieldId fieldId, std::int32_t length) {
    if (length < 0) {
        return 0;
    }
    const std::uint32_t dots =
        UnitsToDotsEven(DisplayUnitOf(context), static_cast<std::uint32_t>(length), kUserSizeDpi);
    const auto result = static_cast<std::int32_t>(dots > INT32_MAX ? INT32_MAX : dots);
    if (fieldId != kNoField) {
        SetItemOption(context, fieldId, static_cast<std::uint32_t>(result));
    }
    return result;
}

int UserSizeLimits(SettingsContext* context, FieldId fieldId, std::int32_t* minimum, std::int32_t* maximum) {
    if (!context || !context->driverRecord || !minimum || !maximum ||
        (fieldId != FieldId::wdmFreeSizeWidth && fieldId != FieldId::wdmFreeSizeLength)) {
        return 0;
    }
    const bool width = fieldId == FieldId::wdmFreeSizeWidth;
    const std::uint64_t* slot = context->driverRecord->slot;
    const auto low = static_cast<std::int32_t>(slot[width ? kDrvMinFreeWidth : kDrvMinFreeLength]);
    const auto high = static_cast<std::int32_t>(slot[width ? kDrvMaxFreeWidth : kDrvMaxFreeLength]);
    RoundLimitsInwards(context, low, high, minimum, maximum);
    return 1;
}

std::uint32_t GetCustomFuncBit(const SettingsContext* context, FieldId fieldId) {
    if (fieldId < kFirstCustomFunc || fieldId > kLastCustomFunc) {
        return 0;
    }
    return static_cast<std::uint32_t>(GetItemValue(context, fieldId));
}
