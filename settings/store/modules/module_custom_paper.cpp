// The custom paper size module: its events, the clamp of the inch fields and the size limits of
// the custom-size dialogs' controls.
#include "settings/store/modules/module_custom_paper.h"

#include "settings/core/context_policy.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/feature_module.h"
#include "settings/core/setting_rules.h"
#include "settings/core/units.h"
#include "settings/model/paper_geometry.h"
#include "settings/model/change_propagation.h"
#include "settings/model/model_desc.h"
#include "settings/model/public_members.h"
#include "settings/model/rule_eval.h"
#include "settings/core/custom_size_limits.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/named_lists/named_lists.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <limits>

namespace {

// dmPaperSize of a user-defined size.
constexpr std::uint64_t kUserDefinedPaper = 256;

// The dialogs' controls: the value controls that show a length or width, the spin controls that
// set one, and the further controls whose limits are asked for.
constexpr std::int16_t kLengthValueControls[] = {2682, 2683, 2684};
constexpr std::int16_t kWidthValueControls[] = {2689, 2690, 2691};
constexpr std::int16_t kLengthSetControls[] = {2685, 2686, 2687};
constexpr std::int16_t kWidthSetControls[] = {2692, 2693, 2694};
constexpr std::int16_t kLengthLimitControls[] = {2220, 2221, 2392, 2393, 2400, 2401};
constexpr std::int16_t kWidthLimitControls[] = {2224, 2225, 2394, 2395, 2398, 2399};
// The controls event 51 answers for: they show a length or width with limits.
constexpr std::int16_t kLimitedSizeControls[] = {2220, 2224, 2392, 2394, 2398, 2400,
                                                 2682, 2683, 2684, 2689, 2690, 2691};

// Controls whose change makes the paper be recalculated (event 47), and the kind of it.
constexpr std::int16_t kPaperSizeControl = 2017;
constexpr std::int16_t kOutputPaperControls[] = {2023, 2053};
constexpr int kRecalcInputUserSize = 3;
constexpr int kRecalcOutputUserSize = 4;

template <std::size_t N> bool IsIn(const std::int16_t (&ids)[N], std::int16_t id) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

bool IsLengthControl(std::int16_t id) {
    return IsIn(kLengthValueControls, id) || IsIn(kLengthSetControls, id) || IsIn(kLengthLimitControls, id);
}

bool IsWidthControl(std::int16_t id) {
    return IsIn(kWidthValueControls, id) || IsIn(kWidthSetControls, id) || IsIn(kWidthLimitControls, id);
}

// The guard of the value events: the custom paper size is entered in 0.01 inch.
bool IsInchEntry(SettingsContext* context) {
    return IsMetricCustomPaper(context) && GetItemValue(context, FieldId::wdmInputFreeSizeType) == 1;
}

// The inch field behind a value control; kNoField for any other control.
FieldId FieldOfValueControl(const ControlRecord* control) {
    if (!control) {
        return kNoField;
    }
    if (IsIn(kLengthValueControls, control->controlId)) {
        return FieldId::vdmPaperINCHLength;
    }
    if (IsIn(kWidthValueControls, control->controlId)) {
        return FieldId::vdmPaperINCHWidth;
    }
    return kNoField;
}

// The same for the spin controls of event 43.
FieldId FieldOfSetControl(const ControlRecord* control) {
    if (!control) {
        return kNoField;
    }
    if (IsIn(kLengthSetControls, control->controlId)) {
        return FieldId::vdmPaperINCHLength;
    }
    if (IsIn(kWidthSetControls, control->controlId)) {
        return FieldId::vdmPaperINCHWidth;
    }
    return kNoField;
}

// A length written into an inch field; a value no length can have (negative or beyond 31 bits)
// leaves the field as it is.
void SetLengthField(SettingsContext* context, FieldId fieldId, std::int64_t value) {
    if (fieldId != kNoField && value >= 0 && value <= std::numeric_limits<std::int32_t>::max()) {
        SetItemValue(context, fieldId, static_cast<std::uint64_t>(value));
    }
}

// The devmode's paper length or width (0.1 mm) for a 0.01-inch field, kept within the member.
std::int16_t TenthMmOf(SettingsContext* context, FieldId fieldId) {
    const auto inch = static_cast<std::uint32_t>(GetItemValue(context, fieldId));
    return static_cast<std::int16_t>(
        std::min<std::uint32_t>(InchToMm(inch), std::numeric_limits<std::int16_t>::max()));
}

// Events 38-43 and 55: the inch fields and the dialog's controls.
void OnValueEvent(SettingsContext* context, FeatureEvent event, void* argument) {
    if (!IsInchEntry(context)) {
        return;
    }
    switch (event) {
    case FeatureEvent::kCustomSizeShow:
    case FeatureEvent::kCustomSizeOld: {
        auto* record = static_cast<CustomSizeValueEvent*>(argument);
        if (const FieldId field = FieldOfValueControl(record->control); field != kNoField) {
            record->value = static_cast<std::int64_t>(GetItemValue(context, field));
        }
        return;
    }
    case FeatureEvent::kCustomSizeTyped: {
        auto* record = static_cast<CustomSizeValueEvent*>(argument);
        SetLengthField(context, FieldOfValueControl(record->control), record->value);
        return;
    }
    case FeatureEvent::kCustomSizeSpin: {
        auto* record = static_cast<CustomSizeValueEvent*>(argument);
        SetLengthField(context, FieldOfSetControl(record->control), record->value);
        return;
    }
    case FeatureEvent::kCustomSizeDots:
    case FeatureEvent::kCustomSizeSpinDots: {
        auto* record = static_cast<CustomSizeDotsEvent*>(argument);
        const FieldId field = FieldOfValueControl(record->control);
        if (field != kNoField && record->dots >= 0) {
            SetItemValue(context, field,
                         static_cast<std::uint64_t>(ToDisplayUnit(context, kNoField, record->dots)));
        }
        return;
    }
    case FeatureEvent::kCustomSizeClamp:
        ClampCustomSizeInches(context);
        return;
    default:
        return;
    }
}

// Event 44: a devmode that names its paper by length and width gives the inch fields.
void OnDevmodeSize(SettingsContext* context, const UserPaperEventRecord& record) {
    if (!IsInchEntry(context) || !record.devmode) {
        return;
    }
    const std::int16_t length = ReadMember16(record.devmode, kMemberPaperLength);
    const std::int16_t width = ReadMember16(record.devmode, kMemberPaperWidth);
    if (length > 0) {
        SetItemValue(context, FieldId::vdmPaperINCHLength, MmToInch(static_cast<std::uint32_t>(length)));
    }
    if (width > 0) {
        SetItemValue(context, FieldId::vdmPaperINCHWidth, MmToInch(static_cast<std::uint32_t>(width)));
    }
}

// Event 45: the inch fields give the devmode's paper length and width, so a size entered in inch
// comes back as the same inch length. Inch fields that hold no length (never filled) are left to
// the sender's own conversion rather than giving the devmode a paper of length 0.
void OnUserSizePublic(SettingsContext* context, UserSizePublicRecord& record) {
    if (!IsInchEntry(context) || !record.image || GetItemValue(context, FieldId::vdmPaperINCHLength) == 0 ||
        GetItemValue(context, FieldId::vdmPaperINCHWidth) == 0) {
        return;
    }
    WriteMember16(record.image, kMemberPaperLength, TenthMmOf(context, FieldId::vdmPaperINCHLength));
    WriteMember16(record.image, kMemberPaperWidth, TenthMmOf(context, FieldId::vdmPaperINCHWidth));
    record.answer = 1;
}

// Event 46: the limits of a control of the shown custom-size page.
void OnSizeLimits(SettingsContext* context, CustomSizeLimitsEvent& record) {
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    if (GetPageCustomSizeLimits(context, record.control, &maximum, &minimum) == 1) {
        record.maximum = maximum;
        record.minimum = minimum;
        record.found = 1;
    }
}

// Event 47: the user sizes edited on page 1017 are applied once its sub-dialog was accepted, and
// a changed paper choice loads the user size it selects.
void OnRuleChange(SettingsContext* context, const CustomSizeRuleEvent& record) {
    if (record.page && record.page->pageId == kPageUserSizeDialog && context->work &&
        context->work->subDialogAccepted != 0) {
        for (int n = 0; n < UserSizeCount(context); ++n) {
            ApplyUserSize(context, n);
        }
    }
    if (!record.node) {
        return;
    }
    const ControlRecord* control = FindControlByEntry(context, nullptr, record.node->key);
    if (!control) {
        return;
    }
    if (control->controlId == kPaperSizeControl) {
        RecalcAfterPaperChange(context, kRecalcInputUserSize);
    } else if (IsIn(kOutputPaperControls, control->controlId)) {
        RecalcAfterPaperChange(context, kRecalcOutputUserSize);
    }
}

// The events that carry a record the module reads.
bool NeedsRecord(FeatureEvent event) {
    return event != FeatureEvent::kCustomSizeClamp;
}

bool IsModuleEvent(FeatureEvent event) {
    return (event >= FeatureEvent::kCustomSizeShow && event <= FeatureEvent::kCustomSizeRule) ||
           event == FeatureEvent::kCustomSizeHasLimits || event == FeatureEvent::kCustomSizeSpinDots;
}

// The lower and upper bound of the value range of a control's Numeric node; unbounded for a
// control without one.
void ControlValueRange(SettingsContext* context, const ControlRecord* control, std::int64_t* low,
                       std::int64_t* high) {
    *low = std::numeric_limits<std::int64_t>::min();
    *high = std::numeric_limits<std::int64_t>::max();
    const UiEntry* node = FindNodeByKey(control->entryId, context);
    if (node && (node->typeWord & 0xFF) == kUiNumeric && node->options) {
        const auto* range = static_cast<const NumericValueRecord*>(node->options);
        *low = range->minimum;
        *high = range->maximum;
    }
}

// One side of the clamp: the display length shown of a device length, pulled within the
// control's display limits while the device length lies within the control's value range.
std::int32_t ClampShownLength(SettingsContext* context, const ControlRecord* control, std::int32_t device,
                              std::int32_t shown) {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    if (NodeSizeLimits(context, control, &minimum, &maximum) != 1) {
        return shown;
    }
    std::int64_t low = 0;
    std::int64_t high = 0;
    ControlValueRange(context, control, &low, &high);
    if (device <= high && maximum < shown) {
        shown = maximum;
    }
    if (low <= device && shown < minimum) {
        shown = minimum;
    }
    return shown;
}

void SetIfChanged(SettingsContext* context, FieldId fieldId, std::int32_t value) {
    const auto wanted = static_cast<std::uint64_t>(std::max(value, 0));
    if (GetItemValue(context, fieldId) != wanted) {
        SetItemValue(context, fieldId, wanted);
    }
}

} // namespace

