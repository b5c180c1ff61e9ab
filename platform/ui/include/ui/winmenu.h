// Menus of the window system: a menu loaded from a module's menu resource (resource_table.h), its
// submenus and items, the items greyed or enabled, and a pop-up menu tracked for the user, who
// chooses an item (or none) through the UI script's `menu` step.
#pragma once

#include "platform/winresource.h"
#include "ui/winuser.h"

#define RT_MENU MAKEINTRESOURCEW(4)

// How EnableMenuItem and GetMenuState name an item: by its command id or by its position.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
// Item states.
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
// An item that opens a submenu (GetMenuState).
constexpr UINT MF_POPUP = 0x0010;
// TrackPopupMenu: the button that chooses (the left one; the right one is taken as the left one),
// and the answer: the chosen command id instead of a WM_COMMAND posted to the owner.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

// The menu of the numeric name in the module's resource table (a GrynMenuTemplate), a new menu
// with its submenus that lives until DestroyMenu. Null with ERROR_RESOURCE_DATA_NOT_FOUND for a
// resource that is not a valid menu, and the errors of FindResourceW otherwise.
UI_API HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
// The submenu the item at the position opens; null for an item without one, a position beyond the
// menu or a menu that is not there.
UI_API HMENU GetSubMenu(HMENU hMenu, int nPos);
// The items of the menu; -1 with ERROR_INVALID_MENU_HANDLE for a menu that is not there.
UI_API int GetMenuItemCount(HMENU hMenu);
// The command id of the item at the position; -1 (as UINT) for an item that opens a submenu or
// is not there.
UI_API UINT GetMenuItemID(HMENU hMenu, int nPos);
// Sets the item's state to MF_ENABLED, MF_GRAYED or MF_DISABLED (the item named by uEnable's
// MF_BYCOMMAND or MF_BYPOSITION, by command id also in the submenus); answers its state before,
// -1 for an item that is not there.
UI_API BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// The item's state bits (MF_GRAYED, MF_DISABLED, MF_POPUP); -1 (as UINT) for none.
UI_API UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
// Frees the menu and its submenus; FALSE with ERROR_INVALID_MENU_HANDLE for a menu that is not
// there or is the submenu of another (it goes with that one).
UI_API BOOL DestroyMenu(HMENU hMenu);
// Shows the menu at the screen point for the owner window and waits for the user: the script's
// `menu ID` chooses the item of that command id (shown, neither greyed nor disabled); `cancel`
// or the end of the script dismisses it. With TPM_RETURNCMD answers the chosen id (0 when none);
// otherwise posts WM_COMMAND (the id, 0) to the owner for a choice and answers TRUE, FALSE when
// nothing was chosen. FALSE with ERROR_INVALID_MENU_HANDLE or ERROR_INVALID_WINDOW_HANDLE for a
// menu or owner that is not there. nReserved and prcRect are not used.
UI_API BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                           const RECT* prcRect);

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
