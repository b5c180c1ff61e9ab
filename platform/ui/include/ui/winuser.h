// The window system: windows, dialogs from the resource libraries' dialog templates, and message
// boxes. Headless: windows paint into pictures in memory (ui/winpaint.h); a message box is
// answered from the script that the host or a test sets (ui/host.h), and every box shown is
// recorded.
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
using UINT_PTR = ULONG_PTR;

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
// GetWindow's relations and the window's slots: every window's (negative indexes) and a dialog's
// (DWLP_*: the dialog procedure's answer to the last message, the dialog procedure, the dialog's
// own value).
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Extended style: the caption shows the help button.
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
// Dialog styles: the template names a font (the dialog and its controls get WM_SETFONT), a child
// dialog (a page).
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_CONTROL = 0x400;
// Button styles (the low four bits: its kind; BS_OWNERDRAW: its parent draws it on WM_DRAWITEM).
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
// Static styles (the low five bits: its kind): text, or a picture the control keeps the handle of.
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_TYPEMASK = 0x1F;
// Edit styles.
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_NUMBER = 0x2000;
// List box styles: LBS_NOTIFY makes it tell its parent of the user's choices.
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD LBS_HASSTRINGS = 0x40;
// Combo box styles (the low two bits: its kind).
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD CBS_HASSTRINGS = 0x200;
// Scroll bar control styles.
constexpr DWORD SBS_HORZ = 0x0;
constexpr DWORD SBS_VERT = 0x1;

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
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Shows a modal message box and answers the button pressed: the next answer queued (ui/host.h),
// else the box runs the thread's messages and takes the UI script's `answer` step; with no step
// left (or a step that fails) the box's default button (MB_DEFBUTTON2/3 among the buttons of its type,
// the first button when the number is beyond them). The box is recorded with its owner, text,
// caption (null: "Error") and style. Answers 0 with ERROR_INVALID_WINDOW_HANDLE, recording
// nothing, for an owner that is not a window; with ERROR_INVALID_PARAMETER for a button type
// above MB_CANCELTRYCONTINUE.
UI_API int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// Plays the sound of the type (0xFFFFFFFF: the default beep); headless, it is only recorded
// (ui/host.h). TRUE.
UI_API BOOL MessageBeep(UINT uType);

// The active window of the calling thread (null when it has none or it was destroyed), and its
// change to a top-level window (null clears it); SetActiveWindow answers the previous one, null
// with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist or is a child.
UI_API HWND GetActiveWindow();
UI_API HWND SetActiveWindow(HWND hWnd);

// A modeless dialog from the dialog template of the module's resource table (a numeric name,
// MAKEINTRESOURCEW): a window of class "#32770" owned by hWndParent (a child of it with the
// template's WS_CHILD style), with one child window per item of the template (its id, class,
// style and text). Its procedure gets WM_SETFONT (a template with DS_SETFONT; the controls get it
// too) and then WM_INITDIALOG with dwInitParam, while the dialog is still hidden; a WS_VISIBLE
// template is shown after it. Without a dialog procedure the dialog gets none. Null with the last error of
// the resource lookup, ERROR_INVALID_WINDOW_HANDLE for an owner that is not a window,
// ERROR_RESOURCE_DATA_NOT_FOUND for a template that does not read.
UI_API HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Destroys the window with its child windows and the windows it owns. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
UI_API BOOL DestroyWindow(HWND hWnd);
UI_API BOOL IsWindow(HWND hWnd);
// A window's text (a dialog's title, a control's text). SetWindowTextW sends WM_SETTEXT (the
// default handling keeps the text; an edit tells its parent EN_CHANGE); null empties it.
// GetWindowTextW copies at most nMaxCount - 1 characters and terminates; answers the length
// copied (0 with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist).
UI_API BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
UI_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
// A dialog's child window by its control id; null with ERROR_CONTROL_ID_NOT_FOUND when it has
// none, ERROR_INVALID_WINDOW_HANDLE for a dialog that does not exist.
UI_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
UI_API BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
UI_API UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);

