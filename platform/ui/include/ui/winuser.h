// The window system: windows, dialogs from the resource libraries' dialog templates, and message
// boxes. Headless: nothing is drawn; a message box is answered from the script that the host or
// a test sets (ui/host.h), and every box shown is recorded.
#pragma once

#include "platform/wintypes.h"

#define UI_API extern "C" __attribute__((visibility("default")))

using WPARAM = ULONG_PTR;
using LPARAM = LONG_PTR;
using INT_PTR = LONG_PTR;
using LRESULT = LONG_PTR;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
struct HMENU__;
using HMENU = HMENU__*;

constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_INVALID_INDEX = 1413;

// A window class as it is registered and looked up.
struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HANDLE hIcon;
    HANDLE hCursor;
    HANDLE hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HANDLE hIconSm;
};
static_assert(sizeof(WNDCLASSEXW) == 80);
// GetWindow's relations and the window's procedure slot.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_CHILD = 5;
constexpr int GWLP_WNDPROC = -4;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;

// Message-box styles: buttons (low four bits), icon, default button.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
// Answers: the button pressed.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Shows a modal message box and answers the button pressed: the next answer the script queued
// (ui/host.h), else the box's default button (MB_DEFBUTTON2/3 among the buttons of its type,
// the first button when the number is beyond them). The box is recorded with its owner, text,
// caption (null: "Error") and style. Answers 0 with ERROR_INVALID_WINDOW_HANDLE, recording
// nothing, for an owner that is not a window; with ERROR_INVALID_PARAMETER for a button type
// above MB_CANCELTRYCONTINUE.
UI_API int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

// The active window of the calling thread (null when it has none or it was destroyed), and its
// change to a top-level window (null clears it); SetActiveWindow answers the previous one, null
// with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist or is a child.
UI_API HWND GetActiveWindow();
UI_API HWND SetActiveWindow(HWND hWnd);

// A modeless dialog from the dialog template of the module's resource table (a numeric name,
// MAKEINTRESOURCEW): a top-level window of class "#32770" owned by hWndParent, with one child
// window per item of the template (its id, class and text). Without a dialog procedure the
// dialog gets none. Null with the last error of the resource lookup, ERROR_INVALID_WINDOW_HANDLE
// for an owner that is not a window, ERROR_RESOURCE_DATA_NOT_FOUND for a template that does not
// read.
UI_API HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Destroys the window with its child windows and the windows it owns. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
UI_API BOOL DestroyWindow(HWND hWnd);
UI_API BOOL IsWindow(HWND hWnd);
// A window's text (a dialog's title, a control's text). SetWindowTextW of null empties it.
// GetWindowTextW copies at most nMaxCount - 1 characters and terminates; answers the length
// copied (0 with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist).
UI_API BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
UI_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
// A dialog's child window by its control id; null with ERROR_CONTROL_ID_NOT_FOUND when it has
// none, ERROR_INVALID_WINDOW_HANDLE for a dialog that does not exist.
UI_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
UI_API BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
UI_API UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);

// Window classes. The system's classes ("Button", "Edit", "Static", the dialog class "#32770")
// exist from the start, each with a procedure of its own; a module registers its own classes
// (names compared without regard to case). RegisterClassExW answers the class's atom; 0 with
// ERROR_CLASS_ALREADY_EXISTS for a name the module (or the system) has, ERROR_INVALID_PARAMETER
// for a wrong cbSize, no name or no procedure. GetClassInfoExW finds a system class, or a class
// of the module (of any module for a null module); FALSE with ERROR_CLASS_DOES_NOT_EXIST.
UI_API ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx);
UI_API BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx);
// A window of a class (found as GetClassInfoExW finds it for the module; else null with
// ERROR_CANNOT_FIND_WND_CLASS) with the class's procedure; WS_CHILD makes it a child of
// hWndParent with the menu argument as its control id, else hWndParent is its owner. No message is
// sent. Null with ERROR_INVALID_WINDOW_HANDLE for a parent or owner that is not a window.
UI_API HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                            int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam);
// The first top-level window whose class and title match (null matches any); null when none.
UI_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
// GW_CHILD: the window's first child; GW_HWNDNEXT: the next child of the same parent (or the next
// top-level window), in creation order. Null when there is none (ERROR_INVALID_WINDOW_HANDLE for
// a window that does not exist; ERROR_INVALID_PARAMETER for another relation).
UI_API HWND GetWindow(HWND hWnd, UINT uCmd);
// The window's class name, cut to nMaxCount - 1 characters and terminated; its length, 0 on
// failure.
UI_API int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
// GWLP_WNDPROC only (another index: 0 with ERROR_INVALID_INDEX): the window's procedure, and its
// replacement (answering the previous one).
UI_API LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
UI_API LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// The default handling of a message: 0.
UI_API LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
