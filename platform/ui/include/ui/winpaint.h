// Painting of windows: the update region and WM_PAINT, device contexts that draw into the
// picture of the window's top-level window (a bitmap of the graphics-engine stand-in), window
// rectangles, dialog units, and the system colours with their brushes.
#pragma once

#include "platform/wingdi.h"
#include "ui/winuser.h"

// What BeginPaint answers: the device context, whether the background is still to be erased
// (WM_ERASEBKGND answered 0), and the bounds of the update region in client coordinates.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
static_assert(sizeof(PAINTSTRUCT) == 72 && offsetof(PAINTSTRUCT, rcPaint) == 12);

constexpr UINT WM_ERASEBKGND = 0x0014;

// ---- The update region ----
// Adds the rectangle (client coordinates; null: the whole client area) to the window's update
// region, and to its child windows' where they lie under it; bErase asks for WM_ERASEBKGND at the
// next BeginPaint. Regions accumulate until BeginPaint or ValidateRect. A visible window with an
// update region gets WM_PAINT from GetMessageW/PeekMessageW once no posted message is left
// (parents before their children, so a child paints over its parent). FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist (null included).
UI_API BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
// Takes the rectangle (null: everything) out of the window's update region; the region is kept
// as its bounding rectangle, so a rectangle that does not cover it leaves it as it is.
UI_API BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
// Sends WM_PAINT at once to a visible window that has an update region; TRUE also when there is
// nothing to paint. FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
UI_API BOOL UpdateWindow(HWND hWnd);
// Whether the window has an update region, and its bounds in *lpRect (may be null; empty when
// none). bErase is not used: the erase waits for BeginPaint.
UI_API BOOL GetUpdateRect(HWND hWnd, RECT* lpRect, BOOL bErase);

// ---- Device contexts ----
// Starts painting the window: sends WM_ERASEBKGND when an erase is pending, validates the update
// region and answers a device context clipped to it (fErase TRUE when WM_ERASEBKGND answered 0).
// Null with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist, ERROR_INVALID_PARAMETER
// for a null PAINTSTRUCT. EndPaint releases the context (FALSE for one that is not the window's).
UI_API HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
UI_API BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// A device context of the window's client area that draws at once (clipped to the part of the
// window that can be seen: nothing for a hidden one); released with ReleaseDC (1, or 0 for a
// context that is not the window's). Null with ERROR_INVALID_WINDOW_HANDLE for a window that does
// not exist (null included: there is no screen).
UI_API HDC GetDC(HWND hWnd);
UI_API int ReleaseDC(HWND hWnd, HDC hDC);

// ---- Rectangles ----
// The client area (0, 0, width, height), and the window's rectangle on the screen (a child's is
// its parent's origin plus its position). Windows have no frame: the two are the same size.
// FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist, ERROR_INVALID_PARAMETER
// for a null rectangle.
UI_API BOOL GetClientRect(HWND hWnd, RECT* lpRect);
UI_API BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
// Converts a rectangle of dialog units into pixels. Every dialog has the same font, whose base
// units are 6 pixels across and 13 down: x * 6 / 4, y * 13 / 8. FALSE for a window that is not a
// dialog or a null rectangle.
UI_API BOOL MapDialogRect(HWND hDlg, RECT* lpRect);

// ---- System colours ----
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
// The colour (0x00BBGGRR) of a system colour index; 0 for an index that is none.
UI_API DWORD GetSysColor(int nIndex);
// The process's brush of a system colour (not to be deleted); null for an index that is none.
UI_API HBRUSH GetSysColorBrush(int nIndex);

// ---- System metrics ----
// The size in pixels of a part of the controls' plain look: SM_CXHSCROLL the width of a
// horizontal scroll bar's arrow (16). 0 for an index that is none.
constexpr int SM_CXHSCROLL = 21;
UI_API int GetSystemMetrics(int nIndex);
// Fills the rectangle (client coordinates) within the context's clip with the brush: a solid
// brush (the null brush paints nothing), or a system colour index plus one in place of a brush.
// 0 for an unknown context, a null rectangle or a brush that is neither.
UI_API int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);

// ---- Drawing on a device context ----
// A device context draws with one pen (lines and outlines, black at first), one brush (fills,
// white at first) and one text colour (black at first); colours are 0x00BBGGRR. Text is drawn in
// the dialogs' font, on a transparent background. Each call answers 0 (FALSE, or CLR_INVALID for
// a colour) for a context that does not exist.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
struct SIZE {
    LONG cx;
    LONG cy;
};
// Set the pen's and the brush's colour; the colour they had.
UI_API COLORREF SetDCPenColor(HDC hdc, COLORREF color);
UI_API COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
// The text colour, and its change (answers the colour it had).
UI_API COLORREF GetTextColor(HDC hdc);
UI_API COLORREF SetTextColor(HDC hdc, COLORREF color);
// Moves the current position (the old one into *lpPoint when given); LineTo draws a line in the
// pen's colour from it to the point, the point itself left out, and moves it there.
UI_API BOOL MoveToEx(HDC hdc, int x, int y, POINT* lpPoint);
UI_API BOOL LineTo(HDC hdc, int x, int y);
// A rectangle (right and bottom left out) and a closed polygon: filled with the brush and
// outlined with the pen. FALSE for fewer than two points or a null array.
UI_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
UI_API BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
// The dotted frame of the focus, drawn as a one-pixel frame in the shadow colour.
UI_API BOOL DrawFocusRect(HDC hdc, const RECT* lprc);
// The size of the first c characters of the text (c -1: up to its end) in the dialogs' font.
UI_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl);
// Draws the first cchText characters of the text (-1: up to its end) as one line in the
// rectangle, in the text colour: DT_CENTER or DT_RIGHT across (else left), with DT_SINGLELINE and
// DT_VCENTER centred down (else at the top). An '&' marks the next character as the key and is not
// drawn ("&&" draws one) unless DT_NOPREFIX; with DT_END_ELLIPSIS a text wider than the rectangle
// is cut and ends in "...". With DT_CALCRECT nothing is drawn and the rectangle's right and bottom
// are set to the text's size. Tabs are shown as spaces. Answers the text's height; 0 for a null text or
// rectangle.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
UI_API int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, RECT* lprc, UINT format);
