// The path of a user's change of a control: the value is written into the control's field, the
// rules of its UI entry are asked, an alert is shown, the value is kept or put back, the rules'
// actions and the dependent rules follow, and the preset selection is kept consistent.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

#include <cstdint>

struct AlertRecord;

namespace gryn::ui {

// The preset options of vdmPresetNo: stored preset n is option 119 + n (n 0-15); 118 is no preset.
inline constexpr std::uint64_t kFirstPresetOption = 119;
inline constexpr std::uint64_t kNoPresetOption = 118;

// Private page message: show an alert later (wParam the control id, lParam the AlertRecord). A
// numeric entry's alert is posted so that it does not interrupt typing.
inline constexpr UINT kDeferredAlertMessage = 0x8001;
// Private page message to the feature modules after a refused value: put the focus on the field
// to correct (wParam the alert's message id, or 0).
inline constexpr UINT kFocusRequestMessage = 0x8007;

// ControlValueChanged with set = 1. Answers 1 when the value was refused and put back.
std::int64_t SetItemFromControl(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                std::uint32_t value);

// Writes value into the control's field when set is 1, then runs the rules of the control's UI
// entry. Answers 1 when the value was refused and restored (the caller refreshes the page), else 0.
std::int64_t ControlValueChanged(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                 std::uint32_t value, int set);

// Shows the alert's message box on the window; answers the message-box result, 0 when the alert's
// message does not exist.
int ShowRuleAlert(SettingsContext* context, const AlertRecord* alert, HWND window);

// The page's answer to a deferred alert (kDeferredAlertMessage): the control with the id in wParam
// gets the alert in lParam shown on the page window, then the focus. The answer of the box is not
// used; answers 1 when an alert was shown, 0 when the control or the alert is missing.
int ShowDeferredRuleAlert(SettingsContext* context, PageRecord* page, WPARAM wParam, LPARAM lParam);

// Shows the first alert of the entry's rules that fires and applies its actions; answers the
// alert's result, 0 when no rule fires. The value is never restored here.
int EvaluateChoiceRules(SettingsContext* context, PageRecord* page, const UiEntry* entry);

// Runs the rules that depend on the entry and the action word's notice; answers 1 when a
// sub-dialog was opened.
int ApplyDependentRules(SettingsContext* context, PageRecord* page, const UiEntry* entry,
                        std::uint16_t action);

// 1 when any field of the context's dictionary has non-zero change bits.
int AnyFieldChanged(const SettingsContext* context);

// Clears the change bits of every field; answers the field count.
int ClearItemChangeBits(SettingsContext* context);

} // namespace gryn::ui
