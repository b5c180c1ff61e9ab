// Dialogs built from the dialog templates of a module's resource table.
#include "window_state.h"

#include "platform/resource_table.h"
#include "platform/winbase.h"
#include "platform/winresource.h"

#include <cstring>

namespace {

using gryn::ui::detail::SendCreate;
using gryn::ui::detail::State;
using gryn::ui::detail::Window;

// The text of chars UTF-16 units at the byte offset of the data; false when it does not lie
// wholly inside the data.
bool ReadText(const unsigned char* data, std::size_t size, std::uint32_t offset, std::uint32_t chars,
              std::u16string* text) {
    const std::size_t bytes = static_cast<std::size_t>(chars) * sizeof(char16_t);
    // The offset is tested first so that size - offset cannot wrap below zero. With size 100 and
    // offset 90, 6 characters need 12 bytes, more than the 10 left, and are refused. Zero
    // characters at the very end are accepted.
    if (offset > size || bytes > size - offset) {
        return false;
    }
    text->resize(chars);
    // Copied as bytes because the offset need not be aligned for char16_t.
    std::memcpy(text->data(), data + offset, bytes);
    return true;
}

// The class of a predefined class number; empty for a number that is none.
std::u16string ItemClassName(std::uint16_t itemClass) {
    switch (itemClass) {
    case kDialogItemButton:
        return u"Button";
    case kDialogItemEdit:
        return u"Edit";
    case kDialogItemStatic:
        return u"Static";
    case kDialogItemListBox:
        return u"ListBox";
    case kDialogItemScrollBar:
        return u"ScrollBar";
    case kDialogItemComboBox:
        return u"ComboBox";
    default:
        return {};
    }
}

// The dialog window and its items read from the template; false when the template does not read.
bool ReadTemplate(const unsigned char* data, std::size_t size, Window* dialog, std::vector<Window>* items) {
    // The header is copied out before its fields are used, so the resource data needs no
    // particular alignment.
    GrynDialogTemplate header{};
    if (size < sizeof header) {
        return false;
    }
    std::memcpy(&header, data, sizeof header);
    // Limiting the item count here also bounds the table size computed from it below.
    if (header.signature != kDialogTemplateSignature || header.itemCount > kDialogMaxItems) {
        return false;
    }
    if (!ReadText(data, size, header.titleOffset, header.titleChars, &dialog->text)) {
        return false;
    }
    const std::size_t itemBytes = static_cast<std::size_t>(header.itemCount) * sizeof(GrynDialogItem);
    // Checks the whole item table at once, so the copies in the loop need no bounds test of their
    // own. The texts lie elsewhere in the data and are checked one by one by ReadText.
    if (header.itemsOffset > size || itemBytes > size - header.itemsOffset) {
        return false;
    }
    dialog->className = u"#32770";
    dialog->style = header.style;
    dialog->rect = gryn::ui::detail::DialogUnitsToPixels(header.x, header.y, header.cx, header.cy);
    for (std::uint32_t i = 0; i < header.itemCount; ++i) {
        GrynDialogItem item{};
        std::memcpy(&item, data + header.itemsOffset + i * sizeof(GrynDialogItem), sizeof item);
        // The item's class by name, else by its predefined number; a class that no one has
        // registered fails the dialog when the item is made.
        Window window;
        if (item.classChars && !ReadText(data, size, item.classOffset, item.classChars, &window.className)) {
            return false;
        }
        // Reached with an empty name when the item gave no class text. If the number is unknown
        // too, the name stays empty and the test below fails the whole template.
        if (window.className.empty()) {
            window.className = ItemClassName(item.itemClass);
        }
        // An item is a child window whatever its template style says, because it is created with
        // the dialog as its parent.
        window.style = item.style | WS_CHILD;
        window.id = item.id;
        window.rect = gryn::ui::detail::DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
        if (window.className.empty() ||
            !ReadText(data, size, item.textOffset, item.textChars, &window.text)) {
            return false;
        }
        // A later item may still fail, leaving the earlier ones in the list. The result is usable
        // only when the function returns true.
        items->push_back(std::move(window));
    }
    return true;
}

} // namespace

