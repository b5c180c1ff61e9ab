// The stored presets found by their names: the preset a name belongs to, and the first name that
// two presets share.
#pragma once

#include "platform/wintypes.h"
#include "ui/winuser.h"

struct SettingsContext;

namespace gryn::ui {

// The message a dialog is posted when two presets share a name (wParam the later preset's index).
inline constexpr UINT kDuplicatePresetMessage = 0x8004;

// The first stored preset (0 to "Count" - 1, at most 16) whose name equals the name exactly (case
// counts; at most 259 characters of each stored name are read); when index is not -1 and preset
// index has that name too, index wins. -1 when no preset has the name, for a null context or name.
int FindPresetByName(SettingsContext* context, LPCWSTR name, int index);
// The later preset of the first pair that shares a name (pairs taken in order: the earlier index
// ascending, then the later one); -1 when every name is its own.
int FindDuplicatePresetName(SettingsContext* context);
// FindDuplicatePresetName, and kDuplicatePresetMessage posted to the dialog (when it is a window)
// with the index it found. Answers that index, -1 when no name is shared.
int PostDuplicatePresetNotice(SettingsContext* context, HWND dialog);

} // namespace gryn::ui
