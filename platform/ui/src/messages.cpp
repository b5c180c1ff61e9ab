// Messages: sent at once to a window's procedure, posted through the queue of the window's
// thread, read back with the timers that fell due on the machine clock, and the window slots
// that subclassing and dialogs use.
#include "paint_draw.h"
#include "window_state.h"

#include "platform/winbase.h"

#include <algorithm>
#include <chrono>

using gryn::ui::detail::State;
using gryn::ui::detail::Timer;
using gryn::ui::detail::UiState;
using gryn::ui::detail::Window;

namespace {

// Milliseconds. It is the shortest timer interval and also the time GetMessageW waits between two
// looks at the clock.
constexpr UINT kTimerMinimum = 10;

// Climbs the parent links from the window. The window itself doesn't count, and owners aren't
// followed. The caller holds the lock.
bool IsDescendantLocked(UiState& state, HWND ancestor, HWND hwnd) {
    for (const Window* w = FindWindowLocked(state, hwnd); w && w->parent;
         w = FindWindowLocked(state, w->parent)) {
        if (w->parent == ancestor) {
            return true;
        }
    }
    return false;
}

// A window filter also lets through messages for that window's descendants. A range of 0 to 0
// means no range at all; otherwise both ends are included.
bool Matches(UiState& state, const MSG& msg, HWND filter, UINT low, UINT high) {
    if (filter && msg.hwnd != filter && !IsDescendantLocked(state, filter, msg.hwnd)) {
        return false;
    }
    return (low == 0 && high == 0) || (msg.message >= low && msg.message <= high);
}

// With the lock held: the next message for the calling thread that passes the filter; a due timer
// when no queued message does (its next due time set when it is taken).
bool NextMessageOnceLocked(UiState& state, MSG* out, HWND filter, UINT low, UINT high, bool remove) {
    const auto self = std::this_thread::get_id();
    auto& queue = state.queues[self];
    // The oldest message that passes is taken, even from the middle of the queue; the ones passed
    // over keep their order.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (Matches(state, *it, filter, low, high)) {
            *out = *it;
            if (remove) {
                queue.erase(it);
            }
            return true;
        }
    }
    // Quit is a flag, not a queued message, so it shows up only when no queued message passes. The
    // window filter isn't applied to it, but the message range is.
    if (state.quit[self] && (low == 0 && high == 0 ? true : WM_QUIT >= low && WM_QUIT <= high)) {
        *out = MSG{nullptr, WM_QUIT, 0, 0, 0, {}};
        if (remove) {
            state.quit[self] = false;
        }
        return true;
    }
    // With no message posted, a window that needs painting: WM_PAINT stays due until the window
    // is validated (BeginPaint), so it is not taken from anywhere.
    if ((low == 0 && high == 0) || (WM_PAINT >= low && WM_PAINT <= high)) {
        if (HWND dirty = gryn::ui::detail::FindWindowToPaintLocked(state, filter)) {
            *out = MSG{dirty, WM_PAINT, 0, 0, GetTickCount(), {}};
            return true;
        }
    }
    const ULONGLONG now = GetTickCount64();
    Timer* due = nullptr;
    // Timers come last. Among those due on this thread the earliest wins, and on a tie the one
    // stored first, since the comparison is strict.
    for (Timer& timer : state.timers) {
        const MSG probe{timer.hwnd, WM_TIMER, timer.id, 0, 0, {}};
        if (timer.thread == self && timer.due <= now && Matches(state, probe, filter, low, high) &&
            (!due || timer.due < due->due)) {
            due = &timer;
        }
    }
    if (!due) {
        return false;
    }
    *out = MSG{
        due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->procedure), static_cast<DWORD>(now), {}};
    if (remove) {
        // Counted from now, not from the missed due time, so late ticks merge into one. A 100 ms
        // timer due at 1000 and read at 1350 is next due at 1450. A peek without removal leaves it
        // due.
        due->due = now + due->interval;
    }
    return true;
}

// With the lock held: the next message, while a held press lets the clock run to it.
bool NextMessageLocked(UiState& state, MSG* out, HWND filter, UINT low, UINT high, bool remove) {
    // Each time the clock has been moved on, all sources are searched again, since a timer may
    // have become due.
    while (!NextMessageOnceLocked(state, out, filter, low, high, remove)) {
        if (!gryn::ui::detail::AdvanceHoldLocked(state)) {
            return false;
        }
    }
    return true;
}

} // namespace

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A null procedure counts as one that answers 0.
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // The procedure is read under the lock but called after it is released, because it may call
    // functions here that take the lock. It runs directly on the calling thread, without passing
    // through a queue.
    WNDPROC procedure = nullptr;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        const Window* window = FindWindowLocked(state, hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        procedure = window->windowProcedure;
    }
    return CallWindowProcW(procedure, hWnd, Msg, wParam, lParam);
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto& state = State();
    {
        std::lock_guard guard(state.lock);
        // Without a window the message goes to the caller's own queue; with one it goes to the
        // thread recorded in the window, whichever thread posts it.
        std::thread::id thread = std::this_thread::get_id();
        if (hWnd) {
            const Window* window = FindWindowLocked(state, hWnd);
            if (!window) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            thread = window->thread;
        }
        state.queues[thread].push_back(MSG{hWnd, Msg, wParam, lParam, GetTickCount(), {}});
    }
    // Waiting threads share this one condition variable, so all are woken and each looks in its
    // own queue.
    state.posted.notify_all();
    return TRUE;
}

