// The settings engine's face for the settings library (PRNDV140) and its driver API: a handle of
// the API works on an engine context of the printer opened for the driver API's use
// (EngineUse::DriverApi), reads and sets items through the rules, takes the context's devmode,
// answers capabilities and queries the device. Those operations are the common face's
// (settings/engine/engine.h) and the user-interface services' operations on images, names and rules
// (settings/engine/ui.h); the library's own operations are declared here.
#pragma once

#include "settings/engine/engine.h"
#include "settings/engine/ui.h"
#include "settings/store/public/device.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SettingsContext;
struct UiEntry;

// --- The printer a call works with.

// The two printer handles of a context (the printer and the caller's second handle).
struct ContextPrinters {
    HANDLE printer;
    HANDLE second;
};
// Puts the two handles into the context and answers the ones it held; {} and nothing done for a
// null context.
ContextPrinters SwapContextPrinters(SettingsContext* context, ContextPrinters printers);

// --- The driver API's block of a handle in the context's work area.

// Gives the context a zeroed block (its last error 0); an existing one is kept. 0 when the context
// has no work area or memory is short, else 1.
int AttachDriverApiBlock(SettingsContext* context);
// Frees the context's block; nothing without one.
void DetachDriverApiBlock(SettingsContext* context);
// 1 when the context has a block.
int HasDriverApiBlock(const SettingsContext* context);
// The last error kept in the block (written here or by a failed device query); 0 without a block.
DWORD GetDriverApiLastError(const SettingsContext* context);
// Writes the last error into the block; nothing without one.
void SetDriverApiLastError(SettingsContext* context, DWORD code);

// --- What a status set takes apart and puts back.

// The copies a status set takes before it changes anything: the devmode part of the image, its
// third area, and the chapter table (its rows in use and the empty rows behind them). Opaque.
struct StatusSnapshot;
// Null when the context has no image or memory for a copy is short (nothing is held then).
StatusSnapshot* TakeStatusSnapshot(SettingsContext* context);
// Puts the devmode and the third area back, saves the stored settings of the work area (class 3),
// puts the chapter table back and saves class 3 again; then frees the snapshot. Null is ignored.
void RestoreStatusSnapshot(SettingsContext* context, StatusSnapshot* snapshot);
// Frees the snapshot without putting anything back. Null is ignored.
void FreeStatusSnapshot(StatusSnapshot* snapshot);
// The chapter table's rows (38 bytes each) as they are now, rows up to wdmChapterNum + 1; empty
// when the context has no table.
std::string ChapterTableBytes(const SettingsContext* context);

// Saves the stored settings of the work area (class 3) of the context's printer; its answer.
int SaveWorkAreaSettings(SettingsContext* context);
// Reloads the stored settings of the work area and the devmode area (ReloadKind::kAreas3And1) with
// the context's printer. Answers 1.
int ReloadStatusSettings(SettingsContext* context);
// Renews the before-image (the work area's saved image) from the current image with its own font
// tables. 0 when the context has no saved image (nothing done), else 1.
int RenewBeforeImage(SettingsContext* context);
// 1 when the context has a before-image.
int HasBeforeImage(const SettingsContext* context);

// How an item stands in the before-image against the current image: kMissing for an item that is
// no field of the context (or without a before-image), kSame or kChanged. Text fields compare as
// texts, and a text that is empty on either side counts as unchanged.
enum class ItemChange { kMissing, kSame, kChanged };
ItemChange CompareWithBeforeImage(const SettingsContext* context, FieldId id);
// The value of the item in the before-image; 0 when it is missing.
std::uint64_t GetItemValueBefore(const SettingsContext* context, FieldId id);

// --- Items and their nodes.

