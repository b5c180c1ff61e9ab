// Message boxes: recorded, and answered from the script of answers or by the default button.
#include "window_state.h"

#include "platform/winbase.h"

namespace {

using gryn::ui::detail::State;

// The buttons of each button type, in order.
struct ButtonSet {
    // How many entries of ids are in use; the rest are zero and must not be offered or taken as a
    // default.
    int count;
    int ids[3];
};
// Indexed directly by the MB_TYPEMASK bits, so the order has to follow the values of the constants
// from MB_OK (0) to MB_CANCELTRYCONTINUE (6).
constexpr ButtonSet kButtons[] = {
    {1, {IDOK}},
    {2, {IDOK, IDCANCEL}},
    {3, {IDABORT, IDRETRY, IDIGNORE}},
    {3, {IDYES, IDNO, IDCANCEL}},
    {2, {IDYES, IDNO}},
    {2, {IDRETRY, IDCANCEL}},
    {3, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
};

// The script's view of a box: only an answer to it can be given; ended without one, it takes its
// default button.
class BoxTarget final : public gryn::ui::detail::ModalTarget {
  public:
    BoxTarget(const ButtonSet& buttons, int defaultAnswer) : buttons_(buttons), default_(defaultAnswer) {}
    HWND Root() const override { return nullptr; }
    HWND FindControl(int) override { return nullptr; }
    std::string Ok() override { return Busy(); }
    std::string Cancel() override { return Busy(); }
    std::string Apply() override { return Busy(); }
    std::string Page(int) override { return Busy(); }
    std::string Answer(int answer) override {
        // Only the first count entries are compared, so the zero padding can't match and an
        // accepted answer is never 0.
        for (int i = 0; i < buttons_.count; ++i) {
            if (buttons_.ids[i] == answer) {
                answer_ = answer;
                return {};
            }
        }
        return "the message box has no button " + std::to_string(answer);
    }
    bool Done() const override { return answer_ != 0; }
    // Keeps an answer that was already given; the default fills in only when there is none.
    void ForceCancel() override {
        if (!answer_) {
            answer_ = default_;
        }
    }
    int Answered() const { return answer_; }

  private:
    static std::string Busy() { return "a message box is up"; }
    // A reference is enough because MessageBoxW passes an element of kButtons, which lives as long
    // as the program.
    const ButtonSet& buttons_;
    int default_;
    // 0 means not answered yet, which works because no button id in the table is 0.
    int answer_ = 0;
};

} // namespace

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    const UINT type = uType & MB_TYPEMASK;
    // The mask lets through more values than the table has rows, so the index is checked before
    // use.
    if (type >= sizeof(kButtons) / sizeof(kButtons[0])) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const ButtonSet& buttons = kButtons[type];
    // The default button is kept in bits 8 to 11: MB_DEFBUTTON2 is 0x100, which gives index 1. An
    // index past the last button, such as 0x300 for a box with two, falls back to the first.
    const int defaultIndex = static_cast<int>((uType & MB_DEFMASK) >> 8);
    const int defaultAnswer = buttons.ids[defaultIndex < buttons.count ? defaultIndex : 0];
    int answer = 0;
    {
        // The lock covers only the window check and the taking of one queued answer. It must be
        // free before the modal loop, where messages are read and handled by functions that lock
        // the state themselves.
        auto& state = State();
        std::lock_guard guard(state.lock);
        if (hWnd && !FindWindowLocked(state, hWnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (!state.answers.empty()) {
            answer = state.answers.front();
            state.answers.pop_front();
        }
    }
    // A queued answer skips the loop, so no messages run for that box. The answer is used as
    // queued, without a check against the box's buttons.
    if (!answer) {
        // The box's own loop: the thread's messages run, and the script answers it.
        BoxTarget target(buttons, defaultAnswer);
        gryn::ui::detail::RunModalLoop(target);
        answer = target.Answered();
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    // Recorded once answered, so a box opened from inside another box's loop comes before the
    // outer one in the list.
    state.boxes.push_back(gryn::ui::MessageBoxRecord{hWnd, lpText ? std::u16string(lpText) : std::u16string(),
                                                     lpCaption ? std::u16string(lpCaption) : u"Error", uType,
                                                     answer});
    return answer;
}

BOOL MessageBeep(UINT uType) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.beeps.push_back(uType);
    return TRUE;
}

namespace gryn::ui {

void QueueMessageBoxAnswer(int answer) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.answers.push_back(answer);
}

void QueueMessageBoxAnswers(const std::vector<int>& answers) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // Inserted under one lock, so the answers stay together and are used up front to back, one for
    // each box.
    state.answers.insert(state.answers.end(), answers.begin(), answers.end());
}

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // Returned by value, so the caller's list doesn't change while further boxes are recorded.
    return state.boxes;
}

std::size_t QueuedMessageBoxAnswers() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.answers.size();
}

std::vector<UINT> RecordedBeeps() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.beeps;
}

} // namespace gryn::ui
