// The control rows handed out to those that ask for them (UiControlRows).
#include "settings/core/ui_control_rows.h"

const UiControlRow* UiControlRows() {
    return ui_control_rows::kControlRows.data();
}
