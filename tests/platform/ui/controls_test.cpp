// The standard controls: each control's messages and the notifications it sends its parent (and
// those it does not send), controls made from a dialog template, and the UI script's acts on
// them with their failures by line.
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winresource.h"
#include "ui/commctrl.h"
#include "ui/host.h"
#include "ui/wininput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gryn::test::TempMachine;

// What the dialog heard from its controls: "command ID CODE", "notify ID CODE", "hscroll ID CODE
// POS", "measure ID TYPE ITEM", "draw ID TYPE ITEM STATE".
std::vector<std::string> heard;
bool refuseChanges = false; // answers TCN_SELCHANGING, TVN_SELCHANGINGW and UDN_DELTAPOS with 1
std::string endState;       // the controls' states when OK was pressed
// Written when OK or Cancel arrives, so it is read after Run has returned.
UINT maybeAtEnd = 0;        // the three-state box's then
// ControlsProcedure reads this while the dialog is being made, and SetUp clears it, so a test sets
// it in its own body before it calls Run.
bool valueLines = false;    // the owner-drawn combo gets two lines at WM_INITDIALOG

// Reads a control's text through its dialog and ID, so it serves edits, statics and a combo's
// field alike. The buffer holds 63 characters and a terminator; longer text comes back cut.
std::string Text(HWND dialog, int id) {
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return gryn::test::Utf8(text);
}

// The states a sheet's page reads when it applies: check boxes, selections, texts, positions.
std::string StatesOf(HWND dialog) {
    // Tests compare this line as a whole or by its parts, so its order and blanks matter. The
    // first three digits are the check states of 20, 21 and 22, a list or combo without a
    // selection gives -1, and an empty name leaves two blanks before "track". The tab comes last
    // because one test reads the final five characters.
    return std::to_string(IsDlgButtonChecked(dialog, 20)) + std::to_string(IsDlgButtonChecked(dialog, 21)) +
           std::to_string(IsDlgButtonChecked(dialog, 22)) + " list " +
           std::to_string(SendDlgItemMessageW(dialog, 40, LB_GETCURSEL, 0, 0)) + " combo " +
           std::to_string(SendDlgItemMessageW(dialog, 42, CB_GETCURSEL, 0, 0)) + " edit " + Text(dialog, 30) +
           " name " + Text(dialog, 32) + " track " +
           std::to_string(SendDlgItemMessageW(dialog, 51, TBM_GETPOS, 0, 0)) + " tab " +
           std::to_string(SendDlgItemMessageW(dialog, 52, TCM_GETCURSEL, 0, 0));
}

