// The maintenance dialog of the stored presets: moving, deleting, importing and renaming entries
// of the list, and the list operations behind them.
#include "features/presets/preset_page.h"

#include "contexts/field_access.h"
#include "features/summary/settings_summary.h"
#include "contexts/message_boxes.h"
#include "lists/default_presets_ui.h"
#include "lists/named_lists_ui.h"
#include "lists/preset_names.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/control_window.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/items/page_items.h"
#include "sheets/pages/file_dialogs.h"
#include "sheets/pages/sub_dialogs.h"
#include "platform/winfile.h"
#include "settings/core/public/files.h"
#include "settings/engine/ui.h"
#include "settings/store/public/device.h"
#include "settings/store/public/named_lists.h"
#include "ui/winuser.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <string>

namespace gryn::ui {
namespace {

// The file-open page of the import, opened as a modal sub-dialog.
constexpr std::int16_t kPageFileOpen = 4001;
constexpr int kSubDialogModal = 4;
// The characters read of an INI value.
constexpr DWORD kValueChars = 1024;
// The three keys of an entry: its path, name and comment.
constexpr std::array<int, 3> kEntryParts = {0, 1, 2};

// The device items and, while the driver has custom media, the custom media entries: the fields a device
// query may change, which the maintenance dialog's refresh keeps across the presets it re-imports.
constexpr FieldId kFirstDeviceItem = FieldId::vdmServerLogCode;
constexpr std::uint16_t kDeviceItemCount = 434;
constexpr FieldId kFirstCustomMediaEntry = FieldId::wdmCustomMediaDataNum;
constexpr std::uint16_t kCustomMediaEntryCount = 49;
constexpr std::uint32_t kCustomMediaFeature = 12;

// The device-item snapshot of each context, from the refresh until the maintenance button puts it
// back (or the dialog opens again).
std::mutex snapshotsLock;
// Guarded by snapshotsLock and keyed by the context's address, with at most one snapshot per
// context. Taking a new one replaces the old one, and restoring or forgetting removes it, so an
// address does not bring back values that were already used.
std::map<const SettingsContext*, std::vector<DeviceItemOption>> snapshots;

// Row n has three keys in the list's INI file, one for each part in kEntryParts. PresetKey builds
// the text in the local buffer, and the returned string is a copy that outlives it.
std::u16string EntryKey(int n, int part) {
    WCHAR key[kListKeyCapacity] = {};
    return PresetKey(key, n, part);
}

// Reads straight from the INI file, so it gives what is stored there and not what the name and
// comment fields hold at the moment. An entry without the key reads as an empty text.
std::u16string ReadEntryValue(SettingsContext* context, int n, int part) {
    return ReadIniText(ContextIniPath(context), PresetIniSection(context), EntryKey(n, part));
}

int Warn(SettingsContext* context, HWND window, std::uint16_t messageId) {
    return ShowMessageNum(context, window, messageId, static_cast<std::uint16_t>(MB_ICONWARNING | MB_OK), 0);
}

void FocusOn(const PageRecord* page, int controlId) {
    if (HWND item = page && page->window ? GetDlgItem(page->window, controlId) : nullptr) {
        SetFocus(item);
    }
}

ControlRecord* ListControl(SettingsContext* context, PageRecord* page) {
    return FindControlById(context, page, kMaintenancePresetList);
}

// The selected row of the list (its setting's option - 119); -1 for none.
int SelectedRow(SettingsContext* context, ControlRecord* list) {
    if (!list || !list->field) {
        return -1;
    }
    // Options below kFirstPresetOption are no preset row and give -1. With the first option at
    // 119, option 121 is row 2 and option 119 is row 0.
    const std::uint64_t option = GetFieldOption(context, list->field);
    return option >= kFirstPresetOption ? static_cast<int>(option - kFirstPresetOption) : -1;
}

// The list's setting to row r and its rules run.
void SelectRow(SettingsContext* context, PageRecord* page, ControlRecord* list, int r) {
    if (list && list->field) {
        const auto option = static_cast<std::uint32_t>(kFirstPresetOption + static_cast<std::uint64_t>(r));
        SetFieldOption(context, list->field, option);
        ControlValueChanged(context, page, list, option, 0);
    }
}

// The name and comment of row r into wdmPresetName and wdmPresetComment.
void ShowRowTexts(SettingsContext* context, int r) {
    SetFieldText(context, FieldId::wdmPresetName, ReadEntryValue(context, r, 1).c_str());
    SetFieldText(context, FieldId::wdmPresetComment, ReadEntryValue(context, r, 2).c_str());
}

// Moves the selected row by swapping its stored entry with the neighbour's, then lets the
// selection follow the entry to its new place. Answers 0 when nothing can move, 1 after a move.
std::int64_t MoveRow(SettingsContext* context, PageRecord* page, ControlRecord* list, int step) {
    const int r = SelectedRow(context, list);
    const int n = std::min(PresetCount(context), kMaxStoredPresets);
    // With 5 entries, row 4 and step +1 give target 5, which is past the end, and row 1 with step
    // -1 gives target 0, which is reserved. An r of -1, for no selection, is stopped by the same
    // test.
    const int target = r + step;
    // Row 0 never moves and nothing moves into it.
    if (r < 1 || target < 1 || target >= n || target == r) {
        return 0;
    }
    SwapPresetEntries(context, r, target);
    RefreshPresetControls(context);
    SelectRow(context, page, list, target);
    // The name and comment are read again from the file under the new row number, which the swap
    // has filled with the moved entry's texts.
    ShowRowTexts(context, target);
    RefreshPageControls(context, page, 0);
    return 1;
}

// Removes the selected entry and selects the one that takes its place. Row 0 cannot be deleted, so
// at least one entry is left to select afterwards.
std::int64_t DeleteRow(SettingsContext* context, PageRecord* page, ControlRecord* button,
                       ControlRecord* list) {
    const int r = SelectedRow(context, list);
    const int n = PresetCount(context);
    if (r < 1 || r >= n) {
        return 0;
    }
    // The button's rules may ask the user first: a refused question ends here. A button without
    // a question deletes.
    const int asked = EvaluateChoiceRules(context, page, button->node);
    if (asked != 0 && asked != IDOK && asked != IDYES) {
        return 0;
    }
    if (!RemovePresetEntry(context, r)) {
        return 0;
    }
    RefreshPresetControls(context);
    // Here n is still the count before the deletion. With 5 entries, deleting row 4 selects row 3,
    // the new last one, while deleting row 2 keeps row 2, which now holds the former row 3. Since
    // r is at least 1, n is at least 2 and the result is never negative.
    const int row = r == n - 1 ? n - 2 : r;
    SelectPreset(context, row);
    SelectRow(context, page, list, row);
    ShowRowTexts(context, row);
    RefreshPageControls(context, page, 1);
    return 1;
}

// Opens the file-open page and imports what was chosen there. A full list, a cancelled dialog or a
// missing path buffer changes nothing, but the click still counts as handled and answers 1.
std::int64_t LoadFiles(SettingsContext* context, PageRecord* page, ControlRecord* button, ControlRecord* list,
                       std::uint64_t wparam, std::int64_t lparam) {
    if (PresetCount(context) >= kMaxStoredPresets) {
        return 1;
    }
    LPWSTR last = LastFilePath(context);
    if (!last) {
        return 1;
    }
    // The path buffer is emptied before the dialog opens because an empty path afterwards is the
    // only sign of a cancel. Without this, the path of an earlier import would be taken as a new
    // choice.
    last[0] = u'\0';
    (void)button;
    (void)wparam;
    (void)lparam;
    OpenPageSubDialog(context, kSubDialogModal, kPageFileOpen, page->window);
    // The dialog was accepted when it left a path.
    const std::u16string chosen(last);
    if (chosen.empty()) {
        return 1;
    }
    if (ImportPresetFiles(context, ChosenFiles(chosen, GetLastFileNameOffset(context))) > 0) {
        // Imported entries are appended, so the last row, count - 1, is the last file imported.
        // With 6 entries after the import, row 5 is selected.
        const int count = PresetCount(context);
        SelectPreset(context, count - 1);
        SelectRow(context, page, list, count - 1);
        RefreshPresetControls(context);
        SelectRow(context, page, list, count - 1);
    }
    RefreshPageControls(context, page, 1);
    return 1;
}

// Typing only carries the text into the setting; the entry is written to the list when the edit
// loses the focus. Other notifications answer 0.
std::int64_t EditRowText(SettingsContext* context, PageRecord* page, ControlRecord* edit, ControlRecord* list,
                         std::uint64_t wparam, std::int64_t lparam) {
    const WORD notification = static_cast<WORD>(wparam >> 16);
    if (notification == EN_CHANGE) {
        ReadControlValue(context, page, edit, wparam, lparam);
        return 1;
    }
    if (notification != EN_KILLFOCUS) {
        return 0;
    }
    ReadControlValue(context, page, edit, wparam, lparam);
    const int r = SelectedRow(context, list);
    // Row 0 and a missing selection are not saved. The message still counts as handled, since the
    // control's value has been read.
    if (r < 1) {
        return 1;
    }
    WCHAR name[kValueChars + 1] = {};
    GetFieldText(context, FieldId::wdmPresetName, name, kValueChars + 1);
    // An entry must keep a name: an empty one is not saved, and the focus goes back to the name
    // edit, even when it was the comment edit that lost it.
    if (name[0] == u'\0') {
        Warn(context, page->window, kMessagePresetNameEmpty);
        FocusOn(page, kMaintenanceName);
        SelectRow(context, page, list, r);
        return 1;
    }
    SavePresetByIndex(context, r);
    RefreshPresetControls(context);
    return 1;
}

// The refresh: the device is asked again, the install presets re-imported with the device items
// kept aside, and a name that two entries now share is reported; the row it names (or the first)
// is selected with its name ready to be edited.
std::int64_t RefreshList(SettingsContext* context, PageRecord* page, ControlRecord* list) {
    RunDeviceQuery(context, nullptr, DeviceQueryFlags::kWaitDialog);
    UpdatePopupTip(context, nullptr, page->window, 0, 0);
    // The snapshot has to lie between the device query and the re-import: it then holds the values
    // present after the query, before the presets are brought in again.
    TakeDeviceItemSnapshot(context);
    PresetRefreshDefaultsUi(context, 1);
    int r = PostDuplicatePresetNotice(context, page->window);
    // A negative answer means that there is no row to point at, so the first row is selected.
    if (r < 0) {
        r = 0;
    }
    RefreshPresetControls(context);
    if (list && list->window) {
        // LB_SETCURSEL moves only the highlight and sends no selection notification, so the list's
        // setting is brought to the same row by SelectRow further down.
        SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(r), 0);
    }
    if (HWND name = page->window ? GetDlgItem(page->window, kMaintenanceName) : nullptr) {
        SetFocus(name);
        // The range 0 to -1 selects the whole text, so that typing replaces the name.
        SendMessageW(name, EM_SETSEL, 0, -1);
    }
    SelectPreset(context, r);
    SelectRow(context, page, list, r);
    RefreshPageControls(context, page, 0);
    return 1;
}

// The base name of a path: after its last "\" and before its last ".".
std::u16string BaseName(const std::u16string& path) {
    const std::size_t slash = path.rfind(u'\\');
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    // The dot is searched after the folder has been cut off, so a dot in a folder name does not
    // count. Only the last extension goes: "draft.a4.ini" becomes "draft.a4".
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) {
        name.resize(dot);
    }
    return name;
}

} // namespace

