// The page's apply, the closing commands of a sub-dialog page and the extra sheet buttons that
// save the settings as a preset.
#include "sheets/pages/page_dialog_steps.h"

#include "contexts/apply_sheets.h"
#include "contexts/environment_ui.h"
#include "contexts/field_access.h"
#include "contexts/message_boxes.h"
#include "contexts/printer_access.h"
#include "lists/named_lists_ui.h"
#include "lists/preset_names.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/pages/file_dialogs.h"
#include "sheets/controls/control_window.h"
#include "sheets/items/page_items.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/public/environment.h"
#include "settings/core/public/fields.h"
#include "settings/engine/engine.h"
#include "settings/engine/ui.h"
#include "settings/model/public/rules.h"
#include "settings/store/public/named_lists.h"
#include "names/feature_event_codes.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "ui/prsht.h"
#include "ui/wininput.h"

#include <string>

namespace gryn::ui {
namespace {

// Pages with closing checks of their own.
constexpr std::int16_t kPageMaintenance = 1007;
constexpr std::int16_t kPageOptions = 1011;
constexpr std::int16_t kPageUserSize = 1017;
constexpr std::int16_t kPageBitmapFile = 1023;
constexpr std::int16_t kPageSavePreset = 1032;
constexpr std::int16_t kPageOverlayFile = 1037;
constexpr std::int16_t kPageCustomSize = 1041;
// Controls those checks read.
constexpr std::int16_t kMaintenanceList = 2139;
constexpr std::int16_t kPresetNameEntry = 2145;
constexpr int kBitmapPathEntry = 2341;
constexpr int kOverlayPathEntry = 2586;
// Messages.
constexpr std::uint16_t kMessageNotWritable = 10024;
constexpr std::uint16_t kMessageEmptyName = 10031;
constexpr std::uint16_t kMessageOverwrite = 10032;
constexpr std::uint16_t kMessageBadFile = 10043;
// The document sheets' apply work, and the sub-dialog mode of a modal page.
constexpr std::uint16_t kDocumentApplyCommand = 326;
constexpr int kSubDialogModal = 4;
constexpr std::uint32_t kChangeUserSizesLoaded = 0x4000000u;
constexpr std::size_t kTextChars = 1025;

// The preset a preset option selects (0-15), -1 for none.
int StoredPreset(std::uint64_t option) {
    const std::int64_t n = static_cast<std::int64_t>(option) - static_cast<std::int64_t>(kFirstPresetOption);
    return n >= 0 && n < kPresetIndexCount ? static_cast<int>(n) : -1;
}

// The page's result of a notification, kept in the dialog's result slot.
INT_PTR AnswerNotification(HWND window, LONG_PTR result) {
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}

// The sheet's page shown, refreshed in full (the page itself when it is no sheet's page).
void RefreshShownPage(SettingsContext* context, PageRecord* page, HWND window) {
    HWND shown = window;
    if (HWND sheet = GetParent(window)) {
        if (HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0))) {
            shown = current;
        }
    }
    for (int i = 0; i < ContextPageCount(context); ++i) {
        PageRecord* each = ContextPageAt(context, i);
        if (PageWindowOf(each) == shown) {
            RefreshPageControls(context, each, 1);
            return;
        }
    }
    RefreshPageControls(context, page, 1);
}

// The setting-lock work of the device sheets' apply, before the settings are applied: a tray lock
// that is off leaves no small-tray lock behind.
void PrepareLockApply(SettingsContext* context) {
    EnginePageState* state = ContextPageState(context);
    if (GetLockInfo(context) == 0 && state->lockDataChanged && !IsContextTrayLocked(context)) {
        SetItemOption(context, FieldId::vdmLockInfoLockSmallPaperTray, 0);
    }
}

// The setting-lock work after the settings were applied: the lock data and, with the defaults
// locked, the lock defaults are saved, only by a user who may administer the printer.
void FinishLockApply(SettingsContext* context) {
    EnginePageState* state = ContextPageState(context);
    if (GetLockInfo(context) == 0 && state->lockDataChanged && HasPrinterAdministerAccess(context)) {
        SendFeatureEvent(context, FeatureEvent::kRemoteLockData, nullptr);
        SendFeatureEvent(context, FeatureEvent::kRemoteLockDataDone, nullptr);
        if (IsDefaultLocked(context)) {
            SaveCurrentAsLockedDefaults(context);
            SendFeatureEvent(context, FeatureEvent::kLockDefaultsSaved, nullptr);
        } else {
            SendFeatureEvent(context, FeatureEvent::kLockDefaultsKept, nullptr);
        }
        if (!IsRemotePrinter(context)) {
            WriteLockData(ContextPrinterHandle(context), context);
        }
    }
    state->lockDataChanged = 0;
}

