// The settings engine's face for the user-interface library (PRNDV130): what its services do
// with the settings of a context of theirs, beside what the rendering library shares
// (settings/engine/engine.h) and the layers' public operations the services call (included
// below). The steps run as the library's build has them (the build it attached with).
#pragma once

#include "platform/wingdi.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/display_units.h"
#include "settings/core/public/environment.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/files.h"
#include "settings/core/public/locale.h"
#include "names/field_dictionary.h"
#include "settings/engine/engine.h"
#include "settings/model/public/rules.h"
#include "settings/model/public/size_limits.h"
#include "settings/store/public/device.h"
#include "settings/store/public/job_credentials.h"
#include "settings/store/public/named_lists.h"
#include "settings/store/public/settings_files.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct SettingsContext;
struct SettingsImage;
struct FieldDescriptor;
struct UiEntry;
struct UiOption;
struct RECT; // the window system's rectangle (ui/winuser.h)

// --- Defaults of the user-interface library's contexts.

// Fills the context's image with the model's and the built-in defaults (header, item defaults,
// version text, public devmode, environment work bytes, languages). Nothing without an image.
void DevmodeInitDefaults(SettingsContext* context);
// Stamps the header and gives every field its model default, then the languages, the default
// font names, the authentication character sets, the driver id and the character set. The shared
// build leaves a field under its setting lock as it is and narrows the device and form names on
// Windows 9x; the rendering and user-interface libraries' builds do neither, and the
// user-interface library's takes the languages from the installed driver's help file name
// instead of printer data. Nothing without an image.
void DevmodeApplyItemDefaults(SettingsContext* context);
// Sets the work bytes that describe the environment (operating system, terminal server,
// administrator, bidirectional printer, remote printer, UI mode, logging); the companion-tool
// bytes 717 and 705 are 0, or, in the user-interface library's build, whether the tools are
// installed.
void ContextDeriveFlags(SettingsContext* context);
// Writes the private header texts of the context's image directly (no change state):
// vdmIniFileName, vdmiCDCVerStr and vdmiVPJLVerStr from the driver record (ANSI, cut to 15
// characters and terminated), an empty vdmVcomMark, vdmVcomVersion 0 and zero vdmVcomMember and
// vdmVcomCaps; the user-interface library's build writes the mark "VCOMMON" and version 5. Nothing
// without an image or driver record.
void StampHeaderStrings(SettingsContext* context);

// --- The device query, resolutions and the status service.

// The characters of a buffer for PresetKey, QualityKey, StampKey and UserSizeKey.
inline constexpr std::size_t kEngineListKeyChars = 40;

// --- Settings images, the merge-flags word and the field nodes.

// The type of the field's UI node as this build reads it; 0 when the field has no node.
int GetFieldNodeType(FieldId fieldId, SettingsContext* context);

// The devmode bytes of an image (public part, then the private part at its fixed place); the
// places of GetDevmodeFieldPlace count from there. Null for a null image.
BYTE* SettingsImageDevmodeBytes(SettingsImage* image);
// A new image with the bytes of source (zero-filled for a null source); null when memory is short.
// Freed with FreeSettingsImageCopy (null accepted).
SettingsImage* AllocSettingsImageCopy(const SettingsImage* source);
void FreeSettingsImageCopy(SettingsImage* image);
// Copies the whole image; nothing when either is null or both are the same.
void CopySettingsImage(SettingsImage* destination, const SettingsImage* source);

// The flags word of the context's last devmode merge; kNone without a context.
DevmodeMergeFlags GetContextMergeFlags(const SettingsContext* context);
void SetContextMergeFlags(SettingsContext* context, DevmodeMergeFlags flags);

// The numeric range of a field whose node is Numeric: 1 with *minimum and *maximum; 0 (outputs
// untouched) for another node or none.
int GetFieldNumericRange(SettingsContext* context, FieldId fieldId, std::int32_t* minimum,
                         std::int32_t* maximum);

// --- Pages, controls and rules of the user interface. The records stay opaque: pages and
// controls are the context's copy of the sheets' table, nodes, rule headers and rule lists the
// compiled model's (read only).

struct PageRecord;
struct ControlRecord;
struct ExclusiveRecord;   // the rule header of a node
struct ItemRecord;        // the rules of one option of a node
struct TransactRecord;    // a rule of a rule list
struct AlertActionRecord; // an entry of the choice record of a rule (after an alert)
struct JudgeCell;         // a cell of a condition program

struct PageVector;

// The sheets' page and control table, which the library's contexts copy (its context steps name it).
const PageVector* SheetPageControlTable();

// The context's pages: how many, and page n (null outside 0 to count - 1 or without pages).
int ContextPageCount(const SettingsContext* context);
PageRecord* ContextPageAt(const SettingsContext* context, int index);

// The name of the model entry with the entry id (the vocabulary's static name table); null when
// no entry has the id. The text belongs to the table.
const char* ModelEntryNameById(const SettingsContext* context, std::int16_t entryId);

// The page's id, dialog window (null while it has none) and controls.
std::int16_t PageIdOf(const PageRecord* page);
HWND PageWindowOf(const PageRecord* page);
int PageControlCount(const PageRecord* page);

// A control as the user-interface services read it.
struct ControlView {
    std::int16_t entryId;
    std::int16_t controlId;
    std::uint16_t state; // bits 0-1 and 2-3: the states last shown
    UiEntry* node;
    FieldDescriptor* field;
    HWND window;
    std::uint16_t enableMarker;  // non-zero: the rules' enable condition decides the control
    std::uint16_t linkedFieldId; // the field that enables it when no condition does (0: none)
};
// Fills *view; 0 (view untouched) for a null control or view.
int ReadControlRecord(const ControlRecord* control, ControlView* view);
// Writes the control's state word; nothing for a null control.
void SetControlState(ControlRecord* control, std::uint16_t state);
// Asks the feature modules for the control's access (feature event 3 with the control, the page
// and a result slot): 1 when a module took the control, its state word then as the module left
// it; 0 otherwise (the state word unchanged) and for a null control.
int SendControlAccessEvent(SettingsContext* context, const PageRecord* page, ControlRecord* control);

// The node's type word (its low byte is the kind, below); 0 for null.
std::uint16_t NodeKindWord(const UiEntry* node);
inline constexpr std::uint16_t kEngineNodeKindPickOne = 1;
inline constexpr std::uint16_t kEngineNodeKindPickMany = 2;
inline constexpr std::uint16_t kEngineNodeKindCheckBox = 4;
inline constexpr std::uint16_t kEngineNodeKindNumber = 8;
inline constexpr std::uint16_t kEngineNodeKindText = 16;
// The option list of a node of list kind 1 or 2 (single or multiple choice, paper, tray or font
// table; null otherwise), the next option, and an option's value (its option number; a list's
// codes are 16-bit, a wider number is no code).
const UiOption* NodeOptionList(const UiEntry* node);
const UiOption* NextNodeOption(const UiOption* option);
std::uint64_t NodeOptionValue(const UiOption* option);
// The node's rule header; its option rules in list order and by value; an option rule's value.
ExclusiveRecord* NodeRuleHeader(const UiEntry* node);
const ItemRecord* RuleHeaderOptions(const ExclusiveRecord* header);
const ItemRecord* NextRuleOption(const ItemRecord* option);
std::uint16_t RuleOptionValue(const ItemRecord* option);

