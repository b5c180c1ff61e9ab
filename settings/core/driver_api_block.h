// The driver API's block of one open handle, as far as the settings engine touches it.
#pragma once

#include "platform/wintypes.h"

// The block belongs to the driver API, which creates and frees it and points the work area of a
// settings context at it (UiState::driverApi) only while that context serves one of its calls.
// The engine writes its last error there (the value GRYNDrvGetLastError reports); without a block
// nothing is recorded.
struct DrvApiBlock {
    DWORD lastError;
};
