// The interface a UI-control plug-in serves: the table of entry points that "UICTRLGetInterface"
// hands out and "UICTRLDisposeInterface" takes back. Shared by the engine and the plug-ins.
#pragma once

#include "platform/wintypes.h"

// The one interface version the engine asks for.
constexpr DWORD kUiControlInterfaceVersion = 256;

// The items a plug-in is asked about.
constexpr DWORD kUiControlCopyGuard = 1;
constexpr DWORD kUiControlWaterMark = 2;

// The exported entry points of a UI-control plug-in.
inline constexpr char kUiControlGetInterfaceName[] = "UICTRLGetInterface";
inline constexpr char kUiControlDisposeInterfaceName[] = "UICTRLDisposeInterface";

// The interface of version 256: a table of five entry points, owned by the plug-in until it is
// given back to UICTRLDisposeInterface. Slots 0 and 1 belong to the plug-in; the engine never
// calls them.
struct UiControlInterface {
    void (*reserved0)();
    void (*reserved1)();
    // Opens a connection for the printer: non-zero on success with *connection set.
    BOOL (*Open)(HANDLE printer, void** connection);
    // Closes a connection that Open made; the answer is not used.
    BOOL (*Close)(void* connection);
    // Asks whether the plug-in controls the item (kUiControlCopyGuard or kUiControlWaterMark):
    // non-zero on success with *value set, a non-zero value meaning the plug-in controls it.
    BOOL (*Query)(void* connection, DWORD item, DWORD* value);
};
static_assert(sizeof(UiControlInterface) == 5 * sizeof(void*));

// "UICTRLGetInterface": non-zero with *iface set when the plug-in serves the version.
using UiControlGetInterfaceProc = BOOL (*)(DWORD version, UiControlInterface** iface);
// "UICTRLDisposeInterface": takes back an interface that UICTRLGetInterface handed out.
using UiControlDisposeInterfaceProc = void (*)(UiControlInterface* iface);