namespace gryn::ui::detail {

// Creates the dialog window, then its items in template order, then sends WM_INITDIALOG and shows
// the dialog if the template asked for it. Null means no dialog: the template was not found or did
// not read, the parent is no window, a creation failed, or the dialog was gone after
// WM_INITDIALOG.
HWND CreateDialogFromTemplate(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                              DLGPROC lpDialogFunc, LPARAM dwInitParam, bool child) {
    HRSRC found = FindResourceW(hInstance, lpTemplateName, RT_DIALOG);
    if (!found) {
        return nullptr;
    }
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(hInstance, found)));
    const DWORD size = SizeofResource(hInstance, found);
    Window dialog;
    std::vector<Window> items;
    if (!data || !ReadTemplate(data, size, &dialog, &items)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // A dialog made as a child loses the popup and caption styles, which belong to a top-level
    // window. Otherwise the template's style stands.
    const DWORD style = child ? ((dialog.style & ~(WS_POPUP | WS_CAPTION)) | WS_CHILD) : dialog.style;
    HWND hwnd = nullptr;
    RECT dialogRect{};
    {
        auto& state = State();
        // The parent is looked up and the dialog added under one hold of the lock, so the parent
        // cannot vanish in between. The lock is released before SendCreate, because that runs
        // window procedures and DialogClassProcedure takes the same lock.
        std::lock_guard guard(state.lock);
        if (hWndParent && !FindWindowLocked(state, hWndParent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // The final style decides, not the child argument, so a template that has WS_CHILD itself
        // also gets a parent rather than an owner.
        if (style & WS_CHILD) {
            dialog.parent = hWndParent;
        } else {
            dialog.owner = hWndParent;
        }
        // Made hidden: the template's WS_VISIBLE shows it once WM_INITDIALOG was answered.
        dialog.style = style & ~WS_VISIBLE;
        dialog.instance = hInstance;
        dialog.dialog = true;
        // Kept for the creation data below, since the dialog record is moved away on the next
        // line.
        dialogRect = dialog.rect;
        hwnd = AddWindowLocked(state, std::move(dialog));
    }
    const std::u16string dialogClass = u"#32770";
    // The fields follow CREATESTRUCTW's order, which puts height before width and y before x.
    const CREATESTRUCTW create{reinterpret_cast<LPVOID>(dwInitParam),
                               hInstance,
                               nullptr,
                               hWndParent,
                               dialogRect.bottom - dialogRect.top,
                               dialogRect.right - dialogRect.left,
                               dialogRect.top,
                               dialogRect.left,
                               static_cast<LONG>(style & ~WS_VISIBLE),
                               nullptr,
                               dialogClass.c_str(),
                               0};
    if (!SendCreate(hwnd, create)) {
        return nullptr;
    }
    // Set after the creation message, so the dialog procedure does not see WM_CREATE. It is set
    // before the items are made, so it can hear what they send while being created.
    SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(lpDialogFunc));
    HWND firstTabStop = nullptr;
    for (Window& item : items) {
        item.parent = hwnd;
        item.instance = hInstance;
        // These copies are taken because the item is moved into the window table below, while its
        // style, class, id and rectangle are still needed.
        const DWORD itemStyle = item.style;
        const std::u16string itemClass = item.className;
        const int id = item.id;
        const RECT itemRect = item.rect;
        HWND control = nullptr;
        {
            auto& state = State();
            std::lock_guard guard(state.lock);
            control = AddWindowLocked(state, std::move(item));
        }
        // For a child window the menu field carries the control id.
        const CREATESTRUCTW itemCreate{nullptr,
                                       hInstance,
                                       reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)),
                                       hwnd,
                                       itemRect.bottom - itemRect.top,
                                       itemRect.right - itemRect.left,
                                       itemRect.top,
                                       itemRect.left,
                                       static_cast<LONG>(itemStyle),
                                       nullptr,
                                       itemClass.c_str(),
                                       0};
        if (!SendCreate(control, itemCreate)) {
            // Destroying the dialog also removes the items made so far. The error is set
            // afterwards so that the destruction cannot overwrite it.
            DestroyWindow(hwnd);
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return nullptr;
        }
        if (style & DS_SETFONT) {
            // A null font handle means the system font. FALSE asks for no redraw, as the dialog is
            // still hidden.
            SendMessageW(control, WM_SETFONT, 0, FALSE);
        }
        // Remembers the first item the user could tab to: a tab stop that is neither disabled nor
        // hidden.
        if (!firstTabStop && (itemStyle & WS_TABSTOP) && !(itemStyle & WS_DISABLED) &&
            (itemStyle & WS_VISIBLE)) {
            firstTabStop = control;
        }
    }
    if (style & DS_SETFONT) {
        SendMessageW(hwnd, WM_SETFONT, 0, FALSE);
    }
    // A nonzero answer asks for the default focus, while zero means the procedure has set the
    // focus itself. The handler may have destroyed the control, hence the IsWindow test.
    if (SendMessageW(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), dwInitParam) &&
        firstTabStop && IsWindow(firstTabStop)) {
        SetFocus(firstTabStop);
    }
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    // Tests the template's style, since WS_VISIBLE was removed from the window's own. A dialog
    // ended during WM_INITDIALOG stays hidden, but its handle is still returned.
    if ((style & WS_VISIBLE) && !IsEnded(hwnd)) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    return hwnd;
}