// Records the current option of each device item, and of the custom media entries when the driver
// has that feature. Answers 1 when a snapshot was stored, 0 for a null context or when no field
// was found.
int TakeDeviceItemSnapshot(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    std::vector<DeviceItemOption> items;
    const auto add = [&](FieldId first, std::uint16_t count) {
        for (std::uint16_t i = 0; i < count; ++i) {
            const FieldId id = FieldIdAfter(first, i);
            // The ids are walked by number from the first one, and those without a field in this
            // context are skipped, so the snapshot may hold fewer items than the count.
            if (FieldDescriptor* field = FindField(context, id)) {
                items.push_back(DeviceItemOption{id, GetFieldOption(context, field)});
            }
        }
    };
    add(kFirstDeviceItem, kDeviceItemCount);
    if (DriverFeatureBit(kCustomMediaFeature)) {
        add(kFirstCustomMediaEntry, kCustomMediaEntryCount);
    }
    std::lock_guard guard(snapshotsLock);
    // The older snapshot goes even when the new one is empty; otherwise a later restore would put
    // back values from before.
    snapshots.erase(context);
    if (items.empty()) {
        return 0;
    }
    snapshots[context] = std::move(items);
    return 1;
}

// Puts the recorded options back once: the snapshot is taken out of the map, so a second call
// without a new snapshot answers 0 and changes nothing.
int RestoreDeviceItemSnapshot(SettingsContext* context) {
    std::vector<DeviceItemOption> items;
    {
        std::lock_guard guard(snapshotsLock);
        const auto found = snapshots.find(context);
        if (found == snapshots.end()) {
            return 0;
        }
        // The items are moved out under the lock and applied after it is released, so the lock is
        // not held while the settings are being changed.
        items = std::move(found->second);
        snapshots.erase(found);
    }
    for (const DeviceItemOption& item : items) {
        SetItemOption(context, item.id, item.option);
    }
    return 1;
}

