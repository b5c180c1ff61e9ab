// Pictures of windows for the host and the tests: the page pictures a sheet asks for, drawn as
// DrawWindowToPng draws a window.
#include "window_state.h"

#include "ui/host.h"

namespace gryn::ui::detail {

std::string WriteWindowPicture(HWND hwnd, const std::string& path) {
    if (!IsWindow(hwnd)) {
        return "no window to draw";
    }
    if (path.empty()) {
        return "no file named";
    }
    std::string error;
    return DrawWindowToPng(hwnd, path, &error) ? std::string() : error;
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