// The three condition programs of a node and of each option: disabled, hidden and the enable
// condition (kept after the other two).
enum class RuleCondition { kDisabled, kHidden, kEnable };
// A condition program with the number of cells it holds, its end cell included (0 for none):
// a walk never reads past count cells, so a program that lost its end stops there.
struct ConditionProgram {
    const JudgeCell* cells;
    std::uint32_t count;
};
ConditionProgram RuleHeaderCondition(const SettingsContext* context, const ExclusiveRecord* header,
                                     RuleCondition which);
ConditionProgram RuleOptionCondition(const SettingsContext* context, const ItemRecord* option,
                                     RuleCondition which);
// Cell n of the program: kind (1 field, 2 constant, 3 operator) and value (field id, constant,
// operator; operator 10 ends the program). 0 for n outside the program.
int ReadConditionCell(ConditionProgram program, std::uint32_t index, std::int16_t* kind, std::int16_t* value);
// Runs the program on the context's stack: its value, 0 for an empty program.
std::int32_t EvaluateConditionList(SettingsContext* context, ConditionProgram program);

// 1 when the field was written since the pages were last refreshed (its change state is 1).
int IsFieldChangedForRefresh(const SettingsContext* context, FieldId fieldId);
// The row's two change bits (bits 0-1 of its flags word: 1 changed since the last page refresh),
// and its value type code (bits 24-29 of its type word: 1 signed 8-bit, 2 signed 16-bit, 3 and 6
// 32-bit, 4 unsigned 8-bit, 5 unsigned 16-bit, 7 and 10 8-bit text, 8 and 11 UTF-16 text, 9 and
// 12-15 bytes, 16-47 bits). 0 for a null row.
std::uint32_t FieldChangeBits(const FieldDescriptor* d);
std::uint32_t FieldValueType(const FieldDescriptor* d);

// Rule lists. A rule holds a condition program (none: always true) and actions; an action of
// kind 1 ends the run with its item id (RunTransactList runs a list).
// The first rule of the list whose condition holds; null when none.
const TransactRecord* FindFirstTrueRule(const TransactRecord* rules, SettingsContext* context);
// The entry of the choice record with the key (16-bit compare); null when none. Its rule list,
// page id and dialog control id.
const AlertActionRecord* FindChoiceEntry(const AlertActionRecord* choices, std::int16_t key);
struct ChoiceEntryView {
    const TransactRecord* rules;
    std::int16_t pageId;
    std::int16_t controlId;
};
int ReadChoiceEntry(const AlertActionRecord* entry, ChoiceEntryView* view);

// Alerts: the rule list of a control is the alert list of its node's rule header. An alert holds
// a condition program, the message it shows, its message-box icon and button styles and the
// choice record of what follows each answer.
struct AlertRecord;
// The node's alert list; null without a node, rule header or alerts.
const AlertRecord* NodeAlertList(const UiEntry* node);
// The first alert of the list whose condition holds (an alert without one always holds); null
// when none.
const AlertRecord* FindFirstTrueAlert(const AlertRecord* alerts, SettingsContext* context);
struct AlertView {
    std::uint16_t messageId;          // the MessageEntry id of its text
    std::uint16_t iconStyle;          // message-box icon flag (0x40 information, ...)
    std::uint16_t buttonStyle;        // message-box button set (0 OK only, 1 OK and Cancel)
    const AlertActionRecord* choices; // what follows each answer; null for nothing
};
// Fills *view; 0 (view untouched) for a null alert or view.
int ReadAlertRecord(const AlertRecord* alert, AlertView* view);
// The text and caption string ids of the message with the id (the caption id is 0 for every
// message: the caption is then the printer name); 0 (outputs untouched) when no message has it.
int FindAlertMessage(const SettingsContext* context, std::uint16_t messageId, std::uint16_t* textStringId,
                     std::uint16_t* captionStringId);

// The change state of each field (its two change bits: 1 written since the pages were last
// refreshed), which the page refresh reads, sets for a whole refresh and clears at its end.
// The rows of the context's dictionary: how many, and row n (null outside them).
int ContextFieldRowCount(const SettingsContext* context);
FieldDescriptor* ContextFieldRowAt(const SettingsContext* context, int index);
// Sets the two change bits of every row of the context's dictionary to bits (0-3); answers the
// row count (0 without a dictionary).
int SetEveryFieldChangeBits(SettingsContext* context, std::uint32_t bits);

// --- Setting locks and allowed values.

// The lock table: eight rows {item id, lock bit item, lock information item, 0} that the engine's
// lock rules use (the same rows). Read a row with ReadLockItemRow.
struct LockRule;
struct LockItemRow {
    std::uint16_t itemId;
    std::uint16_t lockBitItem;
    std::uint16_t lockInfoItem;
    std::uint16_t reserved;
};
// Row n of the table; 0 (row untouched) outside 0-7 or for a null row.
int ReadLockItemRow(int index, LockItemRow* row);
// 1 when the item has at least one allowed value (options whose flags have bit 0 set left out;
// a lock of the item leaves only its locked value); 0 otherwise and when memory is short.
int HasAllowedValue(SettingsContext* context, std::uint16_t itemId);
// For a user or custom paper id (256, 384-393, 448): flag 0 answers the input tray of that user
// size (refreshed from the custom or print size); flag 1 sets dmDefaultSource to it and answers
// 1; other flags 0. 0 for other paper ids.
std::int32_t GetUserSizeTray(SettingsContext* context, std::int16_t paper, std::uint32_t flag);

// The context's text buffer of kEngineUiTextChars characters (the wait dialog's text); null
// without a context.
inline constexpr std::size_t kEngineUiTextChars = 1025;
LPWSTR ContextTextBuffer(SettingsContext* context);

// Feature event 17: a feature module queries the device (the data is the sender's code); the
// answer the module left, 0 when none answered.
std::int32_t SendDeviceInfoQueryEvent(SettingsContext* context, void* data);

// The engine half of the text-entry check module, for the user-interface library's row of the
// module table (which replaces the engine's handlers there and hands on what it does not answer
// itself): the module's command and event handlers.
std::int32_t EngineTextCheckCommand(SettingsContext* context, std::uint16_t command, void* data);
std::int32_t EngineTextCheckEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);
// The character set of the ANSI code page into the field (a job name's vdmCharSet); 0 when the
// field is missing. The authentication texts' character sets: flags bit 0 the user name's, bit 1
// the password's.
int SetTextCharsetField(SettingsContext* context, FieldId fieldId);
void SetAuthTextCharsets(SettingsContext* context, std::uint32_t flags);
// 1 when the model's paper sizes are shown in inches (UseInchPaper).
int UsesInchPaper(const SettingsContext* context);

