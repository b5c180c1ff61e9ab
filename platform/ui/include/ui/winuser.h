// The window system: windows, dialogs from the resource libraries' dialog templates, and message
// boxes. Headless: nothing is drawn; a message box is answered from the script that the host or
// a test sets (ui/host.h), and every box shown is recorded.
#pragma once

#include "platform/wintypes.h"

#define UI_API extern "C" __attribute__((visibility("default")))

using WPARAM = ULONG_PTR;
using LPARAM = LONG_PTR;
using INT_PTR = LONG_PTR;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;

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