void PostQuitMessage(int) {
    auto& state = State();
    {
        std::lock_guard guard(state.lock);
        // Marks only the calling thread. Messages already queued for it are still delivered first,
        // as NextMessageOnceLocked looks at the flag after the queue.
        state.quit[std::this_thread::get_id()] = true;
    }
    state.posted.notify_all();
}

// Doesn't wait: when nothing passes it returns FALSE and leaves *lpMsg as it was. Without
// PM_REMOVE the same message is found again by the next call.
BOOL PeekMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    return NextMessageLocked(state, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
}

BOOL GetMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // -1 tells an error apart from the 0 that means WM_QUIT. A caller that loops while the
        // result is non-zero would take it for a message.
        return -1;
    }
    auto& state = State();
    // A unique_lock, because the wait below has to release it so that other threads can post, and
    // take it again before the next search.
    std::unique_lock guard(state.lock);
    while (!NextMessageLocked(state, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) {
        // A timer of the host's clock falls due by itself; a fixed clock moves only when told, and
        // another thread's post wakes the wait.
        state.posted.wait_for(guard, std::chrono::milliseconds(kTimerMinimum));
    }
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

// No character messages are made from key messages here, and FALSE reports that.
BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A timer set with a callback carries its address in lParam. It is called directly and the
    // window procedure isn't told, which also serves timers that have no window.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    // Any other message without a window has no procedure to go to and is dropped.
    if (!lpMsg->hwnd) {
        return 0;
    }
    const LRESULT answer = SendMessageW(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    if (lpMsg->message == WM_PAINT) {
        // A procedure that painted without BeginPaint left its window invalid: validated here, or
        // the loop would get WM_PAINT for it without end.
        ValidateRect(lpMsg->hwnd, nullptr);
    }
    return answer;
}

// Ends the chain for messages a procedure doesn't handle itself. The text cases hold the lock
// while they touch the window; the other cases that call on do so without it.
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
    case WM_NCCREATE:
        // Window creation goes on only when WM_NCCREATE is answered with a non-zero value.
        return TRUE;
    case WM_GETFONT:
        // Every window shows the dialogs' font.
        return reinterpret_cast<LRESULT>(gryn::ui::detail::DialogFontObject());
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        auto& state = State();
        std::lock_guard guard(state.lock);
        Window* window = FindWindowLocked(state, hWnd);
        if (!window) {
            return 0;
        }
        if (Msg == WM_SETTEXT) {
            const auto* text = reinterpret_cast<const char16_t*>(lParam);
            // A null pointer clears the text.
            window->text = text ? std::u16string(text) : std::u16string();
            // A control shows its text: it paints again.
            if (window->parent) {
                gryn::ui::detail::InvalidateLocked(state, hWnd, nullptr, true);
            }
            return TRUE;
        }
        if (Msg == WM_GETTEXTLENGTH) {
            return static_cast<LRESULT>(window->text.size());
        }
        auto* out = reinterpret_cast<char16_t*>(lParam);
        if (!out || wParam == 0) {
            return 0;
        }
        // wParam is the size of the buffer in characters, terminator included. For the text
        // "Close" and wParam 4, n is min(5, 3) = 3 and the caller gets "Clo" and a zero. The test
        // for 0 above keeps wParam - 1 from wrapping.
        const std::size_t n = std::min<std::size_t>(window->text.size(), wParam - 1);
        std::copy_n(window->text.data(), n, out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_PAINT:
        return gryn::ui::detail::DefaultPaint(hWnd);
    case WM_ERASEBKGND:
        return gryn::ui::detail::DefaultErase(hWnd, reinterpret_cast<HDC>(wParam));
    default:
        return 0;
    }
}