// A connection of the service to the print server, as the stored-settings load reads the
// server's printer data through it (8-bit names; each call answers 0 on success).
struct EngineServiceConnection {
    std::uint64_t handle;
    BYTE kind;
    const char* serverPrinter; // terminated, at most 259 bytes
    std::int32_t (*getPrinterDataSize)(std::uint64_t handle, BYTE kind, const char* serverPrinter,
                                       const char* keyName, const char* valueName, DWORD* size);
    std::int32_t (*getPrinterData)(std::uint64_t handle, BYTE kind, const char* serverPrinter,
                                   const char* keyName, const char* valueName, DWORD size, BYTE* buffer);
};
// Loads the stored settings of the area with every printer-data value read from the server
// through the connection and kept in the local printer data as well. 0 for a null argument, a
// printer name that does not fit or a missing call; else the load's answer.
int LoadPersistentSettingsFromService(HANDLE printer, SettingsContext* context, PersistArea area,
                                      const EngineServiceConnection* connection);

// 1 when the text, as a list entry of a settings INI holds it under the field's key, is a value the
// settings take: an empty text; for a text field one that fits the field's place with its
// terminator; for a bit field 0 or 1; for a number field a decimal number of the field's width that
// the model offers (any such number when the model does not describe the field); for raw bytes a
// text of at most two characters a byte. 0 otherwise, and for a field that does not exist.
int IsImportedFieldTextAccepted(SettingsContext* context, FieldId id, LPCWSTR text);

// --- Default presets, quality sets and settings bundles of the user-interface library.

// Expands the short forms of a default settings file in place ("%windir%", "%sysdir%" to the
// shared data folder, ".\" and "..\" against the driver directory); 1 when the result has an
// extension of 1 to 3 characters.
int ExpandDefaultFilePath(LPWSTR buffer, std::size_t size, SettingsContext* context);
// The user's settings file of a name: the user's data folder, "\" and the name's file part with
// the extension "vsr"; 1 when it fits the destination of size characters.
int ContextVsrPath(LPWSTR destination, LPCWSTR name, std::size_t size, SettingsContext* context);
// Installs the default presets the section of the list file lists, under the installer's flags,
// with no view of the old list; the installer's answer.
int InstallDefaultPresetList(LPCWSTR listPath, LPCWSTR section, PresetInstallFlags flags,
                             SettingsContext* context);
// 1 when the process runs on a terminal server, asked anew on every call (a setting of the
// machine may change while the library is loaded).
int IsContextOnTerminalServer(SettingsContext* context);
// The sub-dialog result of the context's sheets: 1 when the last sub-dialog of a page ended with
// OK; the sheets' dialog procedures set it.
std::uint32_t GetSubDialogResult(const SettingsContext* context);
void SetSubDialogResult(SettingsContext* context, std::uint32_t accepted);

// The one-byte work fields 709, 710, 711, 712 and 716 of the context's image (the environment
// bytes that carry no dictionary name), zero-extended; 0 without an image.
BYTE GetWorkField709(const SettingsContext* context);
BYTE GetWorkField710(const SettingsContext* context);
BYTE GetWorkField711(const SettingsContext* context);
BYTE GetWorkField712(const SettingsContext* context);
BYTE GetWorkField716(const SettingsContext* context);

// Row i of the field option links (the page and dialog control that show a field):
// {field id, page id, control id}; 0 (row untouched) for i out of range.
int GetFieldOptionLinkRow(int index, std::uint16_t row[3]);

// --- Printer data, names and job credentials of the user-interface services.

// The context's names and paths, each in its work-area slot (valid until the slot is filled
// again; callers copy what they keep); "" for a null context.
LPCWSTR ContextPrinterName(SettingsContext* context);

LPCWSTR ContextModelIniPath(SettingsContext* context);

// The driver directory followed by the language's UI resource library name.
LPCWSTR ContextLanguageFileName(SettingsContext* context);
// The driver directory of a printer (ends with "\") into a buffer of kEnginePathChars characters.
void PrinterDriverDir(HANDLE printer, LPWSTR destination);
// The per-user data folder of a printer into the buffer of size characters (empty when it cannot
// be determined or does not fit).
LPWSTR PrinterUserDataDir(HANDLE printer, LPWSTR buffer, std::size_t size);
// The shared data folder of the context (the system directory before NT 5) with "\" and the
// name; empty when it does not fit.
LPWSTR ContextSharedDataPath(const SettingsContext* context, LPWSTR buffer, std::size_t size, LPCWSTR name);
// The Windows primary language id of the context's vdmLanguageID and its sublanguage id; 0 when
// the language has no row.
std::uint16_t ContextLanguageIds(const SettingsContext* context, std::uint16_t* sublanguage);

// The setting locks of the context (administrator's lock bits).
enum class EngineLock { kTray, kMedia, kPrintType, kColor, kNupKind, kDuplex };
int IsSettingLocked(const SettingsContext* context, EngineLock lock);

// --- Font substitution tables in printer data. A row is 128 bytes: the TrueType face, then the
// printer font, 32 UTF-16 units each.
inline constexpr std::uint32_t kEngineFontTableRowBytes = 128;
// Reads count rows (0 when all were read, else an error code); FontSaveFlags::kDefaultTable reads
// the default table's value names ("DefFontTableNum", "TTFontDefTable%d", ...).
DWORD ReadFontSubstRows(HANDLE printer, void* rows, std::int32_t count, FontSaveFlags flags);
// Writes count rows, then the count ("LastFontTableNum" or "DefFontTableNum"); 1 when all were
// written.
int WriteFontSubstRows(HANDLE printer, const void* rows, std::int32_t count, FontSaveFlags flags);
// Replaces the context's vdmFontTableNum / vdmFontTable with a copy of count rows (0 rows: none);
// 1, or 0 when memory is short (the table in force then stays as it is).
int SetContextFontSubstTable(SettingsContext* context, const void* rows, std::int32_t count);
// The printer-data savers of the device settings. Lists: the device fonts, the option fonts and
// the substitution table; flags kModelList the model's lists, kIfChanged the current lists when
// they changed, kDefaultTable the default-table names.
enum class EngineFontList { kDeviceFonts, kOptionFonts, kSubstTable };
int SaveFontListData(HANDLE printer, SettingsContext* context, EngineFontList list, FontSaveFlags flags);
// One field written to printer data under the field's own dictionary name in place of its usual
// value name (LoadFieldByAltName reads it). 0 for a null descriptor or a field without a dictionary name,
// else the answer of the read or write.
int SaveFieldByAltNameData(HANDLE printer, SettingsContext* context, FieldDescriptor* d);

// --- User code and list files.

// Frees the sixteen in-memory preset copies.
void FreePresetCopies(SettingsContext* context);

// --- The job-credential library of the context.

