// The wait for a process this process started, for WaitForSingleObject.
#pragma once

#include "platform/wintypes.h"

namespace gryn::platform {

// Waits up to ms (INFINITE: for ever) for the process of the handle to end: true with *result
// WAIT_OBJECT_0 or WAIT_TIMEOUT; false (nothing waited) when the handle is no process started
// by CreateProcessW.
bool WaitForChildProcess(HANDLE handle, DWORD ms, DWORD* result);

} // namespace gryn::platform
