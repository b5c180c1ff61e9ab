// Stored settings and the device information of a printer: loads, the device query state, the status service.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/flag_words.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;
struct SettingsImage;
struct FieldDescriptor;

// Flags of the device query (RunDeviceQuery, ProbeBidiLibrary, RunBidiLibraryStep).
enum class DeviceQueryFlags : std::uint32_t {
    kNone = 0,
    kWithImage = 0x1,    // a settings image is passed (not used otherwise)
    kWaitDialog = 0x1,   // the user-interface library's query shows its wait dialog (same bit)
    kVersionsOnly = 0x2, // read only the version information
    kNoWindow = 0x4,     // with no image, a query that shows no wait dialog and has no owner window
    kQuiet = 0x8,        // on Windows 9x the 32-bit library "pvoman32.dll"
};
template <> inline constexpr bool kIsFlagWord<DeviceQueryFlags> = true;

// Flags of the printer-data savers of the font lists and of the substitution table's readers and
// writers.
enum class FontSaveFlags : std::uint32_t {
    kNone = 0,
    kModelList = 0x1,      // the model's list instead of the items
    kIfChanged = 0x2,      // skip a list that the saved image holds alike
    kDefaultTable = 0x100, // the default-table value names
};
template <> inline constexpr bool kIsFlagWord<FontSaveFlags> = true;

// The areas of the settings image whose rows are stored (LoadPersistentSettingsClass,
// SavePersistentSettings): where a row lives decides where it is kept.
enum class PersistArea : std::int32_t {
    kAll = -1,    // every area (loads only)
    kDevmode = 1, // the private devmode settings of a document; kept in the settings INI
    kDevice = 2,  // the device settings: installed options, trays, locks, custom functions; kept
                  // in printer data or the settings INI
    kWork = 3,    // the work fields: user sizes, presets, watermark, chapters; kept in the settings INI
};

// The mode of a load and the flags of a save of stored settings. kModuleRows is a mode of both
// (the word is exactly that value); the others are bits of one direction.
enum class PersistFlags : std::uint32_t {
    kNone = 0,
    kPrinterSection = 0x1,   // save: only the printer-section items (and custom media)
    kModuleRows = 0x2,       // exactly this: rows the feature modules leave go to the settings INI
    kCustomFunctions = 0x4,  // save: only the custom function switches
    kServiceBlock = 0x10,    // load: printer data through the status service's block
    kNoCompare = 0x80000000, // save: write device rows that equal the saved image too
};
template <> inline constexpr bool kIsFlagWord<PersistFlags> = true;

// Kinds of ReloadPersistentSettings.
enum class ReloadKind : std::int32_t {
    kAll = -1,       // every area, then the printer's font lists
    kAreas3And1 = 1, // area 3, then area 1
    kArea2 = 2,      // area 2, then the printer's font lists
};

// Reloads the stored settings of the kind (above; any other value: nothing) in mode 0 without a
// service block. Answers 1.
int ReloadPersistentSettings(HANDLE printer, ReloadKind kind, SettingsContext* context);

// LoadPersistentSettings of one area (PersistArea::kAll for all) in a mode, without a service
// block; its answer.
int LoadPersistentSettingsClass(HANDLE printer, SettingsContext* context, PersistArea area,
                                PersistFlags mode);

// 1 when "BidiFlag" reads and has bit 0 set.
int IsDeviceInfoObtained(HANDLE printer);

// 1 when the printer's section holds "BidiFlag" (read with default 7: not 7) / a non-zero one.
int HasBidiFlagInIni(SettingsContext* context);
int IsBidiFlagSet(SettingsContext* context);

// Reads the device items of the printer's section of the INI into the context: only when the
// section's header holds this driver's machine (150), the context's vdmLanguageID and a version of
// the current hundred; then each item whose key is present with a value in its range (others keep
// their value, and nothing but device items is read). Then LoadBidiFuncFrom. 1 when the section
// was read, 0 when the file, the section or a matching header is missing (nothing changed).
int ReloadBidiSettings(SettingsContext* context);

// Copies the device information of printer sourceName in the INI sourceIni to the context's own
// printer: without a "BidiFlag" there, the context printer's section of the common INI is removed;
// else the source's device items are read (as ReloadBidiSettingsFrom, under the source's name),
// saved into the context printer's section (SaveDeviceInfoToCommonIni), and "PresetRefresh" := 1
// is written to printer data and to the printer's section of the settings INI. 1, or 0 (nothing
// done) for a null argument or a source name that does not fit in 260 characters.
int PresetRefresh(LPCWSTR sourceIni, LPCWSTR sourceName, SettingsContext* context);

