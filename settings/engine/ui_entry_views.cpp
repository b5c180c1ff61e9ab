// The services of the pages' entry and slider kinds (settings/engine/ui.h): the value records of
// Numeric and String entries, the fields' value types and change states, and the feature events
// of lengths, spin ranges and mirrored scroll bars.
#include "settings/engine/ui.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/public/page_records.h"
#include "settings/model/model_desc.h"
#include "settings/store/modules/module_color_profiles.h"
#include "settings/store/modules/module_custom_paper.h"
#include "settings/core/units.h"
#include "settings/core/user_size_records.h"
#include "settings/store/modules/feature_modules.h"
#include "names/feature_event_codes.h"

#include <limits>

namespace {

// The node's value record when its UI type (the type word's low byte) is the one asked for.
const void* ValueRecordOf(const UiEntry* node, std::uint16_t type) {
    // This test is what makes the callers' casts to a record type valid. The high byte of the type
    // word is ignored, so a word of 0x0103 matches type 3.
    return node && (node->typeWord & 0xFF) == type ? node->options : nullptr;
}

} // namespace

// Returns 0 and leaves the view untouched when the node is null, is of another type or has no
// record.
int ReadNumericRecord(const UiEntry* node, NumericRecordView* view) {
    const auto* record = static_cast<const NumericValueRecord*>(ValueRecordOf(node, kUiNumeric));
    if (!record || !view) {
        return 0;
    }
    // The numbered members do not follow the view's order, so this mapping is what gives them
    // their meaning. The casts keep the low 16 bits; minimum and maximum are copied without a
    // cast.
    view->unitStringId = static_cast<std::uint16_t>(record->number5);
    view->maxChars = static_cast<std::uint16_t>(record->number6);
    view->divisor = static_cast<std::uint16_t>(record->number1);
    view->step = static_cast<std::uint16_t>(record->number7);
    view->minimum = record->minimum;
    view->maximum = record->maximum;
    return 1;
}

// Works like ReadNumericRecord, for nodes of the String type.
int ReadStringRecord(const UiEntry* node, StringRecordView* view) {
    const auto* record = static_cast<const StringValueRecord*>(ValueRecordOf(node, kUiString));
    if (!record || !view) {
        return 0;
    }
    view->maxChars = static_cast<std::uint16_t>(record->length);
    view->characterKinds = static_cast<std::uint16_t>(record->characterKinds);
    view->displayFlags = static_cast<std::uint16_t>(record->displayFlags);
    return 1;
}

void SetFieldChangeState(SettingsContext* context, FieldDescriptor* d, std::uint32_t state) {
    if (d) {
        // Replaces only the bits under the mask and drops state bits outside it. If the mask were
        // 0x3, flags 0x16 with state 0x1 would become 0x15.
        SetRowFlags(context, d, (d->flags & ~kFieldChangeMask) | (state & kFieldChangeMask));
    }
}

// The value travels both ways in the event record: a handler may overwrite it, and if none does,
// the caller gets its own value back. The event passed in must be one whose handlers expect a
// CustomSizeValueEvent.
std::int64_t SendControlLengthEvent(SettingsContext* context, const ControlRecord* control,
                                    FeatureEvent event, std::int64_t value) {
    if (!context) {
        return value;
    }
    CustomSizeValueEvent record{control, value};
    SendFeatureEvent(context, event, &record);
    return record.value;
}

// One-way notice: nothing is read back from the record.
void SendControlDotsEvent(SettingsContext* context, const ControlRecord* control, std::int32_t dots) {
    if (context) {
        CustomSizeDotsEvent record{control, dots};
        SendFeatureEvent(context, FeatureEvent::kCustomSizeDots, &record);
    }
}

