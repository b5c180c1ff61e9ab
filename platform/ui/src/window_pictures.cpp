// The page pictures a sheet asks for, and the record of the sheets run.
#include "window_state.h"

#include "ui/host.h"

namespace gryn::ui {

void SetPagePictureFolder(const std::string& folder) {
    auto& state = detail::State();
    std::lock_guard guard(state.lock);
    state.pictureFolder = folder;
}

std::vector<SheetRecord> RecordedSheets() {
    auto& state = detail::State();
    std::lock_guard guard(state.lock);
    return state.sheets;
}

} // namespace gryn::ui