// 1 when the binding holds an open connection.
int HasJobCredentialConnection(const SettingsContext* context);
// 1 when the library loads and can open the context's printer (or the binding holds an open
// connection already, which stays); the probe's own connection and the library it loaded are
// closed and freed again.
int ProbeJobCredentialPrinter(SettingsContext* context);
// The library's item action and language operations on the open connection; 0 without one.
DWORD CallJobCredentialItemAction(SettingsContext* context, DWORD item);
DWORD CallJobCredentialSetLanguage(SettingsContext* context, DWORD code, const void* block);
// Puts the name into the context's printer-name slot (the context's INI section); a name that does
// not fit in the slot (kEnginePathChars with its terminator) empties it and answers 0.
int SetContextPrinterName(SettingsContext* context, LPCWSTR name);
// The model's UI resource library name (a file name of the driver folder: a name with a folder,
// drive or device part is not taken); "" without one.
LPCWSTR ContextResourceLibraryName(const SettingsContext* context);
// The shared data folder of a printer into the buffer of size characters (empty when it cannot
// be determined or does not fit).
LPWSTR PrinterSharedDataDir(HANDLE printer, LPWSTR buffer, std::size_t size);
// The context's driver directory followed by the name, in the driver-directory slot (empty when
// it does not fit).
LPCWSTR ContextDriverFilePath(SettingsContext* context, LPCWSTR name);
// The context's second resource-module slot (freed with the context); null for a null context.
HMODULE ContextSecondModule(const SettingsContext* context);
void SetContextSecondModule(SettingsContext* context, HMODULE module);
// A text slot of the driver's constant record (the one every context copies); null when the slot
// holds none.
LPCWSTR TemplateDriverRecordText(EngineDriverSlot slot);

// --- Named lists and settings files of the user-interface library.

// Settings files through the library's build of the engine steps (modes are SettingsFileFlags
// words). The outcome
// of the last item transfer is the context's settings-file result (0 transferred, 1 other header,
// 2 unreadable, 3 key settings differ from the locks; after a failed rewrite the Windows error).
// The engine never takes a secret (password, user code) from a settings file nor writes one.
int RestoreSettingsFileMode(HANDLE printer, LPCWSTR path, SettingsFileFlags mode, SettingsContext* context);
// Reads (mode with kRead) and tests, or writes (mode with kWrite), the header of the file's section; 1 for
// a header accepted or written, 0 otherwise.
int CheckSettingsFileHeader(LPCWSTR path, LPCWSTR section, SettingsFileFlags mode, SettingsContext* context,
                            int sameHundred);
// Writes the full header into the section of the file; 1 when every line was written.
int WriteSettingsFileHeader(LPCWSTR path, LPCWSTR section, SettingsContext* context);
// Writes the printer-section fields 10001-10434 and 1453-1543 (the log codes and secrets left
// out) into the section of the file, with one rewrite; 1 when every field was written.
int WritePrinterSectionFields(LPCWSTR path, LPCWSTR section, SettingsContext* context);
// The printer-section fields 10001-10434 and 1453-1543 moved between the context and the file
// under the settings-file flags (kRead, kWrite, kLanguage: a read from the language-code section
// without the log codes 10001-10003); secrets never. 1 when every field was moved.
int TransferPrinterSectionFields(LPCWSTR path, SettingsFileFlags flags, SettingsContext* context);
std::int32_t GetSettingsFileResult(const SettingsContext* context);
void SetSettingsFileResult(SettingsContext* context, std::int32_t result);

// The context's language code (an INI section name); "" for a null context.
LPCWSTR ContextLanguageCode(SettingsContext* context);
// The context's kind word; kNone for a null context.
ContextKind ContextKindWord(const SettingsContext* context);
// 1 when the machine counts as a terminal server for the context's printer.
int IsContextTerminalServer(SettingsContext* context);
// The context's per-user folder, and its shared data folder (the system directory before NT 5),
// into the buffer of size characters; empty when it cannot be determined or does not fit.
LPWSTR ContextUserDataDir(SettingsContext* context, LPWSTR buffer, std::size_t size);
LPWSTR ContextSharedDirOrSystem(SettingsContext* context, LPWSTR buffer, std::size_t size);
// The INI key name of the field (its own dictionary name when it has no key name); null when the
// field does not exist.
LPCWSTR FieldKeyNameOf(const SettingsContext* context, FieldId id);

// The named lists of the context's settings INI.
int ContextStampCount(SettingsContext* context);
int SetContextStampCount(SettingsContext* context, int count);
// The in-memory preset snapshots: kUnpack restores the key's snapshot and answers 1 when the slot
// held one; kPack packs the current preset fields into the key's slot; kFree frees every slot.
enum class PresetSlotOperation : int { kUnpack = 1, kPack = 2, kFree = 3 };
int ContextPresetSlots(SettingsContext* context, LPCWSTR key, PresetSlotOperation operation);
// Stamp n (section "Stamp%d" with the language code) and user paper size n ("FreeSize%d" with the
// language code) loaded into or saved from the settings; the quality set n restored from its file
// and from its per-user copy. 1 when done.
int LoadStampEntry(SettingsContext* context, int n);
int SaveStampOfList(SettingsContext* context, int n);
int LoadUserSizeEntry(SettingsContext* context, int n);
int SaveUserSizeEntry(SettingsContext* context, int n);
int LoadQualityEntryFile(SettingsContext* context, int n);
int LoadQualityEntryCopy(SettingsContext* context, int n);
// Record n (0-9) of the user paper sizes to the fields 915-919; 1, or 0 for n out of range.
int UserSizeRecordToFields(SettingsContext* context, int n);
// Row n (0-9) of the user paper sizes of the context's work area.
struct UserSizeRowView {
    char displayName[64];
    char decoratedName[64];
    char name[64];
    std::int32_t width;
    std::int32_t length;
    std::int16_t tray;
    std::int16_t orientation;
};
int ReadUserSizeRow(const SettingsContext* context, int n, UserSizeRowView* row);
int WriteUserSizeRow(SettingsContext* context, int n, const UserSizeRowView* row);

// The option fonts of the settings (vdmOptionFontNum / vdmOptionFont), as the device fonts.
std::int32_t SettingsOptionFontCount(const SettingsContext* context);
int SettingsOptionFont(const SettingsContext* context, std::int32_t index, std::uint32_t* fontId,
                       const WCHAR** name);
// The substitution table a sheet set aside for a cancel: 1 when one is set aside. Setting it aside
// moves the settings' current count and table into the work area and leaves the settings without
// a table; putting it back (restore 1) frees the table then in the settings and reinstalls the one
// set aside, dropping it (restore 0) frees the one set aside. Nothing for a null context.
int HasFontSubstTableAside(const SettingsContext* context);
void SetFontSubstTableAside(SettingsContext* context);
void EndFontSubstTableAside(SettingsContext* context, int restore);
// The control label string id of the context's work area (0: none).
std::uint16_t ContextControlLabelStringId(const SettingsContext* context);
void SetContextControlLabelStringId(SettingsContext* context, std::uint16_t id);
// A window message of a page (control null) or control to the feature modules' message handlers
// in order, until one answers non-zero; that answer, 0 when none did or without a hook list.
std::int64_t SendFeatureMessage(SettingsContext* context, const PageRecord* page,
                                const ControlRecord* control, std::uint32_t message, std::uint64_t wparam,
                                std::int64_t lparam);

