// Pictures of windows for the host and the tests: the page pictures a sheet asks for, and the
// drawing of a window into a PNG file, which waits for the windows to paint.
#include "window_state.h"

namespace gryn::ui::detail {

std::string WriteWindowPicture(HWND hwnd, const std::string& path) {
    if (!IsWindow(hwnd)) {
        return "no window to draw";
    }
    if (path.empty()) {
        return "no file named";
    }
    // Windows do not paint yet: nothing can be drawn, and nothing is written.
    return "windows are not painted yet";
}

} // namespace gryn::ui::detail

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
