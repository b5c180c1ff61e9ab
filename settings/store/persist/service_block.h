// Records of the user-interface library that the stored-settings code receives: the service block
// of the terminal-server status service and the source printer of a preset refresh.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstddef>
#include <cstdint>

// Bytes of each 8-bit scratch area of the service block.
constexpr std::size_t kServiceNameBytes = 260;

// The service's two entry points. Both answer 0 on success; any other answer is a failure after
// which the caller keeps nothing. The size call stores the value's size; the data call copies
// the value into a buffer of the given size.
using VMGetPrinterDataSizeProc = std::int32_t (*)(std::uint64_t connection, BYTE connectionByte,
                                                  const char* printerName, const char* keyName,
                                                  const char* valueName, DWORD* size);
using VMGetPrinterDataProc = std::int32_t (*)(std::uint64_t connection, BYTE connectionByte,
                                              const char* printerName, const char* keyName,
                                              const char* valueName, DWORD size, BYTE* buffer);

// The user-interface library's record of the terminal-server service library and its connection
// to the print server, filled and owned by that library while it synchronises a printer's
// settings. The stored-settings code touches only these members: it writes the 8-bit key name
// ("PrinterDriverData") and value name into the scratch areas before each call.
struct CommonDriverApi {
    std::uint64_t connection;            // the connection handle
    BYTE connectionByte;                 // the connection byte
    char printerName[kServiceNameBytes]; // the printer as the service knows it, 8-bit, terminated
    char keyName[kServiceNameBytes];     // scratch: the 8-bit key name
    char valueName[kServiceNameBytes];   // scratch: the 8-bit value name
    VMGetPrinterDataSizeProc VMGetPrinterDataSize;
    VMGetPrinterDataProc VMGetPrinterData;
};

// The user-interface library's record that names the printer whose stored device information a
// preset refresh copies: from its 66th UTF-16 character on it holds that printer's name,
// terminated. It belongs to the caller and is not kept.
struct PresetRefreshSource {
    WCHAR head[65];
    WCHAR printerName[kNameChars];
};
static_assert(offsetof(PresetRefreshSource, printerName) == 65 * sizeof(WCHAR));
