// The device information of a printer: the results of a device query kept in printer data (for a
// user who may write it) or in the printer's section of the common INI "PRNCM171.ini" (for one who
// may not), moved back into printer data by the next context of a user who may; the reloads of
// the stored settings into a context; and the terminal-server status service.
//
// Printer data: "BidiFlag" (4 bytes, bit 0: device information obtained), "BidiFunc" (1 byte, the
// query result flags of work field 722), "PresetRefresh" (4 bytes), "DscomConnection" (read only).
// The common INI, section = the printer's name: "BidiFlag" ("1"/"0"), "BidiFunc" (decimal),
// "BidiExFlag" ("1"/"0"), and the device items (device_items.h) under their field names after a
// header ("VstVersion", "VstMachine", "VstLanguage", "VstOSKind") as the settings files write it.
// Every user may write that file: what is read from it is checked item by item (device_items.h).
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/store/persist/service_block.h"
#include "settings/store/public/device.h"

#include <cstddef>

// Bits of work field 722 (the query result flags) that a device query sets.
constexpr std::uint32_t kBidiFuncKnownBits = 0x5F;

// --- Reloads.

// A new context's stored settings: ReloadPersistentSettings of everything for the context's
// printer, then RefreshDeviceInformation. Answers 1; 1 and nothing done for a null context.
int RefreshAfterDeviceQuery(SettingsContext* context);
// The device information remembered in the common INI, for a context that is not a client
// connection (work field 714 not 1) and whose printer's section holds a set "BidiFlag": the
// device items and the result flags are read into the context (ReloadBidiSettings, checked item by
// item). When the user may write printer data (MayWritePrinterData), the device items are written
// to printer data with "BidiFlag" 1 and "BidiFunc", and the section is removed once every write
// succeeded (a section that could not be read is removed as well). Nothing for a null context.
void RefreshDeviceInformation(SettingsContext* context);
// What a successful device query leaves behind: "BidiFlag" := 1 and "BidiFunc" := work field 722
// in printer data (the device items of area 2 are stored by the full query's reader itself, a
// versions-only query stores none); then, when printer data proved writable (RestoreBidiFlag),
// the printer's section of the common INI is removed, else, unless the printer is a client
// connection (work field 714 = 1), the device information is saved there
// (SaveDeviceInfoToCommonIni). 1 when the information was kept in one of the two places; 0 when
// neither took it, and for a null context.
int RememberDeviceQueryResults(SettingsContext* context);
// Frees the font blocks that the current image's vdmDeviceFont, vdmOptionFont and vdmFontTable
// refer to and clears those places; 1, also for a context without an image.
int FreeFontBuffers(SettingsContext* context);

// --- The flags in printer data.

// "BidiFlag" into *value; 1 when read, 0 otherwise (also for null arguments).
int GetBidiFlagData(HANDLE printer, DWORD* value);
// RestoreBidiFlag; or, for a printer whose data holds no "BidiFlag" yet, 1 when "BidiFlag" 0 (no
// device information) could be written. 0 otherwise and for null.
int MayWritePrinterData(SettingsContext* context);

// --- The common INI. Each answers 0 without effect for a null context and when the path of
// "PRNCM171.ini" in the shared folder does not fit in 260 characters.

// Write "BidiFlag" "1"/"0", "BidiFunc" as the decimal of the value's low 8 bits, "BidiExFlag"
// "1"/"0"; 1 when written.
int WriteBidiFlagToIni(SettingsContext* context, int flag);
int SaveBidiFuncToIni(SettingsContext* context, DWORD value);
// Work field 722 := "BidiFunc" of the printer's section (of the given INI), when it is a number
// of the flags a query sets (kBidiFuncKnownBits); else 0. 1 when the INI path could be had.
int LoadBidiFuncFromIni(SettingsContext* context);
int LoadBidiFuncFrom(SettingsContext* context, LPCWSTR iniPath);
// Writes the context's device items into the printer's section (which moves to the top of the file
// and loses its other keys), then "BidiFlag" "1", "BidiFunc" from work field 722 and "BidiExFlag"
// "1". 1 when every write succeeded.
int SaveDeviceInfoToCommonIni(SettingsContext* context);
int ReloadBidiSettingsFrom(SettingsContext* context, LPCWSTR iniPath);

// --- Other printers' device information and the status service.

// PresetRefresh with the user-interface library's record: its printer name must be terminated
// within the record; 0 otherwise.
int PresetRefreshFromSource(LPCWSTR sourceIni, const PresetRefreshSource* source, SettingsContext* context);
// "DscomConnection" of the context's printer into *value; 1 when read.
int ReadDscomConnection(SettingsContext* context, DWORD* value);

// Fetches the value of the server's "PrinterDriverData" key through the service block and keeps a
// local copy in the printer's data: the key and value names go as 8-bit text (at most 260 bytes)
// into the block's scratch areas, the service answers the size, then the bytes. When the size is
// the expected size the value is written to printer data with the given type (a refused local
// write does not fail the fetch), copied into the buffer (expectedSize bytes), and type and size
// are handed back: answer 1. Any other size, a failed service call, a null block, entry point,
// name or buffer, a name that does not convert, or no memory: 0, nothing kept.
int CopyPrinterDataValue(HANDLE printer, LPCWSTR valueName, DWORD* typeOut, BYTE* buffer, DWORD expectedSize,
                         DWORD* sizeOut, DWORD type, CommonDriverApi* block);
