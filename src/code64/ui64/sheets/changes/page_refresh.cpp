#include "sheets/changes/page_refresh.h"

namespace gryn::ui {

// The first form of the refresh: nothing is brought in line yet.
void RefreshPageControls(SettingsContext*, PageRecord*, int) {}

} // namespace gryn::ui
