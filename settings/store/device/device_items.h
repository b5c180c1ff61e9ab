// The device items: the settings that a device query produces, and the range each may take. They
// are the only settings that the common INI "PRNCM171.ini" carries for a printer and the only ones
// taken back from it. That file can be written by every user, so every value read from it is
// checked against its item's range here before it reaches a context or printer data.
//
// The items and their ranges:
// - vdmPrinterMemory (10012): a value of the field's value map (the memory sizes the model offers);
// - vdmMemoryType (10013), the installed-option bits of field groups 6 and 7 (10014-10109,
//   10290-10353), the tray-present and tray-orientation bits of group 8 (10111-10174) and the
//   tray locks that the printer reports (vdmTrayLock0-31, 10239-10270): 0 or 1;
// - the tray papers (10175-10206): 0 (no paper) or a value of the tray field's value map, as the
//   query stores them;
// - the tray media (10207-10238): 0 or a value of vdmMediaType's value map;
// - the default trays (vdmCoverDefTray, vdmMPDefTray, vdmChapterDefTray1-3, 10276-10280, and
//   vdmReverseCoverDefTray, 10288): 0 or a driver tray value of the device tray maps;
// - the chapter-separator tray masks (10285-10287): any value of their 16 bits;
// - vdmSystemVersion, vdmEmulationVersion (10271, 10272) and vdmOther (10274): a text of
//   printable characters that fits its field with its terminator.
// Every other setting is left out: the log codes and user codes (10001-10003, vdmDllLogCode
// 10273), vdmLogging (10275), the setting locks (10386-10434), the font lists, the printer
// function switches and counters. The custom media items are produced only while custom media is
// active, which it never is with this driver's feature mask; they are left out too.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"

#include <cstdint>

// 1 when the row is one of the device items; 0 otherwise and for null.
int IsDeviceItem(const FieldDescriptor* row);
// 1 when the number is a value the device item may take (also inside the field's type range);
// 0 for any other value, a text item, a row that is not a device item, or a null argument.
int IsDeviceItemValueAllowed(const SettingsContext* context, const FieldDescriptor* row, std::int64_t value);
// 1 when the text (terminated) may be stored in the device item: a text item, printable
// characters only, and room for it with its terminator in the field once it is converted to the
// field's 8-bit form; 0 otherwise and for a null argument.
int IsDeviceItemTextAllowed(const FieldDescriptor* row, LPCWSTR text);
// 1 when the row is a text device item.
int IsDeviceTextItem(const FieldDescriptor* row);
