// The push buttons: their captions (one line or two), their click, their owner-drawn face and
// their window procedure.
#include "sheets/controls/kinds/button_kinds.h"

#include "sheets/controls/control_window.h"

#include "sheets/changes/value_changes.h"
#include "sheets/controls/control_drawing.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/kind_common.h"

#include "lists/named_lists_ui.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "ui/winpaint.h"

#include <string>

namespace gryn::ui {
namespace {

// The margins of a two-line caption inside the face, and the gap between its two lines.
constexpr LONG kCaptionMargin = 8;
constexpr LONG kLineGap = 7;
// This offset must stay smaller than kLineGap, or the line would run through the first caption.
// With a first caption 16 high from top 8, the second starts at 8 + 16 + 7 = 31 and the line lies
// at 27, 3 below the first.
constexpr LONG kSeparatorRise = 4;
// The label string id of a button that shows a text of its own.
constexpr std::uint16_t kOwnText = 0xFFFF;

// The returned length sets the string's size, so a result of 0 gives an empty string.
std::u16string LoadText(SettingsContext* context, std::uint16_t id) {
    WCHAR text[kControlTextLength + 1] = {};
    const int length = ResLoadString(context, id, text, std::size(text), 1);
    return std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length));
}

struct TwoLineCaption {
    std::uint16_t first;
    std::uint16_t second;
    std::uint32_t separator;
};

// On false the caption is left untouched; DrawOwnerButton then falls back to the single label.
bool ReadTwoLineCaption(const ControlRecord* control, TwoLineCaption* caption) {
    const auto* d =
        control ? DescriptorAs<TwoLineCaptionDescriptor>(control->descriptor, kTwoLineCaptionDescriptor)
                : nullptr;
    if (!d) {
        return false;
    }
    caption->first = d->firstStringId;
    caption->second = d->secondStringId;
    caption->separator = d->separator;
    return true;
}

// The two captions from the text rectangle's top, the second below the first's height and the
// gap, with the separator above the second; shift moves the whole right and down (the emboss).
void DrawCaptionLines(HDC dc, const std::u16string& first, const std::u16string& second, RECT box,
                      LONG firstHeight, bool separator, LONG shift) {
    // The box is a copy, so neither the shift nor the step down to the second caption reaches the
    // caller, and both passes of the emboss start from the same rectangle.
    box = RECT{box.left + shift, box.top + shift, box.right + shift, box.bottom + shift};
    DrawTextW(dc, first.c_str(), -1, &box, DT_WORDBREAK);
    box.top += firstHeight + kLineGap;
    DrawTextW(dc, second.c_str(), -1, &box, DT_WORDBREAK);
    if (separator) {
        // By now box.top is the second caption's top, so the line is measured up from there.
        MoveToEx(dc, box.left, box.top - kSeparatorRise, nullptr);
        LineTo(dc, box.right, box.top - kSeparatorRise);
    }
}

void DrawTwoLineFace(SettingsContext* context, PageRecord* page, ControlRecord* control,
                     const DRAWITEMSTRUCT& item, const TwoLineCaption& caption, bool pressed, bool focused) {
    HDC dc = item.hDC;
    RECT face = item.rcItem;
    // The frame call gets its own copy of the rectangle; the caption box below is worked out from
    // item.rcItem, whatever the call does to the copy.
    DrawControlFrame(context, page, control, nullptr, dc, &face, kFrame3D, pressed ? 1 : 0, focused ? 1 : 0);
    // A square at the left is kept for the icon.
    const LONG height = item.rcItem.bottom - item.rcItem.top;
    // A face of 200 by 50 at the origin gives a box from 50 to 192 across and from 8 to 42 down.
    const RECT box{item.rcItem.left + height, item.rcItem.top + kCaptionMargin,
                   item.rcItem.right - kCaptionMargin, item.rcItem.bottom - kCaptionMargin};
    const std::u16string first = LoadText(context, caption.first);
    const std::u16string second = LoadText(context, caption.second);
    // Only the first caption is measured, since its height alone decides where the second one
    // starts.
    SIZE size{};
    TextExtent(dc, first.c_str(), &size);
    const bool separator = caption.separator != 0;
    HWND window = control->window ? control->window : item.hwndItem;
    if (IsWindowEnabled(window)) {
        DrawCaptionLines(dc, first, second, box, size.cy, separator, 0);
        return;
    }
    // The device context comes from the caller, so the text and pen colours are kept here and put
    // back after both passes.
    const COLORREF text = GetTextColor(dc);
    const COLORREF pen = SetDCPenColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetTextColor(dc, 0xFFFFFF);
    // The white copy, one pixel right and down, must come first so that the gray text covers it
    // and leaves only an edge showing. It skips the separator, which is drawn once, in the second
    // pass.
    DrawCaptionLines(dc, first, second, box, size.cy, false, 1);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawCaptionLines(dc, first, second, box, size.cy, separator, 0);
    SetTextColor(dc, text);
    SetDCPenColor(dc, pen);
}

} // namespace

