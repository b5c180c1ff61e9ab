// The public members of a devmode that came from outside (the printer's default devmode, a merged
// devmode, a restored settings file, the default section) brought back to what the driver offers.
#include "settings/engine/public_devmode.h"

#include "settings/engine/devmode_family.h"
#include "settings/core/field_dictionary.h"
#include "settings/engine/public_devmode_internal.h"
#include "settings/engine/validators.h"
#include "settings/model/change_propagation.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

using namespace pubdm;

namespace {

// A member checked by the offer of its field: its field id, place, width and built-in default.
struct OfferedMember {
    FieldId field;
    std::size_t at;
    bool dword;
    int slot;
};
constexpr OfferedMember kOfferedMembers[] = {
    {FieldId::dmOrientation, kOrientation, false, kSlotOrientation},
    {FieldId::dmPaperSize, kPaperSize, false, kSlotPaperSize},
    {FieldId::dmDefaultSource, kDefaultSource, false, kSlotDefaultSource},
    {FieldId::dmPrintQuality, kPrintQuality, false, kSlotPrintQuality},
    {FieldId::dmColor, kColor, false, kSlotColor},
    {FieldId::dmDuplex, kDuplex, false, kSlotDuplex},
    {FieldId::dmTTOption, kTTOption, false, kSlotTTOption},
    {FieldId::dmICMMethod, kICMMethod, true, kSlotICMMethod},
    {FieldId::dmICMIntent, kICMIntent, true, kSlotICMIntent},
    {FieldId::dmMediaType, kMediaType, true, kSlotMediaType},
    {FieldId::dmDitherType, kDitherType, true, kSlotDitherType},
};

// A member checked against a numeric range: the built-in range, or the range of the field's
// Numeric entry when the model gives one.
struct RangedMember {
    FieldId field;
    std::size_t at;
    int minSlot;
    int maxSlot;
    int slot;
};
constexpr RangedMember kRangedMembers[] = {
    {FieldId::dmScale, kScale, kSlotScaleMin, kSlotScaleMax, kSlotScale},
    {FieldId::dmCopies, kCopies, kSlotCopiesMin, kSlotCopiesMax, kSlotCopies},
};

// The paper's length and width in 0.1 mm: never negative.
struct ExtentMember {
    std::size_t at;
    int slot;
};
constexpr ExtentMember kExtentMembers[] = {{kPaperLength, kSlotPaperLength}, {kPaperWidth, kSlotPaperWidth}};

// The texts of the public part, each terminated inside its member.
constexpr std::size_t kNameMembers[] = {0, kFormName};
constexpr std::size_t kMemberTextChars = 32;

std::uint32_t ValueOf(const SettingsImage* image, std::size_t at, bool dword) {
    return dword ? Dword(image, at) : static_cast<std::uint32_t>(static_cast<std::int32_t>(Short(image, at)));
}

// The member's default: the model's where the model describes its field, else the built-in one.
void FallBack(SettingsImage* image, SettingsContext* context, FieldId field, std::size_t at, bool dword,
              int slot) {
    if (GetFieldNode(field, context)) {
        ItemResetDefault(context, FindField(context, field));
        return;
    }
    const auto builtIn = static_cast<std::uint32_t>(DriverSlot(context, slot));
    dword ? SetDword(image, at, builtIn) : SetShort(image, at, static_cast<std::int32_t>(builtIn));
}

bool IsInMemberRange(SettingsContext* context, const RangedMember& m, std::int16_t value) {
    std::int32_t minimum = static_cast<std::int16_t>(DriverSlot(context, m.minSlot));
    std::int32_t maximum = static_cast<std::int16_t>(DriverSlot(context, m.maxSlot));
    if (GetNodeType(m.field, context) == kUiTypeNumeric) {
        if (const auto* range =
                static_cast<const NumericValueRecord*>(GetNodeValues(m.field, context, nullptr))) {
            minimum = range->minimum;
            maximum = range->maximum;
        }
    }
    return value >= minimum && value <= maximum;
}

// A paper the merge takes without asking the model: a user paper size or the user-defined size.
bool IsUserPaper(std::int16_t paper) {
    return IsFormIndexKnown(paper) != 0 || paper == DMPAPER_USER;
}

} // namespace

void RepairPublicMembers(SettingsImage* image, SettingsContext* context) {
    if (!image || !context || !context->driverRecord || !context->dictionary) {
        return;
    }
    ImageScope scope(context, image);
    bool qualityRepaired = false;
    for (const OfferedMember& m : kOfferedMembers) {
        const std::uint32_t value = ValueOf(image, m.at, m.dword);
        if ((m.field == FieldId::dmPaperSize && IsUserPaper(static_cast<std::int16_t>(value))) ||
            IsPublicMemberOffered(m.field, value, context)) {
            continue;
        }
        // The print quality goes back to the destination resolution stored with it, so that the
        // two agree; to its default when that is no quality the driver offers either.
        const auto stored = static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmDstResolutionW));
        if (m.field == FieldId::dmPrintQuality && IsPublicMemberOffered(m.field, stored, context)) {
            SetShort(image, m.at, static_cast<std::int32_t>(stored));
        } else {
            FallBack(image, context, m.field, m.at, m.dword, m.slot);
        }
        qualityRepaired = qualityRepaired || m.field == FieldId::dmPrintQuality;
    }
    for (const RangedMember& m : kRangedMembers) {
        if (!IsInMemberRange(context, m, Short(image, m.at))) {
            FallBack(image, context, m.field, m.at, false, m.slot);
        }
    }
    for (const ExtentMember& m : kExtentMembers) {
        if (Short(image, m.at) < 0) {
            SetShort(image, m.at, static_cast<std::int32_t>(DriverSlot(context, m.slot)));
        }
    }
    // The vertical resolution follows a repaired print quality, and replaces one that the model
    // does not offer, as after a merge; a collation other than on or off follows the sort setting
    // where the model sorts.
    if (qualityRepaired ||
        !IsPublicMemberOffered(FieldId::dmYResolution, ValueOf(image, kYResolution, false), context)) {
        SetShort(image, kYResolution, Short(image, kPrintQuality));
    }
    const std::int16_t collate = Short(image, kCollate);
    if (collate != 0 && collate != 1) {
        SetShort(image, kCollate,
                 IsCollateSupported(context) && GetItemValue(context, FieldId::vdmFuncSelectSort) != 0 ? 1
                                                                                                       : 0);
    }
    for (std::size_t at : kNameMembers) {
        Write16(image->bytes + at + 2 * (kMemberTextChars - 1), 0);
    }
    // The picture items follow the orientation as it now is: a repaired orientation leaves a
    // layout stored for the other one without an option of its item.
    FollowSheetOrientation(context, SheetLayoutCheck::kOptionsOnly);
}