// --- Install defaults, job paths and install programs of the user-interface library.

// The number in a slot of the context's driver record (EngineDriverSlot, engine.h); 0 for a null
// context or a slot out of range.
std::uint64_t DriverRecordNumber(const SettingsContext* context, EngineDriverSlot slot);
// The language index of the user's default locale (GetUserDefaultLCID): the first row of the
// language table whose primary language matches and whose sublanguage matches the locale's (a
// row's sublanguage 0 matches any, and so does a locale's sublanguage 0); 0xFFFF when none.
std::uint16_t UserLanguageIndex();
// The primary language id of the first row of the language table with the index; 0 when the
// index is not in the table.
std::uint16_t LookupLanguageEntry(std::uint16_t languageIndex);
// The language code of the printer's help file (printer data "HelpFileName"): the table's code of
// the two letters before its extension, "us" when there is none, it is not in the table or the
// data cannot be read. A text of the language table (not to be freed).
LPCWSTR LanguageCodeOfHelpFileData(HANDLE printer);
// Saves the persistent settings of classes 3 and 1 in one stored-settings unit; 1 when all were
// written.
int SavePersistentSettingsOfContext(SettingsContext* context);
// Releases every level of the global mutex that the calling thread holds and answers how many
// (0 when it holds none), so that a long wait does not hold up the other processes;
// RetakeGlobalMutex takes it again as often.
int ReleaseGlobalMutexWholly();
void RetakeGlobalMutex(int levels);

// --- The sheets' apply steps of the user-interface library.

// The state of the property sheet a context serves, kept in the context's work area (zero while
// no sheet runs). The sheets fill it; the apply steps read it and set the apply flag. The
// devmodes are the caller's: their byte counts bound every read and write of them.
struct EngineSheetState {
    std::uint32_t sheetKind;      // 1 the document sheet, 2 the device sheet, 0 none
    std::uint32_t applied;        // 1 once an apply ran (cleared by the sheets when they start)
    const DEVMODEW* inputDevmode; // the caller's input devmode, or null
    DEVMODEW* outputDevmode;      // the caller's output devmode, or null
    std::uint32_t inputBytes;     // the bytes the input devmode's buffer holds
    std::uint32_t outputBytes;    // the bytes the output devmode's buffer holds
    void* comPropSheet;           // the common property sheet UI's callback, or null
    HANDLE comPropSheetHandle;    // the sheet's handle for the callback
    std::uint32_t pageApplied;    // 1 after a page's apply, 0 after its reset (the OK test)
    std::uint32_t deviceWritable; // the device sheet may write the printer's settings
    SettingsImage* snapshot;      // the document sheet's copy of the settings a cancel restores
};
// The sheet state of the context; null for a null context.
EngineSheetState* ContextSheetState(SettingsContext* context);
// The state of the page engine of the sheets a context serves, kept in the context's work area
// (zero in a new context). The brushes of the pages and the label string id of the control being
// painted are kept beside it (ContextSheetBrushSlot, ContextControlLabelStringId), and the apply
// flag of the pages in the sheet state (EngineSheetState::pageApplied).
struct EnginePageState {
    static constexpr int kWorkTextChars = 1025;
    HWND tipWindow;                  // the tip window shown, or null
    HWND tipControlWindow;           // the window of the control the tip belongs to
    ULONG_PTR tipTimer;              // the timer of a pending tip, 0 for none
    std::int32_t tipKey;             // what the tip was made for
    std::uint16_t tipControlId;      // the dialog control id of the tip's control
    std::uint16_t firstPageId;       // page id of the first page initialised in the sheet
    std::uint16_t lastCommandId;     // low word of the last WM_COMMAND of a page
    WCHAR workText[kWorkTextChars];  // scratch text (window texts, loaded strings, tips)
    HDC paintDc;                     // while set, the device context every page painter uses
    std::int32_t refreshBusy;        // re-entry guard of the page refresh
    std::int32_t forceRefresh;       // many settings changed at once: the next refresh is whole
    std::int32_t pageInitPending;    // 1 from a page's WM_INITDIALOG until its relayout
    std::int32_t ruleDialogPending;  // a rule opened a sub-dialog for ruleDialogNode
    const UiEntry* ruleDialogNode;   // the UI entry whose rules stop while the sub-dialog runs
    std::int32_t rulesOnSnapshot;    // 1 while an apply is validated on a copy of the fields
    std::int32_t lockDataChanged;    // the setting-lock page changed lock data
    HANDLE savedCursor;              // the cursor replaced by the hand
    HANDLE handCursor;               // cursor 8000 of the UI resource library
    HANDLE grabCursor;               // cursor 8001 of the UI resource library
    std::int32_t pictureAdjust[6];   // colour adjustments of the preview being drawn (50 neutral)
    std::uint32_t pictureBackground; // background colour of the preview pictures
    std::int32_t packInstallRunning; // 1 while a pack install runs: the option dialog hides Cancel
    std::int32_t pictureOverride;    // 1 once a module gave a preview picture its own adjustment
    std::int32_t fileDialogAction;   // what the pages' file dialog is to do: 0, 5001 save, 5002
                                     // load, 5003 delete
    std::int32_t userSizeEntry;      // the user size (0-9) the user-size dialog edits
};
// The page-engine state of the context; null for a null context.
EnginePageState* ContextPageState(SettingsContext* context);
// The characters of the context's last file path.
inline constexpr std::size_t kLastFilePathChars = 1025;
// The context's buffer of the last path chosen in a file dialog (kLastFilePathChars characters,
// terminated; empty until one was chosen); null for a null context.
LPWSTR LastFilePath(SettingsContext* context);
// The slot of the file-name offset that the file dialog answered with that path; null for a null
// context.
std::int32_t* LastFileNameOffsetSlot(SettingsContext* context);
// The page id of the page being created or shown (CurrentPageId); 0 for a null context. The set
// does nothing for a null context.
std::uint16_t ContextCurrentPageId(const SettingsContext* context);
void SetContextCurrentPageId(SettingsContext* context, std::uint16_t pageId);
// The document-properties mode of the context (the caller's bits); kNone for a null context.
DocPropertiesMode GetDocPropertiesMode(const SettingsContext* context);
void SetDocPropertiesMode(SettingsContext* context, DocPropertiesMode mode);
// The recalculation after a merge, a stored devmode taken or a sheet's save on the context's
// image, then the public duplex and media type from the private settings. Nothing without an
// image.
void AfterContextDevmodeMerge(SettingsContext* context, MergeRecalcKind kind);
// Takes the devmode of the driver's layout into the destination, which holds the header words of
// the layout it is to keep (dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra): public members
// up to the smaller public part, the private part up to the smaller private part. Both must hold
// their dmSize + dmDriverExtra bytes. The private part is taken whatever its size and driver
// version. The bytes taken, or -1 (nothing or only the public part taken): for a missing devmode,
// a version of 0 on either side, a source that is neither of the driver's public size nor of
// version 0x320, or a dmSize below the header (nothing copied).
int ConvertDevmodeLegacy(const DEVMODEW* source, DEVMODEW* destination);
// CompareVersionNumbers of the devmode's version key (137 bytes into its private part, which
// starts at its dmSize) and the template driver record's current key: 0 not older, 1 older (can
// be upgraded), 2 not comparable. The devmode is a whole image block; only its first
// GetDevmodeSize() bytes are read. -1 for null. A devmode whose dmSize does not place a private
// part of this platform's size inside the devmode, or whose private size word is not that size,
// is not comparable: a damaged devmode is never taken for an older one of this driver.
int CompareDevmodeVersions(const SettingsImage* devmode);
// When the devmode is older (CompareDevmodeVersions answers 1): runs the conversion steps from
// its version key to the context's current key on the context's image, then writes the current
// key into the image's private header. The caller has put the devmode's settings into the
// context's image (the devmode may be that image). Answers RunConversionSteps' answer; 0 when the
// devmode is not older, for a null context, or a context whose image has no private part
// (nothing changed then).
int UpgradeDevmode(SettingsImage* devmode, SettingsContext* context);
// The saved copy of the settings (what a cancel returns to): its font tables freed, then the
// current settings copied over it with font tables of its own. 1, 0 without a saved copy.
int RefreshSavedSettingsCopy(SettingsContext* context);

