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
