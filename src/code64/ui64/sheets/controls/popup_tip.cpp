// The tip window of the pages' controls: made hidden for a control and anchor, shown by the page's
// tip timer a second later while the pointer is still over the control, and painted in light
// yellow.
#include "sheets/controls/control_window_parts.h"

#include "sheets/controls/control_drawing.h"

#include "lists/named_lists_ui.h"

#include "settings/core/public/locale.h"
#include "ui/winpaint.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gryn::ui {

using namespace window_parts;

namespace {

// The tip's background, 0x00BBGGRR.
constexpr COLORREF kTipColour = 0xD8FFFF;
// Room around the text: the window is 8 by 6 pixels larger, the text inset by 2.
constexpr int kTipExtraWidth = 8;
constexpr int kTipExtraHeight = 6;
constexpr int kTipInset = 2;
// The least distance of the tip from the work area's right and bottom edges.
constexpr int kScreenMarginX = 16;
constexpr int kScreenMarginY = 12;
// The text of a preset's tip: its comment.
constexpr int kPresetCommentPart = 2;

bool HoldsWithEdges(const RECT& r, POINT p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The text's lines: split at line feeds (carriage returns dropped).
std::vector<std::u16string> SplitLines(const std::u16string& text, char16_t end, char16_t dropped) {
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == end) {
            lines.emplace_back();
        } else if (c != dropped) {
            lines.back() += c;
        }
    }
    return lines;
}

// The size of the lines in the dialogs' font on the page window; false when no device context can
// be had.
bool MeasureLines(HWND pageWindow, const std::vector<std::u16string>& lines, SIZE* size) {
    HDC dc = GetDC(pageWindow);
    if (!dc) {
        return false;
    }
    *size = SIZE{0, 0};
    for (const std::u16string& line : lines) {
        SIZE extent{};
        TextExtent(dc, reinterpret_cast<LPCWSTR>(line.empty() ? u" " : line.c_str()), &extent);
        size->cx = std::max(size->cx, line.empty() ? 0 : extent.cx);
        size->cy += extent.cy;
    }
    ReleaseDC(pageWindow, dc);
    return true;
}

// A string of the UI resource library, at most a work text long.
std::u16string LoadedString(SettingsContext* context, std::uint32_t id) {
    EnginePageState* state = ContextPageState(context);
    const int length = ResLoadString(context, id, state->workText, EnginePageState::kWorkTextChars, 1);
    return std::u16string(reinterpret_cast<const char16_t*>(state->workText),
                          static_cast<std::size_t>(std::max(length, 0)));
}