bool IsEnded(HWND hwnd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hwnd);
    // A window that no longer exists counts as ended, so a modal dialog destroyed without
    // EndDialog also reports itself done.
    return !window || window->ended;
}

LRESULT DialogClassProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DLGPROC procedure = nullptr;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        // The procedure's address is copied under the lock and called after its release, because a
        // dialog procedure may call EndDialog, which takes the lock too.
        if (const Window* window = FindWindowLocked(state, hwnd)) {
            procedure = window->procedure;
        }
    }
    if (procedure) {
        const INT_PTR answer = procedure(hwnd, message, wParam, lParam);
        // For these messages the procedure's return value is itself the result, so even a zero
        // goes straight back to the sender.
        switch (message) {
        case WM_INITDIALOG:
        case 0x002E: // WM_VKEYTOITEM
        case 0x002F: // WM_CHARTOITEM
        case 0x0037: // WM_QUERYDRAGICON
        case 0x0039: // WM_COMPAREITEM
        case 0x0132: // WM_CTLCOLORMSGBOX ... WM_CTLCOLORSTATIC
        case 0x0133:
        case 0x0134:
        case 0x0135:
        case 0x0136:
        case 0x0137:
        case 0x0138:
            return answer;
        default:
            break;
        }
        // For other messages nonzero only means handled, and the result is the one stored in the
        // window. The window is looked up again because the procedure may have destroyed it.
        if (answer) {
            auto& state = State();
            std::lock_guard guard(state.lock);
            const Window* window = FindWindowLocked(state, hwnd);
            return window ? window->msgResult : 0;
        }
    }
    if (message == WM_CLOSE) {
        // Closing a dialog is its Cancel button's click.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // Posted rather than sent, so WM_CLOSE returns before the command is handled. Without a
        // Cancel button the command still goes out, with a null handle.
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::string PressDialogButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    // Only an existing button can refuse the press. When no control has this id the command is
    // sent all the same, so Cancel works in a dialog without such a button. An empty answer means
    // the command was sent, not that the dialog closed.
    if (button && (!IsWindowVisible(button) || !IsWindowEnabled(button))) {
        return "the button " + std::to_string(id) + " is hidden or disabled";
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return {};
}

} // namespace gryn::ui::detail

using gryn::ui::detail::CreateDialogFromTemplate;
using gryn::ui::detail::IsEnded;

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    return CreateDialogFromTemplate(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, false);
}

namespace {

// The script's view of a modal dialog: its controls, OK and Cancel as its keys press them.
class DialogTarget final : public gryn::ui::detail::ModalTarget {
  public:
    DialogTarget(HWND dialog, int templateId) : dialog_(dialog), templateId_(templateId) {}
    HWND Root() const override { return dialog_; }
    HWND FindControl(int id) override { return GetDlgItem(dialog_, id); }
    std::string Ok() override { return Press(IDOK); }
    std::string Cancel() override { return Press(IDCANCEL); }
    std::string Apply() override { return "a dialog has no Apply button"; }
    std::string Page(int) override { return "a dialog has no pages"; }
    // An empty answer means the expected dialog is open. A template named by text has the number
    // 0, so it matches no other id.
    std::string Dialog(int id) override {
        return id == templateId_
                   ? std::string()
                   : "dialog " + std::to_string(templateId_) + " is open, not " + std::to_string(id);
    }
    std::string Answer(int) override { return "no message box is up"; }
    bool Done() const override { return IsEnded(dialog_); }
    // Presses Cancel first so that the dialog procedure can do its own clean-up. If the button
    // refuses or the procedure leaves the dialog open, EndDialog ends it, with IDCANCEL as the
    // result.
    void ForceCancel() override {
        Press(IDCANCEL);
        if (!IsEnded(dialog_)) {
            EndDialog(dialog_, IDCANCEL);
        }
    }