// Inserts an item and returns its handle, which later serves as a parent, as a neighbour or in
// TVM_GETNEXTITEM. The cast drops const because the structure's text field is also used for
// reading texts back; an insertion only reads it.
HTREEITEM AddTreeItem(HWND tree, HTREEITEM parent, HTREEITEM after, const char16_t* text, LPARAM value) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.lParam = value;
    // The answer to TVM_INSERTITEMW is the new item's handle, carried as an LRESULT.
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Fills the lists, the tab and the tree, and logs what the controls tell it.
INT_PTR ControlsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // TRUE means the message was dealt with here and FALSE leaves it to the dialog's own handling.
    // The answer to a notification takes another way, through DWLP_MSGRESULT.
    switch (message) {
    case WM_INITDIALOG: {
        // "init" and "filled" bracket the filling, so any line between them is a notification that
        // the filling itself caused.
        heard.push_back("init");
        for (const char16_t* line : {u"One", u"Two", u"Three"}) {
            // List 40 is the plain one, 41 is owner-drawn and 71 is disabled; the same three lines
            // let the tests compare how each kind behaves.
            SendDlgItemMessageW(dialog, 40, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
            SendDlgItemMessageW(dialog, 41, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
            SendDlgItemMessageW(dialog, 71, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        }
        // A line whose text needs its quotes, backslash and tab escaped when shown.
        SendDlgItemMessageW(dialog, 71, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Size \"A\"\tC:\\"));
        // These lines stay in this order, so "A4" is 0, "Letter" 1 and "Legal" 2, the indexes the
        // combo tests count on.
        for (const char16_t* line : {u"A4", u"Letter", u"Legal"}) {
            SendDlgItemMessageW(dialog, 42, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        }
        if (valueLines) {
            // The owner-drawn combo keeps values in place of texts.
            SendDlgItemMessageW(dialog, 43, CB_ADDSTRING, 0, 7);
            SendDlgItemMessageW(dialog, 43, CB_ADDSTRING, 0, 9);
            SendDlgItemMessageW(dialog, 43, CB_SETCURSEL, 1, 0);
        }
        SendDlgItemMessageW(dialog, 42, CB_SETCURSEL, 0, 0);
        // The scroll bar takes its lowest position in wParam and its highest in lParam, here 0 to
        // 10.
        SendDlgItemMessageW(dialog, 50, SBM_SETRANGE, 0, 10);
        // 5000 is the upper bound that the range test runs into when it asks for 9000.
        SendDlgItemMessageW(dialog, 31, UDM_SETRANGE32, 0, 5000);
        // Setting the position writes "1" into the buddy, edit 30, which sends EN_CHANGE. That is
        // the one notification heard between "init" and "filled".
        SendDlgItemMessageW(dialog, 31, UDM_SETPOS32, 0, 1);
        for (const char16_t* tab : {u"First", u"Second"}) {
            // The members are mask, state, state mask, text, text size, image and value. Index 9
            // lies beyond the end on both rounds, so each tab is appended and "First" stays before
            // "Second".
            TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(tab), 0, 0, 0};
            SendDlgItemMessageW(dialog, 52, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
        }
        HWND tree = GetDlgItem(dialog, 53);
        // The values 1 and 2 have no meaning to the tree; a test reads the 1 back to see that an
        // item keeps its lParam.
        HTREEITEM top = AddTreeItem(tree, TVI_ROOT, TVI_LAST, u"Top", 1);
        AddTreeItem(tree, top, TVI_LAST, u"Child", 2);
        // Checks set this way send no WM_COMMAND. Portrait is the choice that a click on radio
        // button 22 later takes away, and box 26 starts in its third state so that the number of
        // clicks to each other state is known.
        CheckDlgButton(dialog, 21, BST_CHECKED);
        CheckDlgButton(dialog, 26, BST_INDETERMINATE);
        heard.push_back("filled");
        return FALSE;
    }
    case WM_COMMAND:
        // The low word is the control's ID and the high word its code: "command 22 0" is a
        // button's click, "command 30 768" is EN_CHANGE (0x300) from edit 30.
        heard.push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The states are read before EndDialog, while the controls are still there to ask. A
            // script that fails comes through here too, as IDCANCEL.
            endState = StatesOf(dialog);
            maybeAtEnd = IsDlgButtonChecked(dialog, 26);
            // The ID given here becomes the result of DialogBoxParamW, and so of Run.
            EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
    case WM_NOTIFY: {
        // Each notification structure begins with an NMHDR, so the code is read first and tells
        // which longer structure lParam points to.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        std::string line =
            "notify " + std::to_string(header->idFrom) + " " + std::to_string(static_cast<int>(header->code));
        // The action tells what caused the selection: 0 (TVC_UNKNOWN) for a message, 1
        // (TVC_BYMOUSE) for the script's act.
        if (header->code == TVN_SELCHANGEDW || header->code == TVN_SELCHANGINGW) {
            line += " action " + std::to_string(reinterpret_cast<const NMTREEVIEWW*>(lParam)->action);
        }
        if (header->code == LVN_ITEMCHANGED) {
            // uNewState holds the item's state bits after the change: 0 when it loses the
            // selection, 3 for LVIS_SELECTED with LVIS_FOCUSED.
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            line += " item " + std::to_string(change->iItem) + " state " + std::to_string(change->uNewState) +
                    " data " + std::to_string(change->lParam);
        }
        if (header->code == UDN_DELTAPOS) {
            // iPos is the position before the change and iDelta the proposed step: going from 12
            // to 7 is logged as "pos 12 delta -5".
            const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
            line += " pos " + std::to_string(change->iPos) + " delta " + std::to_string(change->iDelta);
        }
        heard.push_back(line);
        // These three codes ask before a change is made, and an answer of 1 refuses it. The other
        // codes report what has already happened, so they get 0 even when refuseChanges is set.
        const bool asks = header->code == TCN_SELCHANGING || header->code == TVN_SELCHANGINGW ||
                          header->code == UDN_DELTAPOS;
        // A dialog procedure's return value only says that the message was handled; the sender
        // gets its answer from DWLP_MSGRESULT. It is written on each notification, so a refusal
        // does not linger into the next one.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, asks && refuseChanges ? 1 : 0);
        return TRUE;
    }
    case WM_DESTROY:
        // The tree view, destroyed after the dialog, still tells of each item it deletes.
        heard.push_back("destroy");
        return FALSE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // lParam is the window of the bar that scrolled, the low word the scroll code and the high
        // word the position. The cast to short keeps a negative position negative. "hscroll 51 5
        // 30" is SB_THUMBTRACK from the track bar at 30.
        heard.push_back(std::string(message == WM_HSCROLL ? "hscroll " : "vscroll ") +
                        std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) + " " +
                        std::to_string(LOWORD(wParam)) + " " +
                        std::to_string(static_cast<short>(HIWORD(wParam))));
        return TRUE;
    case WM_MEASUREITEM: {
        // CtlType 2 is a list box and 3 a combo box. An itemID of -1 asks about the combo's field,
        // 0 about its lines, so "measure 43 3 -1" is the field of combo 43. The cast to int makes
        // the unsigned ID print as -1.
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        heard.push_back("measure " + std::to_string(measure->CtlID) + " " + std::to_string(measure->CtlType) +
                        " " + std::to_string(static_cast<int>(measure->itemID)));
        // The sender reads the height out of this structure after the call; the first test asks
        // the list and the combo for this 20 again.
        measure->itemHeight = 20;
        return TRUE;
    }
    case WM_DRAWITEM: {
        // Nothing is painted: the tests need only what was asked for. Type 4 is a button and 102 a
        // list view; itemState is a sum of ODS bits, and itemData is the value kept with the line.
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        heard.push_back("draw " + std::to_string(draw->CtlID) + " " + std::to_string(draw->CtlType) + " " +
                        std::to_string(static_cast<int>(draw->itemID)) + " " +
                        std::to_string(draw->itemState) + " data " + std::to_string(draw->itemData));
        return TRUE;
    }
    default:
        // Messages not taken here get the dialog's default handling.
        return FALSE;
    }
}

// Gives each test a clean log, the library holding the dialog templates and an owner window. A
// test then either calls Open, to send messages to a modeless dialog itself, or Run, to let a
// script work a modal one.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes before the log is cleared, so nothing heard during it is left for the
        // test.
        gryn::ui::ResetUi();
        heard.clear();
        refuseChanges = false;
        valueLines = false;
        endState.clear();
        const std::u16string folder = gryn::machine::DriverFolder();
        // The file is copied under its .so name but loaded below under a .DLL name, so each test
        // also relies on LoadLibraryW finding the one for the other. A failed ASSERT here ends the
        // setup and keeps the test's body from running.
        ASSERT_TRUE(machine_.CopyLibrary("GrynTestDialogs.so", folder));
        module_ = LoadLibraryW((folder + u"GrynTestDialogs.DLL").c_str());
        ASSERT_NE(module_, nullptr);
        owner_ = gryn::ui::CreateApplicationWindow(u"App");
    }
    void TearDown() override {
        // Dialogs that Open left standing were made from module_, so the UI is torn down before
        // the library is released.
        gryn::ui::ResetUi();
        FreeLibrary(module_);
    }
    // Makes template 110 modeless and drops what was heard while it was made and filled, so a
    // test's expected lines begin with its own acts. A test about the creation itself cannot use
    // this.
    HWND Open() {
        HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(110), owner_, &ControlsProcedure, 0);
        // An EXPECT and not an ASSERT, because gtest's fatal assertions return without a value and
        // do not compile in a function that returns one.
        EXPECT_NE(dialog, nullptr);
        heard.clear();
        return dialog;
    }
    // Sets the script first and then opens the dialog modally: DialogBoxParamW does not return
    // until the dialog has ended, so the script must already be waiting. The result is the ID
    // given to EndDialog.
    INT_PTR Run(const std::string& script) {
        gryn::ui::ScriptFailure error;
        EXPECT_TRUE(gryn::ui::SetUiScript(script, &error)) << error.line << ": " << error.message;
        // Unlike in Open, the log is cleared before the dialog is made, so it also holds the
        // measuring and filling lines. Tests skip those with HeardFrom or search for the line they
        // need.
        heard.clear();
        return DialogBoxParamW(module_, MAKEINTRESOURCEW(110), owner_, &ControlsProcedure, 0);
    }
    // The heard lines from the first that starts with the prefix on.
    static std::vector<std::string> HeardFrom(const std::string& prefix) {
        for (auto it = heard.begin(); it != heard.end(); ++it) {
            // Searching backwards from position 0 can match only at the start, so this is a
            // "starts with" test.
            if (it->rfind(prefix, 0) == 0) {
                return std::vector<std::string>(it, heard.end());
            }
        }
        // No match gives an empty list, which then fails the comparison with the expected lines.
        return {};
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it lasts for as long
    // as the library is loaded.
    TempMachine machine_;
    HMODULE module_ = nullptr;
    HWND owner_ = nullptr;
};

// Gives the name the class was registered with, whatever case the creator wrote it in.
std::string ClassName(HWND hwnd) {
    WCHAR name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return gryn::test::Utf8(name);
}

