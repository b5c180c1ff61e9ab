// The dialog procedure of the driver's pages: the page's creation, painting, help, mouse and
// notifications, and the routing of its commands to the controls.
#include "sheets/pages/page_dialog.h"

#include "contexts/environment_ui.h"
#include "contexts/ui_tables.h"
#include "lists/named_lists_ui.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/control_drawing.h"
#include "sheets/controls/control_window.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/choice_kinds.h"
#include "sheets/items/page_items.h"
#include "sheets/pages/page_binding.h"
#include "sheets/pages/page_dialog_steps.h"
#include "settings/core/public/fields.h"
#include "settings/engine/engine.h"
#include "settings/engine/ui.h"
#include "settings/model/public/rules.h"
#include "names/feature_event_codes.h"
#include "ui/prsht.h"
#include "ui/wininput.h"
#include "ui/winpaint.h"

#include <cstdint>
#include <iterator>

namespace gryn::ui {

namespace {

// The preset page, its list and the four settings a choice of preset keeps.
constexpr std::int16_t kPagePreset = 1001;
constexpr std::int16_t kPresetList = 2001;
constexpr FieldId kKeptByPresetChoice[] = {FieldId::dmDefaultSource, FieldId::vdmMediaType,
                                           FieldId::vdmOutputTrayID, FieldId::dmColor};

std::uint16_t LowWord(ULONG_PTR value) {
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

// The signed coordinates packed into a mouse message's lParam.
POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<std::int16_t>(lParam & 0xFFFF),
                 static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}

// The page of the context whose dialog is the window; null when none.
PageRecord* PageOfWindow(SettingsContext* context, HWND window) {
    for (int i = 0; window && context && i < ContextPageCount(context); ++i) {
        PageRecord* page = ContextPageAt(context, i);
        if (PageWindowOf(page) == window) {
            return page;
        }
    }
    return nullptr;
}

void RemoveTip(SettingsContext* context, HWND window) {
    UpdatePopupTip(context, nullptr, window, 0, 0);
}

// The control under a point of the page's client area.
ControlRecord* ControlAtClientPoint(PageRecord* page, HWND window, POINT point) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return ControlAtPoint(page, frame.left + point.x, frame.top + point.y);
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

// WM_MEASUREITEM: the modules first, then the control's owner-drawn item size, then the control.
INT_PTR MeasureItem(HWND window, WPARAM wParam, LPARAM lParam) {
    if (RunExtensionCallbacks(nullptr, nullptr, nullptr, WM_MEASUREITEM, wParam, lParam) == 1) {
        return TRUE;
    }
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure) {
        if (const OwnerDrawItemSize* size =
                FindOwnerDrawItemSize(static_cast<std::uint16_t>(measure->CtlID))) {
            if (size->width > 0) {
                measure->itemWidth = static_cast<UINT>(size->width);
            }
            if (size->height > 0) {
                measure->itemHeight = static_cast<UINT>(size->height);
            }
            return TRUE;
        }
    }
    auto* context = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    PageRecord* page = PageOfWindow(context, window);
    return page ? ForwardToControls(context, page, window, WM_MEASUREITEM, wParam, lParam) : FALSE;
}

// WM_INITDIALOG of a page: disabled and its refresh held until its relayout, its controls bound
// and attached, the relayout posted.
INT_PTR InitPage(SettingsContext* context, PageRecord* page, HWND window) {
    ContextPageState(context)->pageInitPending = 1;
    EnableWindow(window, FALSE);
    if (IsOsVersion6OrLater()) {
        SetWindowLongPtrW(window, GWL_EXSTYLE,
                          GetWindowLongPtrW(window, GWL_EXSTYLE) & ~LONG_PTR{WS_EX_CONTEXTHELP});
    }
    if (SendMessageW(window, WM_GETTEXTLENGTH, 0, 0) == 0) {
        SetWindowTextW(window, ContextPrinterName(context));
    }
    ResetForeignWindowProcs(context, window);
    BindPageControls(context, page->pageId, window);
    PostMessageW(window, kRelayoutMessage, 0, 0);
    return TRUE;
}

// WM_PAINT: a change not shown yet refreshes the page; otherwise the part to paint does.
INT_PTR PaintPage(SettingsContext* context, PageRecord* page, HWND window) {
    if (!page->window) {
        return FALSE;
    }
    if (AnyFieldChanged(context)) {
        RefreshPageControls(context, page, 0);
        return FALSE;
    }
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top) {
        RefreshPageControls(context, page, 0);
    }
    EndPaint(window, &paint);
    return FALSE;
}