void ForgetDeviceItemSnapshot(SettingsContext* context) {
    std::lock_guard guard(snapshotsLock);
    snapshots.erase(context);
}

// The section is named after the printer. Square brackets delimit a section header in an INI file,
// so each becomes a comma: "Lab [2]" gives "Lab ,2,". Without a printer name the section is empty,
// and ReadIniText then answers an empty text.
std::u16string PresetIniSection(SettingsContext* context) {
    const LPCWSTR name = PrinterNameOf(context);
    std::u16string section(name ? name : u"");
    for (char16_t& c : section) {
        if (c == u'[' || c == u']') {
            c = u',';
        }
    }
    return section;
}

std::u16string ReadIniText(LPCWSTR file, const std::u16string& section, const std::u16string& key) {
    // One place is kept for the terminating null, so at most kValueChars characters are returned
    // and a longer value is cut. A missing key and an empty value both read as empty.
    WCHAR value[kValueChars + 1] = {};
    if (file && !section.empty()) {
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", value, kValueChars + 1, file);
    }
    return value;
}

// Exchanges path, name and comment of two entries in the file. Both values of a part are read
// before either is written, as the first write overwrites one of them. A failed write clears the
// answer but does not stop the remaining ones.
int SwapPresetEntries(SettingsContext* context, int a, int b) {
    int answer = 1;
    for (int part : kEntryParts) {
        const std::u16string first = ReadEntryValue(context, a, part);
        const std::u16string second = ReadEntryValue(context, b, part);
        answer &= WriteListText(context, EntryKey(a, part).c_str(), second.c_str());
        answer &= WriteListText(context, EntryKey(b, part).c_str(), first.c_str());
    }
    // The context's preset slots are freed because the entries behind their row numbers have
    // changed.
    ContextPresetSlots(context, nullptr, PresetSlotOperation::kFree);
    return answer;
}

