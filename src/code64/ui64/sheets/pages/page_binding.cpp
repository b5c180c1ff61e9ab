// The binding of a page's dialog to its record.
#include "sheets/pages/page_binding.h"

#include "sheets/controls/kind_dispatch.h"
#include "ui/winuser.h"

namespace gryn::ui {

PageRecord* BindPageControls(SettingsContext* context, std::int16_t pageId, HWND window) {
    PageRecord* page = FindPageById(context, pageId);
    if (!page) {
        return nullptr;
    }
    page->window = window;
    for (int i = 0; i < page->controlCount; ++i) {
        ControlRecord* control = GetPageControl(page, i);
        control->window = GetDlgItem(window, control->controlId);
        // A new window has none of the kinds' procedures yet.
        control->previousProc = nullptr;
        if (control->window) {
            AttachPageControl(context, page, control);
        }
    }
    return page;
}

void UnbindPageControls(PageRecord* page) {
    if (!page) {
        return;
    }
    for (int i = 0; i < page->controlCount; ++i) {
        ControlRecord* control = GetPageControl(page, i);
        control->window = nullptr;
        // The window the kind's procedure replaced is gone with the dialog.
        control->previousProc = nullptr;
    }
    page->window = nullptr;
}

} // namespace gryn::ui