// These texts use the same cast to int as ControlsProcedure. The codes are large unsigned numbers
// that print as negative ones, so without the same cast here the lines would not match.
const std::string kNotifyTabChanging = std::to_string(static_cast<int>(TCN_SELCHANGING));
const std::string kNotifyTabChange = std::to_string(static_cast<int>(TCN_SELCHANGE));
const std::string kTreeChanging = std::to_string(static_cast<int>(TVN_SELCHANGINGW));
const std::string kTreeChanged = std::to_string(static_cast<int>(TVN_SELCHANGEDW));
const std::string kTreeDeleted = std::to_string(static_cast<int>(TVN_DELETEITEMW));
const std::string kDeltaPos = std::to_string(static_cast<int>(UDN_DELTAPOS));

TEST_F(ControlsTest, TemplateItemsAreMadeOfTheirClassesAndOwnerDrawnListsMeasureFirst) {
    heard.clear();
    // The dialog is made here and not through Open, which would clear the very lines this test
    // compares.
    HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(110), owner_, &ControlsProcedure, 0);
    ASSERT_NE(dialog, nullptr);
    // One control of each class in the template; the names are compared with the case they were
    // registered in.
    const struct {
        int id;
        const char* className;
    } cases[] = {{20, "Button"},        {30, "Edit"},      {31, "msctls_updown32"},   {40, "ListBox"},
                 {42, "ComboBox"},      {50, "ScrollBar"}, {51, "msctls_trackbar32"}, {52, "SysTabControl32"},
                 {53, "SysTreeView32"}, {61, "Static"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ClassName(GetDlgItem(dialog, c.id)), c.className) << c.id;
    }
    // The owner-drawn list asks for its lines' height, the combo for its field's and its lines',
    // as they are made: before WM_INITDIALOG.
    EXPECT_EQ(heard, (std::vector<std::string>{"measure 41 2 0", "measure 43 3 -1", "measure 43 3 0", "init",
                                               "command 30 768", "filled"}))
        << "the up-down's first position shows in its buddy, which tells EN_CHANGE";
    EXPECT_EQ(SendDlgItemMessageW(dialog, 41, LB_GETITEMHEIGHT, 0, 0), 20);
    // Index -1 asks for the height of the combo's field, the counterpart of the -1 in its
    // WM_MEASUREITEM.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 43, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
    EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, 31, UDM_GETBUDDY, 0, 0)),
              GetDlgItem(dialog, 30))
        << "UDS_AUTOBUDDY: the control made before it";

    // A template with a class that no one registered makes no dialog.
    EXPECT_EQ(CreateDialogParamW(module_, MAKEINTRESOURCEW(111), owner_, &ControlsProcedure, 0), nullptr);
    // The classes make controls through CreateWindowExW too, with any case of their names.
    HWND made =
        CreateWindowExW(0, u"sysTREEview32", u"", WS_CHILD, 0, 0, 1, 1, dialog, nullptr, nullptr, nullptr);
    EXPECT_EQ(ClassName(made), "SysTreeView32");
}

TEST_F(ControlsTest, ButtonsKeepTheChecksTheirKindsHave) {
    // The rows run in order on one dialog and build on each other. Radio button 22 is checked
    // before it is given 7, so its unchecked result shows that the unknown value really cleared
    // it.
    HWND dialog = Open();
    // BM_SETCHECK: push buttons and group boxes have no check, two-state boxes no third state.
    const struct {
        int id;
        UINT set;
        UINT expected;
    } checks[] = {{1, BST_CHECKED, BST_UNCHECKED},        {19, BST_CHECKED, BST_UNCHECKED},
                  {20, BST_INDETERMINATE, BST_UNCHECKED}, {20, BST_CHECKED, BST_CHECKED},
                  {22, BST_CHECKED, BST_CHECKED},         {22, 7, BST_UNCHECKED}};
    for (const auto& c : checks) {
        CheckDlgButton(dialog, c.id, c.set);
        EXPECT_EQ(IsDlgButtonChecked(dialog, c.id), c.expected) << c.id << " set " << c.set;
    }
    // An auto radio button's click unchecks the others of its group only; a group box takes no click.
    CheckDlgButton(dialog, 21, BST_CHECKED);
    // Box 24 lies past the end of the group. With both 21 and 24 checked beforehand, the click can
    // show that it clears the one and leaves the other.
    CheckDlgButton(dialog, 24, BST_CHECKED);
    heard.clear();
    // BM_CLICK acts as the user's click and so sends a command, unlike CheckDlgButton above. The
    // single line heard also shows that unchecking 21 is not told.
    SendDlgItemMessageW(dialog, 22, BM_CLICK, 0, 0);
    SendDlgItemMessageW(dialog, 19, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 21), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 22), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 24), BST_CHECKED) << "the next group is not touched";
    EXPECT_EQ(heard, (std::vector<std::string>{"command 22 0"}));

    // Owner drawn: the button asks its parent to draw it, with its state.
    heard.clear();
    // Both buttons get WM_PAINT, but only the owner-drawn 25 passes it on to the parent. In "draw
    // 25 4 0 0 data 0" the 4 is ODT_BUTTON, followed by item 0 and no state bits.
    SendDlgItemMessageW(dialog, 25, WM_PAINT, 0, 0);
    SendDlgItemMessageW(dialog, 20, WM_PAINT, 0, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"draw 25 4 0 0 data 0"}));
    EnableWindow(GetDlgItem(dialog, 25), FALSE);
    // Cleared after disabling, so a repaint that the disabling may cause is not counted with the
    // one asked for below.
    heard.clear();
    SendDlgItemMessageW(dialog, 25, WM_PAINT, 0, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"draw 25 4 0 4 data 0"})) << "ODS_DISABLED";
}

