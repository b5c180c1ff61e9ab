// The terminal-server status-communication library ("ZIVUVIRA.dll"): its fifteen exports, in the
// order the user-interface library binds them, and their calls. Shared by the user-interface
// library and the stand-in. Every call answers 0 on success.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

inline constexpr WCHAR kStatusServiceLibraryName[] = u"ZIVUVIRA.dll";

// The exports in binding order.
#define GRYN_STATUS_SERVICE_EXPORTS(X)                                                                       \
    X(VMRegFileGetSize)                                                                                      \
    X(VMRegFileGetData)                                                                                      \
    X(VMGetPrinterData)                                                                                      \
    X(VMGetPrinterDataSize)                                                                                  \
    X(VMDevmode)                                                                                             \
    X(VMDevmodeSize)                                                                                         \
    X(VMSetDevmode)                                                                                          \
    X(VMSaveDevmodeClear)                                                                                    \
    X(VMGetDataFile)                                                                                         \
    X(VMPrintConfigDisConnect)                                                                               \
    X(VMPrintConfigConnect)                                                                                  \
    X(VMPrintConfigConnectEx)                                                                                \
    X(VMSaveInformationClear)                                                                                \
    X(VMClientOSType)                                                                                        \
    X(VMGetServerType)
inline constexpr int kStatusServiceExportCount = 15;

// Bytes of the buffers the calls exchange.
inline constexpr DWORD kServicePrinterNameBytes = 520; // 260 UTF-16 units
inline constexpr DWORD kServiceIdentificationBytes = 512;
inline constexpr DWORD kServiceConnectionBytes = 512;
inline constexpr DWORD kServicePathBytes = 260;

// (local printer name, name buffer bytes (520), identification bytes (512), server printer name
// (260 units), server identification) -> the server kind in the low byte.
using VMGetServerTypeProc = DWORD (*)(LPCWSTR localPrinter, DWORD nameBytes, DWORD identificationBytes,
                                      LPWSTR serverPrinter, BYTE* identification);
// (local printer name, kind) -> 0 when the service's saved information was cleared.
using VMSaveInformationClearProc = DWORD (*)(LPCWSTR localPrinter, BYTE kind);
// (kind, handle out, connection data, server identification, extra output) -> 0 connected.
using VMPrintConfigConnectExProc = DWORD (*)(BYTE kind, std::uint64_t* handle, BYTE* connection,
                                             const BYTE* identification, DWORD* extra);
// (kind, handle out, connection data) -> 0 connected. Not called by the driver.
using VMPrintConfigConnectProc = DWORD (*)(BYTE kind, std::uint64_t* handle, BYTE* connection);
// (handle, connection data, kind) -> 0 disconnected.
using VMPrintConfigDisConnectProc = DWORD (*)(std::uint64_t handle, BYTE* connection, BYTE kind);
// (handle, kind, the client's OSVERSIONINFOW) -> 0 filled.
using VMClientOSTypeProc = DWORD (*)(std::uint64_t handle, BYTE kind, OSVERSIONINFOW* info);
// (handle, kind, server path, 1, server printer name or null, size out) -> 0 answered; size 0:
// the server has no such file.
using VMRegFileGetSizeProc = DWORD (*)(std::uint64_t handle, BYTE kind, const char* serverPath, BYTE one,
                                       const char* serverPrinter, DWORD* size);
// (handle, kind, server path, buffer, size) -> 0 filled. Not called by the driver.
using VMRegFileGetDataProc = DWORD (*)(std::uint64_t handle, BYTE kind, const char* serverPath, BYTE* buffer,
                                       DWORD size);
// (handle, kind, server path, local path, 0, 0, size) -> 0 when the file was written at the local
// path.
using VMGetDataFileProc = DWORD (*)(std::uint64_t handle, BYTE kind, const char* serverPath,
                                    const char* localPath, DWORD reserved1, DWORD reserved2, DWORD size);
// (handle, kind, server printer name, "PrinterDriverData", value name, size out) -> 0 answered.
using VMGetPrinterDataSizeProc = std::int32_t (*)(std::uint64_t handle, BYTE kind, const char* serverPrinter,
                                                  const char* keyName, const char* valueName, DWORD* size);
// (handle, kind, server printer name, "PrinterDriverData", value name, size, buffer) -> 0 filled.
using VMGetPrinterDataProc = std::int32_t (*)(std::uint64_t handle, BYTE kind, const char* serverPrinter,
                                              const char* keyName, const char* valueName, DWORD size,
                                              BYTE* buffer);
// (handle, kind, server printer name, size out) -> 0 answered.
using VMDevmodeSizeProc = DWORD (*)(std::uint64_t handle, BYTE kind, const char* serverPrinter, DWORD* size);
// (handle, kind, server printer name, size, devmode buffer) -> 0 filled.
using VMDevmodeProc = DWORD (*)(std::uint64_t handle, BYTE kind, const char* serverPrinter, DWORD size,
                                BYTE* devmode);
// (kind, local printer name, full path of the user-interface library, "DrvConvertDevMode", 0, 0)
// -> 0 accepted.
using VMSetDevmodeProc = DWORD (*)(BYTE kind, LPCWSTR localPrinter, LPCWSTR libraryPath,
                                   const char* entryName, DWORD reserved1, DWORD reserved2);
// (local printer name, kind) -> 0. Not called by the driver.
using VMSaveDevmodeClearProc = DWORD (*)(LPCWSTR localPrinter, BYTE kind);