// The line's text of a combo box: its option's tip when the option has one, else the line itself.
std::u16string ComboLineTip(SettingsContext* context, const ControlRecord* control, int item) {
    const LRESULT data = SendMessageW(control->window, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
    if (data != -1) {
        if (const std::uint16_t tip = GetOptionTipId(control, static_cast<std::uint16_t>(data)); tip != 0) {
            return LoadedString(context, tip);
        }
    }
    const LRESULT length = SendMessageW(control->window, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length <= 0 || length > EnginePageState::kWorkTextChars) {
        return {};
    }
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(control->window, CB_GETLBTEXT, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The comment of the preset in the icon cell under x (page client coordinates); the anchor moves to
// the cell's centre. Empty when no cell is there.
std::u16string IconCellTip(SettingsContext* context, const ControlRecord* control, HWND pageWindow,
                           POINT* anchor) {
    const OwnerDrawItemSize* size = FindOwnerDrawItemSize(static_cast<std::uint16_t>(control->controlId));
    RECT rect{};
    if (!size || size->width <= 0 || !GetWindowRect(control->window, &rect)) {
        return {};
    }
    POINT origin{rect.left, rect.top};
    ScreenToClient(pageWindow, &origin);
    const LRESULT top = SendMessageW(control->window, LB_GETTOPINDEX, 0, 0);
    const LRESULT column = (anchor->x - origin.x) / size->width;
    const LRESULT index = top + column;
    if (anchor->x < origin.x || index >= SendMessageW(control->window, LB_GETCOUNT, 0, 0) ||
        anchor->y >= origin.y + size->height) {
        return {};
    }
    *anchor = POINT{origin.x + static_cast<LONG>(column) * size->width + size->width / 2,
                    origin.y + size->height / 2};
    const LRESULT keyLength = SendMessageW(control->window, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (keyLength <= 0 || keyLength > EnginePageState::kWorkTextChars) {
        return {};
    }
    std::u16string key(static_cast<std::size_t>(keyLength) + 1, u'\0');
    SendMessageW(control->window, LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(key.data()));
    WCHAR comment[EnginePageState::kWorkTextChars] = {};
    PushUndo(context);
    GetPresetListText(context, reinterpret_cast<LPCWSTR>(key.c_str()), kPresetCommentPart, comment,
                      std::size(comment));
    PopUndo(context, 1);
    // A comment keeps its line breaks as the two characters backslash and n.
    std::u16string text(reinterpret_cast<const char16_t*>(comment));
    for (std::size_t at = text.find(u"\\n"); at != std::u16string::npos; at = text.find(u"\\n", at + 1)) {
        text.replace(at, 2, u"\r");
    }
    return text;
}

// The work area: the screen without the taskbar on whichever side it is.
RECT WorkArea() {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT bar{};
    HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
    if (!taskbar || !GetWindowRect(taskbar, &bar)) {
        return area;
    }
    const LONG middleX = (area.left + area.right) / 2;
    const LONG middleY = (area.top + area.bottom) / 2;
    if (bar.left > middleX) {
        area.right = bar.left;
    } else if (bar.right < middleX) {
        area.left = bar.right;
    } else if (bar.top > middleY) {
        area.bottom = bar.top;
    } else if (bar.bottom < middleY) {
        area.top = bar.bottom;
    }
    return area;
}

// Removes the tip (shown or pending); a tip that was shown leaves the page to repaint.
void RemoveTip(EnginePageState* state, HWND pageWindow) {
    const bool pending = state->tipTimer != 0;
    if (pending) {
        KillTimer(state->tipWindow ? GetWindow(state->tipWindow, GW_OWNER) : pageWindow, kTipTimer);
        state->tipTimer = 0;
    }
    if (state->tipWindow) {
        DestroyWindow(state->tipWindow);
        state->tipWindow = nullptr;
        state->tipControlWindow = nullptr;
        state->tipControlId = 0;
        state->tipKey = 0;
        if (!pending) {
            PostMessageW(pageWindow, WM_PAINT, 0, 0);
        }
    }
}

} // namespace

void ShowPopupTip(SettingsContext* context, ControlRecord* control, HWND pageWindow, int x, int y, int item) {
    EnginePageState* state = ContextPageState(context);
    if (!state) {
        return;
    }
    const bool combo = control && IsComboKind(control->kind);
    std::int32_t key = control && IsTrayPicture(control) ? y : x;
    if (combo) {
        if (item >= 0) {
            key = item;
        } else if (control->window) {
            item = static_cast<int>(SendMessageW(control->window, CB_GETCURSEL, 0, 0));
        }
    }
    if (control && state->tipWindow &&
        state->tipControlId == static_cast<std::uint16_t>(control->controlId) && state->tipKey == key) {
        return;
    }
    if (!control && state->tipWindow && state->tipTimer) {
        return;
    }
    RemoveTip(state, pageWindow);
    if (!control || !control->window || !IsWindow(pageWindow)) {
        return;
    }
    // The text: a combo line's, a preset's under the pointer, or the control's tip string.
    POINT anchor{x, y};
    std::u16string text;
    std::vector<std::u16string> lines;
    if (combo && item >= 0) {
        text = ComboLineTip(context, control, item);
        lines = SplitLines(text, u'\n', u'\r');
    } else if (control->kind == kKindIconList) {
        text = IconCellTip(context, control, pageWindow, &anchor);
        lines = SplitLines(text, u'\r', u'\n');
    } else if (control->tipStringId != 0) {
        text = LoadedString(context, control->tipStringId);
        lines = SplitLines(text, u'\n', u'\r');
    }
    SIZE size{};
    if (text.empty() || !MeasureLines(pageWindow, lines, &size)) {
        return;
    }
    // Under the anchor, kept inside the work area.
    const RECT area = WorkArea();
    ClientToScreen(pageWindow, &anchor);
    if (anchor.x + size.cx + kScreenMarginX > area.right) {
        anchor.x = std::max(area.right - size.cx - kScreenMarginX, area.left + kScreenMarginX);
    }
    if (anchor.y + size.cy + kScreenMarginY > area.bottom) {
        anchor.y = std::max(area.bottom - size.cy - kScreenMarginY, area.top + kScreenMarginY);
    }
    std::u16string shown;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        shown += (i ? u"\n" : u"") + lines[i];
    }
    HWND tip = CreateWindowExW(0, u"STATIC", reinterpret_cast<LPCWSTR>(shown.c_str()), WS_POPUP | WS_BORDER,
                               anchor.x, anchor.y, size.cx + kTipExtraWidth, size.cy + kTipExtraHeight,
                               pageWindow, nullptr, nullptr, nullptr);
    if (!tip) {
        return;
    }
    state->tipWindow = tip;
    state->tipControlId = static_cast<std::uint16_t>(control->controlId);
    state->tipKey = key;
    state->tipControlWindow = control->window;
    state->tipTimer = SetTimer(pageWindow, kTipTimer, kTipDelay, nullptr);
}

void UpdatePopupTip(SettingsContext* context, ControlRecord* control, HWND pageWindow, int x, int y) {
    ShowPopupTip(context, control, pageWindow, x, y, -1);
}

void PaintPopupTip(SettingsContext* context) {
    EnginePageState* state = ContextPageState(context);
    if (!state || !state->tipWindow) {
        return;
    }
    HWND tip = state->tipWindow;
    WCHAR text[EnginePageState::kWorkTextChars] = {};
    GetWindowTextW(tip, text, EnginePageState::kWorkTextChars);
    HDC dc = GetDC(tip);
    if (!dc) {
        return;
    }
    RECT client{};
    GetClientRect(tip, &client);
    HBRUSH brush = CreateSolidBrush(kTipColour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    SetTextColor(dc, 0);
    // One line per line feed, from the inset top down.
    RECT line{client.left + kTipInset, client.top + kTipInset, client.right - kTipInset,
              client.bottom - kTipInset};
    for (const std::u16string& each : SplitLines(reinterpret_cast<const char16_t*>(text), u'\n', u'\r')) {
        SIZE extent{};
        TextExtent(dc, nullptr, &extent);
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(each.c_str()), -1, &line,
                  DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS);
        line.top += extent.cy;
    }
    ReleaseDC(tip, dc);
    ValidateRect(tip, nullptr);
}

void PageTipTimer(SettingsContext* context, HWND pageWindow) {
    EnginePageState* state = ContextPageState(context);
    if (!state || !state->tipTimer) {
        return;
    }
    KillTimer(pageWindow, kTipTimer);
    state->tipTimer = 0;
    if (!state->tipWindow || !IsWindow(state->tipControlWindow)) {
        return;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT reference{};
    const auto* control =
        reinterpret_cast<const ControlRecord*>(GetWindowLongPtrW(state->tipControlWindow, GWLP_USERDATA));
    const bool dropList = control && control->window == state->tipControlWindow &&
                          (IsComboKind(control->kind) || control->kind == kKindDropList);
    if (dropList) {
        SendMessageW(state->tipControlWindow, CB_GETDROPPEDCONTROLRECT, 0,
                     reinterpret_cast<LPARAM>(&reference));
    } else {
        GetWindowRect(state->tipControlWindow, &reference);
    }
    HWND parent = GetParent(state->tipControlWindow);
    HWND grandparent = parent ? GetParent(parent) : nullptr;
    HWND focus = GetFocus();
    HWND focusParent = focus ? GetParent(focus) : nullptr;
    if (HoldsWithEdges(reference, cursor) && focusParent &&
        (focusParent == parent || focusParent == grandparent)) {
        ShowWindow(state->tipWindow, SW_SHOWNA);
        PaintPopupTip(context);
    }
}

} // namespace gryn::ui
