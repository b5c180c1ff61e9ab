// Reloads of the stored settings into a context (at creation, by the devmode merge and the
// chapter module) and the copy of a printer data value from the terminal-server status service.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/store/service_block.h"

// Kinds of ReloadPersistentSettings.
constexpr int kReloadAll = -1;       // every area, then the printer's font lists
constexpr int kReloadAreas3And1 = 1; // area 3, then area 1
constexpr int kReloadArea2 = 2;      // area 2, then the printer's font lists

// Reloads the stored settings of the kind (above; any other kind: nothing) in mode 0 without a
// service block. Answers 1.
int ReloadPersistentSettings(HANDLE printer, int kind, SettingsContext* context);
// LoadPersistentSettings of one area (kPersistAllAreas for all) in a mode, without a service
// block; its answer.
int LoadPersistentSettingsClass(HANDLE printer, SettingsContext* context, int area, int mode);
// A new context's stored settings: ReloadPersistentSettings of everything for the context's
// printer, then the remembered device-query results (a later part; nothing yet). Answers 1; 1 and
// nothing done for a null context.
int RefreshAfterDeviceQuery(SettingsContext* context);

// Fetches the value of the server's "PrinterDriverData" key through the service block and keeps a
// local copy in the printer's data: the key and value names go as 8-bit text (at most 260 bytes)
// into the block's scratch areas, the service answers the size, then the bytes. When the size is
// the expected size the value is written to printer data with the given type (a refused local
// write does not fail the fetch), copied into the buffer (expectedSize bytes), and type and size
// are handed back: answer 1. Any other size, a failed service call, a null block, entry point,
// name or buffer, a name that does not convert, or no memory: 0, nothing kept.
int CopyPrinterDataValue(HANDLE printer, LPCWSTR valueName, DWORD* typeOut, BYTE* buffer, DWORD expectedSize,
                         DWORD* sizeOut, DWORD type, CommonDriverApi* block);