// --- First use per user of the user-interface library.

// Compares two settings-file versions (major * 100 + minor): 1 the same major version with an
// older minor one, 2 an older major version or both at major 2 or below, 0 otherwise.
int CompareSettingsVersions(std::uint32_t a, std::uint32_t b);
// The settings-file version of the driver (major * 100 + minor).
std::uint32_t DriverSettingsFileVersion();
// The two-letter language code the printer's help file name (printer data "HelpFileName")
// carries, "us" when it has none or cannot be read, into the buffer; 1, or 0 when it does not fit.
int LanguageCodeOfPrinterHelpFile(HANDLE printer, LPWSTR buffer, std::size_t size);
// Reconciles the default section, the locked default data and the default image: loads the
// default section into the current image, or, when the section is absent, takes the locked
// default data (LoadLockDefaultData) into the default image, copies it over the current image and
// revalidates the fields 35-696, 10001-10434 and 1453-1543; either way its public members are
// repaired (RepairPublicMembers). The result becomes the default image
// and is written back as the locked default data and the default section. The current image, the
// change states of the fields, the context's modified word and its printer-name slot are as
// before afterwards. 0 when memory is short or the context has no dictionary, image or default
// image (nothing changed); else 1 (failed INI and printer data writes are not reported).
int RefreshDefaultDevmode(SettingsContext* context);
// The printer's stored default devmode taken into the context when it is the driver's own and
// current (CopyPrinterDefaultDevmode, then the copy must pass DevmodeIsCurrent); 1 when taken, 0
// when nothing was copied (the engine's own loader).
int LoadPrinterDefaultDevmode(SettingsContext* context);

// --- The printer install event of the user-interface library.

// Makes the whole current settings image the locked default image and writes it to printer data
// "LockDefaultData" (the secrets left out); 1 when written.
int SaveCurrentAsLockDefault(SettingsContext* context);
// The lock state of a printer reached through a server: the grouped lock-information bits
// ("vdmLock000InfoBit", "vdmLock001InfoBit") and vdmLockDstResolutionBoth from printer data, then
// the locks applied (LoadLockData's answer).
int LoadConnectionLockState(SettingsContext* context);
// Replaces the context's kind word; nothing for a null context.
void SetContextKindWord(SettingsContext* context, ContextKind kind);

// --- The user-interface library's own steps of a context's life (its policy's context steps).

// 1 when the context has a work area (has a settings image); 0 otherwise or for a null context.
int ContextHasWorkArea(const SettingsContext* context);
int ContextHasImage(const SettingsContext* context);
// The mode the context was created in (ModeOf its creation flags); CreateFlags::kModeFull for a
// null context or one without a work area.
CreateFlags ContextCreationMode(const SettingsContext* context);
// The brushes of the property sheets that the work area keeps, made by the sheets and deleted with
// the context.
enum class SheetBrush { DialogFace, White };
// The slot of the brush in the context's work area; null for a null context or one without a work
// area.
HGDIOBJ* ContextSheetBrushSlot(SettingsContext* context, SheetBrush brush);

// --- The entry points' checks of a context.

// Makes the context's settings image one the sheets can work on: an image whose dmSize and
// dmDriverExtra do not add up to GetDevmodeSize(), or that is neither this model's current image
// nor an older one of this model that can be upgraded, is reset to the defaults (the font
// buffers freed, the stored settings reloaded); an older one of this model is upgraded. 1, or 0
// for a context without a compiled model or image (nothing done).
int CheckSheetSettingsImage(SettingsContext* context);
// 1 when the model's rules disable the field's item as a whole; 0 otherwise and without a model.
int IsContextItemDisabled(SettingsContext* context, FieldId fieldId);
// 1 when the maker's companion tool is installed (which: 2 the job binder, 8 the preview).
int ContextCompanionToolInstalled(SettingsContext* context, int which);
// 1 when the context's user is an administrator, or when the context does not ask.
int ContextAdministratorIfRequired(const SettingsContext* context);
// A paper of the model's paper list: width and length in tenths of a millimetre.
struct EnginePaperSize {
    std::int32_t width;
    std::int32_t length;
};
// The papers of the model's paper entry in list order: 1, or 0 (papers emptied) when the model
// has no paper entry, its node is not a paper value list or it lists no paper.
int ContextModelPapers(SettingsContext* context, std::vector<EnginePaperSize>* papers);
// The Letter or A4 default and the locale of the user's country into the context's settings.
int ContextApplyLocaleDefaults(SettingsContext* context);

// --- Device capabilities of the user-interface library.
//
// The model's capability lists in the formats of the device-capability calls. A list answers its
// count with a null output; given an output, it is written only when it has room for the whole
// list (capacity elements), else nothing is written and the answer is -1; -1 as well when the
// model gives no such list. The lists leave the context's settings as they found them.

