// The window-system stand-in: message boxes recorded and answered from the script (else by their
// default button), dialogs from the resource library's templates, destruction of what a window
// holds, and the active window of each thread.
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winresource.h"
#include "platform/resource_table.h"
#include "ui/host.h"
#include "ui/wininput.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

using gryn::test::TempMachine;

// Drives the Win32-style window calls and checks each result against what the gryn::ui functions
// report of the same state. The boxes, beeps, windows and module classes live outside the test
// objects, so the fixture resets them before and after each test and none starts with another's
// leftovers. The dialog and cursor tests also need a TempMachine, with the library copied into its
// driver folder before LoadLibraryW can find it. Refusals are checked by the return value and
// often by GetLastError, which must be read before another call can change it.
class WindowSystemTest : public ::testing::Test {
  protected:
    void SetUp() override { gryn::ui::ResetUi(); }
    void TearDown() override { gryn::ui::ResetUi(); }
};

// Runs in three phases that share one record of boxes: default answers with an empty script,
// scripted answers, then refused calls. Later counts and indexes rest on the earlier phases, so a
// box added in between shifts them.
TEST_F(WindowSystemTest, MessageBoxesAnswerTheScriptElseTheirDefaultButton) {
    const struct {
        UINT style;
        int answer;
    } defaults[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, IDYES}, // beyond its buttons: the first
        {MB_RETRYCANCEL, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDTRYAGAIN},
    };
    // Nothing is queued yet, so each answer comes from the style alone. MB_YESNOCANCEL with
    // MB_DEFBUTTON3 picks the third of Yes, No, Cancel and gives IDCANCEL.
    for (const auto& d : defaults) {
        EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", d.style), d.answer) << std::hex << d.style;
    }
    // Two answers for three boxes: they are used up in the order queued, and the third box falls
    // back to its default, IDOK.
    gryn::ui::QueueMessageBoxAnswers({IDNO, IDCANCEL});
    EXPECT_EQ(gryn::ui::QueuedMessageBoxAnswers(), 2u);
    EXPECT_EQ(MessageBoxW(nullptr, u"first", u"c", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"third", u"c", MB_OKCANCEL), IDOK) << "the script ran out";

    const auto boxes = gryn::ui::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), std::size(defaults) + 3);
    // The ten default boxes take indexes 0 to 9 and "first" takes 10, so index 11 is the box
    // called with null text and null caption.
    const auto& second = boxes[std::size(defaults) + 1];
    EXPECT_EQ(second.text, u"");
    EXPECT_EQ(second.caption, u"Error") << "a null caption";
    EXPECT_EQ(second.style, MB_OKCANCEL);
    EXPECT_EQ(second.answer, IDCANCEL);

    // Refused: an owner that is no window, a button type beyond the known ones.
    EXPECT_EQ(MessageBoxW(reinterpret_cast<HWND>(0x99), u"t", u"c", MB_OK), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The button types run from 0 (MB_OK) to 6 (MB_CANCELTRYCONTINUE), so 7 is the first value
    // past them.
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", 7), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A refused call leaves no record: the count is still the 13 taken before the two refusals.
    EXPECT_EQ(gryn::ui::RecordedMessageBoxes().size(), boxes.size());
}

// Beeps are only recorded, in order, until the next reset.
TEST_F(WindowSystemTest, BeepsAreRecorded) {
    EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
    EXPECT_TRUE(MessageBeep(MB_ICONWARNING));
    EXPECT_EQ(gryn::ui::RecordedBeeps(), (std::vector<UINT>{0xFFFFFFFF, MB_ICONWARNING}));
    gryn::ui::ResetUi();
    EXPECT_TRUE(gryn::ui::RecordedBeeps().empty());
}