TEST_F(ControlsTest, StaticsKeepTheirPictureHandles) {
    HWND dialog = Open();
    // Made-up handle values: the test compares them and has no picture behind them.
    auto* icon = reinterpret_cast<HANDLE>(0x1234);
    auto* other = reinterpret_cast<HANDLE>(0x5678);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 60, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 60, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(other)),
              reinterpret_cast<LRESULT>(icon))
        << "the handle it replaces goes back";
    // Read again before the bitmap is tried, to show that the second handle took the first one's
    // place.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 60, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(other));
    EXPECT_EQ(SendDlgItemMessageW(dialog, 60, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(icon)), 0)
        << "an SS_ICON static takes no bitmap";
    EXPECT_EQ(SendDlgItemMessageW(dialog, 61, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
    // A first picture also answers 0 when it is accepted, so the 0 above proves nothing alone.
    // This second question shows that nothing was kept.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 61, STM_GETIMAGE, IMAGE_ICON, 0), 0)
        << "a text static has no picture";
    EXPECT_EQ(Text(dialog, 61), "Label");
}

TEST_F(ControlsTest, EditsTellChangesAndRefuseWhatTheirStyleRefuses) {
    HWND dialog = Open();
    HWND number = GetDlgItem(dialog, 30);
    HWND name = GetDlgItem(dialog, 32);

    // Set text tells EN_CHANGE as typing does; the limit is the user's only.
    SendMessageW(name, EM_LIMITTEXT, 3, 0);
    // The limit is 3, yet all six characters of "longer" go in: EM_LIMITTEXT holds back typing,
    // not WM_SETTEXT.
    EXPECT_TRUE(SetWindowTextW(name, u"longer"));
    EXPECT_EQ(SendMessageW(name, WM_GETTEXTLENGTH, 0, 0), 6);
    // Room for four means three characters and a terminator, so "longer" is copied as "lon" and
    // the answer counts 3.
    WCHAR buffer[4] = {};
    EXPECT_EQ(SendMessageW(name, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(gryn::test::Utf8(buffer), "lon");
    EXPECT_EQ(heard, (std::vector<std::string>{"command 32 768"}));

    // Typed keys: ES_NUMBER refuses letters, the limit refuses a fourth character (EN_MAXTEXT),
    // a backspace deletes the character before the caret.
    const struct {
        // Each row starts from the text the row before it left in the same control, so the rows
        // cannot be reordered freely.
        HWND control;
        LPARAM selectTo; // the selection from 0 before the keys
        const char16_t* keys;
        const char* text;
        std::vector<std::string> heard;
    } typing[] = {
        {number, -1, u"4a2", "42", {"command 30 768", "command 30 768"}},
        {name, -1, u"xyzw", "xyz", {"command 32 768", "command 32 768", "command 32 768", "command 32 1281"}},
        {name, 0, u"\b", "xyz", {}},
        {name, -1, u"\b", "", {"command 32 768"}},
    };
    // Edit 30 holds "1", all selected: 4 replaces it, a is refused, 2 follows, so two changes are
    // told. In the name, x replaces "longer", y and z fill the limit and w brings 1281
    // (EN_MAXTEXT). With the caret at 0 a backspace has nothing to delete; with everything
    // selected it removes the whole text as one change.
    for (const auto& c : typing) {
        SendMessageW(c.control, EM_SETSEL, 0, c.selectTo);
        heard.clear();
        for (const char16_t* key = c.keys; *key; ++key) {
            SendMessageW(c.control, WM_CHAR, *key, 0);
        }
        EXPECT_EQ(Text(dialog, GetDlgCtrlID(c.control)), c.text);
        EXPECT_EQ(heard, c.heard) << c.text;
    }
    // The selection: -1 runs to the end; a start of -1 leaves none.
    SetWindowTextW(name, u"abcdef");
    // Both start at 9, a value the answer cannot hold, so a bound that was not written would show.
    DWORD start = 9;
    DWORD end = 9;
    SendMessageW(name, EM_SETSEL, 2, -1);
    SendMessageW(name, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 6u);
    // The text is longer than the limit of 3, but the selected "cdef" goes first: "ab" and Z make
    // exactly three characters, so the key is accepted.
    SendMessageW(name, WM_CHAR, u'Z', 0);
    EXPECT_EQ(Text(dialog, 32), "abZ") << "typing replaces the selection";
    EXPECT_EQ(SendMessageW(name, EM_GETLIMITTEXT, 0, 0), 3);
    // A limit of 0 stands for the largest one, which reads back as 0x7FFFFFFE.
    SendMessageW(name, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageW(name, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);

    // Focus: EN_SETFOCUS to the one that gets it, EN_KILLFOCUS from the one that loses it.
    SetFocus(nullptr);
    // The focus was taken away first, so the log starts with nobody holding it. Then 30 gains it
    // (256), and on the move 30 loses it (512) before 32 gains it.
    heard.clear();
    SetFocus(number);
    SetFocus(name);
    EXPECT_EQ(heard, (std::vector<std::string>{"command 30 256", "command 30 512", "command 32 256"}));
}

TEST_F(ControlsTest, ListBoxLinesAndTheUsersChoiceOnly) {
    HWND dialog = Open();
    HWND list = GetDlgItem(dialog, 40);
    // Hands the text over as lParam; a null text becomes 0 for messages that take none.
    const auto send = [list](UINT message, WPARAM w, const char16_t* text) {
        return SendMessageW(list, message, w, reinterpret_cast<LPARAM>(text));
    };
    // The lines "One", "Two", "Three" of WM_INITDIALOG, then each message in turn.
    const struct {
        // The steps share one list, so their order matters. "Half" at 1 and -1 for the end give
        // One, Half, Two, Three, Last. An exact search ignores case but not length, so "Tw" finds
        // nothing. It begins after the given line and wraps round: from 2, "one" is found at 0.
        UINT message;
        WPARAM w;
        const char16_t* text;
        LRESULT answer;
    } steps[] = {
        {LB_GETCOUNT, 0, nullptr, 3},
        {LB_INSERTSTRING, 1, u"Half", 1},
        {LB_INSERTSTRING, static_cast<WPARAM>(-1), u"Last", 4},
        {LB_INSERTSTRING, 9, u"Beyond", LB_ERR},
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"two", 2},
        {LB_FINDSTRINGEXACT, 2, u"one", 0},
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"Tw", LB_ERR},
        {LB_GETTEXTLEN, 3, nullptr, 5},
        {LB_GETTEXTLEN, 5, nullptr, LB_ERR},
        {LB_SETCURSEL, 3, nullptr, 3},
        {LB_DELETESTRING, 1, nullptr, 4},
        {LB_GETCURSEL, 0, nullptr, 2},
        {LB_DELETESTRING, 2, nullptr, 3},
        {LB_GETCURSEL, 0, nullptr, LB_ERR},
        {LB_SETCURSEL, 7, nullptr, LB_ERR},
        {LB_DELETESTRING, 3, nullptr, LB_ERR},
        {LB_SETCURSEL, static_cast<WPARAM>(-1), nullptr, LB_ERR},
        {LB_GETITEMDATA, 9, nullptr, LB_ERR},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(send(s.message, s.w, s.text), s.answer) << std::hex << s.message << " " << std::dec << s.w;
    }
    EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 1, 77), TRUE);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 77);
    WCHAR text[16] = {};
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_EQ(gryn::test::Utf8(text), "Two");
    EXPECT_TRUE(heard.empty()) << "LB_SETCURSEL tells nobody";

    // An owner-drawn list draws each line it shows through its parent, the selected one
    // selected (lines made short enough for the three to show in the list's 19 pixels).
    SendDlgItemMessageW(dialog, 41, LB_SETITEMHEIGHT, 0, 5);
    SendDlgItemMessageW(dialog, 41, LB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(dialog, 41, LB_SETITEMDATA, 2, 9);
    SendDlgItemMessageW(dialog, 41, WM_PAINT, 0, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"draw 41 2 0 0 data 0", "draw 41 2 1 1 data 0",
                                               "draw 41 2 2 0 data 9"}));

    // A sorted list places a line by its text; reset empties it.
    HWND sorted = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | LBS_SORT, 0, 0, 1, 1, dialog,
                                  reinterpret_cast<HMENU>(90), nullptr, nullptr);
    // Sorting ignores case: b, C, a becomes a, b, C, so the search below finds "c" at 2. By
    // character code, C would stand first.
    for (const char16_t* line : {u"b", u"C", u"a"}) {
        SendMessageW(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    EXPECT_EQ(
        SendMessageW(sorted, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"c")), 2);
    SendMessageW(sorted, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(sorted, LB_GETCOUNT, 0, 0), 0);
}

