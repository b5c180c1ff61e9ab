// The text-entry check module: its command, its answers to the engine's general questions and
// its page events.
#include "settings/store/modules/module_text_checks.h"

#include "settings/core/context_policy.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/feature_module.h"
#include "settings/model/rule_eval.h"
#include "settings/store/device/device_query.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/modules/module_color_profiles.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <array>

namespace {

// Reacts to one copy command and a group of engine events by writing into the sender's record,
// changing a control's state or passing a page on to the colour-profile module.
// InstallTextCheckModule registers the two handlers, and nothing is remembered here between calls.
// HandleTextCheckEvent chooses the record type from the event code alone, so an event has to
// arrive with the record that belongs to it. The return value only says that the event was taken;
// the answer itself travels in the record.
constexpr std::array<std::int16_t, 3> kCopyGuardControls = {2928, 2929, 2974};
constexpr std::array<std::int16_t, 7> kWaterMarkControls = {2088, 2089, 2090, 2091, 2092, 2406, 2407};

void PutAnswer(void* argument, std::int32_t answer) {
    if (argument) {
        *static_cast<std::int32_t*>(argument) = answer;
    }
}

// Event 32: the default of the field's UI entry, as a stored value where the field maps values.
void AnswerRefusedValue(SettingsContext* context, ResolutionEventRecord* record) {
    if (!record || !record->field) {
        return;
    }
    const FieldDescriptor* d = record->field;
    const auto id = static_cast<std::uint16_t>(d->id);
    const std::int32_t option = GetNodeDefaultValue(FieldIdOf(id), context);
    // Both conditions are needed: without a value map there is nothing to translate with, and
    // without type bit 0 the default is handed out as it is.
    const bool mapped = d->side && d->side->valueMap && (GetNodeType(FieldIdOf(id), context) & 1) != 0;
    record->value =
        mapped ? static_cast<std::int32_t>(MapOptionToValue(context, d, static_cast<std::uint64_t>(option)))
               : option;
}

template <std::size_t N> bool IsOneOf(const std::array<std::int16_t, N>& ids, std::int16_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Event 66: the controls of the edit page that a UI-control plug-in replaces are put out of use.
void MarkReplacedControl(SettingsContext* context, PageRefreshEventRecord* record) {
    if (!record || !record->page || !record->control || record->page->pageId != kPageEdit) {
        return;
    }
    const std::int16_t id = record->control->controlId;
    // Each control list counts only while its own item is non-zero: control 2090 is marked through
    // the watermark item, and the copy-guard item has no effect on it.
    if ((GetItemValue(context, FieldId::vdmFunc2SelectUICtrlCopyGuard) != 0 &&
         IsOneOf(kCopyGuardControls, id)) ||
        (GetItemValue(context, FieldId::vdmFunc2SelectUICtrlWaterMark) != 0 &&
         IsOneOf(kWaterMarkControls, id))) {
        SetControlStateBits(record->control, kControlUseMask, kControlOutOfUse);
    }
}

const PageRecord* PageOf(void* argument) {
    return argument ? static_cast<PageEventRecord*>(argument)->page : nullptr;
}

} // namespace

void CopyCopiesToSeparationSheetCycle(SettingsContext* context) {
    if (!context) {
        return;
    }
    // The value is cut to a signed 16-bit number before the test, so 40000 becomes -25536 and
    // leaves the cycle unchanged, just as 0 does.
    const auto copies = static_cast<std::int16_t>(GetItemValue(context, FieldId::dmCopies));
    if (copies > 0) {
        SetItemValue(context, FieldId::vdmSeparationSheetCycle, static_cast<std::uint64_t>(copies));
    }
}

std::int32_t RunTextCheckCommand(SettingsContext* context, std::uint16_t command, void*) {
    if (command != kCommandCopyCopiesToSeparationCycle) {
        return 0;
    }
    // No null check is needed here because the called function makes its own; the command
    // therefore answers 1 even for a null context.
    CopyCopiesToSeparationSheetCycle(context);
    return 1;
}

std::int32_t HandleTextCheckEvent(SettingsContext* context, FeatureEvent event, void* argument, void*) {
    // The null test has to stay first, since the policy is looked up from the context. With
    // textCheckDeviceEvents off, the device and full-tray events answer 0 and their slots stay
    // untouched, while the other events go on to the switch.
    if (!context ||
        (!ContextPolicyOf(context).textCheckDeviceEvents &&
         (event == FeatureEvent::kDeviceInfoQuery || event == FeatureEvent::kFullTrayInformation))) {
        return 0;
    }
    switch (event) {
    case FeatureEvent::kDeviceInfoQuery:
        if (auto* record = static_cast<DeviceInfoEventRecord*>(argument)) {
            record->answer = ObtainDeviceInfo(context, context->image);
        }
        return 1;
    case FeatureEvent::kFullTrayInformation:
    case FeatureEvent::kLocalePaperSmall:
        PutAnswer(argument, 1);
        return 1;
    case FeatureEvent::kAllResolutions:
        PutAnswer(argument, 0);
        return 1;
    case FeatureEvent::kResolutionRefused:
        AnswerRefusedValue(context, static_cast<ResolutionEventRecord*>(argument));
        return 1;
    case FeatureEvent::kSubDialogCancelled:
        // A missing record reaches the colour-profile module as a null page, so the call is made
        // in either case.
        RestoreRememberedCmmFields(context, PageOf(argument));
        return 1;
    case FeatureEvent::kSubDialogAccepted:
        ClearRememberedCmmFields(context, PageOf(argument));
        return 1;
    case FeatureEvent::kPageRefresh:
        MarkReplacedControl(context, static_cast<PageRefreshEventRecord*>(argument));
        return 1;
    case FeatureEvent::kDevmodePaperSize:
        if (argument && static_cast<DevmodeEventRecord*>(argument)->devmode) {
            // The bit is added with OR, which keeps the field flags that are already set.
            static_cast<DevmodeEventRecord*>(argument)->devmode->dmFields |= DM_PAPERSIZE;
        }
        return 1;
    default:
        return 0;
    }
}

void InstallTextCheckModule() {
    SetFeatureModuleHandlers(kModuleTextChecks, RunTextCheckCommand, nullptr, HandleTextCheckEvent);
}