// The node that shows the item: the node of the control that the item's field-option link names
// when that page and control exist, the page's flags have bit 0 or 5 and the page is not disabled
// by the rules (its model entry's node);
// else the item's own node (GetFieldNode). Null when there is none.
UiEntry* NodeOfItem(SettingsContext* context, FieldId id);
// 1 when some page of the context holds a control bound to the item's own node (GetFieldNode) and
// the node is not disabled by the rules. A context without pages (the driver API's) is asked
// against the sheets' page table instead.
int IsItemOnSomePage(SettingsContext* context, FieldId id);
// Writes the item to its stored place (printer data or the settings INI by its storage class)
// with the context's printer. 0 when the field is missing or the write failed.
int StoreItem(SettingsContext* context, FieldId id);
// The recalculation after a merge (MergeRecalcKind::kSheetOk) of the context's image.
void RecalcAfterStatusSet(SettingsContext* context);
// Sends feature event 11 (the settings changed as a whole) to the context's modules.
void SendSettingsChangedEvent(SettingsContext* context);

// 1 on a terminal server: the platform is not Windows 9x and the terminal-server work byte (720)
// is set.
int IsTerminalServerRun(SettingsContext* context);

// --- Steps of the devmode calls and of enable.

// Clears the chapter-data-loaded flag (the chapter module reloads its stored data and makes its
// table of wdmChapterMax + 1 rows when next used) and sends feature event 12. 0 for a null
// context or one without a work area, else 1.
int StartApiChapterData(SettingsContext* context);
// Clears the chapter-data-loaded flag only.
void ClearChapterDataLoaded(SettingsContext* context);
// Frees the font blocks of the current image's font lists (FreeFontBuffers); 0 for null.
int FreeContextFontBuffers(SettingsContext* context);
// Reloads the stored settings and the remembered device information (RefreshAfterDeviceQuery).
int RefreshContextAfterDeviceQuery(SettingsContext* context);
// Queries the device quietly and, when it answers, copies the device's default trays; its answer.
int QueryDeviceQuietly(SettingsContext* context);
// Replaces the context's image by a newly built default one (the printer's stored default devmode
// or the model's defaults) in place. 0 and nothing changed without an image or memory.
int ReplaceWithNewDefaultImage(SettingsContext* context);
// Loads quality entry n of the quality list into the current settings; its answer.
int LoadQualityEntry(SettingsContext* context, int n);
// Runs the change rules of the item's node (its default rules); the page id of a sub-dialog the
// rules name, 0 for none or without a node.
std::int32_t EvalNodeDefaultOf(SettingsContext* context, FieldId id);
// How the resolution is chosen: 1 through vdmDstResolutionBoth, 0 from the resolution codes of
// vdmDstResolutionW, -1 when it cannot be chosen (no node of vdmDstResolutionW, a list without
// values, a number node at value 0, another node type).
std::int32_t ResolutionKindOf(SettingsContext* context);

// --- What the status records of shift margins, the user id, the job actions and the output
// resolution ask of the engine (settings/engine/api_output_steps.cpp).

// A signed length in 0.1 mm as 1200-dpi dots: the largest even count whose length, converted back,
// does not exceed the magnitude; the sign stays.
std::int32_t ApiTenthsMmToDots(std::int32_t tenths);
// Signed 1200-dpi dots as the smallest 0.1-mm length that reaches the magnitude; the sign stays.
std::int32_t ApiDotsToTenthsMm(std::int32_t dots);
// 1 when every character of the 8-bit text is 0-9, A-Z or a-z (the empty text too); 0 otherwise
// and for null.
int ApiIsAlnumName(const char* text);
// The x and y resolution of a resolution code: 1, or 0 (outputs untouched) for a code without a
// row of the resolution table.
int ApiResolutionOfCode(std::int16_t code, std::int32_t* xDpi, std::int32_t* yDpi);
// The code of the first row of the resolution table with both resolutions; 0 when none.
std::int32_t ApiResolutionCodeOfDpi(std::int32_t xDpi, std::int32_t yDpi);
// Recomputes the destination resolution of the context's image; nothing without an image.
void ApiRecalcDstResolution(SettingsContext* context);
// Writes a job-action item to its stored place under the key the actions share ("vdmAction") as an
// unsigned 16-bit value; the row keeps its own key and type afterwards. The actions thus share one
// stored value, and the last one written is the one stored. 0 when the field is missing or the
// write failed.
int StoreActionItem(SettingsContext* context, FieldId id);

