// Property sheets: pages made from dialog templates, and the modal sheet that shows them with its
// notifications to each page (set active, kill active, apply, reset) and the pages' change message.
#pragma once

#include "platform/compstui.h"
#include "ui/winuser.h"

#include <cstddef>

// A page: its dialog template (a numeric name of the module's resources, MAKEINTRESOURCEW), its
// dialog procedure and the lParam its WM_INITDIALOG receives (the address of the page's copy of
// this record, as the real sheet passes it).
constexpr DWORD PSP_DEFAULT = 0x0;
constexpr DWORD PSP_USETITLE = 0x8;
constexpr DWORD PSP_HASHELP = 0x20;
constexpr DWORD PSP_USECALLBACK = 0x80;
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND hwnd, UINT uMsg, PROPSHEETPAGEW* ppsp);
struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCWSTR pszTemplate;
    HANDLE hIcon;
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
    HANDLE hbmHeader;
};
static_assert(sizeof(PROPSHEETPAGEW) == 104);
// The record's sizes by version: a caller's dwSize names how much of it the caller filled; members
// beyond it are not read.
constexpr DWORD PROPSHEETPAGEW_V1_SIZE = 72;
constexpr DWORD PROPSHEETPAGEW_V2_SIZE = 88;
constexpr DWORD PROPSHEETPAGEW_V3_SIZE = 96;
// The page callback's messages (PSP_USECALLBACK).
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

// A sheet: its owner, caption and pages (handles from CreatePropertySheetPageW), the page shown
// first.
constexpr DWORD PSH_DEFAULT = 0x0;
constexpr DWORD PSH_PROPTITLE = 0x1;
constexpr DWORD PSH_NOAPPLYNOW = 0x80;
// The sheet has a Help button, and no question-mark button in its title bar (neither is drawn by
// this window system; the flags are kept).
constexpr DWORD PSH_HASHELP = 0x200;
constexpr DWORD PSH_NOCONTEXTHELP = 0x02000000;
struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    HANDLE hIcon;
    LPCWSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    HPROPSHEETPAGE* phpage;
    void* pfnCallback;
};
static_assert(sizeof(PROPSHEETHEADERW) == 72);
static_assert(offsetof(PROPSHEETHEADERW, nPages) == 40);

// Notifications a page receives through WM_NOTIFY (NMHDR.code), and a page's answers to them (its
// DWLP_MSGRESULT).
constexpr UINT PSN_FIRST = 0U - 200U;
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr LONG_PTR PSNRET_NOERROR = 0;
constexpr LONG_PTR PSNRET_INVALID = 1;
constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
static_assert(sizeof(PSHNOTIFY) == 32);

// Messages to the sheet. A page tells it that it changed (enables Apply; PSM_UNCHANGED takes that
// back): SendMessageW(sheet, PSM_CHANGED, page, 0). PSM_SETCURSEL shows a page (by the page handle
// in lParam, else its position in wParam); PSM_GETCURRENTPAGEHWND answers the page shown;
// PSM_PRESSBUTTON presses a button (PSBTN_*) once the sender's message is done.
constexpr UINT PSM_SETCURSEL = 0x0400 + 101;
constexpr UINT PSM_CHANGED = 0x0400 + 104;
constexpr UINT PSM_UNCHANGED = 0x0400 + 109;
constexpr UINT PSM_PRESSBUTTON = 0x0400 + 113;
constexpr UINT PSM_GETCURRENTPAGEHWND = 0x0400 + 118;
constexpr WPARAM PSBTN_OK = 3;
constexpr WPARAM PSBTN_APPLYNOW = 4;
constexpr WPARAM PSBTN_CANCEL = 5;
// The control id of the sheet's Apply button (OK and Cancel are IDOK and IDCANCEL).
constexpr int ID_APPLY_NOW = 0x3021;

// A page of the record (copied; the template is read when the page is first shown). Null with
// ERROR_INVALID_PARAMETER for a null record or a dwSize below PROPSHEETPAGEW_V1_SIZE.
UI_API HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* constPropSheetPagePointer);
// Frees a page that was never given to a sheet (PSPCB_RELEASE to its callback). FALSE with
// ERROR_INVALID_PARAMETER for anything else.
UI_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPropPage);
// Shows the sheet modally until OK or Cancel: answers 1 when OK was pressed (after every page took
// PSN_APPLY), 0 for Cancel, -1 on failure (the last error says why: ERROR_INVALID_PARAMETER for a
// header without pages or a handle that is no page, ERROR_RESOURCE_DATA_NOT_FOUND when the first
// page cannot be made). The pages handed over are the sheet's in every case (released, with
// PSPCB_RELEASE, when it closes). Title: pszCaption, followed by " Properties" with PSH_PROPTITLE;
// PSH_NOAPPLYNOW leaves the Apply button out. The sheet runs the thread's messages and takes the
// UI script's steps (ui/host.h) in its modal loop.
UI_API INT_PTR PropertySheetW(const PROPSHEETHEADERW* lppsph);
