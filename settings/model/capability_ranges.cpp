// Capabilities that are numbers and ranges: paper size limits, copies, scale and margin ranges,
// the duplex unit and the landscape angle.
#include "settings/model/capabilities_internal.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/units.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <limits>

namespace {

// Driver record slots: maximum copies, landscape angle, and the user-size bounds in 1200-dpi dots.
constexpr int kDrvMaxCopies = 5;
constexpr int kDrvLandscapeAngle = 8;
constexpr int kDrvMinWidth = 59;
constexpr int kDrvMaxWidth = 60;
constexpr int kDrvMinLength = 61;
constexpr int kDrvMaxLength = 62;

std::int32_t DriverSlot(const SettingsContext* context, int slot) {
    return context && context->driverRecord ? static_cast<std::int32_t>(context->driverRecord->slot[slot])
                                            : 0;
}

// 1200-dpi dots in 0.1 mm; 0 for a negative count.
std::int32_t TenthMm(std::int32_t dots) {
    return dots <= 0 ? 0
                     : static_cast<std::int32_t>(
                           DotsToUnits(kUnitSelectTenthMm, static_cast<std::uint32_t>(dots), kUserSizeDpi));
}

// A 0.1-mm length as the 1200-dpi dots the user-size fields would keep for it.
std::int32_t KeptDots(std::int32_t tenthMm) {
    return static_cast<std::int32_t>(
        UnitsToDotsEven(kUnitSelectTenthMm, static_cast<std::uint32_t>(std::max(tenthMm, 0)), kUserSizeDpi));
}

// A length (0.1 mm) clamped to the user-size range between the bounds (1200-dpi dots), the range
// rounded inwards so that neither end converts to dots beyond its bound.
std::int32_t ClampToUserRange(std::int32_t length, std::int32_t lowDots, std::int32_t highDots) {
    std::int32_t high = TenthMm(highDots);
    if (KeptDots(high) > highDots) {
        --high;
    }
    std::int32_t low = TenthMm(lowDots);
    if (KeptDots(low) < lowDots) {
        ++low;
    }
    return length < low ? low : length > high ? high : length;
}

// The minimum or maximum extent in 0.1 mm.
PaperExtent ExtentLimitOf(const SettingsContext* context, bool maximum) {
    const std::int32_t minWidth = DriverSlot(context, kDrvMinWidth);
    const std::int32_t maxWidth = DriverSlot(context, kDrvMaxWidth);
    const std::int32_t minLength = DriverSlot(context, kDrvMinLength);
    const std::int32_t maxLength = DriverSlot(context, kDrvMaxLength);
    const std::int32_t width = TenthMm(maximum ? maxWidth : minWidth);
    const std::int32_t length = TenthMm(maximum ? maxLength : minLength);
    return {ClampToUserRange(width, minWidth, maxWidth), ClampToUserRange(length, minLength, maxLength)};
}

std::int16_t Saturate16(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

// The range of the field's Numeric node; null when it has none.
const NumericValueRecord* NumericRange(SettingsContext* context, FieldId fieldId) {
    const UiEntry* node = GetFieldNode(fieldId, context);
    if (!node || BaseUiType(node) != kUiNumeric || !node->options) {
        return nullptr;
    }
    return static_cast<const NumericValueRecord*>(node->options);
}

// One field's range into the outputs that are given; false when it has no range.
bool ReadRange(SettingsContext* context, FieldId fieldId, std::int32_t* minimum, std::int32_t* maximum) {
    const NumericValueRecord* range = NumericRange(context, fieldId);
    if (!range) {
        return false;
    }
    if (minimum) {
        *minimum = range->minimum;
    }
    if (maximum) {
        *maximum = range->maximum;
    }
    return true;
}

// The ranges of two fields, each read only when one of its outputs is given.
int ReadRangePair(SettingsContext* context, FieldId first, FieldId second, std::int32_t* min1,
                  std::int32_t* max1, std::int32_t* min2, std::int32_t* max2) {
    if (!min1 && !max1 && !min2 && !max2) {
        return 0;
    }
    if ((min1 || max1) && !ReadRange(context, first, min1, max1)) {
        return 0;
    }
    if (!min2 && !max2) {
        return 1;
    }
    return ReadRange(context, second, min2, max2) ? 1 : 0;
}

} // namespace

std::int32_t GetPaperExtentLimit(SettingsContext* context, ExtentLimit* limit, int code) {
    if (!context) {
        return 0;
    }
    const PaperExtent extent = ExtentLimitOf(context, code != kExtentLimitMinimum);
    const ExtentLimit packed{Saturate16(extent.width), Saturate16(extent.length)};
    if (limit) {
        *limit = packed;
    }
    const std::uint32_t word = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(packed.length)) << 16) |
                               static_cast<std::uint16_t>(packed.width);
    return static_cast<std::int32_t>(word);
}

int GetPaperExtentLimitPair(SettingsContext* context, PaperExtent* limit, int maximum) {
    if (!context) {
        return 0;
    }
    if (limit) {
        *limit = ExtentLimitOf(context, maximum != 0);
    }
    return 1;
}

std::int32_t GetMaxCopies(SettingsContext* context) {
    const NumericValueRecord* range = NumericRange(context, FieldId::dmCopies);
    return range ? range->maximum : DriverSlot(context, kDrvMaxCopies);
}

int GetScaleRange(SettingsContext* context, ScalePair* minimum, ScalePair* maximum) {
    if (!minimum && !maximum) {
        return 0;
    }
    const NumericValueRecord* h = NumericRange(context, FieldId::vdmScaleH);
    const NumericValueRecord* v = NumericRange(context, FieldId::vdmScaleV);
    if (!h || !v) {
        return 0;
    }
    if (minimum) {
        *minimum = {Saturate16(h->minimum), Saturate16(v->minimum)};
    }
    if (maximum) {
        *maximum = {Saturate16(h->maximum), Saturate16(v->maximum)};
    }
    return 1;
}

int GetMarginRange(SettingsContext* context, std::int32_t* minimumOdd, std::int32_t* maximumOdd,
                   std::int32_t* minimumEven, std::int32_t* maximumEven) {
    return ReadRangePair(context, FieldId::vdmMarginOdd, FieldId::vdmMarginEven, minimumOdd, maximumOdd,
                         minimumEven, maximumEven);
}

int GetShiftMarginRange(SettingsContext* context, std::int32_t* minimumX, std::int32_t* maximumX,
                        std::int32_t* minimumY, std::int32_t* maximumY) {
    return ReadRangePair(context, FieldId::vdmShiftMarginX, FieldId::vdmShiftMarginY, minimumX, maximumX,
                         minimumY, maximumY);
}

int GetCreepMarginRange(SettingsContext* context, std::int32_t* minimumInside, std::int32_t* maximumInside,
                        std::int32_t* minimumOutside, std::int32_t* maximumOutside) {
    return ReadRangePair(context, FieldId::vdmCreepMarginInside, FieldId::vdmCreepMarginOutside,
                         minimumInside, maximumInside, minimumOutside, maximumOutside);
}

int HasDuplexUnit(SettingsContext* context) {
    return GetItemValue(context, FieldId::vdmSourceOptionTypeDuplex) != 0 ? 1 : 0;
}

std::int32_t GetLandscapeAngle(SettingsContext* context) {
    return DriverSlot(context, kDrvLandscapeAngle);
}