// Window classes. The system's classes (the standard controls "Button", "Edit", "Static",
// "ListBox", "ScrollBar", "ComboBox", the common controls of ui/commctrl.h, the dialog class
// "#32770") exist from the start, each with a procedure of its own; a module registers its own classes
// (names compared without regard to case). RegisterClassExW answers the class's atom; 0 with
// ERROR_CLASS_ALREADY_EXISTS for a name the module (or the system) has, ERROR_INVALID_PARAMETER
// for a wrong cbSize, no name or no procedure. GetClassInfoExW finds a system class, or a class
// of the module (of any module for a null module); FALSE with ERROR_CLASS_DOES_NOT_EXIST.
UI_API ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx);
UI_API BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx);
// A window of a class (found as GetClassInfoExW finds it for the module; else null with
// ERROR_CANNOT_FIND_WND_CLASS) with the class's procedure; WS_CHILD makes it a child of
// hWndParent with the menu argument as its control id, else hWndParent is its owner. Its position
// (in its parent's client area, or on the screen) is kept to -32768..32767 and its size to
// 0..32767 pixels. The window is sent WM_NCCREATE and WM_CREATE (lParam: a CREATESTRUCTW of the
// arguments); FALSE to the first or -1 to the second destroys it again and answers null. Null with
// ERROR_INVALID_WINDOW_HANDLE for a parent or owner that is not a window.
UI_API HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                            int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam);
// The first top-level window whose class and title match (null matches any); null when none.
UI_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
// GW_CHILD: the window's first child; GW_HWNDNEXT: the next child of the same parent (or the next
// top-level window), in creation order. Null when there is none (ERROR_INVALID_WINDOW_HANDLE for
// a window that does not exist; ERROR_INVALID_PARAMETER for another relation).
UI_API HWND GetWindow(HWND hWnd, UINT uCmd);
// Moves, sizes and places a window in its siblings' order (the order GetWindow walks): after
// hWndInsertAfter (HWND_TOP, null: first). SWP_NOSIZE, SWP_NOMOVE and SWP_NOZORDER keep the size,
// the position and the place; the other flags are not used. FALSE with ERROR_INVALID_WINDOW_HANDLE
// for a window that does not exist or an hWndInsertAfter that is no sibling of it.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
inline const HWND HWND_TOP = nullptr;
UI_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
// The window's class name, cut to nMaxCount - 1 characters and terminated; its length, 0 on
// failure.
UI_API int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
// GWLP_WNDPROC (replacing it subclasses the window: the new procedure passes what it leaves on
// through CallWindowProcW), GWLP_USERDATA, GWLP_ID, GWLP_HINSTANCE, GWLP_HWNDPARENT (the owner, or a
// child's parent), GWL_STYLE, GWL_EXSTYLE; on a dialog also DWLP_MSGRESULT, DWLP_DLGPROC and
// DWLP_USER. Another index (a DWLP_* index on a window that is no dialog): 0 with
// ERROR_INVALID_INDEX. SetWindowLongPtrW answers the previous value; it sets the last error to 0
// so that a previous value of 0 can be told from a failure.
UI_API LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
UI_API LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// The default handling of a message: WM_NCCREATE answers TRUE (the window goes on being created),
// WM_CLOSE destroys the window, WM_SETTEXT keeps the text (lParam; null empties it), repaints a
// control and answers TRUE, WM_GETTEXT copies at most wParam - 1 characters into lParam and
// terminates them (answers the count), WM_GETTEXTLENGTH answers the text's length, WM_PAINT paints
// a control of the system classes in its look between BeginPaint and EndPaint (validating any
// window), WM_ERASEBKGND fills a dialog's update region with COLOR_BTNFACE and answers 1 (0 for
// other classes); everything else answers 0.
UI_API LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// ---- Messages ----
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_SETFONT = 0x0030;
// Answers the window's font (a font object of the window system; not to be deleted).
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;
// Buttons: clicked (the command's notification code), and the messages of a button.
constexpr WORD BN_CLICKED = 0;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;

// Statics: the picture of an SS_ICON or SS_BITMAP static (STM_SETIMAGE answers the handle it
// replaces; the control keeps the handle, the caller keeps owning the picture).
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;

