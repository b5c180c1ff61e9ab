// The controls' shared parts: window facts read under the lock, notifications to the parent,
// text copies, the lines of list and combo boxes and the owner-draw requests.
#include "controls.h"
#include "paint_draw.h"

#include "ui/winpaint.h"

#include <algorithm>
#include <cstring>

namespace gryn::ui::controls {

namespace {

// Gives the controls their common ground: facts read from the shared window table, messages to the
// parent, the line list, number parsing and painting. Each window read takes the table's lock,
// copies the value out and releases the lock, so the parent handles a message without this code
// holding it. A handle not in the table reads as a zero or empty value, which the senders take as
// having no parent. Painting runs from PaintControl through the control's own Paint, which may
// come back here to DrawItem.
template <class F> auto WithWindow(HWND hwnd, F read) -> decltype(read(std::declval<detail::Window&>())) {
    auto& state = detail::State();
    std::lock_guard guard(state.lock);
    detail::Window* window = detail::FindWindowLocked(state, hwnd);
    return window ? read(*window) : decltype(read(*window)){};
}

// Folds A to Z only; other characters, accented letters among them, compare by their exact code.
char16_t Fold(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

} // namespace

DWORD StyleOf(HWND hwnd) {
    return WithWindow(hwnd, [](detail::Window& w) { return w.style; });
}

HWND ParentOf(HWND hwnd) {
    return WithWindow(hwnd, [](detail::Window& w) { return w.parent; });
}

int IdOf(HWND hwnd) {
    return WithWindow(hwnd, [](detail::Window& w) { return w.id; });
}

std::u16string TextOf(HWND hwnd) {
    return WithWindow(hwnd, [](detail::Window& w) { return w.text; });
}

// Writes straight into the window's record under the lock; text for a window that does not exist
// is dropped.
void KeepText(HWND hwnd, std::u16string text) {
    auto& state = detail::State();
    std::lock_guard guard(state.lock);
    if (detail::Window* window = detail::FindWindowLocked(state, hwnd)) {
        window->text = std::move(text);
    }
}

void Command(HWND control, WORD code) {
    if (HWND parent = ParentOf(control)) {
        // The id shares wParam with the code, so only its low 16 bits arrive: id 70000 reaches the
        // parent as 4464.
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IdOf(control)), code),
                     reinterpret_cast<LPARAM>(control));
    }
}

LRESULT Notify(HWND control, UINT code, NMHDR* header) {
    HWND parent = ParentOf(control);
    if (!parent) {
        return 0;
    }
    const int id = IdOf(control);
    header->hwndFrom = control;
    header->idFrom = static_cast<ULONG_PTR>(id);
    header->code = code;
    // Unlike WM_COMMAND, the id travels whole here. The parent gets the caller's own header, so
    // what it writes there is visible to the caller after the return.
    return SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(header));
}

void Scroll(HWND control, bool vertical, WORD code, int position) {
    if (HWND parent = ParentOf(control)) {
        SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(control));
    }
}

