#include "sheets/changes/value_changes.h"

#include "contexts/constraint_ui.h"
#include "contexts/field_access.h"
#include "lists/named_lists_ui.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/controls/control_window.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/pages/sub_dialogs.h"
#include "names/feature_event_codes.h"
#include "platform/winbase.h"
#include "settings/core/public/engine_log.h"
#include "settings/core/public/files.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "ui/winuser.h"

#include <cstdio>

namespace gryn::ui {

namespace {

// The control kind of numeric entries, whose alert waits until the user stops typing.
constexpr std::uint16_t kKindNumericEntry = 63;
// Message-box styles of an alert.
constexpr std::uint16_t kButtonsOkCancel = 1;
constexpr std::uint16_t kIconInformation = 0x40;
constexpr int kAnswerOk = 1;
// The preset option of vdmPresetNo: 119 + n selects stored preset n, 118 none.
constexpr int kPresetCount = 16;
// Options of the print method and the texts of the alerts that never refuse under them.
constexpr std::uint64_t kPrintMethodStored = 56;
constexpr std::uint64_t kPrintMethodHeld = 13360;
// Sub-dialogs that rules open run as a modal dialog of one page.
constexpr int kSubDialogModal = 4;
constexpr int kCaptionChars = 260;

// The record of feature event 47 (a change of an entry whose rules may concern a custom size):
// the page and the entry.
struct RuleChangeEvent {
    const PageRecord* page;
    const UiEntry* node;
};

// 1 for the alerts whose refusal does not apply under the print method in force: the stored-job
// and held-job methods ask for a user id and password later, so their reminders only inform.
bool IsPrintMethodReminder(SettingsContext* context, std::uint16_t textStringId) {
    const std::uint64_t method = GetItemOption(context, FieldId::vdmPrnMethod);
    return (method == kPrintMethodStored && (textStringId == 10011 || textStringId == 10012)) ||
           (method == kPrintMethodHeld && textStringId == 12061);
}

std::uint16_t AlertTextStringId(SettingsContext* context, const AlertView& alert) {
    std::uint16_t text = 0;
    FindAlertMessage(context, alert.messageId, &text, nullptr);
    return text;
}

// Applies the alert's follow-up for the answer; the low 16 bits of the answer are a page to open.
std::int32_t ApplyAlertActions(SettingsContext* context, const UiEntry* node, const AlertView& alert,
                               int answer) {
    return FocusRuleItemOfNode(node, alert.choices, static_cast<std::int16_t>(answer), context);
}

// Opens the sub-dialog a rule names for the entry and, when it ends with Cancel, refreshes the
// page in full (the dialog put the settings back). The entry's rules stay quiet meanwhile.
void OpenRuleDialog(SettingsContext* context, PageRecord* page, const UiEntry* node, std::int16_t pageId) {
    EnginePageState* state = ContextPageState(context);
    state->ruleDialogPending = 1;
    state->ruleDialogNode = node;
    if (OpenPageSubDialog(context, kSubDialogModal, pageId, PageWindowOf(page)) == IDCANCEL) {
        RefreshPageControls(context, page, 1);
    }
}

// Keeps the preset selection consistent after a change: when the rules moved the preset option,
// the preset it names is loaded (a value that names none clears the preset's name and comment)
// and the preset list of the page follows.
void CheckPresetChange(SettingsContext* context, PageRecord* page, std::uint64_t presetBefore) {
    const std::uint64_t preset = GetItemOption(context, FieldId::vdmPresetNo);
    if (preset == presetBefore) {
        return;
    }
    const auto n = static_cast<std::int16_t>(static_cast<std::uint16_t>(preset - kFirstPresetOption));
    SelectPreset(context, n);
    // An option below the first preset names none: it becomes "no preset".
    const bool stored = n >= 0 && n < kPresetCount;
    SetItemOption(context, FieldId::vdmPresetNo,
                  stored ? kFirstPresetOption + static_cast<std::uint64_t>(n) : kNoPresetOption);
    ControlRecord* list = FindControlById(context, page, kPresetListControl);
    if (!list) {
        return;
    }
    if (list->window) {
        SendMessageW(list->window, LB_SETCURSEL, stored ? static_cast<WPARAM>(n) : static_cast<WPARAM>(-1),
                     0);
    }
    RefreshPageControls(context, page, 1);
}

// Records in the engine's log an alert that fired without a message to show: the change is
// refused without a word to the user, which would otherwise leave no trace.
void LogSilentRefusal(const ControlRecord* control, const AlertView& alert) {
    char line[128];
    std::snprintf(line, sizeof line, "alert of control %d has no message %u: change refused silently",
                  control ? control->controlId : 0, static_cast<unsigned>(alert.messageId));
    WriteEngineLog(line);
}

} // namespace

std::int64_t SetItemFromControl(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                std::uint32_t value) {
    return ControlValueChanged(context, page, control, value, 1);
}

std::int64_t ControlValueChanged(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                 std::uint32_t value, int set) {
    if (!page || !context || !control) {
        return 0;
    }
    UpdatePopupTip(context, nullptr, PageWindowOf(page), 0, 0);
    // A locked setting keeps its value whatever reached its control (the control is disabled, but
    // a message can still arrive): the control shows the setting's value again.
    if (set == 1 && IsControlSettingLocked(context, page, control) &&
        value != static_cast<std::uint32_t>(FieldGetByItem(context, control))) {
        ShowControlValue(context, page, control);
        return 1;
    }
    std::uint64_t oldValue = 0;
    if (set == 1) {
        oldValue = FieldGetByItem(context, control);
        FieldSetByItem(context, control, value);
    }
    const UiEntry* node = control->node;
    if (!node) {
        return 0;
    }
    const std::uint64_t presetBefore = GetItemOption(context, FieldId::vdmPresetNo);

    std::uint16_t fired = 0;
    if (ContextPageState(context)->rulesOnSnapshot) {
        // Validation of an apply: what the evaluation does to the fields' rows does not last.
        DictionarySnapshot* snapshot = SnapshotDictionary(context);
        fired = FirstMatchingRule(node, context);
        RestoreDictionary(context, snapshot);
    } else {
        fired = FirstMatchingRule(node, context);
    }
    if (fired == 0) {
        ApplyDependentRules(context, page, node, control->action);
        CheckPresetChange(context, page, presetBefore);
        return 0;
    }

    const AlertRecord* first = FindFirstTrueAlert(NodeAlertList(node), context);
    AlertView alert{};
    if (!ReadAlertRecord(first, &alert)) {
        return 0;
    }
    int answer = 0;
    if (control->kind == kKindNumericEntry) {
        // The alert of a numeric entry waits until the page reads its queue, so typing goes on.
        if (HWND pageWindow = PageWindowOf(page)) {
            PostMessageW(pageWindow, kDeferredAlertMessage, static_cast<WPARAM>(control->controlId),
                         reinterpret_cast<LPARAM>(first));
        }
        answer = kAnswerOk;
    } else {
        answer = ShowRuleAlert(context, first, PageWindowOf(page));
    }

    if (IsPrintMethodReminder(context, AlertTextStringId(context, alert))) {
        ApplyAlertActions(context, node, alert, answer);
        return 0;
    }
    const bool accepted = (alert.buttonStyle == kButtonsOkCancel && answer == kAnswerOk) ||
                          (alert.buttonStyle == MB_OK && alert.iconStyle == kIconInformation);
    if (accepted) {
        ApplyAlertActions(context, node, alert, answer);
        CheckPresetChange(context, page, presetBefore);
        return 0;
    }
    if (!FindAlertMessage(context, alert.messageId, nullptr, nullptr)) {
        LogSilentRefusal(control, alert);
    }
    if (set == 1) {
        FieldSetByItem(context, control, oldValue);
    }
    ApplyAlertActions(context, node, alert, answer);
    SendFeatureEvent(context, FeatureEvent::kCustomSizeClamp, nullptr);
    CheckPresetChange(context, page, presetBefore);
    RunExtensionCallbacks(context, page, control, kFocusRequestMessage, alert.messageId, 0);
    return 1;
}

int ShowRuleAlert(SettingsContext* context, const AlertRecord* alert, HWND window) {
    AlertView view{};
    std::uint16_t textId = 0;
    std::uint16_t captionId = 0;
    if (!ReadAlertRecord(alert, &view) || !FindAlertMessage(context, view.messageId, &textId, &captionId)) {
        return 0;
    }
    WCHAR caption[kCaptionChars + 1] = {};
    if (captionId != 0) {
        ResLoadString(context, captionId, caption, kCaptionChars, 1);
    } else {
        lstrcpynW(caption, PrinterNameOf(context), kCaptionChars);
    }
    WCHAR* text = ContextPageState(context)->workText;
    ResLoadString(context, textId, text, EnginePageState::kWorkTextChars, 1);
    if (window) {
        PostMessageW(window, WM_PAINT, 0, 0);
    }
    return MessageBoxW(window, text, caption, static_cast<UINT>(view.buttonStyle) | view.iconStyle);
}

int ShowDeferredRuleAlert(SettingsContext* context, PageRecord* page, WPARAM wParam, LPARAM lParam) {
    ControlRecord* control =
        page ? FindControlById(context, page, static_cast<std::int16_t>(static_cast<std::uint16_t>(wParam)))
             : nullptr;
    const auto* alert = reinterpret_cast<const AlertRecord*>(lParam);
    if (!control || !alert) {
        return 0;
    }
    ShowRuleAlert(context, alert, PageWindowOf(page));
    if (control->window) {
        SetFocus(control->window);
    }
    return 1;
}

int EvaluateChoiceRules(SettingsContext* context, PageRecord* page, const UiEntry* entry) {
    if (!context || !entry || FirstMatchingRule(entry, context) == 0) {
        return 0;
    }
    const AlertRecord* first = FindFirstTrueAlert(NodeAlertList(entry), context);
    AlertView alert{};
    if (!ReadAlertRecord(first, &alert)) {
        return 0;
    }
    const int answer = ShowRuleAlert(context, first, PageWindowOf(page));
    const auto pageId = static_cast<std::int16_t>(ApplyAlertActions(context, entry, alert, answer) & 0xFFFF);
    if (pageId != 0 && page) {
        OpenRuleDialog(context, page, entry, pageId);
    }
    return answer;
}

int ApplyDependentRules(SettingsContext* context, PageRecord* page, const UiEntry* entry,
                        std::uint16_t action) {
    if (!context || !entry) {
        return 0;
    }
    const EnginePageState* state = ContextPageState(context);
    if (state->ruleDialogPending && state->ruleDialogNode == entry) {
        return 0;
    }
    RuleChangeEvent record{page, entry};
    SendFeatureEvent(context, FeatureEvent::kCustomSizeRule, &record);
    const auto pageId = static_cast<std::int16_t>(RunNodeTransacts(entry, context));
    NotifyItemChange(context, action);
    if (pageId == 0 || !page) {
        return 0;
    }
    OpenRuleDialog(context, page, entry, pageId);
    return 1;
}

int AnyFieldChanged(const SettingsContext* context) {
    for (int i = 0, n = ContextFieldRowCount(context); i < n; ++i) {
        if (FieldChangeBits(ContextFieldRowAt(context, i)) != 0) {
            return 1;
        }
    }
    return 0;
}

int ClearItemChangeBits(SettingsContext* context) {
    return SetEveryFieldChangeBits(context, 0);
}

} // namespace gryn::ui
