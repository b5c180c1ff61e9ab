// Edits: the text (set text tells the parent EN_CHANGE, as typing does), the selection, the limit
// of what the user types, ES_NUMBER's refusal of other characters, the focus notifications, and
// the user's typing.
#include "controls.h"
#include "paint_draw.h"

#include "ui/wininput.h"

#include <algorithm>

namespace gryn::ui::controls {

namespace {

constexpr int kLargestLimit = 0x7FFFFFFE;
constexpr int kFirstLimit = 30000;

class EditState final : public ControlState {
  public:
    int limit = kFirstLimit;
    int selStart = 0; // the selection, start <= end, within the text
    int selEnd = 0;
    // What the edit shows for each character once EM_SETPASSWORDCHAR set it (0 the text itself);
    // until then '*' for an ES_PASSWORD edit.
    bool passwordSet = false;
    char16_t passwordChar = 0;
    char16_t PasswordChar(HWND hwnd) const {
        return passwordSet ? passwordChar : (StyleOf(hwnd) & ES_PASSWORD) ? u'*' : u'\0';
    }
    // A sunken white box (the face colour when disabled or read-only) with the text inside: one
    // line centred down the box, or a multiline edit's lines from its top; a password's
    // characters shown as '*'.
    void Paint(HWND hwnd, HDC hdc) override {
        const DWORD style = StyleOf(hwnd);
        const bool enabled = IsWindowEnabled(hwnd);
        const bool face = !enabled || (style & ES_READONLY);
        const RECT inside =
            detail::DrawSunkenBox(hdc, ClientOf(hwnd), GetSysColor(face ? COLOR_BTNFACE : COLOR_WINDOW));
        std::u16string text = TextOf(hwnd);
        if (const char16_t shown = PasswordChar(hwnd); shown != 0) {
            text.assign(text.size(), shown);
        }
        const COLORREF colour = BoxTextColour(hwnd);
        RECT box{inside.left + 2, inside.top, inside.right - 1, inside.bottom};
        if (!(style & ES_MULTILINE)) {
            detail::DrawTextLine(hdc, text, box, colour, detail::TextAlign::Left, true);
            return;
        }
        std::size_t start = 0;
        while (start <= text.size() && box.top < box.bottom) {
            std::size_t end = std::min(text.find(u'\n', start), text.size());
            std::u16string_view line(text.data() + start, end - start);
            if (!line.empty() && line.back() == u'\r') {
                line.remove_suffix(1);
            }
            detail::DrawTextLine(hdc, line, box, colour, detail::TextAlign::Left, false);
            box.top += detail::TextLineHeight();
            start = end + 1;
        }
    }
};

int Length(HWND hwnd) {
    return static_cast<int>(TextOf(hwnd).size());
}

void SetSelection(HWND hwnd, EditState& edit, LONG_PTR start, LONG_PTR end) {
    const int length = Length(hwnd);
    if (start == -1) {
        // No selection: the caret stays where the selection ended.
        edit.selStart = edit.selEnd;
        return;
    }
    if (end == -1 || end > length) {
        end = length;
    }
    start = std::clamp<LONG_PTR>(start, 0, length);
    end = std::clamp<LONG_PTR>(end, 0, length);
    edit.selStart = static_cast<int>(std::min(start, end));
    edit.selEnd = static_cast<int>(std::max(start, end));
}

// A character typed: replaces the selection (a backspace deletes it, or the character before the
// caret). ES_NUMBER refuses anything but digits; the limit refuses what would go beyond it
// (EN_MAXTEXT). A change tells the parent EN_CHANGE.
void Type(HWND hwnd, EditState& edit, char16_t c) {
    if (StyleOf(hwnd) & ES_READONLY) {
        return;
    }
    std::u16string text = TextOf(hwnd);
    const int start = std::min<int>(edit.selStart, static_cast<int>(text.size()));
    const int end = std::min<int>(edit.selEnd, static_cast<int>(text.size()));
    if (c == VK_BACK) {
        const int from = start == end ? std::max(0, start - 1) : start;
        if (from == end) {
            return;
        }
        text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(end - from));
        edit.selStart = edit.selEnd = from;
    } else {
        if (c < u' ' || ((StyleOf(hwnd) & ES_NUMBER) && (c < u'0' || c > u'9'))) {
            return;
        }
        if (static_cast<long long>(text.size()) - (end - start) + 1 > edit.limit) {
            Command(hwnd, EN_MAXTEXT);
            return;
        }
        text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), 1, c);
        edit.selStart = edit.selEnd = start + 1;
    }
    KeepText(hwnd, std::move(text));
    Command(hwnd, EN_CHANGE);
}

