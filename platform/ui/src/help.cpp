// Help: there is no help viewer, so every call of WinHelpW is recorded for the host and the tests.
#include "window_state.h"

#include "platform/winbase.h"

namespace {

// The most {control id, help id} pairs read from a call's data.
constexpr int kMaxHelpPairs = 64;

} // namespace

BOOL WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
    if (!lpszHelp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    gryn::ui::HelpCall call{hWndMain, std::u16string(lpszHelp), uCommand, {}};
    if ((uCommand == HELP_WM_HELP || uCommand == HELP_CONTEXTMENU) && dwData) {
        const auto* pairs = reinterpret_cast<const DWORD*>(dwData);
        for (int i = 0; i < kMaxHelpPairs && (pairs[2 * i] != 0 || pairs[2 * i + 1] != 0); ++i) {
            call.pairs.push_back(pairs[2 * i]);
            call.pairs.push_back(pairs[2 * i + 1]);
        }
    }
    auto& state = gryn::ui::detail::State();
    std::lock_guard guard(state.lock);
    state.helpCalls.push_back(std::move(call));
    return TRUE;
}

namespace gryn::ui {

std::vector<HelpCall> RecordedHelpCalls() {
    auto& state = detail::State();
    std::lock_guard guard(state.lock);
    return state.helpCalls;
}

} // namespace gryn::ui