std::int64_t InitButtonLabel(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control) {
        return 0;
    }
    const std::uint16_t label = SetControlLabelStringId(context, control);
    if (label != 0 && label != kOwnText && control->window) {
        SetWindowTextW(control->window, LoadText(context, label).c_str());
    }
    // This runs on every path past the null check, also when no text was set, so the label id set
    // above does not outlast the call.
    ClearControlLabelStringId(context);
    return 1;
}

std::int64_t InitTwoLineButton(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control) {
        return 0;
    }
    TwoLineCaption caption{};
    // A missing descriptor or window leaves the window text as it is, and the answer is still 1.
    if (ReadTwoLineCaption(control, &caption) && control->window) {
        const std::u16string text =
            LoadText(context, caption.first) + u" " + LoadText(context, caption.second);
        SetWindowTextW(control->window, text.c_str());
    }
    return 1;
}

std::int64_t ReadButton(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM, LPARAM) {
    if (!control) {
        return 0;
    }
    // The order matters: the choice rules are evaluated first, and a result other than 0 holds
    // back the dependent rules. The answer is 1 either way, so it does not tell the caller whether
    // they ran.
    if (control->node && EvaluateChoiceRules(context, page, control->node) == 0) {
        ApplyDependentRules(context, page, control->node, control->action);
    }
    return 1;
}

std::int64_t DrawOwnerButton(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                             WPARAM, LPARAM lParam) {
    // For both messages handled below lParam is the address of a structure, so 0 is turned away
    // before the casts.
    if (!control || lParam == 0) {
        return 0;
    }
    if (message == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        RECT client{};
        GetClientRect(control->window, &client);
        measure->itemWidth = static_cast<UINT>(client.right - client.left);
        measure->itemHeight = static_cast<UINT>(client.bottom - client.top);
        return 1;
    }
    if (message != WM_DRAWITEM) {
        return 0;
    }
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if ((item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) == 0) {
        return 0;
    }
    const bool focused = (item.itemAction & ODA_FOCUS) != 0 || (item.itemState & ODS_FOCUS) != 0;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    TwoLineCaption caption{};
    // The descriptor picks the face: two-line buttons return here and never set a label string id.
    if (ReadTwoLineCaption(control, &caption)) {
        DrawTwoLineFace(context, page, control, item, caption, pressed, focused);
        return 1;
    }
    // The label id is set only around the frame call and must be cleared after it, as in
    // InitButtonLabel.
    SetControlLabelStringId(context, control);
    RECT face = item.rcItem;
    DrawControlFrame(context, page, control, control->window ? control->window : item.hwndItem, item.hDC,
                     &face, kFrame3D, pressed ? 1 : 0, focused ? 1 : 0);
    ClearControlLabelStringId(context);
    return 1;
}

LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The test is made on every message, so setting the user data back to 0 would stop the
    // forwarding again.
    if (GetWindowLongPtrW(window, GWLP_USERDATA) == 0) {
        return 0;
    }
    return ControlSubclassProc(window, message, wParam, lParam);
}

} // namespace gryn::ui