// The clipboard's text pasted over the selection: a single-line edit takes the text up to its first
// line break; what goes beyond the limit is cut (nothing left: EN_MAXTEXT). A change tells the
// parent EN_CHANGE.
void Paste(HWND hwnd, EditState& edit) {
    if ((StyleOf(hwnd) & ES_READONLY) || !OpenClipboard(hwnd)) {
        return;
    }
    std::u16string pasted;
    if (const auto* data = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT))) {
        pasted = data;
    }
    CloseClipboard();
    if (!(StyleOf(hwnd) & ES_MULTILINE)) {
        pasted = pasted.substr(0, pasted.find_first_of(u"\r\n"));
    }
    if (pasted.empty()) {
        return;
    }
    std::u16string text = TextOf(hwnd);
    const int start = std::min<int>(edit.selStart, static_cast<int>(text.size()));
    const int end = std::min<int>(edit.selEnd, static_cast<int>(text.size()));
    const long long room =
        static_cast<long long>(edit.limit) - (static_cast<long long>(text.size()) - (end - start));
    if (room <= 0) {
        Command(hwnd, EN_MAXTEXT);
        return;
    }
    if (static_cast<long long>(pasted.size()) > room) {
        pasted.resize(static_cast<std::size_t>(room));
    }
    text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), pasted);
    edit.selStart = edit.selEnd = start + static_cast<int>(pasted.size());
    KeepText(hwnd, std::move(text));
    Command(hwnd, EN_CHANGE);
}

} // namespace

LRESULT EditProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto edit = StateOf<EditState>(hwnd);
    if (!edit) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_SETTEXT: {
        // The text as it is (the limit is the user's only), the caret at its start.
        const LRESULT done = DefWindowProcW(hwnd, message, wParam, lParam);
        edit->selStart = edit->selEnd = 0;
        Command(hwnd, EN_CHANGE);
        return done;
    }
    case WM_CHAR:
        Type(hwnd, *edit, static_cast<char16_t>(wParam));
        return 0;
    case WM_PASTE:
        Paste(hwnd, *edit);
        return 0;
    case EM_SETSEL:
        SetSelection(hwnd, *edit, static_cast<LONG_PTR>(wParam), lParam);
        return 0;
    case EM_GETSEL:
        if (auto* start = reinterpret_cast<DWORD*>(wParam)) {
            *start = static_cast<DWORD>(edit->selStart);
        }
        if (auto* end = reinterpret_cast<DWORD*>(lParam)) {
            *end = static_cast<DWORD>(edit->selEnd);
        }
        return MAKELPARAM(static_cast<WORD>(edit->selStart), static_cast<WORD>(edit->selEnd));
    case EM_LIMITTEXT:
        edit->limit = wParam == 0 || wParam > static_cast<WPARAM>(kLargestLimit) ? kLargestLimit
                                                                                 : static_cast<int>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return edit->limit;
    case EM_SETPASSWORDCHAR:
        edit->passwordSet = true;
        edit->passwordChar = static_cast<char16_t>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR:
        return edit->PasswordChar(hwnd);
    case WM_SETFOCUS:
        Command(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Command(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_PAINT:
        return PaintControl(hwnd, *edit);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::string EditUserType(HWND hwnd, std::u16string_view text) {
    // The user goes to the field, selects what is there and types over it, key by key.
    SetFocus(hwnd);
    SendMessageW(hwnd, EM_SETSEL, 0, -1);
    if (text.empty()) {
        SendMessageW(hwnd, WM_CHAR, VK_BACK, 0);
    }
    for (char16_t c : text) {
        if (!IsWindow(hwnd)) {
            break;
        }
        SendMessageW(hwnd, WM_CHAR, c, 0);
    }
    return {};
}

} // namespace gryn::ui::controls