  private:
    std::string Press(int id) { return gryn::ui::detail::PressDialogButton(dialog_, id); }
    HWND dialog_;
    int templateId_; // 0 for a template named by text
};

} // namespace

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    HWND dialog =
        CreateDialogFromTemplate(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, false);
    if (!dialog) {
        return -1;
    }
    // Remembers whether this call disabled the owner, so that an owner already disabled before is
    // not enabled at the end.
    const bool disableOwner = hWndParent && IsWindowEnabled(hWndParent);
    if (disableOwner) {
        EnableWindow(hWndParent, FALSE);
    }
    // A modal dialog is shown even when its template lacks WS_VISIBLE, unless WM_INITDIALOG has
    // already ended it.
    if (!IsEnded(dialog)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
    }
    const auto name = reinterpret_cast<ULONG_PTR>(lpTemplateName);
    // A name below 0x10000 is a resource number stored in the pointer, so 101 gives template 101.
    // Anything higher points to text and gives 0.
    DialogTarget target(dialog, name < 0x10000 ? static_cast<int>(name) : 0);
    gryn::ui::detail::RunModalLoop(target);
    // The result if the dialog window was destroyed while the loop ran. Otherwise the value given
    // to EndDialog is read here, before DestroyWindow removes the record that holds it.
    INT_PTR result = IDCANCEL;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        if (const Window* window = FindWindowLocked(state, dialog)) {
            result = window->endResult;
        }
    }
    // The owner is enabled before the dialog is destroyed, so that activation can return to it
    // instead of to some other window.
    if (disableOwner && IsWindow(hWndParent)) {
        EnableWindow(hWndParent, TRUE);
    }
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    return result;
}

// Marks the dialog as ended and hides it without destroying it. DialogBoxParamW notices through
// IsEnded, reads the result and destroys the window. A dialog made with CreateDialogParamW stays,
// hidden, until its maker destroys it.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        Window* window = FindWindowLocked(state, hDlg);
        if (!window || !window->dialog) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        window->ended = true;
        window->endResult = nResult;
    }
    // Called after the lock is released, as hiding a window can run its procedure.
    ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    // A missing item also answers 0, which the caller cannot tell from a real 0.
    // IsDlgButtonChecked therefore reports it as unchecked.
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND item = GetDlgItem(hDlg, nIDButton);
    if (!item) {
        return FALSE;
    }
    SendMessageW(item, BM_SETCHECK, uCheck, 0);
    // TRUE says that the item exists, not that it took the check.
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    return static_cast<UINT>(SendDlgItemMessageW(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

// Returns 0 for every failure, so only lpTranslated tells a failure from a field that reads "0".
// Leading spaces are skipped, but any other character that is no digit, even a trailing space,
// fails the whole text.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
    if (lpTranslated) {
        *lpTranslated = FALSE;
    }
    WCHAR buffer[64];
    if (!GetDlgItemTextW(hDlg, nIDDlgItem, buffer, 64)) {
        return 0;
    }
    std::u16string_view text(buffer);
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (bSigned && !text.empty() && text.front() == u'-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return 0;
    }
    unsigned long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return 0;
        }
        value = value * 10 + static_cast<unsigned>(c - u'0');
        // Tested after each digit, so the value is at most 0xFFFFFFFF before the next
        // multiplication and cannot overflow its 64 bits, however long the text.
        if (value > 0xFFFFFFFFull) {
            return 0;
        }
    }
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (bSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
        return 0;
    }
    if (lpTranslated) {
        *lpTranslated = TRUE;
    }
    // Negative numbers come back in two's complement, so "-5" gives 0xFFFFFFFB and a cast to int
    // restores -5.
    return negative ? static_cast<UINT>(0u - static_cast<UINT>(value)) : static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    // The same bits print differently by sign: 0xFFFFFFFF is "-1" when signed and "4294967295"
    // when not.
    const std::string digits = bSigned ? std::to_string(static_cast<INT>(uValue))
                                       : std::to_string(static_cast<unsigned long>(uValue));
    // Digits and the minus sign are ASCII, so each char widens to one UTF-16 unit without
    // conversion.
    const std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}
