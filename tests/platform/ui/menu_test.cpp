// Menus: loaded from a library's menu resources (damaged ones refused), items greyed and found by
// position or command, and pop-up menus that the UI script answers, telling their owner.
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "ui/host.h"
#include "ui/winmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::TempMachine;

// The WM_COMMAND messages the owner got, each as the item and the notification code; a choice from
// a menu has code 0.
std::vector<std::string> commands;

INT_PTR OwnerProcedure(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) {
        commands.push_back("command " + std::to_string(LOWORD(wParam)) + " " +
                           std::to_string(HIWORD(wParam)));
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Each test gets the library with the menu resources and a modeless dialog as owner of the
// pop-ups, whose procedure logs the commands.
class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gryn::ui::ResetUi();
        commands.clear();
        const std::u16string folder = gryn::machine::DriverFolder();
        ASSERT_TRUE(machine_.CopyLibrary("GrynTestDialogs.so", folder));
        module_ = LoadLibraryW((folder + u"GrynTestDialogs.DLL").c_str());
        ASSERT_NE(module_, nullptr);
        owner_ = CreateDialogParamW(module_, MAKEINTRESOURCEW(110), gryn::ui::CreateApplicationWindow(u"App"),
                                    &OwnerProcedure, 0);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        gryn::ui::ResetUi();
        FreeLibrary(module_);
    }
    // Tracks the File menu of menu 1 with the script as the user; the answer.
    BOOL Track(const std::string& script, UINT flags = TPM_LEFTBUTTON) {
        gryn::ui::ScriptFailure error;
        // Set before the menu is opened, because TrackPopupMenu returns only after the script has
        // chosen or dismissed.
        EXPECT_TRUE(gryn::ui::SetUiScript(script, &error)) << error.line << ": " << error.message;
        HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(1));
        EXPECT_NE(menu, nullptr);
        const BOOL answer = TrackPopupMenu(GetSubMenu(menu, 0), flags, 30, 40, 0, owner_, nullptr);
        // Destroying the loaded menu also destroys the submenu that was tracked, so the answer is
        // taken first.
        DestroyMenu(menu);
        MSG msg;
        // Empties the queue, so that a command posted to the owner has reached OwnerProcedure by
        // the time the test looks at the log.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        return answer;
    }
    TempMachine machine_;
    HMODULE module_ = nullptr;
    HWND owner_ = nullptr;
};

TEST_F(MenuTest, ALoadedMenuHoldsItsSubmenusAndItemStates) {
    HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(1));
    ASSERT_NE(menu, nullptr);
    // The tree used below: File holds item 101, a submenu with 111, and the greyed 102; a second
    // menu starts with 201.
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 101u);
    EXPECT_EQ(GetMenuItemID(file, 1), static_cast<UINT>(-1)) << "it opens a submenu";
    EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 1), 0), 111u);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_POPUP);
    EXPECT_EQ(GetMenuState(file, 102, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 1), 0), 201u);
    // A position past the end and an item that opens nothing both give null.
    EXPECT_EQ(GetSubMenu(menu, 2), nullptr);
    EXPECT_EQ(GetSubMenu(file, 0), nullptr);

    // By command an item is found in the submenus too; the answer is its state before.
    EXPECT_EQ(EnableMenuItem(menu, 111, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    // Read through the submenu itself, to show that the call on the top menu changed the item two
    // levels down.
    EXPECT_EQ(GetMenuState(GetSubMenu(file, 1), 0, MF_BYPOSITION), MF_GRAYED);
    // Position 2 is item 102, greyed since loading, so the old state comes back as MF_GRAYED.
    // Position 3 is past the end and gives -1, which is no item state.
    EXPECT_EQ(EnableMenuItem(file, 2, MF_BYPOSITION | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(file, 3, MF_BYPOSITION | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(file, 999, MF_BYCOMMAND), static_cast<UINT>(-1));

    // A submenu goes with its menu, never alone; after that no handle of the tree is valid.
    EXPECT_FALSE(DestroyMenu(file));
    // The submenu handle is tried again after this, to show that it died with the tree.
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(GetMenuItemCount(file), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_FALSE(DestroyMenu(menu));
}

TEST_F(MenuTest, DamagedOrMissingMenusAreRefused) {
    // The error tells the cases apart: menus 2 to 4 are found but their data is refused, while
    // there is no menu 9.
    const struct {
        WORD id;
        DWORD error;
    } cases[] = {{2, ERROR_RESOURCE_DATA_NOT_FOUND},
                 {3, ERROR_RESOURCE_DATA_NOT_FOUND},
                 {4, ERROR_RESOURCE_DATA_NOT_FOUND},
                 {9, ERROR_RESOURCE_NAME_NOT_FOUND}};
    for (const auto& c : cases) {
        // Cleared so that the error of the case before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(LoadMenuW(module_, MAKEINTRESOURCEW(c.id)), nullptr) << c.id;
        EXPECT_EQ(GetLastError(), c.error) << c.id;
    }
}

// The user chooses an item: the owner hears its command; a greyed item cannot be chosen; a menu
// dismissed tells nobody.
TEST_F(MenuTest, APopupMenuTellsItsOwnerTheItemTheUserChose) {
    EXPECT_TRUE(Track("menu 101\n"));
    EXPECT_EQ(commands, (std::vector<std::string>{"command 101 0"}));
    const auto popups = gryn::ui::RecordedPopupMenus();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].owner, owner_);
    EXPECT_EQ(popups[0].at.x, 30);
    // The record lists the three items of the tracked menu itself; 111 in its submenu is not among
    // them.
    ASSERT_EQ(popups[0].items.size(), 3u);
    EXPECT_EQ(popups[0].items[0].text, u"Open");
    EXPECT_EQ(popups[0].items[2].state, MF_GRAYED);
    EXPECT_EQ(popups[0].chosen, 101u);

    commands.clear();
    EXPECT_FALSE(Track("cancel\n"));
    // With TPM_RETURNCMD the result is the item's number instead of plain TRUE, and 0 would mean
    // that nothing was chosen.
    EXPECT_EQ(Track("menu 101\n", TPM_RETURNCMD), 101);
    EXPECT_TRUE(commands.empty()) << "TPM_RETURNCMD answers the choice instead";

    // Item 111 exists, but one level down: a menu step looks only at the menu that is up, unlike
    // EnableMenuItem by command.
    for (const auto& [step, message] : {std::pair{"menu 102", "menu: the menu item 102 is greyed"},
                                        std::pair{"menu 7", "menu: the menu has no item 7"},
                                        std::pair{"menu 111", "menu: the menu has no item 111"}}) {
        EXPECT_FALSE(Track(std::string("\n") + step + "\n")) << step;
        EXPECT_EQ(gryn::ui::UiScriptFailure().line, 2) << step;
        EXPECT_EQ(gryn::ui::UiScriptFailure().message, message);
    }
    EXPECT_TRUE(commands.empty());
    EXPECT_FALSE(TrackPopupMenu(nullptr, 0, 0, 0, 0, owner_, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
}

} // namespace
