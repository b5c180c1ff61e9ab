// What the resource functions read of a loaded module.
#pragma once

#include "platform/wintypes.h"

// The address of the module's resource table export (kResourceTableExport), also for a module
// loaded for its resources only; null with ERROR_INVALID_HANDLE for a module that is not loaded,
// ERROR_PROC_NOT_FOUND when it has none.
void* ResourceTableSymbol(HMODULE hModule);