TEST_F(WindowSystemTest, DialogFromTheResourceLibraryTemplate) {
    TempMachine machine;
    const std::u16string folder = gryn::machine::DriverFolder();
    // The file is copied under its .so name but loaded below by a .DLL name, so the load succeeds
    // only if the module loader maps one to the other.
    ASSERT_TRUE(machine.CopyLibrary("PRNUI1us.so", folder));
    HMODULE module = LoadLibraryW((folder + u"PRNUI1us.DLL").c_str());
    ASSERT_NE(module, nullptr);

    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(4006), RT_DIALOG);
    ASSERT_NE(found, nullptr) << GetLastError();
    EXPECT_EQ(SizeofResource(module, found), 32u + 32u + 2 * (11 + 3));
    // An unknown number and an unknown string both fail on the name, because the type RT_DIALOG
    // does exist in the module.
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(4100), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResourceW(module, u"NAMED", RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // RT_DIALOG is a numeric type, so the string "DIALOG" names a different one. The lookup fails
    // on the type even though 4006 exists under RT_DIALOG.
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(4006), u"DIALOG"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(2), RT_STRING), nullptr) << "strings are found too";

    HWND owner = gryn::ui::CreateApplicationWindow(u"App");
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(4006), owner, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    gryn::ui::WindowInfo info;
    ASSERT_TRUE(gryn::ui::GetWindowInfo(dialog, &info));
    EXPECT_EQ(info.className, u"#32770");
    EXPECT_EQ(info.text, u"Please wait");
    // The dialog is tied to the application window as its owner, while the control below is tied
    // to the dialog as its parent. Destruction has to follow both kinds of link.
    EXPECT_EQ(info.owner, owner);
    EXPECT_TRUE(info.style & WS_VISIBLE);
    HWND text = GetDlgItem(dialog, 5005);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(gryn::ui::GetWindowInfo(text, &info));
    EXPECT_EQ(info.className, u"Static");
    EXPECT_EQ(info.parent, dialog);
    EXPECT_EQ(info.id, 5005);
    EXPECT_EQ(GetDlgItem(dialog, 5006), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);

    EXPECT_TRUE(SetWindowTextW(dialog, u"Title"));
    EXPECT_TRUE(SetDlgItemTextW(dialog, 5005, u"Working"));
    // Room for four characters and the terminator. "Title" is cut to "Titl" and "Working" to
    // "Work", and the returned count of 4 leaves the terminator out.
    WCHAR buffer[5];
    EXPECT_EQ(GetWindowTextW(dialog, buffer, 5), 4);
    EXPECT_EQ(std::u16string(buffer), u"Titl") << "cut and terminated";
    EXPECT_EQ(GetDlgItemTextW(dialog, 5005, buffer, 5), 4u);
    EXPECT_EQ(std::u16string(buffer), u"Work");

    // No template, an owner that is no window, a module that is not loaded: no dialog.
    EXPECT_EQ(CreateDialogParamW(module, MAKEINTRESOURCEW(4100), owner, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDialogParamW(module, MAKEINTRESOURCEW(4006), reinterpret_cast<HWND>(0x99), nullptr, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(4006), owner, nullptr, 0), nullptr);
    // The application window, the dialog and its one control. The three failed creations above
    // must not leave a half-built window behind.
    EXPECT_EQ(gryn::ui::LiveWindowCount(), 3u);

    // Destroying the owner takes the dialog and its control with it.
    EXPECT_TRUE(DestroyWindow(owner));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(text));
    EXPECT_EQ(gryn::ui::LiveWindowCount(), 0u);
    EXPECT_EQ(GetActiveWindow(), nullptr) << "the destroyed window is no longer active";
    // The handle value is still held here but names no window any more, so using it is refused
    // like the made-up 0x99.
    EXPECT_FALSE(SetWindowTextW(dialog, u"x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    FreeLibrary(module);
}

// Only the addresses of these two procedures are compared in the tests. Their different return
// values keep the bodies distinct, so a linker that folds identical functions cannot give both the
// same address.
LRESULT OwnProcedure(HWND, UINT, WPARAM, LPARAM) {
    return 1;
}
LRESULT ForeignProcedure(HWND, UINT, WPARAM, LPARAM) {
    return 2;
}
// Reads the window's current procedure: its class's until SetWindowLongPtrW replaces the slot.
WNDPROC ProcedureOf(HWND hwnd) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
}