int IsMetricCustomPaper(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    return DisplayUnitOf(context) == kUnitSelectHundredthInch &&
                   GetItemValue(context, FieldId::dmPaperSize) == kUserDefinedPaper
               ? 1
               : 0;
}

bool IsLimitControlUnusable(SettingsContext* context, PageRecord* page, std::int16_t controlId) {
    if (!page) {
        return true;
    }
    const ControlRecord* control = FindControlById(context, page, controlId);
    return !control || (control->state & 0x3) != 0;
}

const ControlRecord* FindCustomSizeLimitOption(SettingsContext* context, PageRecord* page, int lengthGroup) {
    if (!page) {
        return nullptr;
    }
    for (std::int16_t id : lengthGroup ? kLengthValueControls : kWidthValueControls) {
        if (!IsLimitControlUnusable(context, page, id)) {
            return FindControlById(context, page, id);
        }
    }
    return nullptr;
}

void ClampCustomSizeInches(SettingsContext* context) {
    if (!context) {
        return;
    }
    const auto deviceLength =
        static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmPaperFreeSizeLength));
    const auto deviceWidth = static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmPaperFreeSizeWidth));
    std::int32_t length = ToDisplayUnit(context, kNoField, deviceLength);
    std::int32_t width = ToDisplayUnit(context, kNoField, deviceWidth);
    PageRecord* page = FindPageById(context, kPageCustomSizeDialog);
    const ControlRecord* lengthControl = FindCustomSizeLimitOption(context, page, 1);
    const ControlRecord* widthControl = FindCustomSizeLimitOption(context, page, 0);
    if (!lengthControl || !widthControl) {
        return;
    }
    length = ClampShownLength(context, lengthControl, deviceLength, length);
    width = ClampShownLength(context, widthControl, deviceWidth, width);
    SetIfChanged(context, FieldId::vdmPaperINCHLength, length);
    SetIfChanged(context, FieldId::vdmPaperINCHWidth, width);
}