// The numbers of the template context's driver record that the capability calls answer.
enum class CapsDriverNumber {
    kDevmodeSpecVersion, // the devmode's dmSpecVersion (0x401)
    kDriverVersion,      // the driver version (0x400)
    kMaxCopies,          // the largest copy count (999)
    kLandscapeAngle,     // the rotation of landscape pages (90)
};
std::int32_t TemplateCapsNumber(CapsDriverNumber which);
// The smallest (code 4) or largest (any other code) user paper size of the template context's
// driver record: length in 0.1 mm in the high 16 bits, width in the low 16 bits.
std::int32_t TemplatePaperExtentLimit(int code);
// The printer-data value name of a field of area 2 by the static dictionary; null when it has
// none.
LPCWSTR TemplateFieldKeyName(FieldId id);
// The paper entry's papers that no rule disables: their DMPAPER codes, their width and length
// pairs in 0.1 mm (two numbers per paper), their names in slots of 64 characters.
std::int32_t CapsPaperCodes(SettingsContext* context, std::uint16_t* papers, std::int32_t capacity);
std::int32_t CapsPaperExtents(SettingsContext* context, std::int32_t* pairs, std::int32_t capacity);
std::int32_t CapsPaperNames(SettingsContext* context, LPWSTR slots, std::int32_t capacity);
// The tray entry's trays: their DMBIN codes and their names in slots of 24 characters.
std::int32_t CapsTrayCodes(SettingsContext* context, std::uint16_t* bins, std::int32_t capacity);
std::int32_t CapsTrayNames(SettingsContext* context, LPWSTR slots, std::int32_t capacity);
// 1 when the sort type offers more than one choice.
int ContextHasSortTypeOptions(SettingsContext* context);
// 1 for the paper ids of the ten user sizes (384-393).
int IsUserPaperSizeId(std::int32_t paper);
// The user's name of the user size of the paper id into the buffer (zero-filled first, cut to
// capacity - 1 characters), converted from its 8-bit text; the ten user sizes are loaded once per
// context first. The length written; 0 for a paper that is no user size or a size without name.
int UserPaperSizeName(SettingsContext* context, std::int32_t paper, LPWSTR buffer, std::size_t capacity);
// 1 when the devmode of bytes bytes is one of this driver's own in its current layout: its
// public size and private size are this platform's and lie inside the bytes, and its private part
// carries the signature and this model's identity (the tests a stored default devmode passes
// before a context takes it). 0 otherwise or for null.
int IsOwnCurrentDevmode(const DEVMODEW* devmode, std::size_t bytes);

// --- The UI set-up of a context's fields: what the pages do to the field rows once per context
// before they bind their controls (attribute words, shared places, value maps).

// 1 the first time it is asked for the context (it then counts as set up), 0 every later time
// and for a null context or one without a work area.
int BeginFieldUiSetup(SettingsContext* context);
// The row's UI attribute word. A row keeps bits 16-31 of the word (the bits the pages give a
// meaning to); the other bits read 0 and are dropped by a write. 0 for a null row.
std::uint64_t GetFieldUiAttributes(const FieldDescriptor* d);
void SetFieldUiAttributes(FieldDescriptor* d, std::uint64_t attributes);
// Sets every row's UI attribute word of the context's dictionary to 0.
void ClearFieldUiAttributes(SettingsContext* context);
// The target row takes the value type and the place (area, offset, size) of the source row, so
// that both name the same setting of the image. 0 (nothing changed) when either is null.
int AliasFieldPlace(FieldDescriptor* target, const FieldDescriptor* source);
// Writes bits 2-3 of the row's flags word (the layout membership bits) with value (0-3). Nothing
// for a null row.
void SetFieldLayoutBits(SettingsContext* context, FieldDescriptor* d, std::uint32_t value);
// The row takes the preset value map: -1 is option 118 (no preset), values 0 to 15 are options 119
// to 134. 0 for a null row.
int UsePresetValueMap(FieldDescriptor* d);
// 1 for the secret fields (passwords, user codes, authentication password and network key), which
// the pages always show masked and never show in clear anywhere else; 0 for every other id.
int IsSecretField(FieldId id);
// The option of a stored value of the field through its value map: the value itself for a null
// row, a field without map or a value it lacks.
std::uint64_t MapFieldValueToOption(const SettingsContext* context, const FieldDescriptor* d,
                                    std::uint64_t value);
// vdmWmID when a watermark is selected (vdmFuncSelectWaterMark non-zero), else -1.
int GetSelectedWatermarkId(const SettingsContext* context);

// --- The entry and slider kinds of the pages: the value records of Numeric and String entries,
// the fields' value types and change states, and the feature events the kinds send.

// The value record of a Numeric entry as the pages read it: the unit string appended to the
// number (0 none), the characters an entry takes, the divisor (the field holds the number times
// the divisor; 0 or 1 none), the step, and the range. The model record's words map as: divisor
// its number 1 (the factor the job text divides by too), unit string id its number 5, maximum
// characters its number 6, step its number 7.
struct NumericRecordView {
    std::uint16_t unitStringId;
    std::uint16_t maxChars;
    std::uint16_t divisor;
    std::uint16_t step;
    std::int32_t minimum;
    std::int32_t maximum;
};
// 1 with *view filled when the node is a Numeric entry with a value record; 0 (view untouched)
// otherwise and for null arguments.
int ReadNumericRecord(const UiEntry* node, NumericRecordView* view);
// The value record of a String entry: its maximum characters, character kinds (0x0002 letters and
// digits only) and display flags (kStringDisplayPassword a password).
struct StringRecordView {
    std::uint16_t maxChars;
    std::uint16_t characterKinds;
    std::uint16_t displayFlags;
};
inline constexpr std::uint16_t kStringDisplayPassword = 256;
// 1 with *view filled when the node is a String entry with a value record; 0 otherwise.
int ReadStringRecord(const UiEntry* node, StringRecordView* view);

// Sets the field's change state (its two change bits, read by FieldChangeBits: 1 changed since the
// pages' last refresh) to state (0-3) and nothing else; nothing for null.
void SetFieldChangeState(SettingsContext* context, FieldDescriptor* d, std::uint32_t state);

// A length event of a control to the feature modules (events 38, 39, 40 and 43: {control,
// value} with the value in the display unit): the value as the modules leave it (a module that
// answers fills it). Answers value unchanged without a context.
std::int64_t SendControlLengthEvent(SettingsContext* context, const ControlRecord* control,
                                    FeatureEvent event, std::int64_t value);
// Event 41: the 1200-dpi value about to be written into the control's field.
void SendControlDotsEvent(SettingsContext* context, const ControlRecord* control, std::int32_t dots);
// Event 46: the range a module gives for the control's spin (as the module gives it); 1 with both
// outputs written when a module answered, else 0.
int AskControlRange(SettingsContext* context, const ControlRecord* control, std::int32_t* minimum,
                    std::int32_t* maximum);
// Event 51: 1 when a module asks a millimetre entry of the control to compare its text at two
// decimals, else 0.
int AskTwoDecimalCompare(SettingsContext* context, const ControlRecord* control);
// Event 58: 1 when a module runs the control's scroll bar mirrored, else 0.
int AskMirroredScrollBar(SettingsContext* context, const ControlRecord* control);

// --- The page engine's notices to the feature modules, and its lookups.