// Window classes: the system's and a module's, windows made of them with their class's
// procedure, the procedure slot replaced, the children walked in creation order, the top-level
// windows found by class.
// Cursors of a module's resource table and of the system: one shared handle per cursor, known by
// the id it was loaded by; what is no cursor is refused with the reason.
TEST_F(WindowSystemTest, CursorsLoadFromModulesAndTheSystem) {
    TempMachine machine;
    const std::u16string folder = gryn::machine::DriverFolder();
    ASSERT_TRUE(machine.CopyLibrary("PRNUI1us.so", folder));
    ASSERT_TRUE(machine.CopyLibrary("GrynTestDialogs.so", folder));
    HMODULE ui = LoadLibraryW((folder + u"PRNUI1us.DLL").c_str());
    HMODULE tests = LoadLibraryW((folder + u"GrynTestDialogs.DLL").c_str());
    ASSERT_TRUE(ui && tests);

    HCURSOR hand = LoadCursorW(ui, MAKEINTRESOURCEW(8000));
    HCURSOR grab = LoadCursorW(ui, MAKEINTRESOURCEW(8001));
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_TRUE(hand && grab && arrow && wait);
    // A set drops duplicates, so a size of 4 proves that no two of the cursors share a handle.
    EXPECT_EQ(std::set<HCURSOR>({hand, grab, arrow, wait}).size(), 4u);
    EXPECT_EQ(LoadCursorW(ui, MAKEINTRESOURCEW(8000)), hand) << "shared";
    EXPECT_EQ(gryn::ui::CursorIdOf(hand), 8000u);
    EXPECT_EQ(gryn::ui::CursorIdOf(grab), 8001u);
    // The system cursors' ids are the numbers behind IDC_WAIT and IDC_ARROW, so they are reported
    // in the same way as a module's ids.
    EXPECT_EQ(gryn::ui::CursorIdOf(wait), 32514u);
    EXPECT_EQ(gryn::ui::CursorIdOf(arrow), 32512u);
    EXPECT_EQ(gryn::ui::CursorIdOf(nullptr), 0u);
    // A cursor from the test library does load, so the refusals of its ids 1 to 3 below come from
    // their data and not from the library.
    EXPECT_NE(LoadCursorW(tests, MAKEINTRESOURCEW(4)), nullptr);

    // Each row is a module, a name and the expected error. Cursor 8000 exists in the ui module,
    // yet a null module asks the system's cursors only and does not find it.
    const struct {
        HMODULE module;
        LPCWSTR name;
        DWORD error;
    } refused[] = {
        {ui, MAKEINTRESOURCEW(8002), ERROR_RESOURCE_NAME_NOT_FOUND},
        {ui, u"HAND", ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, MAKEINTRESOURCEW(8000), ERROR_RESOURCE_NAME_NOT_FOUND},
        {tests, MAKEINTRESOURCEW(1), ERROR_RESOURCE_DATA_NOT_FOUND},   // another signature
        {tests, MAKEINTRESOURCEW(2), ERROR_RESOURCE_DATA_NOT_FOUND},   // hot spot outside
        {tests, MAKEINTRESOURCEW(3), ERROR_RESOURCE_DATA_NOT_FOUND},   // too short
        {tests, MAKEINTRESOURCEW(100), ERROR_RESOURCE_NAME_NOT_FOUND}, // a dialog's id
    };
    for (const auto& r : refused) {
        // Neighbouring rows expect the same code, so without this clearing an error left by the
        // row before could pass for this one's.
        SetLastError(0);
        EXPECT_EQ(LoadCursorW(r.module, r.name), nullptr) << reinterpret_cast<ULONG_PTR>(r.name);
        EXPECT_EQ(GetLastError(), r.error) << reinterpret_cast<ULONG_PTR>(r.name);
    }

    // SetCursor returns the cursor it replaces, so the chain reads arrow, hand, wait. Comparing
    // with arrow works because loading a cursor again gives the same shared handle.
    EXPECT_EQ(SetCursor(hand), arrow) << "the pointer starts with the arrow";
    EXPECT_EQ(SetCursor(wait), hand);
    EXPECT_EQ(GetCursor(), wait);
}

