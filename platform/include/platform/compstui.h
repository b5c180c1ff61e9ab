// The common printer UI's protocol as the driver's sheet callbacks see it: the records it hands a
// callback for each reason, the functions a callback may ask of the sheet, and the entry point the
// driver calls to open a sheet. The common printer UI itself is a library loaded by name
// ("compstui.dll"); this header only describes what passes between it and the driver.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

// A property sheet page as the window system creates it (CreatePropertySheetPageW).
struct HPROPSHEETPAGE__;
using HPROPSHEETPAGE = HPROPSHEETPAGE__*;

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT Function, LONG_PTR lParam1, LONG_PTR lParam2);

// Functions of the callback.
constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0; // lParam1: the page (HPROPSHEETPAGE); answers a handle or 0
constexpr UINT CPSFUNC_SET_RESULT = 9; // lParam1: the page's handle (0: the sheet), lParam2: the result
// Results of a sheet.
constexpr LONG_PTR CPSUI_CANCEL = 0;
constexpr LONG_PTR CPSUI_OK = 1;
// CommonPropertySheetUIW's answer when the sheet could not be shown (the last error says why).
constexpr LONG ERR_CPSUI_GETLASTERROR = -1;

// Why the common printer UI calls the driver's sheet callback.
constexpr WORD PROPSHEETUI_REASON_INIT = 0;
constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;
constexpr WORD PROPSHEETUI_REASON_GET_ICON = 4;

// What a callback receives on every call. UserData is the callback's own (kept between calls of one
// sheet); Result is what the sheet answers its caller.
struct PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LONG_PTR lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
static_assert(sizeof(PROPSHEETUI_INFO) == 48);
static_assert(offsetof(PROPSHEETUI_INFO, lParamInit) == 24);

// The lParam of GET_INFO_HEADER: the sheet's title and icon as the callback fills them.
constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x2;
constexpr WORD PSUIHDRF_PROPTITLE = 0x4;
struct PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;
    LPWSTR pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    ULONG_PTR IconID;
};
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40);

// The lParam of SET_RESULT: the result a page or the sheet set.
struct SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LONG_PTR Result;
};
static_assert(sizeof(SETRESULT_INFO) == 24);

// A sheet callback: answers a positive value for success, a negative one for failure.
using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* pPSUIInfo, LONG_PTR lParam);

// The lParamInit of the printer-properties sheet.
constexpr WORD DPS_NOPERMISSION = 0x1;
struct DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24);

// The lParamInit of the printing-preferences sheet (the lParam of the document callback without a
// sheet).
struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    DWORD fMode;
};
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);

// The common printer UI's entry point, found in "compstui.dll" with GetProcAddress: runs the sheet
// for the owner window through the callback and its lParam; *pResult receives the callback's
// Result once the sheet ended (after SET_RESULT and DESTROY). Answers CPSUI_OK when the sheet
// closed through OK, CPSUI_CANCEL when it closed otherwise, ERR_CPSUI_GETLASTERROR (-1) when it
// could not run (the callback failed INIT or its header, no page was added, the sheet failed);
// *pResult is left alone then.
using PFNCOMMONPROPERTYSHEETUIW = LONG (*)(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LONG_PTR lParam,
                                           LPDWORD pResult);