// The mouse on a list: a press selects the line under it (told once, when it changes), a double
// click selects and tells the double click; past the lines nothing is chosen.
TEST_F(ControlsTest, ListBoxLinesAreChosenWithTheMouse) {
    HWND dialog = Open();
    HWND list = GetDlgItem(dialog, 40);
    // Lines short enough for the three to show in the list's 20 pixels.
    SendMessageW(list, LB_SETITEMHEIGHT, 0, 5);
    RECT line{};
    ASSERT_EQ(SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&line)), TRUE);
    EXPECT_EQ(line.bottom - line.top, 5);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&line)), LB_ERR);
    ASSERT_EQ(SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&line)), TRUE);
    const auto at = [&line](int row) {
        return MAKELPARAM(static_cast<WORD>(line.left + 3),
                          static_cast<WORD>(line.top + (row - 1) * (line.bottom - line.top) + 1));
    };
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at(1));
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at(1));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    // The double click changes the selection first and then tells itself, so LBN_SELCHANGE (1)
    // comes before LBN_DBLCLK (2).
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at(2));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at(3));
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at(3));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2) << "past the lines";
    // Starting at the first choice leaves out what the press may tell before it, such as the list
    // gaining the focus.
    EXPECT_EQ(HeardFrom("command 40 1"),
              (std::vector<std::string>{"command 40 1", "command 40 1", "command 40 2"}));
}

// A list scrolled to a line shows and hits the lines from there; a line that is not there is
// refused, and emptying the list takes it back to the top.
TEST_F(ControlsTest, AScrolledListBoxShowsAndHitsTheLinesFromItsTop) {
    HWND dialog = Open();
    HWND drawn = GetDlgItem(dialog, 41);
    SendMessageW(drawn, LB_SETITEMHEIGHT, 0, 5);
    // Index 3 is one past the last line, and the refused message leaves the top at 0.
    EXPECT_EQ(SendMessageW(drawn, LB_SETTOPINDEX, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(drawn, LB_GETTOPINDEX, 0, 0), 0);
    // The answer 0 is success here, not the new top, which the next line reads.
    ASSERT_EQ(SendMessageW(drawn, LB_SETTOPINDEX, 1, 0), 0);
    EXPECT_EQ(SendMessageW(drawn, LB_GETTOPINDEX, 0, 0), 1);
    heard.clear();
    SendMessageW(drawn, WM_PAINT, 0, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"draw 41 2 1 0 data 0", "draw 41 2 2 0 data 0"}));

    HWND list = GetDlgItem(dialog, 40);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, 5);
    ASSERT_EQ(SendMessageW(list, LB_SETTOPINDEX, 2, 0), 0);
    RECT line{};
    ASSERT_EQ(SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&line)), TRUE);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(static_cast<WORD>(line.left + 3), static_cast<WORD>(line.top + 1)));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2) << "the first line shown is line 2";
    SendMessageW(list, LB_DELETESTRING, 2, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1) << "the top follows a deleted last line";
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
}

// The script's double click and right click reach the control at the point.
TEST_F(ControlsTest, ScriptDoubleClicksAndRightClicksAtAPoint) {
    // The double click names a point, X 5 and Y 3 of the control; the right click leaves it out.
    // Both forms must be accepted.
    ASSERT_EQ(Run("dclick 40 5 3\nrclick 40\nok\n"), IDOK);
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0) << gryn::ui::UiScriptFailure().message;
    // LBN_DBLCLK from list 40 shows that the double click arrived.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "command 40 2"), heard.end());
    gryn::ui::ScriptFailure error;
    // One coordinate without the other is refused when the script is read, before any dialog is
    // opened.
    EXPECT_FALSE(gryn::ui::SetUiScript("rclick 40 5\n", &error));
    EXPECT_EQ(error.message, "rclick needs X and Y of the control's client area, or nothing");
}

TEST_F(ControlsTest, ComboBoxShowsItsSelectedLineAndTellsTheUsersChoiceOnly) {
    HWND dialog = Open();
    HWND combo = GetDlgItem(dialog, 42);
    EXPECT_EQ(Text(dialog, 42), "A4");
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(Text(dialog, 42), "Legal");
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "a bad line clears the selection";
    EXPECT_EQ(Text(dialog, 42), "");
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(
        SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"LETTER")),
        1);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 1, 0x7001), TRUE);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 0x7001);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 3, 0), CB_ERR);
    WCHAR text[16] = {};
    // Answers the length of "Letter", 6, without its terminator.
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 6);
    EXPECT_EQ(gryn::test::Utf8(text), "Letter");
    // CB_DELETESTRING answers the number of lines left.
    EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 2, 0), 2);
    EXPECT_EQ(Text(dialog, 42), "") << "its selected line is gone";
    EXPECT_TRUE(heard.empty()) << "CB_SETCURSEL tells nobody";

    // An owner-drawn combo without CBS_HASSTRINGS keeps the caller's values and draws its field.
    HWND drawn = GetDlgItem(dialog, 43);
    EXPECT_EQ(SendMessageW(drawn, CB_ADDSTRING, 0, 0x1111), 0);
    EXPECT_EQ(SendMessageW(drawn, CB_ADDSTRING, 0, 0x2222), 1);
    EXPECT_EQ(SendMessageW(drawn, CB_GETITEMDATA, 1, 0), 0x2222);
    SendMessageW(drawn, CB_SETCURSEL, 1, 0);
    SendMessageW(drawn, WM_PAINT, 0, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"draw 43 3 1 4097 data 8738"}))
        << "ODS_COMBOBOXEDIT | ODS_SELECTED, the line's value";
}

