// The user's input devices of the window system: the mouse and keyboard messages the controls
// answer, the cursor and its position, the mouse capture, point conversions between a window's
// client area and the screen, and the clipboard of text.
#pragma once

#include "platform/winresource.h"
#include "ui/winpaint.h"
#include "ui/winuser.h"

// ---- Mouse and keyboard messages ----
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_PASTE = 0x0302;
// What WM_NCHITTEST answers: an error (the point is refused), nowhere, the client area.
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
// The buttons held during a mouse message (its wParam).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
// Virtual keys of WM_KEYDOWN and WM_KEYUP.
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_DOWN = 0x28;

// The rectangle (screen coordinates) of a combo box's list as it drops down: the combo's window
// rectangle (lParam a RECT; answers 1, 0 for a null rectangle).
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
// The first line a list box shows (0 until LB_SETTOPINDEX scrolls it).
constexpr UINT LB_GETTOPINDEX = 0x018E;
// Scrolls a list box so that its line wParam is the first it shows; 0, or LB_ERR for a line that is
// not there.
constexpr UINT LB_SETTOPINDEX = 0x0197;
// The rectangle (client coordinates) of a list box's line (wParam the line, lParam a RECT); LB_ERR
// for a line that is not there.
constexpr UINT LB_GETITEMRECT = 0x0198;

// The size of the screen in pixels (GetSystemMetrics): 1024 by 768.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// ---- The cursor ----
using HCURSOR = HANDLE;
// The system's cursors (LoadCursorW with no module): the arrow and the wait cursor.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
// A cursor: with a module, its cursor resource of the numeric name (a GrynCursor of the module's
// resource table); with none, one of the system's cursors above. The handle is shared: loading the
// same cursor again answers the same handle, which lives as long as its module stays loaded.
// Null with ERROR_RESOURCE_NAME_NOT_FOUND for a cursor the module or the system does not have
// (or a named one), ERROR_RESOURCE_DATA_NOT_FOUND for a resource that is not a valid cursor, and
// the errors of FindResourceW for a module that is not loaded or has no resource table.
UI_API HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
// The cursor shown (any handle a caller loaded; null shows none); answers the one before. The
// pointer shows the system's arrow until another is set (and again after ResetUi).
UI_API HCURSOR SetCursor(HCURSOR hCursor);
UI_API HCURSOR GetCursor();
// The pointer's position on the screen; the user's scripts and the tests move it. FALSE with
// ERROR_INVALID_PARAMETER for a null point.
UI_API BOOL GetCursorPos(POINT* lpPoint);
UI_API BOOL SetCursorPos(int X, int Y);
// The window that takes every mouse message of the thread while set (null: none); SetCapture
// answers the window that had it, null with ERROR_INVALID_WINDOW_HANDLE for a window that does not
// exist. ReleaseCapture: TRUE.
UI_API HWND SetCapture(HWND hWnd);
UI_API HWND GetCapture();
UI_API BOOL ReleaseCapture();

// ---- Points ----
// A point of the window's client area to the screen and back. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist, ERROR_INVALID_PARAMETER for a
// null point.
UI_API BOOL ClientToScreen(HWND hWnd, POINT* lpPoint);
UI_API BOOL ScreenToClient(HWND hWnd, POINT* lpPoint);

// ---- The clipboard ----
// One clipboard for the process, of UTF-16 text (CF_UNICODETEXT). It is opened by one window (or
// by none: null) at a time: OpenClipboard fails with ERROR_ACCESS_DENIED while another opener has
// it. EmptyClipboard and SetClipboardData need it open (else FALSE or null with
// ERROR_CLIPBOARD_NOT_OPEN). SetClipboardData takes over the GlobalAlloc block, which holds the
// text with its terminator (a block without one is cut at its size), and answers it; the format
// must be CF_UNICODETEXT (null with ERROR_INVALID_PARAMETER otherwise). GetClipboardData answers a
// block the clipboard keeps (the text and its terminator) until the clipboard is emptied; null
// when it holds no text.
constexpr UINT CF_UNICODETEXT = 13;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
UI_API BOOL OpenClipboard(HWND hWndNewOwner);
UI_API BOOL CloseClipboard();
UI_API BOOL EmptyClipboard();
UI_API HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
UI_API HANDLE GetClipboardData(UINT uFormat);