// A changed lock reaches the printer only from a user who may administer it: for anyone else the
// device sheets' apply is refused with the system's error, before anything is stored, and the
// sheet stays open (the user can still cancel). 1 when refused.
bool RefusesLockChange(SettingsContext* context, const PageRecord* page, HWND window) {
    const EnginePageState* state = ContextPageState(context);
    if (!(page->flags & kPageFlagDevice) || static_cast<std::uint16_t>(page->pageId) != state->firstPageId ||
        !state->lockDataChanged || GetLockInfo(context) != 0 || HasPrinterAdministerAccess(context)) {
        return false;
    }
    const DWORD error = GetLastError();
    ShowSystemError(context, error ? error : ERROR_ACCESS_DENIED, window);
    return true;
}

// The apply work of the sheet's first page: the document apply command, the setting locks and the
// settings applied to the sheet's output.
void RunApplyWork(SettingsContext* context, PageRecord* page, HWND window) {
    const std::uint16_t flags = page->flags;
    if (flags & kPageFlagDocument) {
        // A notice of that number goes to the feature modules as a command.
        NotifyItemChange(context, kDocumentApplyCommand);
    }
    if (flags & kPageFlagDevice) {
        PrepareLockApply(context);
    }
    if (IsOsVersion5OrLater()) {
        if (HWND sheet = GetParent(window)) {
            SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(window), 0);
        }
        SetItemOption(context, FieldId::wdmUIStart, 0);
        ApplyDeviceSheet(context);
        SetItemOption(context, FieldId::wdmUIStart, 1);
    } else {
        SetItemOption(context, FieldId::wdmUIStart, 0);
    }
    ClearItemChangeBits(context);
    RefreshPageControls(context, page, 1);
    if (flags & kPageFlagDocument) {
        SendFeatureEvent(context, FeatureEvent::kDocumentSheetsApplied, nullptr);
    }
    if (flags & kPageFlagDevice) {
        FinishLockApply(context);
    }
}

bool RunsApplyWork(const SettingsContext* context, const PageRecord* page) {
    if (page->flags & (kPageFlagDocument | kPageFlagDevice)) {
        return true;
    }
    return (page->flags & kPageFlagDocumentGroup) && GetWorkField712(context) != 1;
}

// The box of a message id with the printer name as its caption.
int Warn(SettingsContext* context, HWND window, std::uint16_t messageId, UINT buttons = MB_OK) {
    return ShowMessageNum(context, window, messageId, static_cast<std::uint16_t>(MB_ICONWARNING | buttons),
                          0);
}

std::u16string WindowText(HWND window, int controlId) {
    WCHAR text[kTextChars] = {};
    GetDlgItemTextW(window, controlId, text, static_cast<int>(kTextChars));
    return text;
}

