// The Duz interface of the settings library: another program works with one printer's settings as
// "@PJL SET" lines through an exclusive handle, and reads the INI name and the driver's default
// devmode without one.
//
// Results: 0 success; 1 the caller's buffer is too small (the size needed, counting every NUL, in
// *needed); -1 failure; -2 a bad base block. needed may be null everywhere. Sizes are signed byte
// counts: a negative size counts as too small, and a null buffer with a positive size too. A call
// never writes more bytes than the size passed. Every string is 8-bit text in the process's ANSI
// code page; a list is NUL-terminated strings closed by one more NUL.
//
// The handles handed out are kept in a registry of live handles: a call with a null, freed or
// unknown pointer answers -1 (null from nothing), and a second free is ignored. One handle must not
// be used by two threads at once; different handles are independent.
#pragma once

#include "duz/duz_handle.h"

#include <cstddef>
#include <cstdint>

namespace gryn::duz {

// The ANSI devmode of DuzGetDriverDevmode: the 156-byte public part and the private part.
inline constexpr std::int32_t kAnsiDevmodeBytes = 1172;
// The only flags DuzGetDriverDevmode takes.
inline constexpr std::int32_t kDriverDevmodeFlags = 1;
// The characters of a printer name, and the bytes of an INI path, with the terminator.
inline constexpr std::size_t kDuzNameChars = 260;
inline constexpr std::size_t kDuzPathBytes = 260;
// The ANSI characters of a user code.
inline constexpr std::size_t kUserCodeChars = 8;

// The full path of the printer's settings INI.
std::int32_t GetIniFileName(const char* printerName, std::int32_t size, char* buffer, std::int32_t* needed);
// The driver's default devmode in its ANSI form (kAnsiDevmodeBytes); flags must be 1.
std::int32_t GetDriverDevmode(const char* printerName, std::int32_t flags, std::int32_t size, void* buffer,
                              std::int32_t* needed);

// A new handle on the printer with a settings context of its own (device query allowed); null
// when the printer, the context or memory cannot be had.
DuzHandle* GetExclusive(const char* printerName);
// Frees a live handle and all it holds; null, freed and unknown pointers are ignored.
void FreeExclusive(void* handle);
// The live handle at the address; null for null, freed and unknown pointers.
DuzHandle* FindLiveHandle(void* handle);
// Frees every live handle (at process detach).
void FreeAllExclusive();

// The values of an option key that the printer offers, as a list.
std::int32_t GetPrinterOption(void* handle, const char* key, std::int32_t size, char* buffer,
                              std::int32_t* needed);
// The current value text of a value key.
std::int32_t GetPrinterValue(void* handle, const char* key, std::int32_t size, char* buffer,
                             std::int32_t* needed);
// The watermark lines of the stored stamps of the kind (0 text stamps, else image stamps), one
// string per stamp.
std::int32_t GetWaterMarkList(void* handle, std::int32_t kind, std::int32_t size, char* buffer,
                              std::int32_t* needed);
// Starts again from the driver's defaults with a new base block (*needed: the change block's size).
std::int32_t SetCommandBase(void* handle, const char* block, std::int32_t* needed);
std::int32_t GetCommandBase(void* handle, std::int32_t size, char* buffer, std::int32_t* needed);
// Changes the key of the request's first line (*needed: the change block's size).
std::int32_t UpdateCommand(void* handle, const char* request, std::int32_t* needed);
// Copies the pending change block out and drops it.
std::int32_t GetCommandChange(void* handle, std::int32_t size, char* buffer, std::int32_t* needed);
// The values a job key may take (allowed-only: those it would accept now), as a list.
std::int32_t GetCommandValue(void* handle, const char* key, std::int32_t allowedOnly, std::int32_t size,
                             char* buffer, std::int32_t* needed);

// --- The handle's own steps.

// Builds the handle's context anew for its printer (the old one destroyed), with the device
// information (queried when deviceQuery and nothing is remembered) and the user code of the
// job-credential library. 0, or -1 when the context cannot be created.
std::int32_t ObjectReset(DuzHandle* handle, int deviceQuery);
// Clears the slots, the change block and the base; with reset, then ObjectReset without device
// query and its result, else 0.
std::int32_t ClearCommands(DuzHandle* handle, int reset);
// Drops the pending change block.
void ClearChange(DuzHandle* handle);

} // namespace gryn::duz
