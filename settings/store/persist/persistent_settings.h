// The persistent settings: the rows of the field dictionary that outlive a context, moved between
// the settings image and their stores, printer data values of the printer and the per-printer
// settings INI.
//
// A row takes part when its storage class is 1 (printer data) or 2 (settings INI) and it has a
// key. Rows of areas 1 and 3 are stored only in the settings INI; rows of area 2 in either. A row
// without an INI section uses the context's printer name. Printer data values are binary of the
// field's width ("Logging" is the one REG_DWORD); INI values are decimal numbers and plain texts.
// Four groups of bit fields are stored as one value under a group name ("vdmAction" in the INI,
// "vdmLockInfo", "vdmLock000InfoBit", "vdmLock001InfoBit" in printer data).
#pragma once

#include "settings/store/public/device.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/store/persist/ini_text.h"
#include "settings/store/persist/service_block.h"

#include <cstdint>

// The areas and the load mode and save flags (PersistArea, PersistFlags) are those of the
// store's public header.

// Feature events of the walks (sent to the context's hook list).
// Record of events 4 and 5, sent for each row in mode 2: a module that keeps the row itself
// answers 1; every other row is stored in the settings INI under its field name from then on.
struct StoredFieldEvent {
    PersistFlags mode;
    FieldDescriptor* row;
    std::int32_t answer;
};
// Record of events 18 and 23, sent at the end of a load and a save.
struct StoredAreaEvent {
    PersistArea area;
    PersistFlags mode;
};
static_assert(sizeof(StoredFieldEvent) == 24 && sizeof(StoredAreaEvent) == 8);

// --- The walks. All three hold the global mutex for the whole walk (unless the context was
// created without it).

// Loads the stored rows of the area (or of every area) into the context's image, in the mode
// (kModuleRows: rows the feature modules do not keep are switched to the settings INI for the
// rest of the context's life; bit kServiceBlock: printer data through the service block,
// which may then not be null). Settings INI values are loaded only when the context's creation
// mode is not 1 and its kind has none of the device-capabilities, document-properties and
// rendering-request bits. A missing group value is rebuilt from the single values and written
// at once (LoadFieldRange: not when there is none to carry over). Answers 1, also when a value is missing or
// damaged (the field keeps its value); 0 only for a null context or one without a dictionary or image.
int LoadPersistentSettings(HANDLE printer, SettingsContext* context, PersistArea area, PersistFlags mode,
                           CommonDriverApi* block);

// --- Groups and single fields.

// Loads a grouped value: the row (the group's first field) takes the group name as key and the
// type code for one read, from the settings INI for class 1 or 3 and from printer data for any
// other class. When it is not found, the fields firstId-lastId are read one by one under their
// own keys ("ACT_..." for the job actions; the lock bits have none) from the same store and the
// group value is stored at once with LoadField: when a single value was found, or when the members
// have no keys of their own (the lock groups); members with keys none of which is stored leave the
// store as it was. The row ends with its own key and type word. 0 only for a null row or context
// (nothing read), else 1.
int LoadFieldRange(HANDLE printer, SettingsContext* context, FieldDescriptor* row, int storeClass,
                   std::uint32_t typeCode, LPCWSTR groupName, std::uint16_t firstId, std::uint16_t lastId);
// Stores a grouped value with LoadField under the group name and type code; the row ends with its
// own key and type word. Answers LoadField's answer; 0 for a null row or context.
int SaveFieldRange(HANDLE printer, SettingsContext* context, FieldDescriptor* row, std::uint32_t typeCode,
                   LPCWSTR groupName);
// Reads one printer data value (or, with mode bit PersistFlags::kServiceBlock, the server's value
// through the block with CopyPrinterDataValue) into the field: a bit field from 4 bytes, any other
// field its whole size; a stored value shorter than the field fills the rest with zeros, a larger
// one fails. 1 when the value was read, and when the row has no key; 0 otherwise (the field keeps
// its value), also for a field without a place, a size of 0, a null row or context, or no memory.
int ReadFieldFromPrinterData(HANDLE printer, SettingsContext* context, FieldDescriptor* row,
                             PersistFlags mode, CommonDriverApi* block);
// Reads one INI value into the field: from the row's section (the printer name for a row without
// one) of the INI file through the profile functions, or, when iniText is given, with
// GetIniTextString from that section body (FindIniTextSection) and its cursor. Numbers are
// narrowed by the field's type, texts cut to the field. 1 without reading when the row has no key,
// or when no iniText is given and the path is null, empty or not local ("X:..."; a read from a
// given text needs no path); 1 when the value was present and stored;
// 0 when it is absent (an empty value counts as absent except for the fields whose text may be
// blank), for raw byte fields, or for null arguments (the field keeps its value).
int ReadFieldFromIni(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath, const char* iniText,
                     std::uint32_t* cursor);
// Stores one field at its place: rows of areas 1 and 3 with storage class 2 in the INI at
// iniPath (null: IniPathOf); rows of other areas with class 1 in printer data, class 2 in the
// INI. Any other row: 1, nothing written. Otherwise the answer of the write.
int LoadField(HANDLE printer, SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath);
// Writes one printer data value: REG_DWORD for vdmLogging, REG_BINARY for the others; texts and
// bytes the place's size bytes, numbers 1, 2 or 4 little-endian bytes by type code, bit fields 4
// bytes of 0 or 1. A value that printer data already holds with these bytes and type is not
// written again. 1 when the row has no key or the field no place (nothing written); 0 when the
// write fails (the stored value stays) or for a null row or context; else 1.
int WriteFieldToPrinterData(HANDLE printer, SettingsContext* context, FieldDescriptor* row);
// Writes one INI key line (key=value, decimal numbers, texts as they stand) into the row's
// section: through IniWriteString, or appended to the output buffer when one is given. 1 without
// writing under the preconditions of ReadFieldFromIni (but a null path with an output buffer: the
// line goes into the buffer), and for a field without a place or of raw bytes. A text holding CR
// or LF is refused: 0, and the stored line keeps its old value; so is, for an output buffer, a
// text holding another control character but tab (the settings-file reader refuses a section with
// such a byte). Otherwise the answer of the write; 0 for a null row or context.
int WriteFieldToIni(HANDLE printer, SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
                    IniTextBuffer* output);
// What WriteFieldToIni did with a key line for an output buffer: written (or nothing to write,
// where it answers 1), left out for a text it refuses, or failed.
enum class FieldLine { kWritten, kLeftOut, kFailed };
// WriteFieldToIni appending to the output buffer, for the settings-file loops that leave a refused
// text out of the file: the text is converted once for the check and the line. A loop that writes
// a file held in memory passes a null path.
FieldLine WriteFieldLineToIni(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
                              IniTextBuffer* output);
// IsPrinterSectionItem of the row.
int CheckPrinterSectionItem(const FieldDescriptor* row);

// Saves the stored settings of the work area of the context's printer in mode kModuleRows
// (SavePersistentSettings); its answer, 0 for a null context.
int SaveClass3Settings(SettingsContext* context);
