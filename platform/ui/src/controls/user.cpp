// The control classes the system registers, and the user's acts on a control as the UI script
// plays them, by the control's class.
#include "controls.h"

#include "platform/utf.h"

namespace gryn::ui::controls {

const ControlClass kControlClasses[10] = {
    {u"Button", &ButtonProcedure},       {u"Edit", &EditProcedure},
    {u"Static", &StaticProcedure},       {u"ListBox", &ListBoxProcedure},
    {u"ScrollBar", &ScrollBarProcedure}, {u"ComboBox", &ComboBoxProcedure},
    {UPDOWN_CLASSW, &UpDownProcedure},   {TRACKBAR_CLASSW, &TrackBarProcedure},
    {WC_TABCONTROLW, &TabProcedure},     {WC_TREEVIEWW, &TreeViewProcedure}};

namespace {

std::u16string ClassOf(HWND hwnd) {
    WCHAR name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::string Quoted(const std::u16string& text) {
    return "\"" + platform::ToUtf8(text) + "\"";
}

// The text of the selected line of a list or combo box, "none" without one.
std::string SelectedLine(HWND hwnd, UINT getSelection, UINT getLength, UINT getText) {
    const LRESULT index = SendMessageW(hwnd, getSelection, 0, 0);
    const LRESULT length = index < 0 ? -1 : SendMessageW(hwnd, getLength, static_cast<WPARAM>(index), 0);
    if (length < 0) {
        return "selected none";
    }
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(hwnd, getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return "selected " + Quoted(text);
}

} // namespace

std::string UserCheck(HWND control, bool on) {
    return SameText(ClassOf(control), u"Button") ? ButtonUserCheck(control, on)
                                                 : "is not a check box or radio button";
}

std::string UserSelect(HWND control, std::u16string_view option) {
    const std::u16string name = ClassOf(control);
    const struct {
        const char16_t* name;
        std::string (*select)(HWND, std::u16string_view);
        std::string (*move)(HWND, int);
    } kinds[] = {{u"ListBox", &ListBoxUserSelect, nullptr},   {u"ComboBox", &ComboBoxUserSelect, nullptr},
                 {WC_TABCONTROLW, &TabUserSelect, nullptr},   {WC_TREEVIEWW, &TreeViewUserSelect, nullptr},
                 {u"ScrollBar", nullptr, &ScrollBarUserMove}, {TRACKBAR_CLASSW, nullptr, &TrackBarUserMove},
                 {UPDOWN_CLASSW, nullptr, &UpDownUserMove}};
    for (const auto& kind : kinds) {
        if (!SameText(name, kind.name)) {
            continue;
        }
        if (kind.select) {
            return kind.select(control, option);
        }
        int position = 0;
        if (!ReadDecimal(option, &position)) {
            return "takes a number, not '" + platform::ToUtf8(option) + "'";
        }
        return kind.move(control, position);
    }
    return "has nothing to select";
}

std::string UserType(HWND control, std::u16string_view text) {
    if (!SameText(ClassOf(control), u"Edit")) {
        return "is not an edit";
    }
    if (StyleOf(control) & ES_READONLY) {
        return "is read-only";
    }
    return EditUserType(control, text);
}

std::string Describe(HWND control) {
    const std::u16string name = ClassOf(control);
    std::string line = platform::ToUtf8(name);
    if (SameText(name, u"ListBox")) {
        line += " " + SelectedLine(control, LB_GETCURSEL, LB_GETTEXTLEN, LB_GETTEXT);
    } else if (SameText(name, u"ComboBox")) {
        line += " " + SelectedLine(control, CB_GETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT);
    } else if (SameText(name, u"ScrollBar")) {
        line += " position " + std::to_string(SendMessageW(control, SBM_GETPOS, 0, 0));
    } else if (SameText(name, TRACKBAR_CLASSW)) {
        line += " position " + std::to_string(SendMessageW(control, TBM_GETPOS, 0, 0));
    } else if (SameText(name, UPDOWN_CLASSW)) {
        line += " position " + std::to_string(SendMessageW(control, UDM_GETPOS32, 0, 0));
    } else if (SameText(name, WC_TABCONTROLW)) {
        WCHAR text[256] = {};
        TCITEMW item{TCIF_TEXT, 0, 0, text, 256, 0, 0};
        const LRESULT index = SendMessageW(control, TCM_GETCURSEL, 0, 0);
        line += index < 0 || !SendMessageW(control, TCM_GETITEMW, static_cast<WPARAM>(index),
                                           reinterpret_cast<LPARAM>(&item))
                    ? " selected none"
                    : " selected " + Quoted(text);
    } else if (SameText(name, WC_TREEVIEWW)) {
        WCHAR text[256] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(control, TVM_GETNEXTITEM, TVGN_CARET, 0));
        item.pszText = text;
        item.cchTextMax = 256;
        line += item.hItem && SendMessageW(control, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))
                    ? " selected " + Quoted(text)
                    : " selected none";
    } else {
        line += " " + Quoted(TextOf(control));
        if (SameText(name, u"Button")) {
            const char* checks[] = {"", " checked", " indeterminate"};
            const auto check = static_cast<std::size_t>(SendMessageW(control, BM_GETCHECK, 0, 0));
            line += check < 3 ? checks[check] : "";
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
