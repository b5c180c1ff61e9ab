// The presets module's page messages: the focus request, the save dialog's name check and the
// enable states of the maintenance dialog's buttons.
#include "features/presets/preset_page.h"

#include "contexts/field_access.h"
#include "contexts/message_boxes.h"
#include "lists/named_lists_ui.h"
#include "lists/preset_names.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/kind_common.h"
#include "sheets/items/page_items.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "settings/store/public/named_lists.h"
#include "settings/core/public/files.h"
#include "ui/prsht.h"
#include "ui/wininput.h"
#include "ui/winmenu.h"
#include "ui/winuser.h"

#include <algorithm>
#include <iterator>

namespace gryn::ui {
namespace {

constexpr std::size_t kNameChars = 1025;
// The change flag that starts the save dialog on a new preset (the save button at work).
constexpr std::uint32_t kChangeStartEmpty = 0x10000000u;

// The name field of each page that names a preset: the focus request puts the focus there.
struct NameField {
    std::int16_t pageId;
    std::int16_t controlId;
};
constexpr NameField kNameFields[] = {{1032, 2452}, {1002, 2388}, {1003, 2389}, {1004, 2390},
                                     {1005, 2391}, {1042, 2733}, {4016, 2924}, {4030, 3113}};

int Warn(SettingsContext* context, HWND window, std::uint16_t messageId, UINT buttons = MB_OK) {
    return ShowMessageNum(context, window, messageId, static_cast<std::uint16_t>(MB_ICONWARNING | buttons),
                          0);
}

void FocusOn(const PageRecord* page, int controlId) {
    if (HWND item = page && page->window ? GetDlgItem(page->window, controlId) : nullptr) {
        SetFocus(item);
    }
}

// The focus request: answered only for the pages that have a name field, so that a later
// module still gets the request of its own page.
std::int64_t FocusNameField(const PageRecord* page) {
    for (const NameField& row : kNameFields) {
        if (row.pageId == page->pageId) {
            FocusOn(page, row.controlId);
            return 1;
        }
    }
    return 0;
}

// The stored preset an option of vdmPresetNo selects (0-15), -1 for none.
int PresetOfOption(std::uint64_t option) {
    return option >= kFirstPresetOption && option < kFirstPresetOption + kMaxStoredPresets
               ? static_cast<int>(option - kFirstPresetOption)
               : -1;
}

// The save dialog's OK: decides which preset the settings are saved as (vdmPresetNo), or keeps
// the dialog open (answer 1) with the reason shown.
std::int64_t CheckSaveName(SettingsContext* context, const PageRecord* page) {
    HWND window = page->window;
    // The name edit shows its own setting; the save reads wdmPresetName.
    WCHAR name[kNameChars] = {};
    if (GetItemText(context, kSaveDialogName, name, kNameChars)) {
        SetFieldText(context, FieldId::wdmPresetName, name);
    } else {
        GetFieldText(context, FieldId::wdmPresetName, name, kNameChars);
    }
    const int current = PresetOfOption(GetItemOption(context, FieldId::vdmPresetNo));
    int found = FindPresetByName(context, name, current);
    if (current >= 0) {
        if (found < 0) {
            found = current;
        } else if (found != current) {
            Warn(context, window, kMessagePresetNameUsed);
            FocusOn(page, kSaveDialogName);
            return 1;
        }
    }
    if (found < 0 && PresetCount(context) >= kMaxStoredPresets) {
        Warn(context, window, kMessagePresetListFull);
        FocusOn(page, kSaveDialogName);
        return 1;
    }
    if (found >= 0 && !IsPresetWritable(context, found)) {
        Warn(context, window, kMessagePresetNotWritable);
        FocusOn(page, kSaveDialogName);
        return 1;
    }
    if (found >= 1 && current < 0 && Warn(context, window, kMessagePresetOverwrite, MB_YESNO) == IDNO) {
        FocusOn(page, kSaveDialogName);
        return 1;
    }
    SetItemOption(context, FieldId::vdmPresetNo,
                  found >= 0 ? kFirstPresetOption + static_cast<std::uint64_t>(found) : kNoPresetOption);
    return 0;
}

std::int64_t HandleSaveDialogMessage(SettingsContext* context, const PageRecord* page, std::uint32_t message,
                                     std::uint64_t wparam) {
    if (ChangeFlags(context) & kChangeStartEmpty) {
        SetItemOption(context, FieldId::vdmPresetNo, kNoPresetOption);
        ClearChangeFlags(context, kChangeStartEmpty);
    }
    if (message == WM_INITDIALOG) {
        WCHAR name[kNameChars] = {};
        GetFieldText(context, FieldId::wdmPresetName, name, kNameChars);
        const int current = PresetOfOption(GetItemOption(context, FieldId::vdmPresetNo));
        if (FindPresetByName(context, name, current) >= 0) {
            WCHAR prefix[kNameChars] = {};
            ResLoadString(context, kProposedNamePrefixString, prefix, kNameChars, 1);
            const std::u16string proposed = std::u16string(prefix) + name;
            SetItemText(context, kSaveDialogName, proposed.c_str());
        }
        return 0;
    }
    if (message == WM_COMMAND && (wparam & 0xFFFF) == IDOK) {
        return CheckSaveName(context, page);
    }
    return 0;
}

// The preset list of the preset page, whose rules follow every change of the preset.
constexpr std::int16_t kPresetList = 2001;
constexpr std::int16_t kMaintenanceButton = 2002;
constexpr std::int16_t kChangeButton = 2003;
constexpr std::int16_t kDefaultButton = 2034;
constexpr std::int16_t kUtilityButton = 3010;
// The preset list's pop-up menu (its first submenu: position 0 the maintenance, 1 the change) and
// the commands of its two items.
constexpr WORD kPresetMenu = 20001;
constexpr WORD kMenuCommandChange = 20002;
constexpr WORD kMenuCommandMaintenance = 20003;
// The change flag that asks the page to run the rules of the control in the flags' low 16 bits.
constexpr std::uint32_t kChangeRunRules = 0x20000000u;
// The buttons of the pages that open the maintenance dialog.
constexpr std::int16_t kMaintenanceButtons[] = {2002, 2037, 2079, 2096, 2922, 3114, 2114, 2714};
// The edit page of the settings that the change button opens as a sheet, and the sheet mode.
constexpr std::int16_t kPageEdit = 1003;
constexpr int kSheetModeEdit = 16;
// The mode of a modal dialog of one page.
constexpr int kSubDialogModal = 4;
// Change flags of the sheet the change button opens: offer adding, offer overwriting.
constexpr std::uint32_t kOfferNew = 0x80000000u;
constexpr std::uint32_t kOfferOverwrite = 0x40000000u;

// The preset number to stored preset n (option n + 119) and the preset list's rules run.
void ChoosePreset(SettingsContext* context, int n) {
    SelectPreset(context, n);
    const std::uint64_t option = kFirstPresetOption + static_cast<std::uint64_t>(n);
    SetItemOption(context, FieldId::vdmPresetNo, option);
    PageRecord* presets = FindPageById(context, kPagePresets);
    if (ControlRecord* list = presets ? FindControlById(context, presets, kPresetList) : nullptr) {
        ControlValueChanged(context, presets, list, static_cast<std::uint32_t>(option), 0);
    }
}

// A sheet the user cancelled may have left a stamp edited: the chosen stamp is read again from its
// list; a watermark that is off or names no stored stamp is cleared.
void RestoreStampAfterCancel(SettingsContext* context) {
    const bool on = GetItemValue(context, FieldId::vdmFuncSelectWaterMark) != 0;
    const std::uint64_t stamp = GetItemOption(context, FieldId::vdmWmID);
    const auto count = static_cast<std::uint64_t>(std::max(ContextStampCount(context), 0));
    const std::uint64_t kind = GetItemValue(context, FieldId::vdmWmKind);
    if (on && stamp < count) {
        if (kind >= 1 && kind <= 3) {
            LoadStampEntry(context, static_cast<int>(stamp));
            SetItemOption(context, FieldId::vdmWmID, stamp);
        }
        return;
    }
    if (on) {
        SetItemValue(context, FieldId::vdmFuncSelectWaterMark, 0);
    }
    if (stamp != 0) {
        SetItemOption(context, FieldId::vdmWmID, 0);
    }
}

// The change button: the settings are edited in a sheet whose OK saves them as a new preset or
// over the current one; a preset added there becomes the chosen one.
std::int64_t ChangeButton(SettingsContext* context, PageRecord* page) {
    const int before = PresetCount(context);
    const int current = PresetOfOption(GetItemOption(context, FieldId::vdmPresetNo));
    std::uint32_t offers = kOfferNew;
    if (current >= 0 && IsPresetWritable(context, current)) {
        offers = before >= kMaxStoredPresets ? kOfferOverwrite : kOfferNew | kOfferOverwrite;
    }
    RaiseChangeFlags(context, offers);
    if (GetItemOption(context, FieldId::vdmPresetNo) == kNoPresetOption) {
        if (ControlRecord* list = FindControlById(context, page, kPresetList)) {
            ApplyDependentRules(context, page, list->node, list->action);
        }
    }
    const INT_PTR answer = OpenPageSubDialog(context, kSheetModeEdit, kPageEdit, page->window);
    ClearChangeFlags(context, kOfferNew | kOfferOverwrite);
    if (answer != IDOK) {
        RestoreStampAfterCancel(context);
    }
    const int after = PresetCount(context);
    if (after == before + 1) {
        ChoosePreset(context, after - 1);
    }
    RefreshPresetControls(context);
    RefreshPageControls(context, page, 0);
    return 1;
}

// A maintenance button: the dialog opens on the chosen preset; afterwards the preset it left
// selected is chosen, preset 0 when that one is gone.
std::int64_t MaintenanceButton(SettingsContext* context, PageRecord* page, ControlRecord* button,
                               std::uint64_t wparam, std::int64_t lparam) {
    PageRecord* dialog = FindPageById(context, kPagePresetMaintenance);
    ControlRecord* list = dialog ? FindControlById(context, dialog, kMaintenancePresetList) : nullptr;
    const std::uint64_t chosen = GetItemOption(context, FieldId::vdmPresetNo);
    if (list && list->field) {
        SetFieldOption(context, list->field, chosen);
    }
    if (const int n = PresetOfOption(chosen); n >= 0) {
        ChoosePreset(context, n);
    }
    (void)button;
    (void)wparam;
    (void)lparam;
    OpenPageSubDialog(context, kSubDialogModal, kPagePresetMaintenance, page->window);
    // A refresh in the dialog kept the device items aside while it re-imported the presets.
    if (RestoreDeviceItemSnapshot(context)) {
        RefreshInputTrayControls(context);
        RefreshOutputTrayControls(context);
        RefreshPaperSizeControls(context);
    }
    int n = list && list->field ? PresetOfOption(GetFieldOption(context, list->field)) : -1;
    if (n < 0 || n >= PresetCount(context)) {
        n = 0;
    }
    ChoosePreset(context, n);
    RefreshPresetControls(context);
    RefreshPageControls(context, page, 0);
    return 1;
}

// The preset choices of the pages and the preset name edits of the pages.
constexpr std::int16_t kPresetChoices[] = {2036, 2078, 2095, 2713, 2109, 2921, 3112};
constexpr std::int16_t kPresetNameEdits[] = {2388, 2389, 2390, 2391, 2924, 3113, 2733};
// The characters of an option's key text, and of a preset's name in the choice.
constexpr std::size_t kKeyChars = 32;
constexpr DWORD kChoiceNameChars = 1024;

template <std::size_t N> bool IsOneOf(const std::int16_t (&ids)[N], std::int16_t id) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// A preset choice is filled with the names of the stored presets, one row per option while the
// list has presets, and shows the chosen preset.
std::int64_t FillPresetChoice(SettingsContext* context, ControlRecord* control) {
    HWND combo = control->window;
    if (!combo) {
        return 0;
    }
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const LRESULT count = std::min(PresetCount(context), kMaxStoredPresets);
    for (const ListedOption& option : ListEntryOptions(context, control->node, false)) {
        if (SendMessageW(combo, CB_GETCOUNT, 0, 0) >= count) {
            break;
        }
        WCHAR key[kKeyChars] = {};
        ResLoadString(context, option.value, key, kKeyChars, 1);
        const std::u16string nameKey = std::u16string(key) + u"Name";
        const std::u16string name = ReadIniText(ContextIniPath(context), PresetIniSection(context), nameKey)
                                        .substr(0, kChoiceNameChars);
        const LRESULT row = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (row >= 0) {
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(row), option.value);
        }
    }
    if (const int chosen = PresetOfOption(GetItemOption(context, FieldId::vdmPresetNo)); chosen >= 0) {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    }
    return 1;
}

// A row picked in a preset choice loads that preset.
std::int64_t PickPresetChoice(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    const LRESULT row = SendMessageW(control->window, CB_GETCURSEL, 0, 0);
    if (row < 0 || row >= kMaxStoredPresets) {
        return 1;
    }
    const auto data = static_cast<std::uint64_t>(SendMessageW(control->window, CB_GETITEMDATA, row, 0));
    if (data != GetItemOption(context, FieldId::vdmPresetNo)) {
        ContextPresetSlots(context, nullptr, PresetSlotOperation::kFree);
        SelectPreset(context, static_cast<int>(row));
        SetItemOption(context, FieldId::vdmPresetNo, data);
        PageRecord* presets = FindPageById(context, kPagePresets);
        if (ControlRecord* list = presets ? FindControlById(context, presets, kPresetList) : nullptr) {
            ControlValueChanged(context, presets, list, static_cast<std::uint32_t>(data), 0);
        }
        RefreshPresetControls(context);
        RefreshPageControls(context, page, 0);
        if (page->window) {
            SendMessageW(GetParent(page->window), PSM_CHANGED, reinterpret_cast<WPARAM>(page->window), 0);
        }
    }
    return 1;
}

// A click of a button of the page, posted: it comes once the message at hand is done.
void PostClick(const PageRecord* page, std::int16_t buttonId) {
    if (HWND button = page->window ? GetDlgItem(page->window, buttonId) : nullptr) {
        PostMessageW(button, BM_CLICK, 0, 0);
    }
}

bool ButtonEnabled(const PageRecord* page, std::int16_t buttonId) {
    HWND button = page->window ? GetDlgItem(page->window, buttonId) : nullptr;
    return button && IsWindowEnabled(button);
}

// The right button on the preset list: the row under the pointer is selected as by the left
// button, then the list's pop-up menu offers the maintenance and the change, each greyed while
// its button is disabled.
void ShowPresetMenu(SettingsContext* context, const PageRecord* page, ControlRecord* list,
                    std::int64_t lparam) {
    if (!list->window || !IsWindowEnabled(list->window)) {
        return;
    }
    SendMessageW(list->window, WM_LBUTTONDOWN, MK_LBUTTON, lparam);
    SendMessageW(list->window, WM_LBUTTONUP, 0, lparam);
    HMENU menu = LoadMenuW(ResDllLoad(context), MAKEINTRESOURCEW(kPresetMenu));
    if (!menu) {
        return;
    }
    if (HMENU popup = GetSubMenu(menu, 0)) {
        EnableMenuItem(popup, 0,
                       MF_BYPOSITION | (ButtonEnabled(page, kMaintenanceButton) ? MF_ENABLED : MF_GRAYED));
        EnableMenuItem(popup, 1,
                       MF_BYPOSITION | (ButtonEnabled(page, kChangeButton) ? MF_ENABLED : MF_GRAYED));
        POINT at{};
        GetCursorPos(&at);
        TrackPopupMenu(popup, TPM_LEFTBUTTON, at.x, at.y, 0, page->window, nullptr);
    }
    DestroyMenu(menu);
}

// The preset list of the preset page: its menu's commands, a double click and the right button
// lead to the change and maintenance buttons. The list's own work goes on (answer 0).
std::int64_t PresetListMessage(SettingsContext* context, const PageRecord* page, ControlRecord* list,
                               std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    switch (message) {
    case WM_COMMAND:
        if ((wparam & 0xFFFF) == kMenuCommandChange) {
            PostClick(page, kChangeButton);
        } else if ((wparam & 0xFFFF) == kMenuCommandMaintenance) {
            PostClick(page, kMaintenanceButton);
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (ButtonEnabled(page, kChangeButton)) {
            PostClick(page, kChangeButton);
        }
        break;
    case WM_RBUTTONDOWN:
        ShowPresetMenu(context, page, list, lparam);
        break;
    default:
        break;
    }
    return 0;
}

std::int64_t HandlePageControl(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    if (page->pageId == kPagePresets && control->controlId == kPresetList) {
        return PresetListMessage(context, page, control, message, wparam, lparam);
    }
    if (IsOneOf(kPresetChoices, control->controlId)) {
        if (message == WM_INITDIALOG && control->field) {
            return FillPresetChoice(context, control);
        }
        if (message == WM_COMMAND && static_cast<std::int16_t>(wparam & 0xFFFF) == control->controlId &&
            (wparam >> 16) == CBN_SELCHANGE) {
            return PickPresetChoice(context, page, control);
        }
        return 0;
    }
    if (IsOneOf(kPresetNameEdits, control->controlId) && message == WM_COMMAND &&
        static_cast<std::int16_t>(wparam & 0xFFFF) == control->controlId) {
        if ((wparam >> 16) != EN_KILLFOCUS) {
            return 0;
        }
        ReadControlValue(context, page, control, wparam, lparam);
        WCHAR name[kNameChars] = {};
        if (control->field && GetFieldText(context, control->field, name, kNameChars)) {
            SetFieldText(context, FieldId::wdmPresetName, name);
        }
        RefreshPresetControls(context);
        return 1;
    }
    if (message != WM_COMMAND || static_cast<std::int16_t>(wparam & 0xFFFF) != control->controlId ||
        (wparam >> 16) != BN_CLICKED) {
        return 0;
    }
    if (std::find(std::begin(kMaintenanceButtons), std::end(kMaintenanceButtons), control->controlId) !=
        std::end(kMaintenanceButtons)) {
        return MaintenanceButton(context, page, control, wparam, lparam);
    }
    if (page->pageId != kPagePresets) {
        return 0;
    }
    if (control->controlId == kChangeButton) {
        return ChangeButton(context, page);
    }
    if (control->controlId == kUtilityButton) {
        // The utility shows the print notifications the printer offers: asked again first.
        ReadPrintNotificationCaps(context, 1);
        ReadControlValue(context, page, control, wparam, lparam);
        return 1;
    }
    if (control->controlId == kDefaultButton) {
        ChoosePreset(context, 0);
        RefreshPresetControls(context);
        RefreshPageControls(context, page, 0);
        return 1;
    }
    return 0;
}

} // namespace

std::int64_t HandlePresetPageMessage(SettingsContext* context, const PageRecord* page,
                                     const ControlRecord* control, std::uint32_t message,
                                     std::uint64_t wparam, std::int64_t lparam, void*) {
    if (!context || !page) {
        return 0;
    }
    if (!control && message == kFocusRequestMessage) {
        return FocusNameField(page);
    }
    if (page->pageId == kPagePresetSave && !control) {
        return HandleSaveDialogMessage(context, page, message, wparam);
    }
    if (page->pageId == kPagePresetMaintenance) {
        return HandleMaintenanceDialogMessage(context, const_cast<PageRecord*>(page),
                                              const_cast<ControlRecord*>(control), message, wparam, lparam);
    }
    if (!control && page->pageId == kPagePresets && (ChangeFlags(context) & kChangeRunRules)) {
        // A request to run a control's rules once the page is up (the flags' low word names it).
        const auto id = static_cast<std::int16_t>(ChangeFlags(context) & 0xFFFF);
        ClearChangeFlags(context, kChangeRunRules);
        auto* shown = const_cast<PageRecord*>(page);
        if (ControlRecord* target = FindControlById(context, shown, id)) {
            ApplyDependentRules(context, shown, target->node, target->action);
        }
    }
    if (control) {
        return HandlePageControl(context, const_cast<PageRecord*>(page), const_cast<ControlRecord*>(control),
                                 message, wparam, lparam);
    }
    return 0;
}

std::int32_t HandlePresetPageEvent(SettingsContext* context, FeatureEvent event, void* argument, void*) {
    if (event != FeatureEvent::kControlAccess || !context || !argument) {
        return 0;
    }
    auto* record = static_cast<ControlAccessEventRecord*>(argument);
    if (!record->control || !record->page || record->page->pageId != kPagePresetMaintenance) {
        return 0;
    }
    PageRecord* page = FindPageById(context, kPagePresetMaintenance);
    ControlRecord* list = page ? FindControlById(context, page, kMaintenancePresetList) : nullptr;
    const int s = list && list->field ? static_cast<int>(GetFieldOption(context, list->field)) -
                                            static_cast<int>(kFirstPresetOption)
                                      : -1;
    const int n = PresetCount(context);
    bool disabled = false;
    switch (record->control->controlId) {
    case kMaintenanceMoveBack:
        disabled = !(1 < s && s < n);
        break;
    case kMaintenanceMoveNext:
        disabled = !(0 < s && s < n - 1);
        break;
    case kMaintenanceDelete:
        disabled = !(0 < s && s < n);
        break;
    case kMaintenanceLoad:
        disabled = n > kMaxStoredPresets - 1;
        break;
    case kMaintenanceSave:
        disabled = s < 0;
        break;
    default:
        return 0;
    }
    SetControlStateBits(record->control, kControlAccessMask, disabled ? kControlDisabled : 0);
    record->answer = 1;
    return 1;
}

} // namespace gryn::ui