bool SameText(std::u16string_view a, std::u16string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

LRESULT CopyOut(const std::u16string& text, LPARAM buffer) {
    auto* out = reinterpret_cast<char16_t*>(buffer);
    if (!out) {
        return 0;
    }
    // The buffer must hold size() + 1 characters: "ab" writes three and answers 2.
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return static_cast<LRESULT>(text.size());
}

int CopyOut(const std::u16string& text, LPWSTR buffer, int max) {
    if (!buffer || max <= 0) {
        return 0;
    }
    // Since max is at least 1 here, the subtraction cannot wrap. With max 4, "Hello" becomes "Hel"
    // and the answer is 3.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(max) - 1);
    std::memcpy(buffer, text.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    return static_cast<int>(n);
}

// ---- Lines ----

LRESULT LineList::Add(std::u16string text, LPARAM data, bool sorted) {
    auto at = lines_.end();
    if (sorted) {
        // The binary search relies on the lines already being in folded order. An equal text goes
        // after those present: adding "b" to "a", "B" gives index 2.
        at = std::upper_bound(
            lines_.begin(), lines_.end(), text, [](const std::u16string& t, const Line& line) {
                return std::lexicographical_compare(t.begin(), t.end(), line.text.begin(), line.text.end(),
                                                    [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
            });
    }
    // The index is taken before the insert, which invalidates the iterator.
    const int index = static_cast<int>(at - lines_.begin());
    lines_.insert(at, Line{std::move(text), data});
    // Keeps the same line selected as it shifts down: selection 2 becomes 3 after an insert at 1.
    // No selection (-1) is below every index and stays.
    if (selection_ >= index) {
        ++selection_;
    }
    return index;
}

LRESULT LineList::Insert(int index, std::u16string text, LPARAM data) {
    if (index == -1) {
        index = Count();
    }
    // An index equal to the count is valid and appends.
    if (index < 0 || index > Count()) {
        return LB_ERR;
    }
    lines_.insert(lines_.begin() + index, Line{std::move(text), data});
    if (selection_ >= index) {
        ++selection_;
    }
    return index;
}

LRESULT LineList::Delete(int index) {
    if (index < 0 || index >= Count()) {
        return LB_ERR;
    }
    lines_.erase(lines_.begin() + index);
    if (selection_ == index) {
        selection_ = -1;
    } else if (selection_ > index) {
        --selection_;
    }
    return Count();
}

void LineList::Clear() {
    lines_.clear();
    selection_ = -1;
}

LRESULT LineList::Select(int index) {
    // LB_ERR here does not mean failure: the selection is cleared. Another bad index leaves the
    // selection alone, so CB_SETCURSEL follows it with Select(-1).
    if (index == -1) {
        selection_ = -1;
        return LB_ERR;
    }
    if (index < 0 || index >= Count()) {
        return LB_ERR;
    }
    selection_ = index;
    return index;
}

LRESULT LineList::FindExact(int start, std::u16string_view text) const {
    const int count = Count();
    if (count == 0) {
        return LB_ERR;
    }
    // The start line itself is tried last: with three lines and start 1 the order is 2, 0, 1.
    // Start 2 gives first 3, which the remainder below brings back to 0.
    const int first = start < 0 || start >= count ? 0 : start + 1;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (SameText(lines_[index].text, text)) {
            return index;
        }
    }
    return LB_ERR;
}

// Null for -1 lets callers pass Selection() unchecked. The pointer holds only until lines are
// added or removed.
const LineList::Line* LineList::At(int index) const {
    return index >= 0 && index < Count() ? &lines_[index] : nullptr;
}

LineList::Line* LineList::At(int index) {
    return index >= 0 && index < Count() ? &lines_[index] : nullptr;
}

// ---- Owner draw ----

bool ReadDecimal(std::u16string_view option, int* value) {
    const bool negative = !option.empty() && option.front() == u'-';
    if (negative) {
        option.remove_prefix(1);
    }
    // Ten digits are enough for any 32-bit value and keep the sum well within long long; longer
    // texts are refused even when they are leading zeros. A lone "-" is refused as empty.
    if (option.empty() || option.size() > 10) {
        return false;
    }
    long long v = 0;
    for (char16_t c : option) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        v = v * 10 + (c - u'0');
    }
    // Negating in the wider type lets "-2147483648" through, while "2147483648" fails the range
    // check. The caller's value is written only on success.
    v = negative ? -v : v;
    if (v < INT32_MIN || v > INT32_MAX) {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

LRESULT PaintControl(HWND hwnd, ControlState& self) {
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    if (!hdc) {
        return 0;
    }
    // The class's look goes first so that the control's own drawing lands on top of it.
    detail::PaintSystemControl(hwnd, hdc);
    self.Paint(hwnd, hdc);
    EndPaint(hwnd, &paint);
    return 0;
}

UINT MeasureItem(HWND control, UINT type, UINT item, UINT height) {
    HWND parent = ParentOf(control);
    if (!parent) {
        return height;
    }
    const int id = IdOf(control);
    // The caller's height goes in as the default, so a parent that leaves the field alone gets
    // that height back.
    MEASUREITEMSTRUCT measure{type, static_cast<UINT>(id), item, 0, height, 0};
    SendMessageW(parent, WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&measure));
    return measure.itemHeight;
}

RECT ClientOf(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return client;
}

COLORREF BoxTextColour(HWND hwnd) {
    return GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
}

void DrawItem(HWND control, HDC hdc, UINT type, UINT item, UINT state, ULONG_PTR data, const RECT& rect) {
    HWND parent = ParentOf(control);
    if (!parent) {
        return;
    }
    const int id = IdOf(control);
    // The caller passes only the item's own bits, such as ODS_SELECTED; the disabled and focus
    // bits are read from the control at each drawing.
    if (!IsWindowEnabled(control)) {
        state |= ODS_DISABLED;
    }
    if (GetFocus() == control) {
        state |= ODS_FOCUS;
    }
    DRAWITEMSTRUCT draw{type, static_cast<UINT>(id), item, ODA_DRAWENTIRE, state, control, hdc, rect, data};
    SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&draw));
}

} // namespace gryn::ui::controls