TEST_F(ControlsTest, RangesOfScrollBarTrackBarAndUpDown) {
    HWND dialog = Open();
    HWND bar = GetDlgItem(dialog, 50);
    // The position was 0 and the new range pulls it up to 10, which is why the next message
    // answers 10. The 50 it asks for is held at 20.
    SendMessageW(bar, SBM_SETRANGE, 10, 20);
    EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 50, TRUE), 10) << "the previous position";
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 20) << "within the range";

    HWND track = GetDlgItem(dialog, 51);
    EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMAX, 0, 0), 100) << "0 to 100 when made";
    // For the track bar wParam says whether to redraw and lParam carries the value, the other way
    // round from the scroll bar's SBM_SETPOS.
    SendMessageW(track, TBM_SETPOS, TRUE, 70);
    SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(5, 50));
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 50) << "a new range pulls the thumb in";
    // The new lower bound, 60, is above the old upper bound of 50 until the next message raises
    // that to 80. The thumb ends at 60, and the tick spacing does not move it.
    SendMessageW(track, TBM_SETRANGEMIN, TRUE, 60);
    SendMessageW(track, TBM_SETRANGEMAX, TRUE, 80);
    SendMessageW(track, TBM_SETTICFREQ, 10, 0);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 60);

    // The up-down: its buddy's text follows (with thousands separated), and is read back.
    HWND spin = GetDlgItem(dialog, 31);
    HWND buddy = GetDlgItem(dialog, 30);
    EXPECT_EQ(Text(dialog, 30), "1");
    // UDM_SETPOS32 answers the position before it, first the 1 from WM_INITDIALOG and then 1234.
    // The 9000 asked for next is held at 5000.
    EXPECT_EQ(SendMessageW(spin, UDM_SETPOS32, 0, 1234), 1);
    EXPECT_EQ(Text(dialog, 30), "1,234");
    EXPECT_EQ(SendMessageW(spin, UDM_SETPOS32, 0, 9000), 1234);
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 5000) << "within the range";
    // Starts as TRUE so that the successful read has to clear it.
    BOOL error = TRUE;
    SetWindowTextW(buddy, u"77");
    // The buddy's text counts, not the last position set: 77 comes back although the up-down stood
    // at 5000. When the text is "x", the last good position, 77, is answered with the error flag
    // set.
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 77);
    EXPECT_FALSE(error);
    SetWindowTextW(buddy, u"x");
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 77);
    EXPECT_TRUE(error) << "the buddy's text is no number";
    int low = 0;
    int high = 0;
    SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 5000);
    HWND fresh =
        CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD, 0, 0, 1, 1, dialog, nullptr, nullptr, nullptr);
    SendMessageW(fresh, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 100) << "made as 100 down to 0";
    EXPECT_EQ(high, 0);
    // UDM_SETBUDDY answers the buddy it replaces, and this control was made without one.
    EXPECT_EQ(SendMessageW(fresh, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(fresh, UDM_GETBUDDY, 0, 0)), buddy);
}

TEST_F(ControlsTest, TabsAndTreeItems) {
    HWND dialog = Open();
    HWND tabs = GetDlgItem(dialog, 52);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0) << "the first tab inserted is shown";
    // TCM_SETCURSEL answers the tab shown before, 0; the index 2, one past the end, gets -1.
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 2, 0), -1);
    WCHAR text[16] = {};
    // For reading, the text member points at a buffer of 16 characters that the control fills.
    TCITEMW item{TCIF_TEXT, 0, 0, text, 16, 0, 0};
    EXPECT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(gryn::test::Utf8(text), "Second") << "inserted beyond the end: at the end";

    HWND tree = GetDlgItem(dialog, 53);
    // The relation goes in wParam and the item it starts from in lParam. The root and the
    // selection need no starting item, so they are asked for with null.
    const auto next = [tree](WPARAM relation, HTREEITEM from) {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
    };
    HTREEITEM top = next(TVGN_ROOT, nullptr);
    HTREEITEM child = next(TVGN_CHILD, top);
    // TVI_FIRST puts an item before its siblings. The roots become First, Top, and under Top come
    // Before child, Child; the questions below walk these links in both directions and off each
    // end.
    HTREEITEM first = AddTreeItem(tree, TVI_ROOT, TVI_FIRST, u"First", 3);
    HTREEITEM second = AddTreeItem(tree, top, TVI_FIRST, u"Before child", 4);
    EXPECT_EQ(next(TVGN_ROOT, nullptr), first);
    EXPECT_EQ(next(TVGN_NEXT, first), top);
    EXPECT_EQ(next(TVGN_CHILD, top), second);
    EXPECT_EQ(next(TVGN_NEXT, second), child);
    EXPECT_EQ(next(TVGN_PARENT, child), top);
    EXPECT_EQ(next(TVGN_PARENT, top), nullptr);
    EXPECT_EQ(next(TVGN_NEXT, child), nullptr);

    // The item's text, value and state, read and set.
    TVITEMW read{};
    // The mask names the members to fill; the text also needs its buffer and size.
    read.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    read.hItem = top;
    read.pszText = text;
    read.cchTextMax = 16;
    // Expanded first, so that TVIS_EXPANDED has something to show in the state read below.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top));
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(gryn::test::Utf8(text), "Top");
    EXPECT_EQ(read.lParam, 1);
    EXPECT_EQ(read.state & TVIS_EXPANDED, TVIS_EXPANDED);
    // Top has two children at this point, so the 1 says that there are some, not how many.
    EXPECT_EQ(read.cChildren, 1);
    TVITEMW change{};
    change.mask = TVIF_TEXT | TVIF_PARAM;
    // Only the text and the value are named in the mask; both are read back through the same
    // buffer below.
    change.hItem = child;
    change.pszText = const_cast<LPWSTR>(u"Renamed");
    change.lParam = 8;
    ASSERT_TRUE(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)));
    read.hItem = child;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(gryn::test::Utf8(text), "Renamed");
    EXPECT_EQ(read.lParam, 8);

    // A selection by message is told too (action TVC_UNKNOWN), and may be refused.
    heard.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child)));
    EXPECT_EQ(next(TVGN_CARET, nullptr), child);
    // From here the parent answers 1. The refused selection is asked about but not reported as
    // changed, so three lines are heard for two attempts, and the selection stays on the child.
    refuseChanges = true;
    EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first)));
    EXPECT_EQ(next(TVGN_CARET, nullptr), child);
    EXPECT_EQ(heard, (std::vector<std::string>{"notify 53 " + kTreeChanging + " action 0",
                                               "notify 53 " + kTreeChanged + " action 0",
                                               "notify 53 " + kTreeChanging + " action 0"}));

    // Deleting an item takes the items under it and the selection; each is told.
    heard.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top)));
    // Top, Before child and Child make three deletions, and the exact count leaves no room for
    // selection notices. The selection goes even though refuseChanges is still set.
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(next(TVGN_CARET, nullptr), nullptr);
    EXPECT_EQ(next(TVGN_NEXT, first), nullptr);
    // The child went with its parent, so its old handle must be refused; `read` still holds the
    // same handle for the next line.
    EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child)));
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read))) << "a deleted item";
}