// The UI entry of a model entry (a page's own entry, whose rules are checked on apply); null for
// an entry without one or a context without a compiled model.
UiEntry* NodeOfModelEntry(SettingsContext* context, std::int16_t entryId);
// Events 34 and 35: the sub-dialog opened from the page was cancelled (accepted 0) or accepted.
void SendSubDialogClosed(SettingsContext* context, const PageRecord* page, int accepted);
// Event 56: the offset a module gives the control's picture of the option value; 0xFFFF when none
// answers.
std::int64_t AskPreviewPictureOffset(SettingsContext* context, const ControlRecord* control,
                                     std::uint16_t value);
// Event 7: a preview picture whose option bitmap lies on a sheet of paper (the sheet's size in
// picture pixels) is being drawn; the modules draw their overlay over it.
struct PictureOverlayEvent {
    ControlRecord* control;
    std::int32_t sheetWidth;
    std::int32_t sheetHeight;
    HDC dc;                    // the surface drawn on, or null for the control's window
    const RECT* rect;          // the picture's rectangle on it
    std::int32_t placementRow; // the bitmap's row of the placement table, 0 when it has none
};
// Event 14: the hidden gesture on a control (Ctrl+Shift+right double click); event 25: a
// sub-dialog's closing command on a page without a check of its own; event 29: a picture without
// a control id is painted.
struct PageControlEvent {
    PageRecord* page;
    ControlRecord* control;
};
struct PageCommandEvent {
    PageRecord* page;
    ControlRecord* control;
    std::uint32_t command;
};
struct PicturePaintEvent {
    ControlRecord* control;
    const RECT* rect;
    std::int64_t answer;
};
// 1 when the tray lock bit is set; 0 otherwise and without settings.
int IsContextTrayLocked(const SettingsContext* context);
// Makes the whole current image the locked defaults (SaveCurrentAsLockDefault) and saves it as
// the default section as well; 1 when both were written.
int SaveCurrentAsLockedDefaults(SettingsContext* context);
// 1 when the file at the path opens and reads as a bitmap file the pages can show (it is closed
// again); 0 otherwise and for null.
int IsUsableBitmapFile(LPCWSTR path);
// The chapter limits asked of the feature modules (event 12) while the context has no chapter
// table yet (the chapter module makes the table itself when it is first used).
void EnsureChapterLimits(SettingsContext* context);
// The tray index of a paper source (its option id) in the chapter tray table; 0 for a source the
// table does not hold.
std::int32_t LookupChapterTrayCode(std::uint32_t source);
// The node's alternative number (0 for none or null): a picture of an entry with alternative 1
// shows its current option alone.
std::int16_t NodeAlternative(const UiEntry* node);
// Event 55: the value an arrow key steps the control's numeric entry to, before it is written.
// Nothing without a context.
void SendControlStepEvent(SettingsContext* context, const ControlRecord* control, std::int32_t value);

// --- The user paper sizes and the custom size, as the custom paper size module's dialogs edit them.
// The number of user sizes (10; 0 without a context).
int UserSizeEntryCount(const SettingsContext* context);
// User size n (0-9) into the edited-size fields (wdmFreeSizeName ... wdmFreeSizeOrient), and the
// edited size back into user size n. 1, or 0 (nothing changes) for n outside 0-9 or no context.
int EditUserSizeEntry(SettingsContext* context, int n);
int KeepEditedUserSizeEntry(SettingsContext* context, int n);
// A 1200-dpi length in 0.01 inch, through 0.1 mm (the smallest 0.1-mm length that reaches the
// dots, then truncated to 0.01 inch); and a 0.01-inch length in 0.1 mm (the smallest that
// reaches it).
std::uint32_t DotsToInchHundredths(std::uint32_t dots);
std::uint32_t InchHundredthsToMmTenths(std::uint32_t inches);
// Keeps the inch fields of the custom paper size within the custom-size dialog's limits.
void KeepCustomSizeInchesInLimits(SettingsContext* context);
// The first usable length (lengthGroup non-zero) or width control of the custom-size dialog
// (page 1041), whose limits count; null when none.
const ControlRecord* CustomSizeLimitControl(SettingsContext* context, int lengthGroup);
// The 1200-dpi limits of a length or width control of the custom-size page shown
// (GetPageCustomSizeLimits): 1 with both written; 0 (nothing written) otherwise.
int GetControlSizeLimits(SettingsContext* context, const ControlRecord* control, std::int32_t* maximum,
                         std::int32_t* minimum);

// ---- The feature pages: the default font, the driver's feature bits, the user quality sets and
// the user colour-matching profiles.

// The default font name of the context's language into the buffer of capacity characters
// (terminated, cut to fit); its length, 0 for a null buffer or a capacity of 0.
int ContextDefaultFontName(SettingsContext* context, LPWSTR buffer, std::size_t capacity);
// 1 when the bit is set in the driver's feature mask, else 0.
int DriverFeatureBit(std::uint32_t bit);

// Quality set n ("QualityList%d") restored from its file with its name; 1 when restored, 0 for a
// negative n or a set that is not restored.
int LoadQualitySetOfList(SettingsContext* context, int n);
// The quality set the user macro selects: the option of vdmUserPrintMacro minus 135 while
// vdmUseUserMacro is 1, else -1.
int SelectedUserMacroSet(const SettingsContext* context);

// The user colour-matching profiles: a colour-matching value of kCmmUserValueBase + n points at
// user profile n.
inline constexpr std::int64_t kCmmUserValueBase = 200;
inline constexpr std::uint16_t kCmmCommandAdd = 111;
inline constexpr std::uint16_t kCmmCommandDelete = 112;
inline constexpr std::uint16_t kCmmCommandEdit = 113;
// "CmmCount" and "CmmMax" of the settings INI; the write of "CmmCount" (1 when written).
int CmmProfileCount(SettingsContext* context);
int CmmProfileLimit(SettingsContext* context);
int SetCmmProfileCount(SettingsContext* context, int count);
// Profile n's name and file into the fields of the profile dialogs' controls.
void LoadCmmProfileFields(SettingsContext* context, int n);
// The profile choice (2256 of page 4010), the name and the file controls (2823, 2825 of page
// 4011); null when absent. The field a profile control carries (null for none).
ControlRecord* CmmSelectionControl(SettingsContext* context);
ControlRecord* CmmNameControl(SettingsContext* context);
ControlRecord* CmmFileControl(SettingsContext* context);
FieldDescriptor* CmmFieldOfControl(SettingsContext* context, const ControlRecord* control);
// The user profile the profile choice selects; -1 for none.
int CmmSelectedProfile(SettingsContext* context);
// The engine's own handling of the profile commands 111-124 (1 for those, else 0).
std::int32_t RunCmmProfileCommand(SettingsContext* context, std::uint16_t command);
// The check the profile rule field (wdmJudgeHookUcf22) makes of the chosen profile file; null
// accepts every file.
using CmmProfileFileCheck = int (*)(LPCWSTR path);
void SetCmmProfileFileCheck(CmmProfileFileCheck check);