// ---- Timers ----

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    if (hWnd && !FindWindowLocked(state, hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const auto self = std::this_thread::get_id();
    // Shorter intervals are raised to 10 ms; in particular 0 can't make a timer that is due on
    // every look and keeps the loop busy.
    const UINT interval = std::max(uElapse, kTimerMinimum);
    const ULONGLONG due = GetTickCount64() + interval;
    for (Timer& timer : state.timers) {
        // Setting a timer that exists restarts it in place instead of adding a second. A window's
        // timer is found from any thread, one without a window only from the thread that set it.
        if (timer.hwnd == hWnd && timer.id == nIDEvent && (hWnd || timer.thread == self)) {
            timer.interval = interval;
            timer.due = due;
            timer.procedure = lpTimerFunc;
            return hWnd ? nIDEvent : timer.id;
        }
    }
    // Without a window the requested id only serves to find an existing timer; a new one gets its
    // id from the counter.
    const UINT_PTR id = hWnd ? nIDEvent : state.nextTimerId++;
    // The timer belongs to the calling thread, and only that thread's message loop will see it
    // fall due.
    state.timers.push_back(Timer{hWnd, id, interval, due, lpTimerFunc, self});
    // 0 is the failure result, so a new window timer with id 0 is reported as 1. It is still
    // stored under 0, which is the id KillTimer has to be given.
    return hWnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const auto self = std::this_thread::get_id();
    // Uses the same matching rule as SetTimer. A tick becomes a message only when it is read, so a
    // killed timer leaves nothing behind in the queue.
    const auto removed = std::erase_if(state.timers, [&](const Timer& t) {
        return t.hwnd == hWnd && t.id == uIDEvent && (hWnd || t.thread == self);
    });
    if (removed == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

// ---- Relations and slots ----

HWND GetParent(HWND hWnd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A child's parent; a top-level pop-up's owner, as the real call answers.
    return window->parent ? window->parent : ((window->style & WS_POPUP) ? window->owner : nullptr);
}

int GetDlgCtrlID(HWND hWnd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Only a child has a control id. 0 comes back for a top-level window without an error being
    // set.
    return window->parent ? window->id : 0;
}

// True at any depth below the parent, but not for the window itself.
BOOL IsChild(HWND hWndParent, HWND hWnd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return IsDescendantLocked(state, hWndParent, hWnd) ? TRUE : FALSE;
}

namespace {

// With the lock held: the address of the slot of the index, null when the window has none.
LONG_PTR* SlotLocked(Window& window, int index) {
    switch (index) {
    case GWLP_USERDATA:
        return &window.userData;
    case DWLP_MSGRESULT:
        return window.dialog ? &window.msgResult : nullptr;
    case DWLP_USER:
        return window.dialog ? &window.dialogUser : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A returned 0 may be the stored value. The last error is set on failure but not cleared on
    // success, so a caller who needs to know must clear it first.
    switch (nIndex) {
    case GWLP_WNDPROC:
        // A dialog has two procedures: this one receives its messages through SendMessageW, while
        // DWLP_DLGPROC below gives the separate dialog procedure.
        return reinterpret_cast<LONG_PTR>(window->windowProcedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
    case GWLP_ID:
        return window->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(window->exStyle);
    case DWLP_DLGPROC:
        if (window->dialog) {
            return reinterpret_cast<LONG_PTR>(window->procedure);
        }
        break;
    default:
        if (LONG_PTR* slot = SlotLocked(*window, nIndex)) {
            return *slot;
        }
        break;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (nIndex) {
    case GWLP_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(window->windowProcedure);
        // SendMessageW reads this field for each message, so the replacement takes effect from the
        // next one. The previous value is what a subclass passes to CallWindowProcW.
        window->windowProcedure = reinterpret_cast<WNDPROC>(dwNewLong);
        break;
    case GWLP_ID:
        previous = window->id;
        window->id = static_cast<int>(dwNewLong);
        break;
    case GWL_STYLE:
        previous = static_cast<LONG_PTR>(window->style);
        // Stored as given, with nothing repainted. The paint code reads WS_VISIBLE from here, so
        // clearing that bit stops WM_PAINT for the window and what it holds.
        window->style = static_cast<DWORD>(dwNewLong);
        break;
    case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(window->exStyle);
        window->exStyle = static_cast<DWORD>(dwNewLong);
        break;
    case DWLP_DLGPROC:
        if (!window->dialog) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        previous = reinterpret_cast<LONG_PTR>(window->procedure);
        window->procedure = reinterpret_cast<DLGPROC>(dwNewLong);
        break;
    default: {
        LONG_PTR* slot = SlotLocked(*window, nIndex);
        // Indexes that can only be read, such as GWLP_HINSTANCE and GWLP_HWNDPARENT, end up here
        // too.
        if (!slot) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        previous = *slot;
        *slot = dwNewLong;
        break;
    }
    }
    // The previous value may well be 0, so the error is cleared to let the caller tell that from a
    // failure.
    SetLastError(ERROR_SUCCESS);
    return previous;
}
