// Where the output goes: the driver directory and the spool library's path, and the conversion of
// texts into the printer code page.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

namespace gryn::render {

struct RenderPdev;

// The longest driver path taken (characters); a buffer of kGrSpoolPathChars holds the directory,
// a backslash and a file name.
inline constexpr std::size_t kGrMaxDriverPathChars = 240;
inline constexpr std::size_t kGrSpoolPathChars = 2 * MAX_PATH;

// The driver directory of the printer (the folder of the rendering library's own file), appended
// to the process's PATH unless one of its entries is that directory; with withFileName, the full path of
// the spool library (the device state's spool library file name). The buffer holds
// kGrSpoolPathChars characters. 1, or 0 when the driver information cannot be had, its path is
// longer than kGrMaxDriverPathChars or has no backslash, or (with the file name) there is none.
int GrSpoolLibraryPath(RenderPdev* pdev, HANDLE printer, LPWSTR buffer, bool withFileName);

// Character sets of the printer code page conversion: Shift-JIS, and the printer's own two-byte
// form.
inline constexpr std::uint32_t kGrCharsetShiftJis = 0x80;
inline constexpr std::uint32_t kGrCharsetPrinterTwoByte = 0xFE;

// Converts inputBytes bytes of UTF-16 text into the printer code page of the character set; the
// output holds two bytes per input character. Answers the bytes written.
std::size_t GrUnicodeToPrinterCodePage(BYTE* out, LPCWSTR in, std::size_t inputBytes, std::uint32_t charset);

} // namespace gryn::render