// The bytes of a devmode that a program hands in (its dmSize + dmDriverExtra) when it passes the
// checks of any devmode from outside: a public size the driver knows (188, 212 or 220), a
// private size of at most the driver's (1016) that holds at least the signature, and the
// signature at dmSize. 0 for a devmode that fails them, and for null.
std::size_t CheckedOutsideDevmodeBytes(const void* devmode);

// Work byte 707 (vdmOSKind): 2 on Windows NT 5.0 or later, else 1.
void ApplyDefaultPathByOs(SettingsContext* context);
// Work bytes 720 (vdmTSE) and 721 (vdmAdmin): the terminal-server answer for the context's printer
// and the administrator answer.
void SetTerminalServerAnswers(SettingsContext* context);

// The value of the field in a saved settings image (a handle's quality copy), decoded as the
// current image's reads decode it (numbers, bits, the address of a text); 0 when the field has no
// place in the image or for null arguments.
std::uint64_t ReadFieldFromImage(const FieldDescriptor* d, SettingsImage* image);
// Writes into the current settings, from the saved image, every field whose dictionary row
// belongs to a quality set (flags bits 0x10 or 0x20), then vdmPrintMacro, vdmBalanceMacro and
// vdmUseUserMacro in this order. 0 for a null context or image, else 1.
int RestoreQualityFields(SettingsContext* context, SettingsImage* saved);
// The recalculation of paper and scale after a change (RecalcAfterPaperChange kind 1).
void RecalcPaperAndScale(SettingsContext* context);

// Recalculates the derived fields (the destination resolution; the paper geometry when the
// devmode has both its paper length and width bits, else the paper size; the output paper size),
// then 1 when dmPrintQuality is 600, else when the destination paper and the scaled paper both lie
// within their limits. 0 for a null context or one without an image.
int RecalcAndCheckPaperLimits(SettingsContext* context);

// The disabling rule of an option of the item (EvalOptionRule): -1 when the item has no rule
// record, 1 when the option has none, else the rule's value (0: the option is not disabled).
int EvalOptionRuleOf(SettingsContext* context, FieldId id, std::uint16_t option);

// The value that an option of the item stands for (the stored value of the item's symbol for the
// option, when the symbol is valid): 1 with *value set; 0 (value untouched) otherwise.
int OptionSymbolValue(const SettingsContext* context, FieldId id, std::uint16_t option, std::uint32_t* value);

// --- What the driver API's capability records ask of the model. List operations answer the count
// and fill the vector, or answer -1 (the vector then empty) when no list can be built.

// One option of a PickOne node: its option id (the UI string of its name) and the value of its
// symbol for the field (valid false when the option has no symbol that stands for a value).
struct ApiFieldOption {
    std::uint16_t optionId;
    std::int32_t value;
    bool valid;
};
// Which options a walk takes: every one, those the rules do not disable, or those they neither
// disable nor hide.
enum class ApiOptionWalk { kAll, kEnabled, kUsable };
// The options of the item's PickOne node in option order; -1 when the node is missing, not
// PickOne or without options.
int ApiFieldOptions(SettingsContext* context, FieldId id, ApiOptionWalk walk,
                    std::vector<ApiFieldOption>* options);
// The rows of the field's value map {stored value, option id} up to the end row of its first segment.
int ApiFieldValueMap(SettingsContext* context, FieldId id,
                     std::vector<std::pair<std::uint32_t, std::uint16_t>>* rows);
// 1 when the field has a node whose UI type is known.
int ApiIsFieldPresent(SettingsContext* context, FieldId id);
// The control of the page: 0 without it or its model entry; 0 when (flags bit 0) the rules disable
// it (a missing rule counts as disabled) or (flags bit 1) hide it; else 1.
int ApiIsControlUsable(SettingsContext* context, std::int16_t pageId, std::int16_t controlId,
                       std::uint32_t flags);