INT_PTR ContextMenu(SettingsContext* context, PageRecord* page, HWND window, WPARAM wParam, LPARAM lParam) {
    RemoveTip(context, window);
    HWND target = reinterpret_cast<HWND>(wParam);
    if (target && target != window) {
        ShowControlHelp(context, window, target, WM_CONTEXTMENU);
        return TRUE;
    }
    const POINT point = PointOf(lParam);
    ControlRecord* control = ControlAtPoint(page, point.x, point.y);
    if (control && !(control->flags & kControlFlagNoHelp)) {
        ShowControlHelp(context, window, control->window, WM_CONTEXTMENU);
    }
    return TRUE;
}

// The hidden gesture: Ctrl+Shift+right double click on a control without context help.
INT_PTR RightDoubleClick(SettingsContext* context, PageRecord* page, HWND window, WPARAM wParam,
                         LPARAM lParam) {
    if ((wParam & (MK_SHIFT | MK_CONTROL)) != (MK_SHIFT | MK_CONTROL)) {
        return FALSE;
    }
    ControlRecord* control = ControlAtClientPoint(page, window, PointOf(lParam));
    if (control && (control->flags & kControlFlagNoHelp)) {
        PageControlEvent record{page, control};
        SendFeatureEvent(context, FeatureEvent::kControlGesture, &record);
    }
    return FALSE;
}

// The mouse over the page: the control under the pointer hears of it; a move elsewhere than on
// the tip's own control removes the tip.
INT_PTR MouseMessage(SettingsContext* context, PageRecord* page, HWND window, UINT message, WPARAM wParam,
                     LPARAM lParam) {
    ControlRecord* control = ControlAtClientPoint(page, window, PointOf(lParam));
    if (control) {
        if (ForwardControlMessage(context, page, control, message, wParam, lParam) == 1) {
            return FALSE;
        }
        const EnginePageState* state = ContextPageState(context);
        if (state->tipWindow && state->tipControlId == static_cast<std::uint16_t>(control->controlId)) {
            return FALSE;
        }
    }
    if (message == WM_MOUSEMOVE) {
        RemoveTip(context, window);
    }
    return FALSE;
}

INT_PTR Notification(SettingsContext* context, PageRecord* page, HWND window, WPARAM wParam, LPARAM lParam) {
    RemoveTip(context, window);
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) {
        return FALSE;
    }
    switch (header->code) {
    case PSN_SETACTIVE:
        SetContextCurrentPageId(context, static_cast<std::uint16_t>(page->pageId));
        RefreshPageControls(context, page, 1);
        break;
    case PSN_HELP:
        WinHelpW(window, GetHelpFilePath(context), HELP_CONTEXT, page->helpId);
        break;
    case PSN_RESET:
        SetSheetApplied(context, 0);
        break;
    case PSN_APPLY:
        if (ApplyPage(context, page, window)) {
            return TRUE;
        }
        break;
    default:
        break;
    }
    const INT_PTR answer = ForwardToControls(context, page, window, WM_NOTIFY, wParam, lParam);
    // An apply's result stays in the slot whatever the controls answer.
    return header->code == PSN_APPLY ? TRUE : answer;
}

// Choosing a preset on the preset page keeps the trays, the media type and the colour set.
void KeepSettingsAcrossPresetChoice(SettingsContext* context, PageRecord* page, ControlRecord* list) {
    const std::uint64_t option = GetItemOption(context, FieldId::vdmPresetNo);
    if (option < kFirstPresetOption ||
        option - kFirstPresetOption >= static_cast<std::uint64_t>(kPresetIndexCount)) {
        return;
    }
    std::uint64_t kept[std::size(kKeptByPresetChoice)];
    for (std::size_t i = 0; i < std::size(kKeptByPresetChoice); ++i) {
        kept[i] = GetItemOption(context, kKeptByPresetChoice[i]);
    }
    SelectPreset(context, static_cast<int>(option - kFirstPresetOption));
    for (std::size_t i = 0; i < std::size(kKeptByPresetChoice); ++i) {
        SetItemOption(context, kKeptByPresetChoice[i], kept[i]);
    }
    ApplyDependentRules(context, page, list->node, list->action);
}