// 0 when the process is not on a terminal server or the status service is not enabled; 1 when
// the printer is served through the service (printer data "DscomConnection" reads 1); else 2.
int GetStatusServiceState(SettingsContext* context);

// 1 when the service of the active feature bit (bit 7: "VMBIDI_FLG" and "ZIVUVIRA.dll", tried
// first; bit 0: "DSCOM_FLG" and "DSCOMSV.dll") is switched on in HKLM "Software\KESMO\Common
// Printer Driver" (the 4-byte value reads 1) and its library is in the system directory.
int IsStatusServiceEnabled(SettingsContext* context);

// The service library's path (system directory, "\", its name) into the buffer of size
// characters; 1 when it holds one, 0 when no service bit is active or the path does not fit.
int GetStatusServiceDllPath(LPWSTR buffer, std::size_t size, SettingsContext* context);

// Queries the device and stores what it answers: 1 on success or when there is nothing to do
// (feature bit 37, the status service serves the printer, a model that is not bidi capable), 0 on
// failure: bidi not enabled on the printer, library missing or failing, model refused, no memory.
// On failure work field 710 is 0, the version fields are empty and no device item read so far
// stays. On success "BidiFlag" and "BidiFunc" are remembered (RememberDeviceQueryResults). Runs on
// the caller's thread; a second query of the process waits for the first. 0 for a null context or
// one without an image or work area.
int RunDeviceQuery(SettingsContext* context, SettingsImage* image, DeviceQueryFlags flags);

// Work field 710 := 1 when the model is bidi capable and feature bit 37 is clear, else 0. Answers
// 1; nothing for null.
int SetDeviceInfoFlagFromModel(SettingsContext* context);

// "bIsBIDISupportForGRYN" / "bIsBIDISupportForGRYNModel" of the settings INI in the section of the
// language setting's code (default 1): 1 when it is 1. 0 when the INI path is empty or has no
// drive (':' as its second character), and for null.
int IsModelBidiCapable(SettingsContext* context);

// Removes the printer's whole section of the common INI; 1 when removed (or already absent).
int ClearBidiIniSection(SettingsContext* context);

// Writes "BidiFlag" (4 bytes) / "BidiFunc" (the value's low byte); 1 when written.
int SetBidiFlagData(HANDLE printer, DWORD value);
int SetBidiFuncData(HANDLE printer, DWORD value);

// 1 when "BidiFlag" of the context's printer could be read and written back unchanged: the test
// that the caller may write the printer's data. 0 otherwise and for null.
int RestoreBidiFlag(SettingsContext* context);

// "BidiExFlag" "1"/"0" into the printer's section of the common INI; 1 when written.
int SaveBidiExFlag(SettingsContext* context, int flag);

// The path of the common INI into the buffer of size characters; 1 when it holds one, else 0
// (the buffer then empty when it has room).
int CommonIniPath(SettingsContext* context, LPWSTR buffer, std::size_t size);

// The library step of the query: loads the library, opens the printer, checks its model, opens
// the query and reads the version information (flags kVersionsOnly) or the device
// information; the printer is closed and the library freed at the end. 1 on success, else 0.
int RunBidiLibraryStep(DeviceQueryFlags flags, SettingsContext* context);

// 1 when the library loads from the driver folder, initialises and opens the printer; the
// printer is closed and the library freed again. Under the table lock.
int ProbeBidiLibrary(SettingsContext* context, DeviceQueryFlags flags);

// SavePersistentSettings of the work area, then of the devmode area, both without flags; 1 when
// both succeeded.
int SavePersistentSettingsAll(HANDLE printer, SettingsContext* context);

// Stores the rows of the area under the flags (the mode is the flags without kNoCompare). A save
// of the device area by a context of creation mode kModeFull with a saved image skips the rows
// that equal the saved image unless kNoCompare is given. A save of the work area without flags
// also runs its kModuleRows save. Every row is tried; the answer is 1 when every write succeeded
// and 0 when any failed (a failed value keeps what was stored before), and 0 for a null context
// or one without a dictionary or image.
int SavePersistentSettings(HANDLE printer, SettingsContext* context, PersistArea area, PersistFlags flags);

// ReadFieldFromPrinterData of the row under the field's own dictionary name (FieldKeyName) in
// place of its usual value name, for this one read. 0 for a null row or context, a field without
// a dictionary name, or a value that was not read (the field keeps its value).
int LoadFieldByAltName(HANDLE printer, SettingsContext* context, FieldDescriptor* row);