TEST_F(WindowSystemTest, ClassesProceduresAndTheWalkOverChildren) {
    WNDCLASSEXW edit{};
    edit.cbSize = sizeof edit;
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"EDIT", &edit)) << "system classes, names without case";
    WNDCLASSEXW button{};
    button.cbSize = sizeof button;
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"Button", &button));
    EXPECT_NE(edit.lpfnWndProc, nullptr);
    EXPECT_NE(edit.lpfnWndProc, button.lpfnWndProc) << "each class its own procedure";

    // Just a number that stands for a module, with no library loaded. Registration and lookup need
    // it only to tell one module's classes from another's.
    HINSTANCE module = reinterpret_cast<HINSTANCE>(0x4000);
    WNDCLASSEXW own{};
    own.cbSize = sizeof own;
    own.lpfnWndProc = &OwnProcedure;
    own.hInstance = module;
    own.lpszClassName = u"Own Frame";
    EXPECT_NE(RegisterClassExW(&own), 0);
    EXPECT_EQ(RegisterClassExW(&own), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    own.lpszClassName = u"edit";
    EXPECT_EQ(RegisterClassExW(&own), 0) << "a system class's name";
    // The name is still the taken "edit", so ERROR_INVALID_PARAMETER shows that the size is
    // checked before the name.
    own.cbSize = 4;
    EXPECT_EQ(RegisterClassExW(&own), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    WNDCLASSEXW found{};
    found.cbSize = sizeof found;
    EXPECT_TRUE(GetClassInfoExW(module, u"own frame", &found));
    EXPECT_EQ(found.lpfnWndProc, &OwnProcedure);
    // A class belongs to the module that registered it, so another module's handle does not find
    // it.
    EXPECT_FALSE(GetClassInfoExW(reinterpret_cast<HINSTANCE>(0x5000), u"Own Frame", &found));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);

    HWND frame =
        CreateWindowExW(0, u"Own Frame", u"Frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, module, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ProcedureOf(frame), &OwnProcedure);
    // A null title matches any window of the class, while a given title must match too: "Other" is
    // not "Frame".
    EXPECT_EQ(FindWindowW(u"OWN FRAME", nullptr), frame);
    EXPECT_EQ(FindWindowW(u"Own Frame", u"Other"), nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"Missing", nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    std::vector<HWND> children;
    // For a WS_CHILD window the menu argument carries the control id, which GetDlgItem later
    // searches by. The Button sits between two Edits, so the walk below must keep creation order
    // across classes.
    for (int id : {11, 12, 13}) {
        children.push_back(CreateWindowExW(0, id == 12 ? u"Button" : u"Edit", u"", WS_CHILD, 0, 0, 0, 0,
                                           frame, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)),
                                           nullptr, nullptr));
    }
    EXPECT_EQ(GetDlgItem(frame, 12), children[1]);
    std::vector<HWND> walked;
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        walked.push_back(child);
    }
    EXPECT_EQ(walked, children);
    WCHAR name[4];
    EXPECT_EQ(GetClassNameW(children[1], name, 4), 3);
    EXPECT_EQ(std::u16string(name), u"But") << "cut and terminated";
    EXPECT_EQ(ProcedureOf(children[0]), edit.lpfnWndProc);

    // The call returns the value it replaces, here the Edit class's procedure. A caller that
    // subclasses a window needs it to pass messages on.
    EXPECT_EQ(SetWindowLongPtrW(children[0], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProcedure)),
              reinterpret_cast<LONG_PTR>(edit.lpfnWndProc));
    EXPECT_EQ(ProcedureOf(children[0]), &ForeignProcedure);
    // Zero could also be a stored value, so only the last error tells a refused slot from an empty
    // one.
    EXPECT_EQ(GetWindowLongPtrW(children[0], DWLP_USER), 0) << "a dialog's slot on a window that is none";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    // A module's classes go with a reset; the system's stay.
    gryn::ui::ResetUi();
    EXPECT_FALSE(GetClassInfoExW(nullptr, u"Own Frame", &found));
    EXPECT_TRUE(GetClassInfoExW(nullptr, u"Static", &found));
}

TEST_F(WindowSystemTest, ActiveWindowIsPerThreadAndTopLevel) {
    HWND app = gryn::ui::CreateApplicationWindow(u"App");
    EXPECT_EQ(GetActiveWindow(), app);
    // Starts as a non-null handle, so finding null after the join proves that the thread really
    // stored its own answer. The join also has to come before the read, or the two threads would
    // race on this variable.
    HWND seen = app;
    std::thread other([&] { seen = GetActiveWindow(); });
    other.join();
    EXPECT_EQ(seen, nullptr) << "another thread has its own";
    EXPECT_EQ(SetActiveWindow(nullptr), app);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // No window is active at this point, so a null result alone could also mean "none before". The
    // last error shows that the call was refused.
    EXPECT_EQ(SetActiveWindow(reinterpret_cast<HWND>(0x99)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

} // namespace
