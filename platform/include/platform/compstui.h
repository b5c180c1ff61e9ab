// The common property sheet UI's callback as the driver's sheets receive it: the sheet's handle,
// the function asked for and its two arguments.
#pragma once

#include "platform/wintypes.h"

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT Function, LONG_PTR lParam1, LONG_PTR lParam2);

// Functions of the callback.
constexpr UINT CPSFUNC_SET_RESULT = 9; // lParam1: the page's handle (0: the sheet), lParam2: the result
// Results of a sheet.
constexpr LONG_PTR CPSUI_CANCEL = 0;
constexpr LONG_PTR CPSUI_OK = 1;
