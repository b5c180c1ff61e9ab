#include "sheets/changes/page_refresh.h"

#include "sheets/changes/value_changes.h"

#include "contexts/control_states.h"
#include "contexts/field_access.h"
#include "lists/named_lists_ui.h"
#include "sheets/controls/control_window.h"
#include "sheets/controls/control_window_parts.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/items/page_items.h"
#include "settings/core/public/kind_descriptors.h"
#include "settings/engine/ui.h"
#include "ui/commctrl.h"
#include "ui/winpaint.h"
#include "ui/winuser.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

namespace gryn::ui {

namespace {

// Pages and controls the refresh treats apart.
constexpr std::int16_t kMaintenancePage = 1007;
constexpr std::int16_t kOptionDialogPage = 1011;
// The setting locks (model feature 2): the lock dialog and its status dialog.
constexpr std::uint16_t kLockFeature = 2;
constexpr std::int16_t kLockPage = 4031;
constexpr std::int16_t kLockStatusPage = 4032;
constexpr std::int16_t kSavePresetPage = 1032;
constexpr std::int16_t kPresetNameEntry = 2146;
constexpr std::int16_t kAlwaysRefreshedControl = 2406;
constexpr std::int16_t kKeptEnabledControl = 2164;
constexpr std::int16_t kCancelButton = 2;

// Control kinds.
constexpr std::uint16_t kKindSpin = 23;
constexpr std::uint16_t kKindFirstList = 42;
constexpr std::uint16_t kKindImageList = 47;
constexpr std::uint16_t kKindLastList = 49;
constexpr std::uint16_t kKindIconList = 50;
constexpr std::uint16_t kKindTabControl = 104;

// Control flags: the re-attach bits matched against the context's change flags, a list that is
// not rebuilt when its rules change, a length shown even while hidden.
constexpr std::uint32_t kReattachMask = 0x011F0000;
constexpr std::uint32_t kNoListRebuild = 0x04000000;
// Lock flags: locked by the setting lock, skip the next list rebuild.
constexpr std::uint32_t kLockedBySettingLock = 0x1;
constexpr std::uint32_t kSkipListRebuild = 0x2;

// The information icon beside a control.
constexpr int kIconSize = 20;

std::uint16_t Visibility(const ControlRecord* control) {
    return control->state & kVisibilityBits;
}
std::uint16_t Access(const ControlRecord* control) {
    return static_cast<std::uint16_t>((control->state & kAccessBits) >> 2);
}
void SetVisibility(ControlRecord* control, std::uint16_t value) {
    control->state = static_cast<std::uint16_t>((control->state & ~kVisibilityBits) | (value & 0x3));
}
void SetAccess(ControlRecord* control, std::uint16_t value) {
    control->state = static_cast<std::uint16_t>((control->state & ~kAccessBits) | ((value & 0x3) << 2));
}

bool FieldChanged(const SettingsContext* context, FieldId id) {
    return FieldChangeBits(FindField(context, id)) != 0;
}
bool AnyChanged(const SettingsContext* context, std::initializer_list<unsigned> ids) {
    for (unsigned id : ids) {
        if (FieldChanged(context, FieldIdOf(id))) {
            return true;
        }
    }
    return false;
}
bool AnyChangedIn(const SettingsContext* context, const std::uint16_t* ids, int count) {
    for (int i = 0; i < count; ++i) {
        if (FieldChanged(context, FieldIdOf(ids[i]))) {
            return true;
        }
    }
    return false;
}

// Keeps the preset selection honest: a stored preset stays selected only while no setting that
// a preset holds was changed (on the pages where a change counts as one).
void DeselectChangedPreset(SettingsContext* context, PageRecord* page) {
    if (page->pageId == kMaintenancePage) {
        return;
    }
    const std::uint64_t option = GetItemOption(context, FieldId::vdmPresetNo);
    const std::uint64_t n = option - kFirstPresetOption;
    if (option < kFirstPresetOption || n >= 16 || GetWorkField712(context) != 0 ||
        FieldChanged(context, FieldId::vdmPresetNo)) {
        return;
    }
    // The option dialog opened from outside the driver's pages has no preset to keep.
    if (page->pageId == kOptionDialogPage && !FindItemByWindow(context, GetParent(page->window))) {
        return;
    }
    if (page->pageId == kSavePresetPage) {
        return;
    }
    const ControlRecord* nameEntry = FindControlById(context, nullptr, kPresetNameEntry);
    // The table's record may still name the template's row: the field is compared by id.
    const FieldId nameField = nameEntry ? DescriptorFieldId(nameEntry->field) : kNoField;
    const FieldId excluded[] = {FieldId::wdmPresetName, FieldId::vdmUIModeChange, FieldId::vdmLogCode,
                                FieldId::wdmChapterNum};
    bool changed = false;
    for (int i = 0, count = ContextFieldRowCount(context); i < count && !changed; ++i) {
        const FieldDescriptor* d = ContextFieldRowAt(context, i);
        const FieldId id = DescriptorFieldId(d);
        if (FieldChangeBits(d) == 0 || (id == nameField && id != kNoField)) {
            continue;
        }
        changed = std::find(std::begin(excluded), std::end(excluded), id) == std::end(excluded);
    }
    if (!changed) {
        return;
    }
    SetItemOption(context, FieldId::vdmPresetNo, kNoPresetOption);
    RefreshPresetControls(context);
    SelectPreset(context, -1);
}

// Many settings changed at once: counts only when a field other than the copy count was written.
bool ForcedRefreshCounts(const SettingsContext* context) {
    for (int i = 0, count = ContextFieldRowCount(context); i < count; ++i) {
        const FieldDescriptor* d = ContextFieldRowAt(context, i);
        if (FieldChangeBits(d) == 1 && DescriptorFieldId(d) != FieldId::dmCopies) {
            return true;
        }
    }
    return false;
}

// 1 when a field that the control shows without being bound to it changed (the lists tried in
// order; the first changed field ends the search).
bool DependencyChanged(const SettingsContext* context, const PageRecord* page, const ControlRecord* control) {
    if (const std::uint16_t* picture = GetKindDescriptor(control, 1)) {
        if (AnyChangedIn(context, picture + 4, 6)) {
            return true;
        }
    }
    if (const std::uint16_t* preview = GetKindDescriptor(control, 8)) {
        if (FieldChanged(context, FieldId::vdmFuncSelectWaterMark) ||
            (GetItemOption(context, FieldId::vdmFuncSelectWaterMark) != 0 &&
             AnyChangedIn(context, preview + 1, 14))) {
            return true;
        }
    }
    if (GetItemOption(context, FieldId::vdmFuncSelectCopyProtect) != 0 &&
        AnyChanged(context,
                   {512, 513, 514, 515, 516, 517, 518, 519, 520, 522, 523, 524, 525, 526, 527, 528, 529})) {
        return true;
    }
    if ((page->pageId == 1017 || page->pageId == 1041) &&
        AnyChanged(context, {918, 919, 342, 343, 346, 347, 1167, 1168, 1163, 1164, 1165, 1166})) {
        return true;
    }
    if (page->pageId == 4024 && AnyChanged(context, {604, 605, 606})) {
        return true;
    }
    return page->pageId == 4031 && AnyChanged(context, {10422});
}

// 1 when the control is listed under a tab of the page's first tab control other than the tab
// selected.
bool OnUnselectedTab(PageRecord* page, const ControlRecord* control) {
    for (int i = 0; i < page->controlCount; ++i) {
        const ControlRecord& tab = page->controls[i];
        if (tab.kind != kKindTabControl) {
            continue;
        }
        const auto* descriptor = DescriptorAs<TabPagesDescriptor>(tab.descriptor, kind_descriptor::kTabPages);
        if (!descriptor) {
            continue;
        }
        const LRESULT selected = tab.window ? SendMessageW(tab.window, TCM_GETCURSEL, 0, 0) : 0;
        for (int p = 0; p < descriptor->pageCount && descriptor->pages; ++p) {
            if (p == selected) {
                continue;
            }
            const TabPageEntry& entry = descriptor->pages[p];
            for (int c = 0; c < entry.controlCount && entry.controlIds; ++c) {
                if (entry.controlIds[c] == static_cast<std::uint16_t>(control->controlId)) {
                    return true;
                }
            }
        }
        return false;
    }
    return false;
}

// The information icon of the control: the page's child whose user data is the control record
// under another control id than the control's own.
HWND FindInfoIcon(const PageRecord* page, const ControlRecord* control) {
    for (HWND child = GetWindow(page->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongPtrW(child, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(control) &&
            GetDlgCtrlID(child) != control->controlId) {
            return child;
        }
    }
    return nullptr;
}

void RemoveInfoIcon(const PageRecord* page, const ControlRecord* control) {
    if (HWND icon = FindInfoIcon(page, control)) {
        DestroyWindow(icon);
    }
}

// Places the icon that explains a disabled or locked control: 20 by 20 pixels left of the
// control, at its top (or 20 pixels above its bottom when it is lower than the icon), right after
// it in the tab order. A control keeps one icon.
void CreateInfoIcon(const PageRecord* page, ControlRecord* control) {
    if (FindInfoIcon(page, control)) {
        return;
    }
    RECT pageRect{};
    RECT rect{};
    if (!GetWindowRect(page->window, &pageRect) || !GetWindowRect(control->window, &rect)) {
        return;
    }
    int left = rect.left - pageRect.left - kIconSize;
    int top =
        rect.bottom - rect.top > kIconSize ? rect.top - pageRect.top : rect.bottom - pageRect.top - kIconSize;
    left = left < 0 ? 0 : left;
    top = top < 0 ? 0 : top;
    HWND icon = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | SS_BITMAP,
                                left, top, kIconSize, kIconSize, page->window, nullptr, nullptr, nullptr);
    if (!icon) {
        return;
    }
    SetWindowPos(icon, control->window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowLongPtrW(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InfoIconProc));
    SetWindowLongPtrW(icon, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
}

// While the sheets serve a caller that shows no explanations (setting 707 at 1 or 2 with 711 and
// 706 at 1), the controls lose their messages.
bool ExplanationsOff(SettingsContext* context) {
    const std::uint64_t caller = GetItemOption(context, FieldIdOf(707));
    return (caller == 1 || caller == 2) && GetWorkField711(context) == 1 &&
           GetItemOption(context, FieldIdOf(706)) == 1;
}

// Enables or disables the window as the access state says and places or removes its icon.
void ApplyAccess(SettingsContext* context, const PageRecord* page, ControlRecord* control) {
    HWND window = control->window;
    const std::uint16_t access = Access(control);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    const bool locked = IsControlLocked(context, control) != 0;
    if ((enabled && access == 1) || (!enabled && access == 0)) {
        if (!(control->controlId == kKeptEnabledControl && access != 0)) {
            EnableWindow(window, access == 0 ? TRUE : FALSE);
            if (control->kind == kKindSpin) {
                SendMessageW(window, SBM_ENABLE_ARROWS, access == 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH, 0);
            }
            if (control->kind == kKindIconList || control->kind == kKindImageList) {
                InvalidateRect(window, nullptr, TRUE);
            }
        }
        if ((control->messageStringId == 0 && control->enableMarker == 0) || Visibility(control) != 0) {
            return;
        }
        if (ExplanationsOff(context)) {
            control->messageStringId = 0;
            control->enableMarker = 0;
            control->linkedFieldId = 0;
            return;
        }
        const bool disabled = IsWindowEnabled(window) == FALSE;
        if ((disabled && (control->messageStringId != 0 || (control->lockFlags & kLockedBySettingLock))) ||
            locked) {
            CreateInfoIcon(page, control);
        } else {
            RemoveInfoIcon(page, control);
        }
        return;
    }
    if (locked) {
        CreateInfoIcon(page, control);
    } else if (enabled || (control->messageStringId == 0 && !(control->lockFlags & kLockedBySettingLock))) {
        RemoveInfoIcon(page, control);
    }
}

// Brings one control in line: its window, re-attach, rule states, access, icon, visibility and
// value; a control none of whose inputs changed is passed over.
void RefreshControl(SettingsContext* context, PageRecord* page, ControlRecord* control, bool full,
                    bool forced) {
    if (!control->window) {
        control->window = page->window ? GetDlgItem(page->window, control->controlId) : nullptr;
        if (!control->window) {
            return;
        }
    }
    HWND window = control->window;
    if ((full || forced) && control->kind == kKindIconList && Visibility(control) == 0) {
        InvalidateRect(window, nullptr, TRUE);
    }

    bool rulesChanged = false;
    const std::uint32_t shared = ChangeFlags(context) & control->flags & kReattachMask;
    if (shared != 0) {
        AttachPageControl(context, page, control);
        // One control takes each bit in a pass.
        ClearChangeFlags(context, shared);
        rulesChanged = true;
    } else if (ControlNeedsRefresh(context, page, control) == 1 ||
               RefreshControlValueAccess(context, control) == 1) {
        rulesChanged = true;
        if (control->kind >= kKindFirstList && control->kind <= kKindLastList &&
            !(control->flags & kNoListRebuild) && !(control->lockFlags & kSkipListRebuild)) {
            AttachPageControl(context, page, control);
        }
    }
    if (!rulesChanged && !full && FieldChangeBits(control->field) == 0 &&
        !DependencyChanged(context, page, control) && control->controlId != kAlwaysRefreshedControl &&
        !GetUpdateRect(window, nullptr, FALSE)) {
        return;
    }
    control->lockFlags &= ~kSkipListRebuild;

    if (control->node) {
        SetVisibility(control, static_cast<std::uint16_t>(
                                   IsNodeValueAllowed(context, control->node,
                                                      static_cast<std::uint16_t>(control->controlId)) &
                                   0x3));
    }
    if (Visibility(control) == 0 && OnUnselectedTab(page, control)) {
        SetVisibility(control, 1);
    }
    if (ContextPageState(context)->packInstallRunning && page->pageId == kOptionDialogPage &&
        control->controlId == kCancelButton) {
        SetVisibility(control, 1);
    }
    if (Visibility(control) != 0) {
        SetAccess(control, 1);
    } else {
        SetAccess(control, static_cast<std::uint16_t>(UpdateControlAccess(context, page, control)));
    }
    // A setting the printer's administrator locked cannot be changed here: its control is disabled
    // and its information icon says why. (The lock dialog's own controls keep the flag their
    // attributes gave them.)
    if (page->pageId != kLockPage) {
        if (IsControlSettingLocked(context, page, control)) {
            SetAccess(control, 1);
            control->lockFlags |= kLockedBySettingLock;
        } else {
            control->lockFlags &= ~kLockedBySettingLock;
        }
    }

    ApplyAccess(context, page, control);

    const bool visible = (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible && Visibility(control) == 1) {
        ShowWindow(window, SW_HIDE);
    } else if (!visible && Visibility(control) == 0) {
        ShowWindow(window, SW_SHOW);
    }

    if (Visibility(control) == 0 || (control->flags & kControlFlagDisplayUnits)) {
        if (control->kind != kKindSpin || Access(control) != 1) {
            ShowControlValue(context, page, control);
        }
    }
}

// Repaints the information icons of the page's controls.
void RepaintInfoIcons(const PageRecord* page) {
    for (HWND child = GetWindow(page->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR data = GetWindowLongPtrW(child, GWLP_USERDATA);
        for (int i = 0; i < page->controlCount; ++i) {
            const ControlRecord& control = page->controls[i];
            if (data == reinterpret_cast<LONG_PTR>(&control) && child != control.window) {
                InvalidateRect(child, nullptr, FALSE);
                break;
            }
        }
    }
}

// Gives the focus to an enabled window when the one that had it lost its access: the next enabled
// sibling in order, wrapping once to the first.
void KeepFocusOnEnabledWindow(HWND focus) {
    if (!focus || !IsWindow(focus)) {
        return;
    }
    HWND parent = GetParent(focus);
    HWND found = nullptr;
    int ends = 0;
    for (HWND window = focus; window;) {
        if (IsWindowEnabled(window)) {
            found = window;
            break;
        }
        window = GetWindow(window, GW_HWNDNEXT);
        if (!window) {
            if (++ends == 2 || !parent) {
                break;
            }
            window = GetWindow(parent, GW_CHILD);
        }
    }
    if (found && found != focus) {
        SetFocus(found);
    }
}

} // namespace

int IsControlSettingLocked(SettingsContext* context, const PageRecord* page, const ControlRecord* control) {
    if (!context || !page || !control || !control->field || !HasModelFeature(kLockFeature) ||
        page->pageId == kLockPage || page->pageId == kLockStatusPage ||
        control->kind == window_parts::kKindStaticText || control->kind == window_parts::kKindGroupFrame) {
        return 0;
    }
    LockItemRow row{};
    for (int i = 0; ReadLockItemRow(i, &row); ++i) {
        if (row.itemId != 0 && control->field == FindField(context, FieldIdOf(row.itemId)) &&
            GetItemValue(context, FieldIdOf(row.lockBitItem), nullptr) != 0) {
            return 1;
        }
    }
    return 0;
}

void RefreshPageControls(SettingsContext* context, PageRecord* page, int full) {
    EnginePageState* state = ContextPageState(context);
    if (!page || !state || state->pageInitPending || state->refreshBusy) {
        return;
    }
    HWND focus = GetFocus();
    state->refreshBusy = 1;

    DeselectChangedPreset(context, page);
    const bool forced = state->forceRefresh != 0 && ForcedRefreshCounts(context);
    state->forceRefresh = 0;
    if (full) {
        SetEveryFieldChangeBits(context, 1);
    }
    for (int i = 0; i < page->controlCount && page->controls; ++i) {
        RefreshControl(context, page, &page->controls[i], full != 0, forced);
    }
    SetEveryFieldChangeBits(context, 0);
    if (page->window) {
        RepaintInfoIcons(page);
    }
    KeepFocusOnEnabledWindow(focus);
    state->refreshBusy = 0;
}

} // namespace gryn::ui
