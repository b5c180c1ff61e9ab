// The owner-drawn lists: the image list (47), the combo box with icons (48) and the check list
// (49), with the drawing helpers the list kinds share. The lines carry the option values; what
// they draw follows the control's state and the rules (a refusable option is drawn in grey).
#include "sheets/controls/kinds/list_drawing.h"
#include "sheets/controls/kinds/list_kinds.h"

#include "sheets/controls/control_drawing.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/kind_common.h"

#include "lists/named_lists_ui.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/kind_descriptors.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "settings/model/public/rules.h"
#include "ui/prsht.h"

#include <algorithm>

namespace gryn::ui {
namespace {

// 1 when the line's option is refusable and the control's type-4 descriptor carries a refuse flag
// and an image: the line is then drawn greyed, beside the refusal image's place.
bool DrawnAsRefused(SettingsContext* context, const ControlRecord* control, ULONG_PTR value) {
    const auto* refusal =
        control ? DescriptorAs<RefusalDescriptor>(control->descriptor, kind_descriptor::kRefusal) : nullptr;
    if (!refusal || !control->node) {
        return false;
    }
    return refusal->refuseFlag != 0 && refusal->imageId != 0 &&
           IsOptionHidden(control->node, static_cast<std::uint16_t>(value), context) != 0;
}

// The background of a line: the face while the control is disabled, the highlight for the
// selected line, else the window's colour.
int LineBackground(const ControlRecord* control, const DRAWITEMSTRUCT* item) {
    if (IsControlDisabled(control)) {
        return COLOR_BTNFACE;
    }
    return (item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW;
}

int LineTextColour(const ControlRecord* control, const DRAWITEMSTRUCT* item) {
    if (IsControlDisabled(control)) {
        return COLOR_GRAYTEXT;
    }
    return (item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
}

LONG ItemHeight(const RECT& rect) {
    return rect.bottom - rect.top;
}

// The text a line shows: the line's own text, or the label of its option when the line has none
// (the image list's lines are added empty).
std::u16string LineLabel(SettingsContext* context, const ControlRecord* control, const DRAWITEMSTRUCT* item,
                         bool combo) {
    std::u16string text = ListLineText(control->window, static_cast<LRESULT>(item->itemID), combo);
    if (text.empty() && item->itemData != 0) {
        WCHAR label[kControlTextLength + 1] = {};
        const int length =
            ResLoadString(context, static_cast<std::uint32_t>(item->itemData), label, std::size(label), 1);
        text.assign(label, static_cast<std::size_t>(std::max(length, 0)));
    }
    return text;
}

// A line of a text list or of the combo: its background, then its label, greyed and moved right
// of the refusal image for a refused option, moved right of the option's icon when it has one.
// The images themselves are the illustration's; the label keeps their place.
void DrawLabelLine(SettingsContext* context, const ControlRecord* control, const DRAWITEMSTRUCT* item,
                   const std::u16string& text, bool iconPlace) {
    const RECT& rect = item->rcItem;
    FillColour(item->hDC, rect, GetSysColor(LineBackground(control, item)));
    if (DrawnAsRefused(context, control, item->itemData)) {
        DrawLineText(item->hDC, text, rect, rect.left + ItemHeight(rect), GetSysColor(COLOR_GRAYTEXT));
        return;
    }
    const LONG x = iconPlace ? rect.left + ItemHeight(rect) : rect.left;
    DrawLineText(item->hDC, text, rect, x, GetSysColor(LineTextColour(control, item)));
}

// The on/off box of a check-list line at the line's left: framed, filled with the window's
// colour (the face while disabled), crossed by a check mark while on.
void DrawCheckBox(HDC dc, const RECT& rect, bool on, bool disabled) {
    const LONG side = std::max<LONG>(4, std::min<LONG>(ItemHeight(rect), 16) - 4);
    const LONG left = rect.left + 2;
    const LONG top = rect.top + (ItemHeight(rect) - side) / 2;
    const COLORREF ink = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    const COLORREF oldPen = SetDCPenColor(dc, ink);
    const COLORREF oldBrush = SetDCBrushColor(dc, GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
    Rectangle(dc, left, top, left + side, top + side);
    if (on) {
        MoveToEx(dc, left + 2, top + side / 2, nullptr);
        LineTo(dc, left + side / 2 - 1, top + side - 3);
        LineTo(dc, left + side - 2, top + 1);
    }
    SetDCPenColor(dc, oldPen);
    SetDCBrushColor(dc, oldBrush);
}

} // namespace

const DRAWITEMSTRUCT* DrawItemFor(const ControlRecord* control, UINT message, LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!control || message != WM_DRAWITEM || !item || !item->hDC ||
        static_cast<std::int16_t>(item->CtlID) != control->controlId) {
        return nullptr;
    }
    return item;
}

bool DrawsLine(const DRAWITEMSTRUCT* item) {
    return (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
}

bool IsControlDisabled(const ControlRecord* control) {
    return (control->state & kAccessBits) != 0;
}

std::u16string ListLineText(HWND window, LRESULT line, bool combo) {
    if (!window || line < 0) {
        return {};
    }
    // An owner-drawn list without strings keeps a value in place of each line's text.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD ownerDrawn =
        combo ? (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE) : (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
    if ((style & ownerDrawn) && !(style & (combo ? CBS_HASSTRINGS : LBS_HASSTRINGS))) {
        return {};
    }
    const LRESULT length =
        SendMessageW(window, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
    if (length < 0 || static_cast<std::size_t>(length) >= kControlTextLength) {
        return {};
    }
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(window, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(line),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (brush) {
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
}

void DrawLineText(HDC dc, const std::u16string& text, const RECT& rect, LONG x, COLORREF colour) {
    SetTextColor(dc, colour);
    RECT place{x, rect.top, rect.right, rect.bottom};
    DrawTextW(dc, text.c_str(), -1, &place, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
}

void DrawLineFocus(const DRAWITEMSTRUCT* item) {
    if ((item->itemAction & ODA_FOCUS) || (item->itemState & ODS_FOCUS)) {
        DrawFocusRect(item->hDC, &item->rcItem);
    }
}

std::int64_t AnswerListColour(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                              LPARAM lParam) {
    if (!control || !control->window || reinterpret_cast<HWND>(lParam) != control->window) {
        return 0;
    }
    const bool disabled = IsControlDisabled(control);
    HGDIOBJ* slot = ContextSheetBrushSlot(context, disabled ? SheetBrush::DialogFace : SheetBrush::White);
    HBRUSH brush = slot && *slot ? *slot : GetSysColorBrush(disabled ? COLOR_BTNFACE : COLOR_WINDOW);
    if (page && page->window) {
        SetWindowLongPtrW(page->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(brush));
    }
    return 1;
}

std::int64_t ImageListMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_CTLCOLORLISTBOX) {
        return AnswerListColour(context, page, control, lParam);
    }
    const DRAWITEMSTRUCT* item = DrawItemFor(control, message, lParam);
    if (!item) {
        return 0;
    }
    if (DrawsLine(item) && item->itemData != 0) {
        const COLORREF background = GetSysColor(LineBackground(control, item));
        if (control->flags & kControlFlagImageList) {
            // The bitmap of the option is the illustration's to draw on the line's background.
            FillColour(item->hDC, item->rcItem, background);
        } else {
            DrawLabelLine(context, control, item, LineLabel(context, control, item, false), false);
        }
    }
    DrawLineFocus(item);
    return 1;
}

std::int64_t DrawIconComboItem(SettingsContext* context, PageRecord*, ControlRecord* control, UINT message,
                               WPARAM, LPARAM lParam) {
    const DRAWITEMSTRUCT* item = DrawItemFor(control, message, lParam);
    if (!item || !DrawsLine(item)) {
        return 0;
    }
    const bool icon = GetOptionImageId(control, static_cast<std::uint16_t>(item->itemData)) != 0;
    DrawLabelLine(context, control, item, LineLabel(context, control, item, true), icon);
    DrawLineFocus(item);
    return 1;
}

std::int64_t CheckListMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              UINT message, WPARAM wParam, LPARAM lParam) {
    if (!control) {
        return 0;
    }
    if (message == WM_CTLCOLORLISTBOX) {
        return AnswerListColour(context, page, control, lParam);
    }
    // A space or a click switches the selected line's field; the sheet hears of a change in any
    // case, and the list box goes on with its own handling.
    if ((message == WM_CHAR && wParam == u' ') || message == WM_LBUTTONUP) {
        const LRESULT line = control->window ? SendMessageW(control->window, LB_GETCURSEL, 0, 0) : -1;
        const LRESULT lines = control->window ? SendMessageW(control->window, LB_GETCOUNT, 0, 0) : 0;
        if (line >= 0 && line < lines && control->descriptor && !IsControlDisabled(control)) {
            const FieldId id = FieldIdOf(control->descriptor[line]);
            SetItemOption(context, id, GetItemOption(context, id) == 0 ? 1 : 0);
            InvalidateRect(control->window, nullptr, TRUE);
        }
        if (page && page->window) {
            SendMessageW(GetParent(page->window), PSM_CHANGED, reinterpret_cast<WPARAM>(page->window), 0);
        }
        return 0;
    }
    const DRAWITEMSTRUCT* item = DrawItemFor(control, message, lParam);
    if (!item) {
        return 0;
    }
    const auto lines =
        static_cast<UINT>(std::max<LRESULT>(SendMessageW(control->window, LB_GETCOUNT, 0, 0), 0));
    if (DrawsLine(item) && item->itemData != 0 && control->descriptor && item->itemID < lines) {
        const FieldId id = FieldIdOf(control->descriptor[item->itemID]);
        const bool on = GetItemOption(context, id) != 0;
        const bool disabled =
            IsControlDisabled(control) ||
            (control->node &&
             IsOptionHidden(control->node, static_cast<std::uint16_t>(item->itemData), context) != 0);
        const RECT& rect = item->rcItem;
        FillColour(item->hDC, rect, GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
        WCHAR label[kControlTextLength + 1] = {};
        ResLoadString(context, static_cast<std::uint32_t>(item->itemData), label, std::size(label), 1);
        SIZE size{};
        TextExtent(item->hDC, label, &size);
        DrawLineText(item->hDC, label, rect, rect.left + 2 * size.cy,
                     GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        DrawCheckBox(item->hDC, rect, on, disabled);
    }
    DrawLineFocus(item);
    return 1;
}

} // namespace gryn::ui