// Returns 1 only when a handler has supplied a range; otherwise both outputs keep what the caller
// put there.
int AskControlRange(SettingsContext* context, const ControlRecord* control, std::int32_t* minimum,
                    std::int32_t* maximum) {
    if (!context || !minimum || !maximum) {
        return 0;
    }
    // The answer members start at zero, so an event that nobody answers leaves found at 0 and
    // counts as no range.
    CustomSizeLimitsEvent record{control, 0, 0, 0};
    SendFeatureEvent(context, FeatureEvent::kCustomSizeLimits, &record);
    if (record.found != 1) {
        return 0;
    }
    // A range beyond 32 bits is kept at the 32-bit ends.
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    // A bare cast would wrap: a maximum of 3000000000 would turn into -1294967296, below the
    // minimum, instead of 2147483647.
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    *minimum = static_cast<std::int32_t>(record.minimum < low    ? low
                                         : record.minimum > high ? high
                                                                 : record.minimum);
    *maximum = static_cast<std::int32_t>(record.maximum < low    ? low
                                         : record.maximum > high ? high
                                                                 : record.maximum);
    return 1;
}

// The answer starts at 0, so silence means no, and a nonzero answer is returned as 1.
int AskTwoDecimalCompare(SettingsContext* context, const ControlRecord* control) {
    if (!context) {
        return 0;
    }
    CustomSizeControlQuery query{control, 0};
    SendFeatureEvent(context, FeatureEvent::kCustomSizeHasLimits, &query);
    return query.answer != 0 ? 1 : 0;
}

// Uses the same record type as SendControlDotsEvent; only the event code tells handlers which of
// the two they have received.
void SendControlStepEvent(SettingsContext* context, const ControlRecord* control, std::int32_t value) {
    if (context) {
        CustomSizeDotsEvent record{control, value};
        SendFeatureEvent(context, FeatureEvent::kCustomSizeSpinDots, &record);
    }
}

int UserSizeEntryCount(const SettingsContext* context) {
    return context ? UserSizeCount(context) : 0;
}

// Valid indexes run from 0 to kUserSizeCount - 1; others return 0 before the context is used.
// KeepEditedUserSizeEntry applies the same bounds in the opposite direction, from the items back
// to the size.
int EditUserSizeEntry(SettingsContext* context, int n) {
    return n >= 0 && n < kUserSizeCount ? UserSizeToItems(context, n) : 0;
}

int KeepEditedUserSizeEntry(SettingsContext* context, int n) {
    return n >= 0 && n < kUserSizeCount ? ItemsToUserSize(context, n) : 0;
}

// Converts in two steps, dots to tenths of a millimetre and those to hundredths of an inch, so the
// result is no finer than the middle unit. One inch of dots at kUserSizeDpi is 254 tenths, which
// gives 100.
std::uint32_t DotsToInchHundredths(std::uint32_t dots) {
    return MmToInch(DotsToUnits(kUnitSelectTenthMm, dots, kUserSizeDpi));
}

// The reverse of the second step in DotsToInchHundredths: 100 hundredths of an inch are 254 tenths
// of a millimetre.
std::uint32_t InchHundredthsToMmTenths(std::uint32_t inches) {
    return InchToMm(inches);
}

void KeepCustomSizeInchesInLimits(SettingsContext* context) {
    ClampCustomSizeInches(context);
}

// Looks for the option on the custom size dialog's page only. The result may be null, and is so
// for a null context.
const ControlRecord* CustomSizeLimitControl(SettingsContext* context, int lengthGroup) {
    return context
               ? FindCustomSizeLimitOption(context, FindPageById(context, kPageCustomSizeDialog), lengthGroup)
               : nullptr;
}

// The maximum comes before the minimum here, the reverse of AskControlRange. Both are pointers to
// the same type, so the compiler will not notice swapped arguments.
int GetControlSizeLimits(SettingsContext* context, const ControlRecord* control, std::int32_t* maximum,
                         std::int32_t* minimum) {
    return GetPageCustomSizeLimits(context, control, maximum, minimum);
}

// The event carries the control's id, not the pointer that the other events send, so a null
// control has to be turned away before it is read.
int AskMirroredScrollBar(SettingsContext* context, const ControlRecord* control) {
    if (!context || !control) {
        return 0;
    }
    ScrollBarEvent record{control->controlId, 0};
    SendFeatureEvent(context, FeatureEvent::kScrollBar, &record);
    return record.answer != 0 ? 1 : 0;
}