// Edits: the selection (EM_SETSEL start, end; -1 start clears it, -1 end runs to the end), the
// limit of what the user may type (0: the largest), and the notifications (WM_COMMAND codes).
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
// The character a password edit shows for each of its characters (0: the text itself; an
// ES_PASSWORD edit starts with '*').
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_MAXTEXT = 0x0501;
// The characters of WM_CHAR that edit rather than insert.
constexpr WPARAM VK_BACK = 0x08;

// List boxes: lines by zero-based index, each with a text and an item datum.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr LRESULT LB_ERR = -1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// Combo boxes: the same lines, the selected one shown as the combo's text.
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;

// Scroll bar controls: the range and the thumb's position; the parent hears of a user's move
// through WM_HSCROLL/WM_VSCROLL (a request code in the low word of wParam, the thumb's position in
// the high word, the bar in lParam) and moves the thumb itself.
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_ENDSCROLL = 8;
// The same requests as a horizontal bar names them.
constexpr WORD SB_LINELEFT = SB_LINEUP;
constexpr WORD SB_LINERIGHT = SB_LINEDOWN;
constexpr WORD SB_PAGELEFT = SB_PAGEUP;
constexpr WORD SB_PAGERIGHT = SB_PAGEDOWN;
constexpr WORD SB_LEFT = SB_TOP;
constexpr WORD SB_RIGHT = SB_BOTTOM;
// The range of a bar through a scroll-information record (only SIF_RANGE is kept; lParam the
// record, wParam non-zero redraws; answers the position), and the arrows' enabling (the plain
// bar keeps both arrows usable; answers 1).
struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
static_assert(sizeof(SCROLLINFO) == 28);
constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
constexpr WPARAM ESB_ENABLE_BOTH = 0;
constexpr WPARAM ESB_DISABLE_BOTH = 3;

// A rectangle in pixels and the drawing surface a painted window draws on.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
static_assert(sizeof(RECT) == 16);
struct HDC__;
using HDC = HDC__*;

// Owner draw: what a control asks its parent to measure (WM_MEASUREITEM, once when it is made)
// and to draw (WM_DRAWITEM, whenever it is drawn). wParam is the control id (0 for a menu).
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODA_SELECT = 0x2;
constexpr UINT ODA_FOCUS = 0x4;
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_GRAYED = 0x2;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_CHECKED = 0x8;
constexpr UINT ODS_FOCUS = 0x10;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
static_assert(sizeof(MEASUREITEMSTRUCT) == 32);
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
static_assert(sizeof(DRAWITEMSTRUCT) == 64);

// A notification's header, the lParam of WM_NOTIFY (wParam: the control id).
struct NMHDR {
    HWND hwndFrom;
    ULONG_PTR idFrom;
    UINT code;
};
static_assert(sizeof(NMHDR) == 24);

