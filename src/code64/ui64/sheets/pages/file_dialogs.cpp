#include "sheets/pages/file_dialogs.h"

namespace gryn::ui {

INT_PTR RunPageFileDialog(SettingsContext*, PageRecord*, HWND) {
    return 0;
}

} // namespace gryn::ui
