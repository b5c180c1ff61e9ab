// The stand-in's switches in the machine settings, section [JobCredentials], with which a test
// makes the library refuse or fail:
//   Version           the interface version the library serves [517]
//   TransformVersion  the version of the transform interface it serves, 0 for none [642]
//   Fail              operations that fail, separated by commas: Open, Close, GetItem, SetItem,
//                     Control, Query, ItemState, ItemAction, SetLanguage, and of the transform
//                     interface TransformOpen, SetParameter, Transform [none]
//   FailItems         items (decimal numbers separated by commas) whose GetItem and ItemState
//                     fail [none]
//   FailCode          what a failing operation answers, decimal or "0x" hexadecimal [31]
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

namespace velda {

// The interface version the library serves.
std::uint16_t ServedVersion();
// The transform interface version the library serves; 0 for none.
std::uint16_t ServedTransformVersion();
// 0 when the operation (its name as above) works; else the code it fails with.
DWORD FailureOf(const char* operation);
// 0 when reads of the item work; else the code they fail with.
DWORD ItemFailureOf(DWORD item);

} // namespace velda
