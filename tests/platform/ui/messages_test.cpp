// Messages of the window system: sent at once and posted in order through the queue of the
// window's thread, creation and destruction messages in the real system's order, subclassing
// chains, focus, enable and show state, and timers that fall due on the fixed machine clock.
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "ui/host.h"
#include "ui/winpaint.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using gryn::test::TempMachine;

// What the logging windows received: "name:message" (hex), in order.
std::vector<std::string> received;
// -1 makes the creation fail after WM_CREATE; 0 lets it go on.
LRESULT createAnswer = 0; // what the logging procedure answers to WM_CREATE
// FALSE refuses the window at its first message, before WM_CREATE.
BOOL ncCreateAnswer = TRUE;

// Upper case without a prefix, as the expected logs write it: WM_CREATE is "1" and WM_APP is
// "8000".
std::string Hex(UINT message) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", message);
    return text;
}

// LoggingProcedure calls this for each message, so reading the title must not send that window a
// message of its own, or the logging would never end. A null window gives an empty name.
std::string NameOf(HWND hwnd) {
    WCHAR text[32] = {};
    GetWindowTextW(hwnd, text, 32);
    return gryn::test::Utf8(text);
}

// Logs before it handles, so messages sent from within the default handling come after their cause
// in the log.
LRESULT LoggingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back(NameOf(hwnd) + ":" + Hex(message));
    if (message == WM_NCCREATE) {
        return ncCreateAnswer;
    }
    if (message == WM_CREATE) {
        return createAnswer;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Resets the globals that steer LoggingProcedure along with the window system, since the tests
// share them, and registers the class that Make uses.
class MessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gryn::ui::ResetUi();
        received.clear();
        createAnswer = 0;
        ncCreateAnswer = TRUE;
        WNDCLASSEXW logging{};
        logging.cbSize = sizeof logging;
        logging.lpfnWndProc = &LoggingProcedure;
        logging.lpszClassName = u"Logging";
        ASSERT_NE(RegisterClassExW(&logging), 0);
    }
    void TearDown() override { gryn::ui::ResetUi(); }

    // A parent together with a nonzero id makes a child window; a parent alone makes a pop-up
    // owned by it. For a child, the menu argument of CreateWindowExW carries the control id.
    static HWND Make(const char16_t* name, HWND parent = nullptr, int id = 0, DWORD style = WS_VISIBLE) {
        return CreateWindowExW(0, u"Logging", name, style | (parent && id ? WS_CHILD : WS_POPUP), 0, 0, 10,
                               10, parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                               reinterpret_cast<LPVOID>(0x1234));
    }
    TempMachine machine_;
};

