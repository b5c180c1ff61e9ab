#include "sheets/pages/sub_dialogs.h"

namespace gryn::ui {

namespace {

SubDialogOpener g_opener = nullptr;

} // namespace

INT_PTR OpenPageSubDialog(SettingsContext* context, int mode, std::int16_t pageId, HWND owner) {
    if (g_opener) {
        return g_opener(context, mode, pageId, owner);
    }
    return -1;
}

void SetSubDialogOpenerForTests(SubDialogOpener opener) {
    g_opener = opener;
}

} // namespace gryn::ui
