// The dialog procedure of the driver's pages and the binding of the page table.
#include "sheets/pages/page_dialog.h"

#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/items/page_items.h"
#include "sheets/pages/page_binding.h"
#include "settings/core/public/fields.h"
#include "settings/engine/ui.h"
#include "settings/model/public/rules.h"
#include "settings/store/public/named_lists.h"
#include "ui/prsht.h"

#include <cstdint>

namespace gryn::ui {

namespace {

constexpr std::uint16_t kKindSpin = 23;
// The colour requests a dialog gets for its controls (WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC).
constexpr UINT kFirstColourRequest = 0x0132;
constexpr UINT kLastColourRequest = 0x0138;

std::uint16_t LowWord(ULONG_PTR value) {
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

// The UI entry of a model entry: the entry of the field the entry keys; none without a compiled
// model.
UiEntry* EntryNode(SettingsContext* context, const FieldDescriptor* field) {
    return field ? NodeOfItemDirect(context, DescriptorFieldId(field)) : nullptr;
}

bool PageIsBound(const PageRecord* page) {
    for (int i = 0; page && i < page->controlCount; ++i) {
        if (page->controls[i].node || page->controls[i].field) {
            return true;
        }
    }
    return false;
}

void BindControl(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    // A control the set-up bound to another control's setting keeps that binding.
    if (control->field || control->node) {
        return;
    }
    control->field = FindFieldByKey(context, static_cast<std::uint16_t>(control->entryId));
    const ControlRecord* source = control;
    if (control->kind == kKindSpin && control->linked != 0) {
        // A spin steps the value its linked control shows.
        if (const ControlRecord* linked =
                FindControlById(context, page, static_cast<std::int16_t>(control->linked))) {
            source = linked;
        }
    }
    const FieldDescriptor* keyed = source == control
                                       ? control->field
                                       : FindFieldByKey(context, static_cast<std::uint16_t>(source->entryId));
    control->node = EntryNode(context, keyed);
}

// The page of the context whose dialog is the window; null when none.
PageRecord* PageOfWindow(SettingsContext* context, HWND window) {
    for (int i = 0; context && i < ContextPageCount(context); ++i) {
        PageRecord* page = ContextPageAt(context, i);
        if (PageWindowOf(page) == window) {
            return page;
        }
    }
    return nullptr;
}

// The message to the page's controls, each in table order until one answers 1: owner drawing and
// measuring go to the control the message names by id, the others to every control that has a
// window (each kind tells by the message's window whether it is meant). The answer of the colour
// requests is the brush the handler left in the dialog's result slot.
INT_PTR ForwardToControls(SettingsContext* context, PageRecord* page, HWND window, UINT message,
                          WPARAM wParam, LPARAM lParam) {
    const bool byId = message == WM_MEASUREITEM || message == WM_DRAWITEM;
    for (int i = 0; i < page->controlCount; ++i) {
        ControlRecord* control = GetPageControl(page, i);
        // Measuring comes while the dialog is made, before its controls are bound.
        if (!control->window && message != WM_MEASUREITEM) {
            continue;
        }
        if (byId && LowWord(wParam) != static_cast<std::uint16_t>(control->controlId)) {
            continue;
        }
        if (ForwardControlMessage(context, page, control, message, wParam, lParam) == 1) {
            if (message == WM_CTLCOLORLISTBOX || message == WM_CTLCOLORSCROLLBAR) {
                return GetWindowLongPtrW(window, DWLP_MSGRESULT);
            }
            return TRUE;
        }
    }
    return FALSE;
}

// A command of the page: the control of the command's id reads its value; a change refreshes the
// page and tells the sheet that there is something to apply.
INT_PTR PageCommand(SettingsContext* context, PageRecord* page, HWND window, WPARAM wParam, LPARAM lParam) {
    ControlRecord* control = FindControlById(context, page, static_cast<std::int16_t>(LowWord(wParam)));
    if (!control || !control->window || ControlCommand(context, page, control, wParam, lParam) == 0) {
        return FALSE;
    }
    if (AnyFieldChanged(context)) {
        if (HWND sheet = GetParent(window)) {
            SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
        }
    }
    RefreshPageControls(context, page, 0);
    return TRUE;
}

INT_PTR InitPageDialog(HWND window, LPARAM lParam) {
    auto* context = reinterpret_cast<SettingsContext*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    PageRecord* page =
        context ? FindPageById(context, static_cast<std::int16_t>(ContextCurrentPageId(context))) : nullptr;
    if (!page) {
        return TRUE;
    }
    InitPageControls(context, page);
    BindPageControls(context, page->pageId, window);
    RefreshPageControls(context, page, 1);
    return TRUE;
}

} // namespace

void InitPageControls(SettingsContext* context, PageRecord* page) {
    if (!context || ContextPageCount(context) == 0) {
        return;
    }
    // The sheet has started: the start mark is kept without counting as a change.
    FieldDescriptor* start = nullptr;
    if (GetItemOption(context, FieldId::wdmUIStart, &start) == 0 && start) {
        SetItemOption(context, FieldId::wdmUIStart, 1);
        SetFieldChangeState(context, start, 0);
    }
    if (PageIsBound(page ? page : ContextPageAt(context, 0))) {
        return;
    }
    InitItemAttributes(context);
    for (int p = 0; p < ContextPageCount(context); ++p) {
        PageRecord* each = ContextPageAt(context, p);
        for (int c = 0; c < each->controlCount; ++c) {
            BindControl(context, each, GetPageControl(each, c));
        }
    }
    RaiseChangeFlags(context, 0);
    LoadAllUserSizes(context);
    ContextPageState(context)->forceRefresh = 0;
    ClearItemChangeBits(context);
    PushUndo(context);
}

INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        return InitPageDialog(window, lParam);
    }
    auto* context = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    PageRecord* page = PageOfWindow(context, window);
    if (!page) {
        return FALSE;
    }
    if (message == WM_DESTROY) {
        UnbindPageControls(page);
        return FALSE;
    }
    if (message == kDeferredAlertMessage) {
        return ShowDeferredRuleAlert(context, page, wParam, lParam) != 0 ? TRUE : FALSE;
    }
    if (message == WM_COMMAND) {
        return PageCommand(context, page, window, wParam, lParam);
    }
    if (message == WM_NOTIFY && lParam != 0 &&
        reinterpret_cast<const NMHDR*>(lParam)->code == PSN_SETACTIVE) {
        SetContextCurrentPageId(context, static_cast<std::uint16_t>(page->pageId));
        RefreshPageControls(context, page, 1);
    }
    const bool colourRequest = message >= kFirstColourRequest && message <= kLastColourRequest;
    if (message == WM_NOTIFY || message == WM_DRAWITEM || message == WM_MEASUREITEM ||
        message == WM_HSCROLL || message == WM_VSCROLL || colourRequest) {
        return ForwardToControls(context, page, window, message, wParam, lParam);
    }
    return FALSE;
}

} // namespace gryn::ui