TEST_F(MessagesTest, SentAtOncePostedInOrderThroughTheWindowsThreadQueue) {
    HWND a = Make(u"a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(received, (std::vector<std::string>{"a:81", "a:1"})) << "WM_NCCREATE, then WM_CREATE";
    received.clear();

    EXPECT_TRUE(PostMessageW(a, WM_APP + 1, 0, 0));
    EXPECT_TRUE(PostMessageW(a, WM_APP + 2, 0, 0));
    EXPECT_EQ(SendMessageW(a, WM_APP + 3, 0, 0), 0);
    EXPECT_EQ(received, (std::vector<std::string>{"a:8003"})) << "a send does not wait for the queue";

    // Posted from another thread: the window's thread's queue takes it, behind the others.
    std::thread other([a] { PostMessageW(a, WM_APP + 4, 7, 8); });
    // Joined before the queue is read, so the fourth message is certain to be in it.
    other.join();
    MSG msg{};
    // PM_NOREMOVE leaves the message in place, and WM_APP + 1 ahead of it stays too; the loop
    // below still finds both.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP + 2, WM_APP + 9, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_APP + 2) << "a range filter passes what lies outside it";
    std::vector<UINT> order;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 4, WM_PAINT}))
        << "the new window paints once no posted message is left";
    // 8004 is the message from the other thread, F is WM_PAINT and 14 is WM_ERASEBKGND. All three
    // ran on the window's own thread through DispatchMessageW.
    EXPECT_EQ(std::vector<std::string>(received.end() - 3, received.end()),
              (std::vector<std::string>{"a:8004", "a:F", "a:14"}))
        << "the default handling of WM_PAINT erases (BeginPaint) and validates";

    // A thread's queue is its own; WM_QUIT ends GetMessageW after what was queued before it.
    bool otherSaw = true;
    std::thread reader([&] { otherSaw = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); });
    // With no window, the message goes to the queue of the calling thread, where the reader thread
    // must not see it.
    PostMessageW(nullptr, WM_APP + 5, 0, 0);
    reader.join();
    EXPECT_FALSE(otherSaw);
    // The quit request does not overtake the message posted before it: GetMessageW hands that one
    // out first and then returns FALSE.
    PostQuitMessage(3);
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_APP + 5);
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);

    // A message for a window destroyed after it was posted goes nowhere.
    PostMessageW(a, WM_APP + 6, 0, 0);
    DestroyWindow(a);
    received.clear();
    // The message can still be taken from the queue, but dispatching it calls no procedure.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessageW(&msg), 0);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(PostMessageW(a, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // 0 is also an ordinary answer to a message, so the last error is what shows the failure.
    EXPECT_EQ(SendMessageW(a, WM_APP, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessagesTest, CreationRefusedAndDestructionOrder) {
    ncCreateAnswer = FALSE;
    EXPECT_EQ(Make(u"refused"), nullptr);
    ncCreateAnswer = TRUE;
    createAnswer = -1;
    received.clear();
    EXPECT_EQ(Make(u"failed"), nullptr);
    // 81 and 1 are WM_NCCREATE and WM_CREATE, 2 and 82 are WM_DESTROY and WM_NCDESTROY.
    EXPECT_EQ(received, (std::vector<std::string>{"failed:81", "failed:1", "failed:2", "failed:82"}))
        << "a window that fails WM_CREATE is destroyed with its messages";
    EXPECT_EQ(gryn::ui::LiveWindowCount(), 0u);
    createAnswer = 0;

    // The owner's owned window goes first; then WM_DESTROY from the window down through its
    // children, and WM_NCDESTROY from the children up.
    HWND top = Make(u"top");
    // The windows with an id become children, so inner lies under first, while the later "owned"
    // has none and becomes a pop-up of top.
    HWND first = Make(u"first", top, 1);
    Make(u"inner", first, 3);
    Make(u"second", top, 2);
    Make(u"owned", top);
    received.clear();
    EXPECT_TRUE(DestroyWindow(top));
    // The way down visits top, first, inner, second; the way up takes them in exactly the reverse
    // order, so a parent still exists when its children get WM_NCDESTROY.
    EXPECT_EQ(received,
              (std::vector<std::string>{"owned:2", "owned:82", "top:2", "first:2", "inner:2", "second:2",
                                        "second:82", "inner:82", "first:82", "top:82"}));
    EXPECT_EQ(gryn::ui::LiveWindowCount(), 0u);
}

// A subclassing chain: each procedure notes itself and passes the message on to the one it
// replaced, which it keeps in the window's user data (the second) or a global (the first).
WNDPROC firstPrevious = nullptr;
// The 1 added here and the 10 added by SecondSubclass show in the result that each procedure
// handled the message and passed the answer back.
LRESULT FirstSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back("first");
    return CallWindowProcW(firstPrevious, hwnd, message, wParam, lParam) + 1;
}
LRESULT SecondSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back("second");
    // Calls back into the window system from inside a procedure (the rename's WM_SETTEXT goes
    // through the chain too).
    if (message != WM_SETTEXT) {
        // Skipped for WM_SETTEXT because this call sends that very message back here; without the
        // test it would recurse without end.
        SetWindowTextW(hwnd, u"renamed");
    }
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return CallWindowProcW(previous, hwnd, message, wParam, lParam) + 10;
}