// Carries the entry to the end by swapping it with each follower, which keeps the others in order,
// then blanks the last keys and lowers the count. With 5 entries, removing row 2 swaps 2 with 3
// and 3 with 4, blanks entry 4 and writes a Count of 4.
int RemovePresetEntry(SettingsContext* context, int row) {
    const int count = PresetCount(context);
    if (!context || row < 1 || row >= count) {
        return 0;
    }
    for (int n = row; n + 1 < count; ++n) {
        if (!SwapPresetEntries(context, n, n + 1)) {
            return 0;
        }
    }
    int answer = 1;
    for (int part : kEntryParts) {
        answer &= WriteListText(context, EntryKey(count - 1, part).c_str(), u"");
    }
    std::u16string text;
    for (char c : std::to_string(count - 1)) {
        text.push_back(static_cast<char16_t>(c));
    }
    answer &= WriteListText(context, u"Count", text.c_str());
    ContextPresetSlots(context, nullptr, PresetSlotOperation::kFree);
    return answer;
}

// Appends one preset file to the list under the name and comment stored in it, looked up in the
// current printer's section. A file that gives no name there is listed under its base name. The
// entry refers to the file by its path.
int ImportPresetFile(SettingsContext* context, const std::u16string& path) {
    if (!context || path.empty() || PresetCount(context) >= kMaxStoredPresets) {
        return 0;
    }
    const std::u16string section = PresetIniSection(context);
    const LPCWSTR nameKey = FieldKeyNameOf(context, FieldId::wdmPresetName);
    const std::u16string name = ReadIniText(path.c_str(), section, nameKey ? nameKey : u"wdmPresetName");
    const std::u16string comment = ReadIniText(path.c_str(), section, u"wdmPresetComment");
    const std::u16string listed = name.empty() ? BaseName(path) : name;
    return AppendIniListEntry(context, path.c_str(), listed.c_str(), comment.c_str());
}

