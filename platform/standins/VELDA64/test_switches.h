// The stand-in's switches in the machine settings, section [JobCredentials], with which a test
// makes the library refuse or fail:
//   Version   the interface version the library serves [517]
//   Fail      operations that fail, separated by commas: Open, Close, GetItem, SetItem, Control,
//             Query, ItemState, ItemAction, SetLanguage [none]
//   FailCode  what a failing operation answers, decimal or "0x" hexadecimal [31]
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

namespace velda {

// The interface version the library serves.
std::uint16_t ServedVersion();
// 0 when the operation (its name as above) works; else the code it fails with.
DWORD FailureOf(const char* operation);

} // namespace velda
