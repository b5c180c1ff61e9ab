// The control classes the system registers, and the user's acts on a control as the UI script
// plays them, by the control's class.
#include "controls.h"

#include "platform/utf.h"

#include <algorithm>
#include <string>

namespace gryn::ui::controls {

// Binds the system's control class names to their window procedures, and plays or describes a
// user's acts on a control. UserCheck, UserSelect and UserType look up the control's class at run
// time and pass the act to that class's handler, or answer with a phrase saying why the control
// does not take it. Describe works the other way: it asks the control for its state through window
// messages and writes one line. No state is kept here, so each call sees the control as it is
// then.
const ControlClass kControlClasses[11] = {
    {u"Button", &ButtonProcedure},       {u"Edit", &EditProcedure},
    {u"Static", &StaticProcedure},       {u"ListBox", &ListBoxProcedure},
    {u"ScrollBar", &ScrollBarProcedure}, {u"ComboBox", &ComboBoxProcedure},
    {UPDOWN_CLASSW, &UpDownProcedure},   {TRACKBAR_CLASSW, &TrackBarProcedure},
    {WC_TABCONTROLW, &TabProcedure},     {WC_TREEVIEWW, &TreeViewProcedure},
    {WC_LISTVIEWW, &ListViewProcedure}};

namespace {

// The buffer holds 63 characters and the terminator, so a longer class name comes back cut. It
// starts zeroed, so a failed GetClassNameW gives an empty name, which matches none of the classes
// compared below.
std::u16string ClassOf(HWND hwnd) {
    WCHAR name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// A text between double quotes, with its quotes, backslashes and control characters escaped so
// that the line reads one way.
std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (char c : platform::ToUtf8(text)) {
        // Bytes from 0x80 up may be negative as char and would then pass the test below 0x20. As
        // unsigned they reach the last branch, so multi-byte UTF-8 characters come out whole.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Two hex digits, high half first: byte 0x1B gives 1 and 11, written \x1B.
            const char* digits = "0123456789ABCDEF";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The messages that read a list or combo box's lines.
struct LineMessages {
    // One set for each kind of control lets LineText and Lines serve both. The initializers below
    // are positional, so the order of these fields must match theirs.
    UINT count, selection, length, text, data;
    DWORD ownerDrawn, hasStrings;
};
constexpr LineMessages kListLines{LB_GETCOUNT,   LB_GETCURSEL,   LB_GETTEXTLEN,
                                  LB_GETTEXT,    LB_GETITEMDATA, LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE,
                                  LBS_HASSTRINGS};
constexpr LineMessages kComboLines{CB_GETCOUNT,   CB_GETCURSEL,   CB_GETLBTEXTLEN,
                                   CB_GETLBTEXT,  CB_GETITEMDATA, CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE,
                                   CBS_HASSTRINGS};

// A line as the user tells it apart: its text; for an owner-drawn list, which draws the line from
// its item datum, the datum too (and the datum alone when the list keeps no texts).
std::string LineText(HWND hwnd, const LineMessages& m, WPARAM index) {
    const DWORD style = StyleOf(hwnd);
    const bool ownerDrawn = (style & m.ownerDrawn) != 0;
    const std::string data = "data " + std::to_string(SendMessageW(hwnd, m.data, index, 0));
    // Without stored strings the text message would hand back the item datum rather than
    // characters, so the text is not asked for at all.
    if (ownerDrawn && !(style & m.hasStrings)) {
        return data;
    }
    const LRESULT length = SendMessageW(hwnd, m.length, index, 0);
    // An error answer is negative and counts as length 0. The extra unit leaves room for the
    // terminator the control writes: length 3 makes a buffer of 4.
    std::u16string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
    SendMessageW(hwnd, m.text, index, reinterpret_cast<LPARAM>(text.data()));
    // Cuts at the first terminator, since the length message may promise more than the text holds.
    // This also drops the extra unit added above.
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return ownerDrawn ? Quoted(text) + " " + data : Quoted(text);
}

// The selected line, then every line in order: `selected "B" lines ["A", "B"]`.
std::string Lines(HWND hwnd, const LineMessages& m) {
    const LRESULT count = SendMessageW(hwnd, m.count, 0, 0);
    const LRESULT selected = SendMessageW(hwnd, m.selection, 0, 0);
    // No selection is reported as a negative index. The test against count also covers an empty
    // list and a count that is itself an error, for which the loop below does not run.
    std::string line = selected < 0 || selected >= count
                           ? "selected none"
                           : "selected " + LineText(hwnd, m, static_cast<WPARAM>(selected));
    line += " lines [";
    for (LRESULT i = 0; i < count; ++i) {
        line += (i ? ", " : "") + LineText(hwnd, m, static_cast<WPARAM>(i));
    }
    return line + "]";
}

// The position and the range of a bar or an up-down: `position 5 of 0..10`.
std::string Position(LRESULT position, int low, int high) {
    // The ends are put in order because an up-down may count downwards: a lower of 100 and an
    // upper of 0 print as 0..100.
    return "position " + std::to_string(position) + " of " + std::to_string(std::min(low, high)) + ".." +
           std::to_string(std::max(low, high));
}

std::string TabText(HWND hwnd, WPARAM index) {
    WCHAR text[256] = {};
    // Names the buffer and its size, so a tab's text is limited to 255 characters and the
    // terminator. If the control refuses the index, the answer is an empty quoted text.
    TCITEMW item{TCIF_TEXT, 0, 0, text, 256, 0, 0};
    return SendMessageW(hwnd, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item)) ? Quoted(text)
                                                                                    : Quoted(u"");
}

// A button's check as its kind shows it; nothing for the kinds without one.
std::string CheckOf(HWND hwnd) {
    // The button kinds are numbers within the masked bits, not separate flags, so they are
    // compared as whole values.
    switch (StyleOf(hwnd) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        break;
    default:
        return {};
    }
    const LRESULT check = SendMessageW(hwnd, BM_GETCHECK, 0, 0);
    return check == BST_CHECKED ? " checked" : check == BST_INDETERMINATE ? " indeterminate" : " unchecked";
}

// An edit's text as the user sees it: a password's characters each as the password character.
std::string EditText(HWND hwnd) {
    std::u16string text = TextOf(hwnd);
    if (const auto shown = static_cast<char16_t>(SendMessageW(hwnd, EM_GETPASSWORDCHAR, 0, 0)); shown != 0) {
        // One password character replaces each UTF-16 unit, so the line tells the length but not
        // the content: "abc" with '*' reads "***".
        text.assign(text.size(), shown);
    }
    return Quoted(text) + ((StyleOf(hwnd) & ES_READONLY) ? " read-only" : "");
}

// A list view's selected item and its items in order, each with its value.
std::string ListViewItems(HWND control) {
    const LRESULT count = SendMessageW(control, LVM_GETITEMCOUNT, 0, 0);
    // Starting at -1 makes the search include item 0. Only the first selected item is found, even
    // when several are selected.
    const LRESULT selected = SendMessageW(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    // Gives an item's quoted text and its lParam. Both buffer and item start zeroed, so an item
    // the control does not fill in reads as an empty text and 0.
    const auto text = [control](LRESULT index) {
        WCHAR buffer[256] = {};
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(index);
        item.pszText = buffer;
        item.cchTextMax = 256;
        SendMessageW(control, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return std::make_pair(Quoted(buffer), item.lParam);
    };
    std::string line = selected < 0 ? "selected none" : "selected " + text(selected).first;
    line += " items [";
    for (LRESULT i = 0; i < count; ++i) {
        const auto [quoted, data] = text(i);
        line += (i ? ", " : "") + quoted + " " + std::to_string(data);
    }
    return line + "]";
}

} // namespace

// The answer is a phrase without a subject, and ButtonUserCheck's own answer is passed on
// unchanged.
std::string UserCheck(HWND control, bool on) {
    return SameText(ClassOf(control), u"Button") ? ButtonUserCheck(control, on)
                                                 : "is not a check box or radio button";
}

std::string UserSelect(HWND control, std::u16string_view option) {
    const std::u16string name = ClassOf(control);
    // Each row fills exactly one of the two pointers: select takes the option as text, move takes
    // it as a number. The code after the loop's class test relies on this, since a row without
    // select has its move called unchecked.
    const struct {
        const char16_t* name;
        std::string (*select)(HWND, std::u16string_view);
        std::string (*move)(HWND, int);
    } kinds[] = {{u"ListBox", &ListBoxUserSelect, nullptr},     {u"ComboBox", &ComboBoxUserSelect, nullptr},
                 {WC_TABCONTROLW, &TabUserSelect, nullptr},     {WC_TREEVIEWW, &TreeViewUserSelect, nullptr},
                 {WC_LISTVIEWW, &ListViewUserSelect, nullptr},  {u"ScrollBar", nullptr, &ScrollBarUserMove},
                 {TRACKBAR_CLASSW, nullptr, &TrackBarUserMove}, {UPDOWN_CLASSW, nullptr, &UpDownUserMove}};
    for (const auto& kind : kinds) {
        if (!SameText(name, kind.name)) {
            continue;
        }
        if (kind.select) {
            return kind.select(control, option);
        }
        int position = 0;
        // For the classes that move, the option must read as a decimal: "5" on an up-down becomes
        // UpDownUserMove(control, 5), which itself checks the range.
        if (!ReadDecimal(option, &position)) {
            return "takes a number, not '" + platform::ToUtf8(option) + "'";
        }
        return kind.move(control, position);
    }
    return "has nothing to select";
}

std::string UserType(HWND control, std::u16string_view text) {
    // The class is tested before the style because the low style bits mean different things in
    // different classes. ES_READONLY says something only about an edit.
    if (!SameText(ClassOf(control), u"Edit")) {
        return "is not an edit";
    }
    if (StyleOf(control) & ES_READONLY) {
        return "is read-only";
    }
    return EditUserType(control, text);
}

// Builds the line as class name, state, then the marks for hidden and disabled, for example `Edit
// "abc" read-only disabled`. A class without a branch of its own is described by its window text.
std::string Describe(HWND control) {
    const std::u16string name = ClassOf(control);
    std::string line = platform::ToUtf8(name);
    if (SameText(name, u"ListBox")) {
        line += " " + Lines(control, kListLines);
    } else if (SameText(name, u"ComboBox")) {
        line += " " + Lines(control, kComboLines);
    } else if (SameText(name, u"ScrollBar")) {
        int low = 0;
        int high = 0;
        SendMessageW(control, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
        line += " " + Position(SendMessageW(control, SBM_GETPOS, 0, 0), low, high);
    } else if (SameText(name, TRACKBAR_CLASSW)) {
        line += " " + Position(SendMessageW(control, TBM_GETPOS, 0, 0),
                               static_cast<int>(SendMessageW(control, TBM_GETRANGEMIN, 0, 0)),
                               static_cast<int>(SendMessageW(control, TBM_GETRANGEMAX, 0, 0)));
    } else if (SameText(name, UPDOWN_CLASSW)) {
        int low = 0;
        int high = 0;
        SendMessageW(control, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                     reinterpret_cast<LPARAM>(&high));
        // Reading is not passive here: with UDS_SETBUDDYINT the up-down first takes the number
        // from its buddy's text and stores it. If that text does not read, the earlier position is
        // printed, as no error pointer is passed.
        line += " " + Position(SendMessageW(control, UDM_GETPOS32, 0, 0), low, high);
    } else if (SameText(name, WC_TABCONTROLW)) {
        const LRESULT count = SendMessageW(control, TCM_GETITEMCOUNT, 0, 0);
        const LRESULT index = SendMessageW(control, TCM_GETCURSEL, 0, 0);
        line += index < 0 || index >= count ? " selected none"
                                            : " selected " + TabText(control, static_cast<WPARAM>(index));
        line += " tabs [";
        for (LRESULT i = 0; i < count; ++i) {
            line += (i ? ", " : "") + TabText(control, static_cast<WPARAM>(i));
        }
        line += "]";
    } else if (SameText(name, WC_TREEVIEWW)) {
        WCHAR text[256] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        // The tree's selected item is its caret item. A null handle means there is none, and the
        // test below then skips the text request.
        item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(control, TVM_GETNEXTITEM, TVGN_CARET, 0));
        item.pszText = text;
        item.cchTextMax = 256;
        line += item.hItem && SendMessageW(control, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))
                    ? " selected " + Quoted(text)
                    : " selected none";
    } else if (SameText(name, WC_LISTVIEWW)) {
        line += " " + ListViewItems(control);
    } else if (SameText(name, u"Edit")) {
        line += " " + EditText(control);
    } else {
        line += " " + Quoted(TextOf(control));
        if (SameText(name, u"Button")) {
            line += CheckOf(control);
        }
    }
    if (!IsWindowVisible(control)) {
        line += " hidden";
    }
    if (!IsWindowEnabled(control)) {
        line += " disabled";
    }
    return line;
}

} // namespace gryn::ui::controls
