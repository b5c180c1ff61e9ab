// The check of a colour profile's header: only the printer's own RGB colour profiles are taken.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

namespace gryn::ui {

// The signatures the printer's own profiles carry in their headers: the preferred colour
// management module (bytes 4-7) and the device manufacturer (bytes 48-51).
inline constexpr char kProfileCmmSignature[4] = {'G', 'R', 'Y', 'N'};
inline constexpr char kProfileMakerSignature[4] = {'K', 'S', 'M', 'O'};
// The header bytes the check reads.
inline constexpr std::size_t kProfileCheckedBytes = 52;

// 1 when the bytes begin with the header of one of the printer's profiles: the preferred module,
// the printer device class "prtr" (bytes 12-15), the data colour space "RGB " (bytes 16-19), the
// profile file signature "acsp" (bytes 36-39) and the device manufacturer. A byte beyond the data
// reads as 0. 0 otherwise, also for null data.
int CheckColorProfileBytes(const std::uint8_t* data, std::size_t size);

// CheckColorProfileBytes of the file's first bytes; 0 for a file that cannot be opened for
// reading and for a null or empty path. The path is used as it is (wide): names outside the ANSI
// code page are found.
int CheckColorProfileHeader(LPCWSTR path);

} // namespace gryn::ui