constexpr WORD LOWORD(ULONG_PTR value) {
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(ULONG_PTR value) {
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// What WM_NCCREATE and WM_CREATE carry in lParam: the arguments of the window's creation.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
static_assert(sizeof(CREATESTRUCTW) == 80);

struct POINT {
    LONG x;
    LONG y;
};
// A message of a thread's queue.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
static_assert(sizeof(MSG) == 48);
constexpr UINT PM_NOREMOVE = 0x0;
constexpr UINT PM_REMOVE = 0x1;

// Calls the window's procedure at once on the calling thread and answers what it answers (0 with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist). A dialog's procedure is called
// by the dialog class's procedure: its answer to most messages is its DWLP_MSGRESULT when it
// answers TRUE, the default handling's when it answers FALSE; to WM_INITDIALOG (and the few
// messages whose answer is the procedure's own) what it answers.
UI_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Queues the message for the thread that made the window (null: the calling thread), behind the
// messages queued before it. FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that does not
// exist.
UI_API BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT for the calling thread: GetMessageW answers 0 once the queue before it is read.
UI_API void PostQuitMessage(int nExitCode);
// The calling thread's next message: the queued messages in order, then WM_PAINT of a visible
// window that has an update region (ui/winpaint.h; it stays due until the window is validated),
// then WM_TIMER of a timer that is due on the machine clock. A filter window takes its messages and its
// children's (null: all); a range of 0, 0 takes every message. PeekMessageW answers FALSE when there is none
// (PM_REMOVE takes it from the queue); GetMessageW waits for one, answering 0 for WM_QUIT, else TRUE.
UI_API BOOL PeekMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
UI_API BOOL GetMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Keyboard translation: nothing to translate without a keyboard; FALSE.
UI_API BOOL TranslateMessage(const MSG* lpMsg);
// Calls the procedure of the message's window (a WM_TIMER with a timer procedure calls that
// instead) and answers what it answers; 0 for a window that no longer exists. A window still
// invalid after its WM_PAINT is validated, so that WM_PAINT does not come again without end.
UI_API LRESULT DispatchMessageW(const MSG* lpMsg);
// Calls a procedure with the message (the way a subclassing procedure passes a message on).
UI_API LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

UI_API HWND GetParent(HWND hWnd);
UI_API int GetDlgCtrlID(HWND hWnd);
UI_API BOOL IsChild(HWND hWndParent, HWND hWnd);

// ---- Dialogs ----
// A modal dialog: made as CreateDialogParamW makes it, shown with its owner disabled, and run in a
// modal loop until its procedure calls EndDialog; answers EndDialog's result (-1 when the dialog
// could not be made). A loop with nothing left to do takes the next step of the UI script
// (ui/host.h); with none left it ends the dialog as Cancel (IDCANCEL).
UI_API INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Ends a modal dialog's loop with the result once the procedure returns (a modeless dialog is only
// hidden). FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is not a dialog.
UI_API BOOL EndDialog(HWND hDlg, INT_PTR nResult);
UI_API LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
UI_API BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UI_API UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
// The item's text as a decimal number (signed or not), and its text set so. GetDlgItemIntW
// answers 0 with *lpTranslated FALSE for a text that is no number (or out of range).
UI_API UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
UI_API BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);

// ---- Focus, enable, show ----
// The calling thread's focus window; SetFocus answers the previous one after WM_KILLFOCUS to it
// and WM_SETFOCUS to the new one (null clears the focus).
UI_API HWND SetFocus(HWND hWnd);
UI_API HWND GetFocus();
// Enables or disables the window (WM_ENABLE when it changes; a window that loses its enable
// state loses the focus too); answers nonzero when it was disabled before.
UI_API BOOL EnableWindow(HWND hWnd, BOOL bEnable);
UI_API BOOL IsWindowEnabled(HWND hWnd);
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
// Shows or hides the window (WM_SHOWWINDOW when it changes); answers nonzero when it was visible
// before. IsWindowVisible: the window and every parent up to its top-level window are visible.
UI_API BOOL ShowWindow(HWND hWnd, int nCmdShow);
UI_API BOOL IsWindowVisible(HWND hWnd);

// ---- Timers ----
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
// A timer of the window (its id) or of the thread (null window: a new id answered) that falls due
// every uElapse milliseconds of the machine clock (GetTickCount64; 10 at the least); WM_TIMER is
// read from the queue once it is due and no other message waits. Setting an existing timer again
// restarts it. 0 with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
UI_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
// FALSE with ERROR_INVALID_PARAMETER for a timer that does not exist.
UI_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ---- Help ----
// What WinHelpW is asked: the help of a control whose WM_HELP arrived, or of the control under a
// context menu; the data is then an array of {control id, help context id} pairs ended by a zero
// pair.
// HELP_CONTEXT: the topic of the help context id in the data.
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_CONTEXTMENU = 0x000A;
constexpr UINT HELP_WM_HELP = 0x000C;
// What WM_HELP carries in lParam: the window (or menu) the help is asked for and where.
constexpr int HELPINFO_WINDOW = 1;
struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    ULONG_PTR dwContextId;
    POINT MousePos;
};
static_assert(sizeof(HELPINFO) == 40);
// Opens the help file for the window. There is no help viewer: the call is recorded with the
// pairs of HELP_WM_HELP and HELP_CONTEXTMENU (ui/host.h) and answers TRUE; FALSE with
// ERROR_INVALID_PARAMETER for a null file.
UI_API BOOL WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