// 1 when the item's own node is bound to a control of the page and the rules do not disable it. A
// context without pages (the driver API's) finds the page in the sheets' page table instead.
int ApiIsItemOnPage(SettingsContext* context, FieldId id, std::int16_t pageId);
// 1 when the page exists and its own rule does not disable it.
int ApiIsPageEnabled(SettingsContext* context, std::int16_t pageId);
// 1 when the companion tool (2 job binder, 8 preview) is installed.
int ApiIsCompanionInstalled(SettingsContext* context, int which);
// The colour profiles of the colour feature module (0 when the query fails) and the name of one.
std::int32_t ApiColourProfileCount(SettingsContext* context);
int ApiColourProfileName(SettingsContext* context, std::int32_t index, std::u16string* name);
// The value test of a field's value (IsFieldValueAllowed).
int ApiIsFieldValueAllowed(SettingsContext* context, FieldId id, std::uint32_t value);
// The stamps and quality sets of the settings INI, loaded into the settings.
int ApiStampCount(SettingsContext* context);
int ApiLoadStamp(SettingsContext* context, int n);
int ApiLoadQualitySet(SettingsContext* context, int n);
// The settings INI and its printer section.
LPCWSTR ApiIniPath(SettingsContext* context);
LPCWSTR ApiIniSection(SettingsContext* context);
// Model answers of the device capabilities.
int ApiHasSortTypeOptions(SettingsContext* context);
std::int32_t ApiLandscapeAngle(SettingsContext* context);
std::int32_t ApiMaxCopies(SettingsContext* context);
int ApiTrayBins(SettingsContext* context, std::vector<std::int32_t>* bins);
int ApiTrayNames(SettingsContext* context, std::size_t slotChars, std::vector<std::u16string>* names);
int ApiPaperSizes(SettingsContext* context, FieldId id, std::vector<std::int32_t>* papers);
int ApiPaperNames(SettingsContext* context, FieldId id, std::size_t slotChars,
                  std::vector<std::u16string>* names);
int ApiPaperExtents(SettingsContext* context, std::vector<std::int32_t>* pairs);
int ApiResolutions(SettingsContext* context, std::vector<std::int32_t>* codes);
// The paper size limits in 0.1 mm, the smallest (maximum 0) or largest.
void ApiPaperExtentLimit(SettingsContext* context, int maximum, std::int16_t* width, std::int16_t* length);
void ApiPaperExtentLimitPair(SettingsContext* context, int maximum, std::int32_t* width,
                             std::int32_t* length);
// The scale ranges {horizontal, vertical}: 1, or 0 when either field has no numeric range.
int ApiScaleRange(SettingsContext* context, std::int16_t minimum[2], std::int16_t maximum[2]);
// The margin ranges in 1200-dpi dots: which 0 odd/even, 1 shift X/Y, 2 creep inside/outside; the
// outputs {minimum first, maximum first, minimum second, maximum second}, null when not asked.
int ApiMarginRange(SettingsContext* context, int which, std::int32_t* out[4]);
// The 16-bit word at index of the value record of the item's node (NodeOfItem); 0 without one.
int ApiNodeValueWord(SettingsContext* context, FieldId id, int index, std::uint16_t* word);

// --- What the records of the command status ask of the engine
// (settings/engine/api_status_38_54_steps.cpp).

// 1 when the job-credential library of the context's printer gives a non-empty user code; 0 when
// it gives none or cannot be asked.
int ApiJobCredentialHasUserCode(SettingsContext* context);
// The bytes of the double-NUL list of the punch-hole option names (of key 62, else of key 723) in
// size: 1 with a list, 0 (size 0) when both have none, -1 when memory is short.
int ApiPunchHoleNamesSize(SettingsContext* context, std::uint32_t* size);

// --- What the status records ask of the engine.