bool FileExists(const std::u16string& path) {
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The maintenance dialog stays open while two presets share a name: the later one is selected
// for the user to rename. 1 when it stays.
int KeepMaintenanceForDuplicate(SettingsContext* context, PageRecord* page, HWND window) {
    const int index = PostDuplicatePresetNotice(context, window);
    if (index < 0) {
        return 0;
    }
    ControlRecord* list = FindControlById(context, page, kMaintenanceList);
    if (list && list->window) {
        SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    if (HWND name = GetDlgItem(window, kPresetNameEntry)) {
        SetFocus(name);
        SendMessageW(name, EM_SETSEL, 0, -1);
    }
    SelectPreset(context, index);
    if (list && list->field) {
        SetFieldOption(context, list->field, kFirstPresetOption + static_cast<std::uint64_t>(index));
        ControlValueChanged(context, page, list, 0, 0);
    }
    RefreshPageControls(context, page, 1);
    SetSheetApplied(context, 0);
    return 1;
}

// The closing checks of the pages that have them; 1 when the dialog stays open.
int PageClosingCheck(SettingsContext* context, PageRecord* page, HWND window, ControlRecord* control,
                     WORD command) {
    const bool ok = command == IDOK;
    const UiEntry* node = control ? control->node : nullptr;
    const std::uint16_t action = control ? control->action : 0;
    switch (page->pageId) {
    case kPageCustomSize:
        if (ok) {
            ApplyDependentRules(context, page, node, action);
        }
        return 0;
    case kPageUserSize:
        if (ok) {
            ApplyDependentRules(context, page, node, action);
            // Sizes that could not be stored are not passed off as stored: the user is told, and
            // the dialog stays for another try or for Cancel.
            if (!ReloadUserSizes(context)) {
                ShowSystemError(context, GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED, window);
                return 1;
            }
            NotifyItemChange(context, 1);
            RefreshPaperSizeControls(context);
        } else {
            ClearChangeFlags(context, kChangeUserSizesLoaded);
            LoadAllUserSizes(context);
        }
        return 0;
    case kPageOptions:
        if (ok || GetWorkField710(context) != 0) {
            SetSheetApplied(context, 1);
            RefreshInputTrayControls(context);
            RefreshOutputTrayControls(context);
        }
        return 0;
    case kPageMaintenance:
        if (command == IDCLOSE) {
            HWND close = GetDlgItem(window, IDCLOSE);
            SetFocus(close);
            if (!close || GetFocus() != close) {
                return 1;
            }
        }
        return KeepMaintenanceForDuplicate(context, page, window);
    case kPageBitmapFile:
        if (ok && !IsUsableBitmapFile(WindowText(window, kBitmapPathEntry).c_str())) {
            Warn(context, window, kMessageBadFile);
            SetSheetApplied(context, 0);
            return 1;
        }
        return 0;
    case kPageOverlayFile:
        if (ok) {
            const std::u16string path = WindowText(window, kOverlayPathEntry);
            if (!FileExists(path) || path.size() < 4 ||
                !MatchesPageFilter(page, path.c_str() + path.size() - 4)) {
                Warn(context, window, kMessageBadFile);
                SetSheetApplied(context, 0);
                return 1;
            }
        }
        return 0;
    default: {
        PageCommandEvent record{page, control, command};
        SendFeatureEvent(context, FeatureEvent::kSubDialogCommand, &record);
        return 0;
    }
    }
}

// The name check of the overwrite button (22222): 1 when the save may go on (the preset to
// overwrite then selected), 0 when it stops.
int CheckOverwriteName(SettingsContext* context, HWND window) {
    WCHAR name[kTextChars] = {};
    GetItemText(context, kPresetNameEntry, name, kTextChars);
    if (name[0] == 0) {
        Warn(context, window, kMessageEmptyName);
        return 0;
    }
    const int current = StoredPreset(GetItemOption(context, FieldId::vdmPresetNo));
    const int found = FindPresetByName(context, name, current);
    if (found == 0 || (found > 0 && !IsPresetWritable(context, found))) {
        Warn(context, window, kMessageNotWritable);
        return 0;
    }
    if (found > 0 && found != current) {
        if (Warn(context, window, kMessageOverwrite, MB_YESNO) != IDYES) {
            return 0;
        }
        SetItemOption(context, FieldId::vdmPresetNo, kFirstPresetOption + static_cast<std::uint64_t>(found));
    }
    return 1;
}

// 8-bit text of the settings as UTF-16 (at most kTextChars - 1 characters).
std::u16string WideOf(const BYTE* text, std::size_t capacity) {
    std::u16string wide;
    for (std::size_t i = 0; text && i < capacity && text[i] != 0 && wide.size() + 1 < kTextChars; ++i) {
        wide.push_back(static_cast<char16_t>(text[i]));
    }
    return wide;
}

// Saves the settings as the selected preset, or as a new one appended to the list when none is
// selected. 1 when saved.
int SaveSelectedPreset(SettingsContext* context) {
    std::uint64_t option = GetItemOption(context, FieldId::vdmPresetNo);
    if (option < kFirstPresetOption) {
        WCHAR file[kVstNameCapacity] = {};
        if (!FindFreeUserVstName(context, file, kVstNameCapacity)) {
            return 0;
        }
        const std::u16string name = WideOf(PresetNameBuffer(context), 37);
        const std::u16string comment = WideOf(PresetCommentBuffer(context), 513);
        if (!AppendIniListEntry(context, file, name.c_str(), comment.c_str())) {
            return 0;
        }
        option = static_cast<std::uint64_t>(PresetCount(context)) + kFirstPresetOption - 1;
    } else {
        SaveStampEntry(context, static_cast<int>(option - kFirstPresetOption));
    }
    const int n = static_cast<int>(option - kFirstPresetOption);
    int saved = 1;
    if (n > 0 && n < kPresetIndexCount) {
        saved = SavePresetByIndex(context, n);
    }
    RefreshPresetControls(context);
    SetItemOption(context, FieldId::vdmPresetNo, static_cast<std::uint64_t>(n) + kFirstPresetOption);
    return saved;
}

} // namespace

std::uint32_t SheetApplied(SettingsContext* context) {
    const EngineSheetState* state = ContextSheetState(context);
    return state ? state->pageApplied : 0;
}

void SetSheetApplied(SettingsContext* context, std::uint32_t applied) {
    if (EngineSheetState* state = ContextSheetState(context)) {
        state->pageApplied = applied;
    }
    SetSubDialogResult(context, applied);
}

int ValidatePageRules(SettingsContext* context, PageRecord* page) {
    // A control of the page's own entry stands for the page: its rules run without a new value.
    ControlRecord scratch{};
    scratch.entryId = page->entryId;
    scratch.node = NodeOfModelEntry(context, page->entryId);
    SetSheetApplied(context, 1);
    const std::int64_t refused = ControlValueChanged(context, page, &scratch, 0, 0);
    return refused == 0 && SheetApplied(context) != 0 ? 1 : 0;
}

INT_PTR ApplyPage(SettingsContext* context, PageRecord* page, HWND window) {
    EnginePageState* state = ContextPageState(context);
    state->rulesOnSnapshot = 1;
    if (ChangeFlags(context) & kChangeExtraButtonMode) {
        // The apply saves a preset first; the save presses OK again when it is done.
        const WORD command =
            GetDlgItem(GetParent(window), kExtraButtonOverwrite) ? kExtraButtonOverwrite : kExtraButtonNew;
        PostMessageW(window, WM_COMMAND, command, 0);
        state->rulesOnSnapshot = 0;
        return AnswerNotification(window, PSNRET_INVALID_NOCHANGEPAGE);
    }
    if (RefusesLockChange(context, page, window)) {
        state->rulesOnSnapshot = 0;
        return AnswerNotification(window, PSNRET_INVALID_NOCHANGEPAGE);
    }
    if (!ValidatePageRules(context, page)) {
        RefreshShownPage(context, page, window);
        state->rulesOnSnapshot = 0;
        return AnswerNotification(window, PSNRET_INVALID_NOCHANGEPAGE);
    }
    SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
    SetSheetApplied(context, 1);
    if (static_cast<std::uint16_t>(page->pageId) == state->firstPageId && RunsApplyWork(context, page)) {
        RunApplyWork(context, page, window);
    }
    state->rulesOnSnapshot = 0;
    return FALSE;
}

INT_PTR CloseSubDialogPage(SettingsContext* context, PageRecord* page, HWND window, WORD command) {
    WORD controlId = command;
    if (page->pageId == kPageOptions && GetWorkField710(context) != 0) {
        controlId = IDOK;
    }
    ControlRecord* control = FindControlById(context, page, static_cast<std::int16_t>(controlId));
    if (command == IDOK) {
        if (HWND ok = GetDlgItem(window, IDOK)) {
            SetFocus(ok);
        }
        // A numeric entry's alert still waits: the dialog stays until it was seen.
        MSG waiting{};
        if (PeekMessageW(&waiting, window, kDeferredAlertMessage, kDeferredAlertMessage, PM_NOREMOVE)) {
            return FALSE;
        }
    }
    if (control && ControlValueChanged(context, page, control, 0, 0) != 0) {
        RefreshPageControls(context, page, 0);
        return TRUE;
    }
    SetSheetApplied(context, command == IDCANCEL || command == IDNO ? 0 : 1);
    if (PageClosingCheck(context, page, window, control, command)) {
        return TRUE;
    }
    const bool endsItself = (page->flags & (kPageFlagFileDialogs | kPageFlagSpoolFolder)) != 0;
    page->window = nullptr;
    for (int i = 0; i < page->controlCount; ++i) {
        GetPageControl(page, i)->window = nullptr;
    }
    if (endsItself) {
        return FALSE;
    }
    EndDialog(window, command);
    return TRUE;
}

INT_PTR SaveAsPresetCommand(SettingsContext* context, PageRecord* page, HWND window, WORD command) {
    if (command == kExtraButtonNew) {
        RaiseChangeFlags(context, kChangeNewPresetAtWork);
    }
    const std::uint32_t applied = SheetApplied(context);
    const int accepted = ValidatePageRules(context, page);
    SetSheetApplied(context, applied);
    if (!accepted) {
        ClearChangeFlags(context, kChangeNewPresetAtWork);
        RefreshPageControls(context, page, 0);
        return TRUE;
    }
    const bool goOn = command == kExtraButtonOverwrite
                          ? CheckOverwriteName(context, window) != 0
                          : OpenPageSubDialog(context, kSubDialogModal, kPageSavePreset, window) != IDCANCEL;
    if (!goOn) {
        ClearChangeFlags(context, kChangeNewPresetAtWork);
        RunExtensionCallbacks(context, page, nullptr, kFocusRequestMessage, 0, 0);
        return FALSE;
    }
    // A preset that could not be saved leaves the sheet open with the mode still armed: the user
    // is not led to believe that it was saved.
    // The files are written under the wait cursor; the user's cursor comes back afterwards.
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (SaveSelectedPreset(context)) {
        ClearChangeFlags(context, kChangeExtraButtonMode);
        PostMessageW(window, WM_COMMAND, kPressSheetOkCommand, 0);
    }
    SetCursor(before);
    RefreshPageControls(context, page, 0);
    return TRUE;
}

} // namespace gryn::ui
