// Copying a stored value out to a caller by the two-call size protocol.
#pragma once

#include "registry_hive.h"

namespace gryn::platform {

// Answers a value's type and data as RegQueryValueExW does: data null answers the size in
// *cbData; a buffer smaller than the data answers ERROR_MORE_DATA with the size needed (the
// buffer untouched); otherwise the data is copied and *cbData is the stored size. A string
// stored without its terminator gets one appended when the buffer has room for it.
DWORD CopyValueData(const RegValue& value, LPDWORD type, LPBYTE data, LPDWORD cbData);

} // namespace gryn::platform