// 1 for a user paper size id (384-393, 256, 448).
int ApiIsFormIndexKnown(std::uint32_t paper);
// The extent of the output paper size's paper as the model gives it, in the display unit;
// 0 (outputs untouched) when the model has none.
int ApiOutputPaperExtent(SettingsContext* context, std::int32_t* width, std::int32_t* length);
// Restores a settings file into the context with the settings-file flags (a file that fails
// leaves the settings as they were) and answers the settings-file result: 0 restored, else why
// not; -1 for a null argument.
std::int32_t ApiRestoreSettingsFile(SettingsContext* context, LPCWSTR path, std::uint32_t flags);
// 1 when the key settings of the file's printer section that a lock binds equal the context's.
int ApiSettingsFileKeysMatch(SettingsContext* context, LPCWSTR path);
// Saves the stored settings of the work area and the devmode area with the context's printer.
int ApiSaveAllPersistent(SettingsContext* context);
// Reads the field's stored value from the settings INI into the settings; 1 when read.
int ApiReadFieldFromIni(SettingsContext* context, FieldId id);
// 1 when the value is in the field's list of valid values (the static enumeration table).
int ApiIsValueInFieldEnumeration(FieldId id, std::uint32_t value);

// --- What the status records of the security pattern, presets, authentication, load sharing, tray
// information, covers and chapters ask of the engine (settings/engine/api_status_55_67_steps.cpp).

// The minimum and maximum of the item's Numeric node: 1, or 0 (outputs untouched) without one.
int ApiNodeRange(SettingsContext* context, FieldId id, std::int32_t* minimum, std::int32_t* maximum);
// The number of presets of the printer's section ("Count"); 0 for none or a null context.
int ApiPresetCount(SettingsContext* context);
// Loads preset n (0-15) into the settings; 1 when it was restored, else 0.
int ApiLoadPreset(SettingsContext* context, int index);
// The typed-character check of a text setting (kind 1 names, 2 free text): 1 when accepted.
int ApiIsAllowedInputChar(WCHAR character, int kind);
// Writes the field to printer data with the context's printer; 0 when the field is missing or the
// write failed.
int ApiWriteFieldToPrinterData(SettingsContext* context, FieldId id);
// Recalculates the derived fields, then 1 when the computed rule field that judges the load-sharing
// mode against the paper (863) holds; 0 otherwise and for null.
int ApiRecalcAndTest863(SettingsContext* context);
// The tray's size limits of the Windows NT family from the model's size-limit table (else the
// default one): the first four values of its last row of type 1 into limits1 and of another type
// into limits2, each in the display unit; the walk stops once both are filled. Rows not found leave
// their output untouched. 0 for null, else 1.
int ApiTraySizeLimits(SettingsContext* context, std::int32_t tray, std::int32_t limits1[4],
                      std::int32_t limits2[4]);
// CanSetFieldValueByNode of the item's own node: 1 settable, 4 disabled, 5 hidden by a rule; 0 for
// an item the context lacks.
int ApiCanSetByNode(SettingsContext* context, FieldId id, std::uint32_t value);
// A chapter operation of the special-item query (2 add, 3 remove, 4 clear, 5 read) on an 8-word
// record; 1 when carried out, 0 otherwise (another operation included).
int ApiChapterOperation(SettingsContext* context, std::int32_t operation, std::int32_t record[8]);

// --- What the Duz interface of the settings library asks of the engine.

// The remembered device information of the context's printer, or (when mayQuery) a quiet device
// query; ObtainDeviceInfoIfNeeded's answer.
int ApiObtainDeviceInfoIfNeeded(SettingsContext* context, int mayQuery);
// The user code (job-credential item 1) of the printer, read whole from the job-credential library
// of its driver folder: 1 with *code set, 0 when the library gives none (*code unchanged).
int ApiReadUserCode(HANDLE printer, std::u16string* code);
// The full path of the printer's settings INI into the buffer of size characters: the per-user
// data folder on a terminal server, else the shared data folder; "\" and the INI name. 0 when the
// folder is unknown or the path does not fit.
int ApiSettingsIniPathOf(HANDLE printer, LPWSTR buffer, std::size_t size);