TEST_F(MessagesTest, SubclassingChainsAndTheWindowSlots) {
    HWND parent = Make(u"parent");
    HWND child = Make(u"child", parent, 5);
    firstPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FirstSubclass)));
    EXPECT_EQ(firstPrevious, &LoggingProcedure);
    // The value returned is FirstSubclass. It has to be in the user data before the next message
    // arrives, since SecondSubclass reads there whom to call.
    const LONG_PTR second =
        SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SecondSubclass));
    EXPECT_EQ(SetWindowLongPtrW(child, GWLP_USERDATA, second), 0);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a previous value of 0 is no failure";
    received.clear();
    // The logging procedure's default answer is 0, and the chain makes it 0 + 1 + 10.
    EXPECT_EQ(SendMessageW(child, WM_APP, 0, 0), 11);
    // The second "second" is the nested WM_SETTEXT (C), which runs through the whole chain before
    // WM_APP goes on to "first". It is logged under the old name, because the title changes only
    // in the default handling after the log entry.
    EXPECT_EQ(received,
              (std::vector<std::string>{"second", "second", "first", "child:C", "first", "renamed:8000"}));

    EXPECT_EQ(GetDlgCtrlID(child), 5);
    // The old id comes back, and GetDlgItem finds the child by the new one at once.
    EXPECT_EQ(SetWindowLongPtrW(child, GWLP_ID, 9), 5);
    EXPECT_EQ(GetDlgItem(parent, 9), child);
    EXPECT_EQ(GetParent(child), parent);
    HWND owned = Make(u"owned", parent);
    EXPECT_EQ(GetParent(owned), parent) << "a pop-up's owner";
    EXPECT_EQ(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD, static_cast<LONG_PTR>(WS_CHILD));
    EXPECT_TRUE(IsChild(parent, child));
    EXPECT_FALSE(IsChild(parent, owned));
    // The 0 alone could be a stored value, so the last error is checked too.
    EXPECT_EQ(GetWindowLongPtrW(child, DWLP_MSGRESULT), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX) << "a window that is no dialog has no dialog slots";
}

