// The graphics objects of the window system that the user-interface library keeps: solid brushes
// and their deletion.
#pragma once

#include "platform/logfont.h"
#include "platform/wintypes.h"

using COLORREF = DWORD;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
// A brush is a graphics object: its handle is taken wherever an object handle is.
using HBRUSH = HGDIOBJ;

// Object types of GetObjectType.
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;

// The stock objects of GetStockObject: the null (hollow) brush, which paints nothing.
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;

// A new solid brush of the colour (0x00BBGGRR); null when the process's object table is full.
// The caller deletes it with DeleteObject.
PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
// The process's stock object of the index (NULL_BRUSH), never to be deleted: DeleteObject
// answers TRUE for it and it stays. Null for an index that is none.
PLATFORM_API HGDIOBJ GetStockObject(int i);
// Deletes the object; FALSE (last error ERROR_INVALID_HANDLE) for null or a handle that is no
// live object, e.g. one already deleted.
PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
// The type of a live object (OBJ_BRUSH); 0 for null or a handle that is no live object.
PLATFORM_API DWORD GetObjectType(HGDIOBJ object);

// What a brush is made of: its style (solid, or null for the stock null brush) and colour.
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 16);
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;

// The window system's side: an object of another type (pen, font, bitmap) whose description is
// the `bytes` bytes of `data` (what GetObjectW copies out). `release`, when given, is called with
// the handle once the object is deleted (outside the table's lock) to free what it holds. Null
// when the table is full or for a bad size.
using GrynObjectRelease = void (*)(HGDIOBJ object);
PLATFORM_API HGDIOBJ GrynCreateObject(DWORD type, const void* data, int bytes, GrynObjectRelease release);

// Copies what the object is made of (a brush: its LOGBRUSH; other objects: their description) into the buffer of c bytes and
// answers the bytes copied; with a null buffer, the bytes it needs. 0 for a handle that is no
// live object or a buffer too small.
PLATFORM_API int GetObjectW(HGDIOBJ object, int c, LPVOID buffer);

// --- Device contexts of printers.

// A device context: what an application draws and sends escapes on. The graphics engine makes one
// for a device state of a driver (GrynCreateDeviceContext) and routes its escapes to the driver.
struct HDC__;
using HDC = HDC__*;

// Sends the escape to the driver of the device context: the input of cbInput bytes (may be null)
// and an output buffer of cbOutput bytes (may be null). The driver's answer; 0 for a negative
// size, and 0 with ERROR_INVALID_HANDLE for a handle that is no live device context.
PLATFORM_API int ExtEscape(HDC hdc, int nEscape, int cbInput, LPCSTR lpszInData, int cbOutput,
                           LPSTR lpszOutData);
// Deletes the device context; FALSE (ERROR_INVALID_HANDLE) for a handle that is no live one.
// A handle that is no printer's is handed to the window system's handler (its memory contexts).
PLATFORM_API BOOL DeleteDC(HDC hdc);
// The window system's deleter of its own device contexts (null: none); TRUE when it deleted one.
using GrynDeleteDcHandler = BOOL (*)(HDC hdc);
PLATFORM_API void GrynSetDeleteDcHandler(GrynDeleteDcHandler handler);

// The engine's side: a device context whose escapes the handler answers for the owner (a device
// state of the engine). Null when the process's table of device contexts is full. The handler is
// called without any lock of the platform held.
using GrynDcEscapeHandler = int (*)(void* owner, int escape, int inputBytes, const void* input,
                                    int outputBytes, void* output);
PLATFORM_API HDC GrynCreateDeviceContext(GrynDcEscapeHandler handler, void* owner);