// Any other command: every control with a window may take it; the first that does ends it.
INT_PTR ControlCommands(SettingsContext* context, PageRecord* page, HWND window, WPARAM wParam,
                        LPARAM lParam) {
    for (int i = 0; i < page->controlCount; ++i) {
        ControlRecord* control = GetPageControl(page, i);
        if (!control->window || ControlCommand(context, page, control, wParam, lParam) != 1) {
            continue;
        }
        if (page->pageId == kPagePreset && control->controlId == kPresetList) {
            KeepSettingsAcrossPresetChoice(context, page, control);
        }
        if (AnyFieldChanged(context)) {
            if (HWND sheet = GetParent(window)) {
                SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
            }
        }
        RefreshPageControls(context, page, 0);
        return TRUE;
    }
    return FALSE;
}

INT_PTR Command(SettingsContext* context, PageRecord* page, HWND window, WPARAM wParam, LPARAM lParam) {
    RemoveTip(context, window);
    WORD command = LowWord(wParam);
    if (lParam != 0) {
        for (int i = 0; i < page->controlCount; ++i) {
            const ControlRecord* control = GetPageControl(page, i);
            if (control->window == reinterpret_cast<HWND>(lParam) &&
                (control->flags & kControlFlagExtraButton)) {
                command = kExtraButtonNew;
            }
        }
    }
    switch (command) {
    case IDHELP:
        WinHelpW(window, GetHelpFilePath(context), HELP_CONTEXT, page->helpId);
        return TRUE;
    case IDOK:
    case IDCANCEL:
    case IDYES:
    case IDNO:
    case IDCLOSE:
        return CloseSubDialogPage(context, page, window, command);
    case kExtraButtonNew:
    case kExtraButtonOverwrite:
        return SaveAsPresetCommand(context, page, window, command);
    case kPressSheetOkCommand:
        PostMessageW(GetParent(window), PSM_PRESSBUTTON, PSBTN_OK, 0);
        return TRUE;
    default:
        return ControlCommands(context, page, window, wParam, lParam);
    }
}

// The messages of the message table, once the page is known.
INT_PTR Dispatch(SettingsContext* context, PageRecord* page, HWND window, UINT message, WPARAM wParam,
                 LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return InitPage(context, page, window);
    case kRelayoutMessage:
        RelayoutPage(context, window);
        return TRUE;
    case WM_TIMER:
        PageTipTimer(context, window);
        return FALSE;
    case WM_PAINT:
        return PaintPage(context, page, window);
    case WM_ERASEBKGND:
        RemoveTip(context, window);
        RefreshPageControls(context, page, 0);
        return FALSE;
    case WM_NCPAINT:
    case WM_LBUTTONDBLCLK:
        return FALSE;
    case WM_NOTIFY:
        return Notification(context, page, window, wParam, lParam);
    case WM_HELP: {
        RemoveTip(context, window);
        const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
        if (help) {
            ShowControlHelp(context, window, reinterpret_cast<HWND>(help->hItemHandle), WM_HELP);
        }
        return TRUE;
    }
    case WM_CONTEXTMENU:
        return ContextMenu(context, page, window, wParam, lParam);
    case WM_RBUTTONDBLCLK:
        return RightDoubleClick(context, page, window, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        return MouseMessage(context, page, window, message, wParam, lParam);
    case kDeferredAlertMessage:
        ShowDeferredRuleAlert(context, page, wParam, lParam);
        return TRUE;
    case WM_COMMAND:
        return Command(context, page, window, wParam, lParam);
    case WM_DESTROY:
        UnbindPageControls(page);
        return FALSE;
    default:
        return ForwardToControls(context, page, window, message, wParam, lParam);
    }
}

} // namespace

INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        return MeasureItem(window, wParam, lParam);
    }
    SettingsContext* context = nullptr;
    PageRecord* page = nullptr;
    if (message == WM_INITDIALOG) {
        context = reinterpret_cast<SettingsContext*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
        page = context ? FindPageById(context, static_cast<std::int16_t>(ContextCurrentPageId(context)))
                       : nullptr;
        if (!page) {
            return TRUE;
        }
        page->window = window;
        EnginePageState* state = ContextPageState(context);
        if (state->firstPageId == 0) {
            state->firstPageId = static_cast<std::uint16_t>(page->pageId);
        }
        InitPageControls(context, page);
    } else {
        context = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        page = PageOfWindow(context, window);
        if (!page) {
            return FALSE;
        }
    }
    if (message == WM_COMMAND) {
        ContextPageState(context)->lastCommandId = LowWord(wParam);
    }
    ResetApplyState(context, message, wParam, lParam, 0);
    if (RunExtensionCallbacks(context, page, nullptr, message, wParam, lParam) == 1) {
        RefreshPageControls(context, page, 0);
        return message == WM_PAINT ? FALSE : TRUE;
    }
    return Dispatch(context, page, window, message, wParam, lParam);
}

} // namespace gryn::ui