int GetPageCustomSizeLimits(SettingsContext* context, const ControlRecord* control, std::int32_t* maximum,
                            std::int32_t* minimum) {
    if (!context || !control || !maximum || !minimum) {
        return 0;
    }
    FieldId trayField = kNoField;
    FieldId orientField = kNoField;
    if (context->currentPage == static_cast<std::uint32_t>(kPageUserSizeDialog)) {
        trayField = FieldId::wdmFreeSizeTray;
        orientField = FieldId::wdmFreeSizeOrient;
    } else if (context->currentPage == static_cast<std::uint32_t>(kPageCustomSizeDialog)) {
        const bool paper = GetItemValue(context, FieldId::wdmInputFreeSizeType) == 1;
        trayField = paper ? FieldId::vdmPaperFreeSizeTray : FieldId::vdmPrintFreeSizeTray;
        orientField = paper ? FieldId::vdmPaperFreeSizeOrient : FieldId::vdmPrintFreeSizeOrient;
    } else {
        return 0;
    }
    int lengthFlag = 0;
    if (IsLengthControl(control->controlId)) {
        lengthFlag = 1;
    } else if (!IsWidthControl(control->controlId)) {
        return 0;
    }
    const auto tray = static_cast<std::int32_t>(GetItemValue(context, trayField));
    const auto orientation = static_cast<std::int32_t>(GetItemValue(context, orientField));
    return GetCustomSizeLimits(context, tray, orientation, maximum, minimum, lengthFlag);
}