std::vector<std::string> stateLog;
// For the focus messages wParam is the other window, which may be null and then leaves the name
// empty; for the other two it is the new state, 0 or 1.
LRESULT StateProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        stateLog.push_back(NameOf(hwnd) +
                           (message == WM_SETFOCUS ? " gets focus from " : " loses focus to ") +
                           NameOf(reinterpret_cast<HWND>(wParam)));
    } else if (message == WM_ENABLE || message == WM_SHOWWINDOW) {
        stateLog.push_back(NameOf(hwnd) + (message == WM_ENABLE ? " enable " : " show ") +
                           std::to_string(wParam));
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(MessagesTest, FocusEnableAndShow) {
    HWND frame = Make(u"frame");
    HWND a = Make(u"a", frame, 1);
    HWND b = Make(u"b", frame, 2);
    for (HWND w : {frame, a, b}) {
        // Replaced after creation, so the messages of creating the windows do not reach the state
        // log.
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StateProcedure));
    }
    stateLog.clear();
    // SetFocus returns the window that had the focus before. Setting it where it already is sends
    // nothing, hence only three entries below.
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(SetFocus(b), b);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(stateLog,
              (std::vector<std::string>{"a gets focus from ", "a loses focus to b", "b gets focus from a"}));

    stateLog.clear();
    // EnableWindow answers whether the window was disabled before, not whether the call worked.
    EXPECT_FALSE(EnableWindow(b, TRUE)) << "was enabled; no change, no message";
    EXPECT_FALSE(EnableWindow(frame, FALSE));
    EXPECT_TRUE(EnableWindow(frame, FALSE)) << "was disabled";
    EXPECT_FALSE(IsWindowEnabled(frame));
    EXPECT_TRUE(IsWindowEnabled(b)) << "a child keeps its own state";
    EXPECT_EQ(GetFocus(), nullptr) << "a disabled window's child loses the focus";
    // The focus leaves before the frame hears that it is disabled, and the second disabling adds
    // no entry.
    EXPECT_EQ(stateLog, (std::vector<std::string>{"b loses focus to ", "frame enable 0"}));

    stateLog.clear();
    // ShowWindow answers whether the window was visible before, so the second hiding and the later
    // showing both give FALSE.
    EXPECT_TRUE(ShowWindow(frame, SW_HIDE));
    EXPECT_FALSE(ShowWindow(frame, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(a)) << "a visible child of a hidden window";
    // The child's own style bit stays set while its parent is hidden, which is why it is visible
    // again as soon as the frame is.
    EXPECT_TRUE(GetWindowLongPtrW(a, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(ShowWindow(frame, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_EQ(stateLog, (std::vector<std::string>{"frame show 0", "frame show 1"}));
    DestroyWindow(a);
    EXPECT_FALSE(IsWindowVisible(a));
    EXPECT_FALSE(IsWindowEnabled(a));
}

std::vector<UINT_PTR> threadTimerTicks;
void OnThreadTimer(HWND, UINT, UINT_PTR id, DWORD) {
    threadTimerTicks.push_back(id);
}

TEST_F(MessagesTest, TimersFallDueOnTheMachineClock) {
    // The clock starts at 1000 ms and moves only by the advances below, so each due time can be
    // worked out.
    machine_.Set("Clock", "TickCount", "1000");
    HWND w = Make(u"w");
    // Without this the window's pending WM_PAINT would turn up where a timer or "none" is
    // expected.
    ValidateRect(w, nullptr); // only timers here
    // Takes and dispatches at most one message and names it; 113 is WM_TIMER, followed by the
    // timer's id.
    const auto next = [] {
        MSG msg{};
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            return std::string("none");
        }
        DispatchMessageW(&msg);
        return Hex(msg.message) + "/" + std::to_string(msg.wParam);
    };
    EXPECT_EQ(SetTimer(w, 1, 1000, nullptr), 1u);
    EXPECT_EQ(SetTimer(w, 2, 100, nullptr), 2u);
    // Without a window the id asked for is not used: the system picks one and returns it, and
    // KillTimer needs that id.
    const UINT_PTR threadTimer = SetTimer(nullptr, 0, 0, &OnThreadTimer);
    EXPECT_NE(threadTimer, 0u);
    EXPECT_EQ(next(), "none");

    gryn::machine::AdvanceTickCount(10);
    EXPECT_EQ(next(), "113/" + std::to_string(threadTimer)) << "an elapse of 0 is the least one";
    EXPECT_EQ(threadTimerTicks, std::vector<UINT_PTR>{threadTimer}) << "its procedure is called";
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    EXPECT_FALSE(KillTimer(nullptr, threadTimer));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // The clock is now at 1100, so timer 2 is due and timer 1, set for 2000, is not.
    gryn::machine::AdvanceTickCount(90);
    PostMessageW(w, WM_APP, 0, 0);
    EXPECT_EQ(next(), "8000/0") << "posted messages come before timers";
    EXPECT_EQ(next(), "113/2");
    EXPECT_EQ(next(), "none") << "taken once, due again an interval later";

    // Both due: the one due first comes first, each once however many intervals passed.
    gryn::machine::AdvanceTickCount(900);
    // At 2000 timer 2 has been due since 1200 and timer 1 only now. The many intervals timer 2
    // missed make a single message.
    EXPECT_EQ(next(), "113/2");
    EXPECT_EQ(next(), "113/1");
    EXPECT_EQ(next(), "none");

    // Set again: restarted. Killed, or its window destroyed: gone.
    gryn::machine::AdvanceTickCount(50);
    // Set again at 2050, the timer is due at 2150, so nothing comes at 2110. Without the restart
    // it would have been due at 2100.
    EXPECT_EQ(SetTimer(w, 2, 100, nullptr), 2u);
    gryn::machine::AdvanceTickCount(60);
    EXPECT_EQ(next(), "none");
    EXPECT_TRUE(KillTimer(w, 2));
    DestroyWindow(w);
    // Far past the next due time of timer 1, which was never killed, so only the destroyed window
    // explains the silence.
    gryn::machine::AdvanceTickCount(5000);
    EXPECT_EQ(next(), "none");
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

} // namespace
