// The graphics objects of the window system that the user-interface library keeps: solid brushes
// and their deletion.
#pragma once

#include "platform/wintypes.h"

using COLORREF = DWORD;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
// A brush is a graphics object: its handle is taken wherever an object handle is.
using HBRUSH = HGDIOBJ;

// Object types of GetObjectType.
constexpr DWORD OBJ_BRUSH = 2;

// A new solid brush of the colour (0x00BBGGRR); null when the process's object table is full.
// The caller deletes it with DeleteObject.
PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
// Deletes the object; FALSE (last error ERROR_INVALID_HANDLE) for null or a handle that is no
// live object, e.g. one already deleted.
PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
// The type of a live object (OBJ_BRUSH); 0 for null or a handle that is no live object.
PLATFORM_API DWORD GetObjectType(HGDIOBJ object);

// What a brush is made of: a solid brush's style and colour.
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 16);
constexpr UINT BS_SOLID = 0;
// Copies what the object is made of (a brush: its LOGBRUSH) into the buffer of c bytes and
// answers the bytes copied; with a null buffer, the bytes it needs. 0 for a handle that is no
// live object or a buffer too small.
PLATFORM_API int GetObjectW(HGDIOBJ object, int c, LPVOID buffer);