std::int32_t HandleCustomPaperEvent(SettingsContext* context, FeatureEvent event, void* argument, void*) {
    if (!context || !IsModuleEvent(event) || (NeedsRecord(event) && !argument) ||
        (event == FeatureEvent::kCustomSizeRule && !ContextPolicyOf(context).customPaperRuleEvent)) {
        return 0;
    }
    switch (event) {
    case FeatureEvent::kUserDefinedPaper:
        OnDevmodeSize(context, *static_cast<UserPaperEventRecord*>(argument));
        break;
    case FeatureEvent::kUserSizePublic:
        OnUserSizePublic(context, *static_cast<UserSizePublicRecord*>(argument));
        break;
    case FeatureEvent::kCustomSizeLimits:
        OnSizeLimits(context, *static_cast<CustomSizeLimitsEvent*>(argument));
        break;
    case FeatureEvent::kCustomSizeRule:
        OnRuleChange(context, *static_cast<const CustomSizeRuleEvent*>(argument));
        break;
    case FeatureEvent::kCustomSizeHasLimits: {
        auto* query = static_cast<CustomSizeControlQuery*>(argument);
        if (query->control && IsIn(kLimitedSizeControls, query->control->controlId)) {
            query->answer = 1;
        }
        break;
    }
    default:
        OnValueEvent(context, event, argument);
        break;
    }
    return 1;
}

void InstallCustomPaperModule() {
    SetFeatureModuleHandlers(kModuleCustomPaper, nullptr, nullptr, HandleCustomPaperEvent);
}