// A report list view: titled columns of their widths, items with a text and a value, one selection
// that moves with a click (the item that loses it told first) and owner-drawn items drawn by the
// parent with their values.
TEST_F(ControlsTest, ListViewItemsAreSelectedOneAtATimeAndDrawnByTheParent) {
    HWND dialog = Open();
    // The template has a control 60 of its own, so the test keeps this window's handle and does
    // not look it up by ID. The ID still marks the list's lines in the log.
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED, 0, 0,
                                200, 100, dialog, reinterpret_cast<HMENU>(60), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 70;
    column.pszText = const_cast<LPWSTR>(u"Tray");
    // Column index 5 lies beyond the end, so the first column becomes 0.
    EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 5, reinterpret_cast<LPARAM>(&column)), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 70);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 0) << "no such column";

    const auto insert = [list](int at, const char16_t* text, LPARAM value, bool selected) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = at;
        item.pszText = const_cast<LPWSTR>(text);
        item.lParam = value;
        // The state mask names the bits that `state` speaks for, so an unselected item is given a
        // clear bit and not an unknown one.
        item.stateMask = LVIS_SELECTED;
        item.state = selected ? LVIS_SELECTED : 0;
        return SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    };
    EXPECT_EQ(insert(0, u"Tray 1", 2, false), 0);
    EXPECT_EQ(insert(9, u"Tray 2", 3, true), 1) << "beyond the end: at the end";
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    // Starting at -1 includes item 0 in the search.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    WCHAR text[16] = {};
    LVITEMW read{};
    read.mask = LVIF_TEXT | LVIF_PARAM;
    read.iItem = 0;
    read.pszText = text;
    read.cchTextMax = 16;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(gryn::test::Utf8(text), "Tray 1");
    EXPECT_EQ(read.lParam, 2);
    // Two items have indexes 0 and 1, so 2 is one past the end.
    read.iItem = 2;
    EXPECT_FALSE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));

    // A click on the first item moves the selection to it.
    heard.clear();
    RECT first{};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(static_cast<WORD>(first.left + 3), static_cast<WORD>(first.top + 3)));
    const std::string changed = "notify 60 " + std::to_string(static_cast<int>(LVN_ITEMCHANGED));
    // Item 1 held the selection and is told first, with state 0 and its value 3. Item 0 follows
    // with state 3, selected and focused, and its value 2.
    EXPECT_EQ(HeardFrom("notify 60"), (std::vector<std::string>{changed + " item 1 state 0 data 3",
                                                                changed + " item 0 state 3 data 2"}));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);

    // Drawn with the focus the click gave the list, the selected item marked.
    heard.clear();
    // Marks the whole list for painting, and UpdateWindow then paints at once, so the draw lines
    // are there when the log is compared.
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    // 102 is ODT_LISTVIEW. The states are sums of ODS bits: 17 is ODS_SELECTED (1) with ODS_FOCUS
    // (16), and 16 is the focus bit alone.
    EXPECT_EQ(HeardFrom("draw 60"),
              (std::vector<std::string>{"draw 60 102 0 17 data 2", "draw 60 102 1 16 data 3"}));

    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
    DestroyWindow(dialog);
}

// The script's acts: each as the user does it, with the notifications a user's act makes.
TEST_F(ControlsTest, ScriptActsOnControlsAsTheUserDoes) {
    // Some steps ask for what is already so: the second "check 20 on" and "select 40 Two" after
    // "two" must make no click and no second choice. The others build on each other: typing 1x2
    // leaves "12" in edit 30, which the up-down then reads as its position.
    const INT_PTR result = Run("check 20 on\n"
                               "check 22 on\n"
                               "check 20 on\n"
                               "select 40 two\n"
                               "select 40 Two\n"
                               "select 42 Letter\n"
                               "type 30 1x2\n"
                               "type 32 Draft copy \n"
                               "select 51 30\n"
                               "select 52 Second\n"
                               "select 53 Child\n"
                               "select 31 7\n"
                               "select 50 4\n"
                               "show 20\n"
                               "show 42\n"
                               "show 70\n"
                               "show 71\n"
                               "ok\n");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0) << gryn::ui::UiScriptFailure().message;
    // 101 is box 20 checked, radio button 21 cleared by 22, and 22 checked. Edit 30 shows the 7
    // from the up-down and not the typed 12, and the blank after "Draft copy" was not typed.
    EXPECT_EQ(endState, "101 list 1 combo 1 edit 7 name Draft copy track 30 tab 1");
    // Each text key makes its own EN_CHANGE, so the ten characters of "Draft copy" give ten lines.
    // The track bar and scroll bar tell a drag as SB_THUMBTRACK (5), SB_THUMBPOSITION (4) and
    // SB_ENDSCROLL (8). The up-down asks with UDN_DELTAPOS, changes its buddy's text, and then
    // tells 4 and 8.
    const std::vector<std::string> expected = {"command 20 0", // check 20 on: one click
                                               "command 22 0", // the other radio button
                                               "command 40 4",
                                               "command 40 1", // the list: focus, then the user's choice
                                               "command 40 5",
                                               "command 42 3", // the list loses the focus to the combo
                                               "command 42 1", // the combo's choice
                                               "command 42 4",
                                               "command 30 256", // the edit gets the focus
                                               "command 30 768",
                                               "command 30 768", // 1 over the selection, x refused, 2
                                               "command 30 512",
                                               "command 32 256", // to the name
                                               "command 32 768",
                                               "command 32 768",
                                               "command 32 768",
                                               "command 32 768",
                                               "command 32 768",
                                               "command 32 768",
                                               "command 32 768",
                                               "command 32 768",
                                               "command 32 768",
                                               "command 32 768",
                                               "command 32 512", // leaves for the track bar
                                               "hscroll 51 5 30",
                                               "hscroll 51 4 30",
                                               "hscroll 51 8 0",
                                               "notify 52 " + kNotifyTabChanging,
                                               "notify 52 " + kNotifyTabChange,
                                               "notify 53 " + kTreeChanging + " action 1",
                                               "notify 53 " + kTreeChanged + " action 1",
                                               "notify 31 " + kDeltaPos +
                                                   " pos 12 delta -5", // the buddy's "12" read first
                                               "command 30 768",       // the buddy shows 7
                                               "vscroll 31 4 7",
                                               "vscroll 31 8 7",
                                               "hscroll 50 5 4",
                                               "hscroll 50 4 4",
                                               "hscroll 50 8 0",
                                               "command 1 0",
                                               "destroy",
                                               "notify 53 " + kTreeDeleted,
                                               "notify 53 " + kTreeDeleted};
    // Starts at the first act, so the lines from making and filling the dialog are left out.
    EXPECT_EQ(HeardFrom("command 20"), expected);
    EXPECT_EQ(
        gryn::ui::UiScriptShown(),
        (std::vector<std::string>{
            R"(20: Button "Duplex" checked)",
            R"(42: ComboBox selected "Letter" lines ["A4", "Letter", "Legal"])",
            R"(70: Edit "hidden" hidden)",
            R"(71: ListBox selected none lines ["One", "Two", "Three", "Size \"A\"\tC:\\"] disabled)"}));
}

