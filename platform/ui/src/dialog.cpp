// Dialogs built from the dialog templates of a module's resource table.
#include "window_state.h"

#include "platform/resource_table.h"
#include "platform/winbase.h"
#include "platform/winresource.h"

#include <cstring>

namespace {

using gryn::ui::detail::State;
using gryn::ui::detail::Window;

// The text of chars UTF-16 units at the byte offset of the data; false when it does not lie
// wholly inside the data.
bool ReadText(const unsigned char* data, std::size_t size, std::uint32_t offset, std::uint32_t chars,
              std::u16string* text) {
    const std::size_t bytes = static_cast<std::size_t>(chars) * sizeof(char16_t);
    if (offset > size || bytes > size - offset) {
        return false;
    }
    text->resize(chars);
    std::memcpy(text->data(), data + offset, bytes);
    return true;
}

std::u16string ItemClassName(std::uint16_t itemClass) {
    switch (itemClass) {
    case kDialogItemButton:
        return u"Button";
    case kDialogItemEdit:
        return u"Edit";
    default:
        return u"Static";
    }
}

// The dialog window and its items read from the template; false when the template does not read.
bool ReadTemplate(const unsigned char* data, std::size_t size, Window* dialog, std::vector<Window>* items) {
    GrynDialogTemplate header{};
    if (size < sizeof header) {
        return false;
    }
    std::memcpy(&header, data, sizeof header);
    if (header.signature != kDialogTemplateSignature || header.itemCount > kDialogMaxItems) {
        return false;
    }
    if (!ReadText(data, size, header.titleOffset, header.titleChars, &dialog->text)) {
        return false;
    }
    const std::size_t itemBytes = static_cast<std::size_t>(header.itemCount) * sizeof(GrynDialogItem);
    if (header.itemsOffset > size || itemBytes > size - header.itemsOffset) {
        return false;
    }
    dialog->className = u"#32770";
    dialog->style = header.style;
    for (std::uint32_t i = 0; i < header.itemCount; ++i) {
        GrynDialogItem item{};
        std::memcpy(&item, data + header.itemsOffset + i * sizeof(GrynDialogItem), sizeof item);
        Window window;
        window.className = ItemClassName(item.itemClass);
        window.style = item.style | WS_CHILD;
        window.id = item.id;
        if (!ReadText(data, size, item.textOffset, item.textChars, &window.text)) {
            return false;
        }
        items->push_back(std::move(window));
    }
    return true;
}

} // namespace

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM) {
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
    auto& state = State();
    std::lock_guard guard(state.lock);
    if (hWndParent && !FindWindowLocked(state, hWndParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    dialog.owner = hWndParent;
    dialog.procedure = lpDialogFunc;
    HWND hwnd = AddWindowLocked(state, std::move(dialog));
    for (Window& item : items) {
        item.parent = hwnd;
        AddWindowLocked(state, std::move(item));
    }
    return hwnd;
}