// Splits the dialog's text into full paths; nameOffset is where the file names begin. Names
// without a space mean a single file, whose path is returned whole. An offset outside the text
// gives no files.
std::vector<std::u16string> ChosenFiles(const std::u16string& path, int nameOffset) {
    if (nameOffset < 0 || static_cast<std::size_t>(nameOffset) > path.size()) {
        return {};
    }
    const std::u16string names = path.substr(static_cast<std::size_t>(nameOffset));
    if (names.find(u' ') == std::u16string::npos) {
        return {path};
    }
    // For "C:\in a.ini b.ini" with offset 6, the folder part is "C:\in " with a trailing space; it
    // is trimmed, gets its backslash, and the results are "C:\in\a.ini" and "C:\in\b.ini".
    std::u16string folder = path.substr(0, static_cast<std::size_t>(nameOffset));
    while (!folder.empty() && folder.back() == u' ') {
        folder.pop_back();
    }
    if (!folder.empty() && folder.back() != u'\\') {
        folder += u'\\';
    }
    std::vector<std::u16string> files;
    std::size_t start = 0;
    while (start < names.size()) {
        // After the last name find gives npos, which min turns into the end of the text, and the
        // loop then stops. Two spaces in a row give an empty piece, which is left out.
        const std::size_t end = std::min(names.find(u' ', start), names.size());
        if (end > start) {
            files.push_back(folder + names.substr(start, end - start));
        }
        start = end + 1;
    }
    return files;
}

// Answers the sum of the single imports' answers, which LoadFiles tests to decide whether to move
// the selection to the new last row.
int ImportPresetFiles(SettingsContext* context, const std::vector<std::u16string>& files) {
    int imported = 0;
    for (const std::u16string& file : files) {
        // The list may have filled up with the files before: the count is checked for each.
        if (PresetCount(context) >= kMaxStoredPresets) {
            break;
        }
        imported += ImportPresetFile(context, file);
    }
    return imported;
}

// Messages without a control concern the dialog itself: its opening, and the notice that a name is
// used twice, whose wparam is the row to correct. With a control, only commands of the dialog's
// buttons and edits are handled; 0 leaves the message to the caller.
std::int64_t HandleMaintenanceDialogMessage(SettingsContext* context, PageRecord* page,
                                            ControlRecord* control, std::uint32_t message,
                                            std::uint64_t wparam, std::int64_t lparam) {
    ControlRecord* list = ListControl(context, page);
    if (!control) {
        if (message == WM_INITDIALOG) {
            // A snapshot left from an earlier opening of the dialog must not be restored into this
            // one.
            ForgetDeviceItemSnapshot(context);
            return 0;
        }
        if (message == kDuplicatePresetMessage) {
            const int r = static_cast<int>(wparam);
            Warn(context, page->window, kMessagePresetNameUsed);
            FocusOn(page, kMaintenanceName);
            SelectPreset(context, r);
            SelectRow(context, page, list, r);
            RefreshPageControls(context, page, 1);
            return 1;
        }
        return 0;
    }
    // The status lists the settings of the selected preset as they are at each paint.
    if (message == WM_PAINT && control->controlId == kMaintenanceStatus) {
        BuildSettingsSummary(context, page, control);
        return 0;
    }
    // The low word of a command's wparam is the control's id and the high word its notification,
    // which only the two edits look at. Commands of the list itself are not handled here, and
    // without the list there is no selected row to work on.
    if (message != WM_COMMAND || static_cast<std::int16_t>(wparam & 0xFFFF) != control->controlId || !list ||
        control == list) {
        return 0;
    }
    switch (control->controlId) {
    case kMaintenanceMoveBack:
        return MoveRow(context, page, list, -1);
    case kMaintenanceMoveNext:
        return MoveRow(context, page, list, +1);
    case kMaintenanceDelete:
        return DeleteRow(context, page, control, list);
    case kMaintenanceLoad:
        return LoadFiles(context, page, control, list, wparam, lparam);
    case kMaintenanceRefresh:
        return RefreshList(context, page, list);
    case kMaintenanceName:
    case kMaintenanceComment:
        return EditRowText(context, page, control, list, wparam, lparam);
    default:
        return 0;
    }
}

} // namespace gryn::ui