// `show` prints each control's value, state and lines in one stable form a class: as the user
// sees them, a password as its stars.
TEST_F(ControlsTest, ShowPrintsTheValueStateAndLinesOfEveryClass) {
    std::string script;
    // These are shown before any act, so the lines give the state the template and WM_INITDIALOG
    // left.
    for (int id :
         {1, 19, 20, 21, 24, 25, 26, 30, 31, 32, 40, 41, 42, 43, 50, 51, 52, 53, 60, 61, 70, 71, 72}) {
        script += "show " + std::to_string(id) + "\n";
    }
    // The list and the tree are shown again after a choice, since their first lines can only say
    // "selected none".
    script += "select 40 Two\nselect 53 Child\nshow 40\nshow 53\nok\n";
    // Set before Run, so that combo 43 has the values 7 and 9 to show in place of texts.
    valueLines = true;
    EXPECT_EQ(Run(script), IDOK);
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0) << gryn::ui::UiScriptFailure().message;
    const std::vector<std::string> expected = {
        R"(1: Button "OK")",
        R"(19: Button "Orientation")",
        R"(20: Button "Duplex" unchecked)",
        R"(21: Button "Portrait" checked)",
        R"(24: Button "Other group" unchecked)",
        R"(25: Button "Drawn")",
        R"(26: Button "Maybe" indeterminate)",
        R"(30: Edit "1")",
        R"(31: msctls_updown32 position 1 of 0..5000)",
        R"(32: Edit "name")",
        R"(40: ListBox selected none lines ["One", "Two", "Three"])",
        R"(41: ListBox selected none lines ["One" data 0, "Two" data 0, "Three" data 0])",
        R"(42: ComboBox selected "A4" lines ["A4", "Letter", "Legal"])",
        R"(43: ComboBox selected data 9 lines [data 7, data 9])",
        R"(50: ScrollBar position 0 of 0..10)",
        R"(51: msctls_trackbar32 position 0 of 0..100)",
        R"(52: SysTabControl32 selected "First" tabs ["First", "Second"])",
        R"(53: SysTreeView32 selected none)",
        R"(60: Static "")",
        R"(61: Static "Label")",
        R"(70: Edit "hidden" hidden)",
        R"(71: ListBox selected none lines ["One", "Two", "Three", "Size \"A\"\tC:\\"] disabled)",
        R"(72: Edit "******" read-only)",
        R"(40: ListBox selected "Two" lines ["One", "Two", "Three"])",
        R"(53: SysTreeView32 selected "Child")"};
    EXPECT_EQ(gryn::ui::UiScriptShown(), expected);
}

// The user clicks a three-state box until it shows what they want.
TEST_F(ControlsTest, CheckClicksAThreeStateBoxUntilItShowsTheState) {
    // Box 26 starts in its third state in each dialog. One click takes it to unchecked and a
    // second to checked, hence one click for off and two for on.
    const struct {
        const char* script;
        std::size_t clicks;
        UINT state;
    } cases[] = {{"check 26 off\nok\n", 1, BST_UNCHECKED}, {"check 26 on\nok\n", 2, BST_CHECKED}};
    for (const auto& c : cases) {
        // Each Run opens a new dialog, so the second case does not start from where the first left
        // the box.
        EXPECT_EQ(Run(c.script), IDOK);
        EXPECT_EQ(static_cast<std::size_t>(std::count(heard.begin(), heard.end(), "command 26 0")), c.clicks)
            << c.script;
        EXPECT_EQ(maybeAtEnd, c.state) << c.script;
    }
}

TEST_F(ControlsTest, RefusedChangesKeepTabAndSpinWhereTheyAre) {
    refuseChanges = true;
    EXPECT_EQ(Run("select 52 Second\nselect 31 9\nok\n"), IDOK);
    // A change the dialog refuses is not a failure of the script: the user could do the act, and
    // the script goes on to ok.
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0);
    EXPECT_EQ(endState.substr(endState.size() - 5), "tab 0");
    // The blank after the 1 keeps a longer number, such as 12, from passing as unchanged.
    EXPECT_NE(endState.find("edit 1 "), std::string::npos) << endState;
    // Each control asks once and nothing follows: no TCN_SELCHANGE, no EN_CHANGE from the buddy
    // and no scroll message. The delta of 8 is the way from 1 to the 9 asked for.
    EXPECT_EQ(HeardFrom("notify"),
              (std::vector<std::string>{"notify 52 " + kNotifyTabChanging,
                                        "notify 31 " + kDeltaPos + " pos 1 delta 8", "command 1 0", "destroy",
                                        "notify 53 " + kTreeDeleted, "notify 53 " + kTreeDeleted}));
}

// A step the user could not do fails the script at its line, and the dialog ends as Cancel.
TEST_F(ControlsTest, ScriptStepsOnControlsTheUserCannotReachFailAtTheirLine) {
    // The cases cover controls that are hidden, disabled, missing or of the wrong class, and
    // choices or positions that the control does not have. Each message names the statement and
    // the control's ID.
    const struct {
        const char* step;
        const char* message;
    } cases[] = {
        {"select 70 x", "select: control 70 is hidden"},
        {"type 70 x", "type: control 70 is hidden"},
        {"select 71 One", "select: control 71 is disabled"},
        {"check 99 on", "check: control 99 is not there"},
        {"show 99", "show: control 99 is not there"},
        {"select 40 Four", "select: control 40 has no line 'Four'"},
        {"select 42 A5", "select: control 42 has no line 'A5'"},
        {"select 52 Third", "select: control 52 has no tab 'Third'"},
        {"select 53 Leaf", "select: control 53 has no item 'Leaf'"},
        {"select 51 101", "select: control 51 has no position 101"},
        {"select 31 -1", "select: control 31 has no position -1"},
        {"select 51 ten", "select: control 51 takes a number, not 'ten'"},
        {"select 20 on", "select: control 20 has nothing to select"},
        {"check 40 on", "check: control 40 is not a check box or radio button"},
        {"check 1 on", "check: control 1 is not a check box or radio button"},
        {"check 21 off", "check: control 21 is a radio button: the user unchecks it by choosing another"},
        {"type 40 x", "type: control 40 is not an edit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(std::string("check 20 on\n# next\n") + c.step + "\nok\n"), IDCANCEL) << c.step;
        const auto failure = gryn::ui::UiScriptFailure();
        EXPECT_EQ(failure.line, 3) << c.step;
        EXPECT_EQ(failure.message, c.message);
        const auto destroyed = std::find(heard.begin(), heard.end(), "destroy");
        // Makes sure a line stands before "destroy", as the next check steps back by one.
        ASSERT_NE(destroyed, heard.begin());
        EXPECT_EQ(*(destroyed - 1), "command 2 0") << "the dialog saw Cancel";
    }
}

TEST_F(ControlsTest, ControlStatementsThatDoNotReadAreRefused) {
    // These fail while the script is read, so no dialog is needed. An option that is merely
    // unknown to a control is not among them: that shows only when the step runs.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"check 20\n", "check needs on or off after the control"},
        {"check 20 yes\n", "check needs on or off after the control"},
        {"check 20 on off\n", "'off' after check"},
        {"select 40\n", "select needs an option after the control"},
        {"select\n", "select needs a number"},
        {"show 20 now\n", "'now' after show"},
        {"type x hello\n", "type needs a number, not 'x'"},
    };
    for (const auto& c : cases) {
        // A new failure for each case, so a line or message from the case before cannot pass for
        // this one.
        gryn::ui::ScriptFailure error;
        EXPECT_FALSE(gryn::ui::SetUiScript(c.text, &error)) << c.text;
        EXPECT_EQ(error.line, 1) << c.text;
        EXPECT_EQ(error.message, c.message);
    }
    // An empty text is typed as clearing the field.
    EXPECT_EQ(Run("type 32\nok\n"), IDOK);
    // The two blanks in a row are the empty name between its label and "track"; the field held
    // "name" when the dialog opened.
    EXPECT_NE(endState.find("name  track"), std::string::npos) << endState;
}

} // namespace
