// The settings engine's services for the driver libraries: what the rendering and user-interface
// libraries call by field and by context, beside the item-level face (engine.h) that the host
// uses. A library reads and writes its settings through a SettingsContext of its kind; the
// context's steps are the library's own builds where its policy (EnginePolicy) names one, so the
// library calls the operations below by their shared names.
//
// Contexts, field descriptors and plug-in lists are opaque here.
#pragma once

#include "platform/wingdi.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct SettingsContext;
struct FieldDescriptor;
struct PluginList;

// --- Contexts.

// The kind word that asks for a rendering context (the creation turns it into the rendering kind).
inline constexpr std::uint32_t kEngineKindRenderingRequest = 0x10000;
// Release types of DestroyContextEx: 0 parks the context for the next creation of the same
// printer and kind (and destroys the one it displaces); 5 destroys it at once.
inline constexpr std::uint16_t kEngineReleasePark = 0;
inline constexpr std::uint16_t kEngineReleaseNow = 5;

// A context of the kind for the printer (flags 0: settings image, model and stored settings);
// null when the printer's model cannot be loaded or memory is short.
SettingsContext* CreateContext(HANDLE printer, HANDLE secondHandle, void* reserved, std::uint32_t kind);
// Releases the context by the type (above); null is ignored.
void DestroyContextEx(SettingsContext* context, std::uint16_t type);
// Destroys the parked contexts (all = 1: every one; 0: those parked longer than 500 ms); answers
// how many.
int FlushContextCaches(int all);
// The printer handle the context was created for.
HANDLE ContextPrinterHandle(const SettingsContext* context);

// --- Devmodes.

// The size of the devmode this build exchanges (public and private part).
std::uint32_t GetDevmodeSize();
// Merges the incoming devmode of incomingBytes bytes (or none: null) into the context under the
// flags (0x8 or 0x2000000 ask for the merge; the high word names the stored-settings class). The
// incoming devmode is untrusted: what does not lie inside incomingBytes is not read. 1, or 0 when
// memory for the copies is short (the context's settings unchanged).
int DevmodeMerge(SettingsContext* context, const DEVMODEW* incoming, std::size_t incomingBytes,
                 std::uint32_t flags);

// --- Fields by id. Readers answer numbers zero- or sign-extended by type, bits 0 or 1, and the
// address of the place of texts and blocks; 0 for a field that does not exist. The out-pointer,
// when not null, receives the field's descriptor (null when there is none). (No default
// arguments here: the engine's own declarations carry them.)

FieldDescriptor* FindField(const SettingsContext* context, std::uint16_t id);
std::uint64_t GetItemValue(const SettingsContext* context, std::uint16_t id, FieldDescriptor** out);
// The item's option index (its value for a field without a value map, its address for a text).
std::uint64_t GetItemOption(const SettingsContext* context, std::uint16_t id, FieldDescriptor** out);
// Writes a value (SetItemValue) or an option (SetItemOption, through the field's value map); texts
// and blocks copy the field's size in bytes from the address in the value, 0 clears them. Each
// marks the field changed and runs the updates that depend on it. 0 when the field does not exist.
int SetItemValue(SettingsContext* context, std::uint16_t id, std::uint64_t value);
int SetItemOption(SettingsContext* context, std::uint16_t id, std::uint64_t option);
int SetFieldValue(SettingsContext* context, FieldDescriptor* d, std::uint64_t value);

// The place of a devmode field (area 1) in a devmode of this build's layout (public part of 220
// bytes, then the private part): the byte offset of the place, its size in bytes and, for a bit,
// the bit's number within the place (-1 for a number or a text).
struct DevmodeFieldPlace {
    std::uint32_t offset;
    std::uint32_t size;
    std::int32_t bit;
};
// 1 with *place filled for a field of the devmode area; 0 (place untouched) for an id that is no
// field or a field of another area. Needs no context: the places are the static dictionary's.
int GetDevmodeFieldPlace(std::uint16_t id, DevmodeFieldPlace* place);

// The work bytes 705-722 at the end of the context's devmode, read and written directly (no
// change state, no updates). 0 and nothing written for another number or without an image.
std::uint32_t GetContextWorkByte(const SettingsContext* context, std::uint16_t field);
void SetContextWorkByte(SettingsContext* context, std::uint16_t field, std::uint32_t value);

// 1 when the field is present in the context's model (a UI node that is not hidden), has a
// node, and the rules do not disable the option; 0 otherwise (also without a context).
int IsItemOptionEnabled(SettingsContext* context, std::uint16_t fieldId, std::uint16_t option);
// The integer stored for the field under its INI key in the printer's section of the context's
// settings INI; fallback when the key is not there, the field has no key or there is no context.
std::uint32_t ReadStoredIniItemInt(SettingsContext* context, std::uint16_t fieldId, std::uint32_t fallback);

// --- The settings image as a job carries it.

// The bytes of the settings block of a job: the larger of the image's dmSize + dmDriverExtra and
// GetDevmodeSize(), at most the image's size; 0 without a context or image.
std::uint32_t GetJobSettingsBlockSize(const SettingsContext* context);
// Copies the first `bytes` bytes of the context's settings image into out (at most the image's
// size) with the places of the secret fields (passwords, user codes, authentication secrets)
// zero-filled, as the printer's default devmode is stored: the job file is read by others than
// the user. The context keeps its secrets. Answers the bytes copied; 0 without an image or out.
std::uint32_t CopySettingsImageWithoutSecrets(SettingsContext* context, BYTE* out, std::uint32_t bytes);

// --- Paper.

// The width and length (0.1 mm) of the current dmPaperSize; 1, or 0 (outputs untouched) when the
// model does not know the paper.
int GetCurrentPaperExtent(SettingsContext* context, std::int32_t* width, std::int32_t* length);

// --- Output paper of a job. The locale rules are the core's own (setting_rules).

// The locale paper: Letter (1) or Tabloid (3) for inch paper, A4 (9) or A3 (8) for metric paper.
std::int32_t LocalePaper(SettingsContext* context);
// 1 when the output paper must differ from the input paper (the output follows the input, and
// the input is a paper of the locale list other than the locale paper); else 0.
int OutputSizeDiffers(SettingsContext* context);
// 1 when the paper code is in the locale paper list of the locale paper's group; else 0.
int IsPaperInLocaleList(SettingsContext* context, std::int32_t paper);
// Sets vdmOutPaperSize to the paper and applies it to the context's image (the destination
// geometry, by this build's output paper step). 0 without a context or image, else the paper
// step's answer.
int SetOutputPaperSize(SettingsContext* context, std::int32_t paper);

// The output-size values a job's fix-ups replace (vdmOutPaperSize, vdmFuncSelectScale,
// vdmScaleType), saved in the context's work area in two sets. A set number out of range or a
// null context does nothing and answers 0.
inline constexpr int kEngineOutputSizeSetA = 0;
inline constexpr int kEngineOutputSizeSetB = 1;
// Saves the three values (as options) into the set and marks it saved; 1.
int SaveOutputSizeSet(SettingsContext* context, int set);
// Clears the set's saved mark (its values are no longer written back).
void ClearOutputSizeSet(SettingsContext* context, int set);
// 1 when the set holds saved values.
int IsOutputSizeSetSaved(const SettingsContext* context, int set);
// Writes the set's values back (SetItemOption) when it is saved; 1 when it wrote them. The set
// stays saved.
int RestoreOutputSizeSet(SettingsContext* context, int set);

// --- Feature modules.

// Sends the feature event (FeatureEvent::..., names/feature_event_codes.h) with its record (or
// null) to the context's feature modules, in order, until one answers non-zero; that answer, or 0.
std::int32_t SendFeatureEvent(SettingsContext* context, std::int32_t event, void* argument);

// --- Rules.

// The answer of the model's judge function for the field (1 or 0), as the rules read it; 0 when
// the model has no judge for it.
std::int32_t JudgePreviewPrint(SettingsContext* context, std::uint16_t fieldId);

// --- Stored settings and device-query state.

// Loads the stored settings of the class (area: -1 all classes) into the context (mode as the
// store reads it); 1 or 0.
int LoadPersistentSettingsClass(HANDLE printer, SettingsContext* context, int area, int mode);
// Reloads the stored settings of the kind (-1 all) from printer data and INI; 1 or 0.
int ReloadPersistentSettings(HANDLE printer, int kind, SettingsContext* context);
// The printer's BidiFlag in the shared device-query INI: present, and set.
int HasBidiFlagInIni(SettingsContext* context);
int IsBidiFlagSet(SettingsContext* context);
// Reloads the device-query results remembered for the printer into the context; 1 or 0.
int ReloadBidiSettings(SettingsContext* context);
// 1 when the printer data's BidiFlag has bit 0 set (the device information was obtained).
int IsDeviceInfoObtained(HANDLE printer);

// --- The driver record.

// The text in a slot of the context's driver record (3: the spool library's file name; 57: the
// driver version text); null when the slot holds none.
LPCWSTR DriverRecordText(const SettingsContext* context, int slot);
inline constexpr int kEngineDriverSlotSpoolLibrary = 3;
inline constexpr int kEngineDriverSlotDriverVersion = 57;

// --- Plug-ins.

// The plug-ins of a category (8-bit) for the driver directory (8-bit, without a trailing
// backslash); null when none is listed. Freed with FreePluginList (null accepted).
PluginList* ReadPluginList(const char* category, const char* directory);
int FreePluginList(PluginList* list);
// The count of a list and the ForceRAW value and library path of one of its plug-ins (0 or null
// for an index out of range or a null list).
std::uint32_t PluginListCount(const PluginList* list);
std::uint32_t PluginListForceRaw(const PluginList* list, std::uint32_t index);
const char* PluginListInstallPath(const PluginList* list, std::uint32_t index);

// --- Command groups of the model. The compiled groups are read only; blocks and items stay
// opaque, each item read into a view.

struct CommandBlock;
struct CommandElement;

// The command group events of the model, in the order of its slots.
inline constexpr int kCommandGroupJobStart = 0;
inline constexpr int kCommandGroupJobEnd = 1;
inline constexpr int kCommandGroupDocReset = 2;
inline constexpr int kCommandGroupPageStart = 3;
inline constexpr int kCommandGroupPageEnd = 4;

// The block of a group of the context's model; null without a model, for a group the model has
// not, or for a number out of range.
const CommandBlock* GetCommandGroup(const SettingsContext* context, int group);
// The item list a block takes: its first list when it has no condition or the condition holds,
// else its second (an Else list, or one nested item for an ElseIf). Null for a null block or an
// empty list.
const CommandElement* SelectCommandBlockItems(SettingsContext* context, const CommandBlock* block);

// Kinds of command items.
inline constexpr std::uint64_t kCommandItemOption = 1;
inline constexpr std::uint64_t kCommandItemLiteral = 2;
inline constexpr std::uint64_t kCommandItemBlock = 3;
inline constexpr std::uint64_t kCommandItemDeviceFonts = 4;

// One item as the interpreter reads it. A literal's length counts its terminating NUL.
struct CommandItemView {
    const CommandElement* next;
    std::uint64_t kind;
    std::int16_t key;          // option item: the model key of the setting
    std::int16_t alternative;  // option item: which UI entry of the key
    const char* text;          // literal item (may be null)
    std::uint64_t length;      // literal item
    const CommandBlock* block; // nested item
};
// Fills *view from the item; 0 (view untouched) for a null item or view.
int ReadCommandItem(const CommandElement* item, CommandItemView* view);

// An option item resolved against the context's settings: the setting's field and its current
// option, and what its UI entry gives to write it. Texts are the model's (8-bit, may be null).
struct CommandOptionView {
    FieldDescriptor* field;
    std::uint64_t specialKind; // the field's special command kind, 0 for none
    std::uint64_t value;       // GetFieldOption: option index, number, or the address of a text
    bool wideText;             // the field holds a UTF-16 text (else 8-bit, for text fields)
    std::uint32_t placeBytes;  // the size of the field's place: a text ends there at the latest
    std::uint16_t uiType;      // the entry's type word without the every-alternative flag
    bool hasAffixes;
    const char* prefix;
    const char* suffix;
    // Option lists: the invocation text of the first option whose value key is the value's low
    // 16 bits, whether there is such an option, and its font pair count (FontTbl entries).
    bool hasOption;
    const char* optionText;
    std::int32_t optionFontPairs;
    // Boolean entries: the value record's texts.
    bool hasBooleanRecord;
    const char* trueText;
    const char* falseText;
    // Numeric entries: the value record's factor.
    bool hasNumericRecord;
    std::uint16_t multiplier;
    std::uint16_t divisor;
};
// Resolves the option item (key, alternative) of the context's model through this build's node
// lookup. 0 (view cleared) when the key has no field or no UI entry, or without a context.
int ResolveCommandOption(SettingsContext* context, std::int16_t key, std::int16_t alternative,
                         CommandOptionView* view);

// The type of the field's UI node as this build reads it; 0 when the field has no node.
int GetFieldNodeType(std::uint16_t fieldId, SettingsContext* context);

// --- Font lists of the settings (vdmDeviceFontNum/vdmDeviceFont, vdmFontTableNum/vdmFontTable).

// The number of entries the settings count (signed 16-bit as stored; 0 when the list is absent).
std::int32_t SettingsDeviceFontCount(const SettingsContext* context);
// Entry i of the device-font list: its font id and its UTF-16 name (terminated within 32 units).
// 0 for an index out of range or an absent list.
int SettingsDeviceFont(const SettingsContext* context, std::int32_t index, std::uint32_t* fontId,
                       const WCHAR** name);
std::int32_t SettingsFontSubstCount(const SettingsContext* context);
// Pair i of the font substitution table: TrueType face and printer font (UTF-16, terminated).
int SettingsFontSubst(const SettingsContext* context, std::int32_t index, const WCHAR** trueType,
                      const WCHAR** printerFont);
// The longest a font name of these lists is, in UTF-16 units with its terminator.
inline constexpr std::uint32_t kSettingsFontNameUnits = 32;

// --- The compact settings block of the user-interface library: settings images, the merge-flags
// word, defaults, the device query and what the rules allow, as the block's apply and build use
// them. Several of these are the layers' own operations, declared here as the layers have them.

struct SettingsImage;
struct UiEntry;
struct UiOption;

// The context's current settings image; null without one.
SettingsImage* GetSettingsImage(const SettingsContext* context);
// The devmode bytes of an image (public part, then the private part at its fixed place); the
// places of GetDevmodeFieldPlace count from there. Null for a null image.
BYTE* SettingsImageDevmodeBytes(SettingsImage* image);
// A new image with the bytes of source (zero-filled for a null source); null when memory is short.
// Freed with FreeSettingsImageCopy (null accepted).
SettingsImage* AllocSettingsImageCopy(const SettingsImage* source);
void FreeSettingsImageCopy(SettingsImage* image);
// Copies the whole image; nothing when either is null or both are the same.
void CopySettingsImage(SettingsImage* destination, const SettingsImage* source);

// The flags word of the context's last devmode merge; 0 without a context.
std::uint32_t GetContextMergeFlags(const SettingsContext* context);
void SetContextMergeFlags(SettingsContext* context, std::uint32_t flags);

// Resets the context's image to the model's defaults (this build's default steps).
void DevmodeInitDefaults(SettingsContext* context);
// Asks the device (the bidirectional library) and stores what it answers; 1, or 0 on failure.
// Flags: 4 with no image for a query that shows no wait dialog and has no owner window.
int RunDeviceQuery(SettingsContext* context, SettingsImage* image, std::uint32_t flags);
inline constexpr std::uint32_t kEngineQueryNoWindow = 4;
// vdmDstResolutionW to vdmDstResolutionH, dmPrintQuality and dmYResolution of the image.
void RecalcDstResolution(SettingsImage* image, SettingsContext* context);
// The image's dmDuplex from vdmFuncSelectDuplex, vdmDuplexType and the orientation.
void GetEffectiveDuplex(SettingsImage* image, SettingsContext* context);
// The values the rules allow now for the field (its job variable; 32-bit each): 0 when there are
// none or they were copied into buffer (room for capacity values), 1 when buffer is null or too
// small (nothing written), -1 when memory is short. *count receives how many there are.
int ItemListValues(SettingsContext* context, std::uint16_t key, std::uint32_t capacity, std::uint32_t* buffer,
                   std::uint32_t* count);
// 1 when the device has a duplex unit (vdmSourceOptionTypeDuplex).
int HasDuplexUnit(SettingsContext* context);
// The allowed resolutions of vdmDstResolutionW as {x dpi, y dpi} pairs (form
// kEngineResolutionPairForm) into out of capacity pairs, or only counted (out null); the driver
// record's default resolution when the model has no usable entry. The count (at least 1), or -1
// for an output too small.
std::int32_t BuildResolutionList(SettingsContext* context, void* out, std::int32_t capacity, int mode);
inline constexpr int kEngineResolutionPairForm = 0;

// The field's constraint node in the context's model; null when it has none.
UiEntry* GetFieldNode(std::uint16_t fieldId, SettingsContext* context);
// Runs the node's change rules (its Transact list) through this build's rule-list step; the page
// id of an action that ends the run, else 0.
std::int32_t RunNodeTransacts(const UiEntry* node, SettingsContext* context);
// The stored value of an option number of the field (through the field's value map for the
// sheet's orientation; the option itself when the field has no map).
std::uint64_t MapOptionToValue(const SettingsContext* context, const FieldDescriptor* d,
                               std::uint64_t option);
// The value check of a write, with the field's own node and this build's check: 1 allowed, 0 not
// a value of the field, 4 disabled by a rule, 5 hidden by a rule.
int CanSetFieldValueByNode(FieldDescriptor* d, std::uint16_t fieldId, std::uint32_t value,
                           SettingsContext* context);
// The numeric range of a field whose node is Numeric: 1 with *minimum and *maximum; 0 (outputs
// untouched) for another node or none.
int GetFieldNumericRange(SettingsContext* context, std::uint16_t fieldId, std::int32_t* minimum,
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

// The context's pages: how many, and page n (null outside 0 to count - 1 or without pages).
int ContextPageCount(const SettingsContext* context);
PageRecord* ContextPageAt(const SettingsContext* context, int index);
// The page with that id; null when none.
PageRecord* FindPageById(const SettingsContext* context, std::int16_t pageId);
// The page's id, dialog window (null while it has none) and controls.
std::int16_t PageIdOf(const PageRecord* page);
HWND PageWindowOf(const PageRecord* page);
int PageControlCount(const PageRecord* page);
ControlRecord* GetPageControl(PageRecord* page, int index);
// The first control with the dialog control id on the page, or on every page in order for a
// null page; null when none.
ControlRecord* FindControlById(const SettingsContext* context, PageRecord* page, std::int16_t controlId);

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

// The UI node of the setting's model key; null without one.
UiEntry* NodeOfItemDirect(SettingsContext* context, std::uint16_t fieldId);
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
const ItemRecord* FindRuleOption(const ExclusiveRecord* header, std::uint16_t value);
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
// The rules' disabled and hidden answer for the node and option value (0: the node as a whole).
int IsOptionDisabled(const UiEntry* node, std::uint16_t optionValue, SettingsContext* context);
int IsOptionHidden(const UiEntry* node, std::uint16_t optionValue, SettingsContext* context);
// 1 when the field was written since the pages were last refreshed (its change state is 1).
int IsFieldChangedForRefresh(const SettingsContext* context, std::uint16_t fieldId);

// Rule lists. A rule holds a condition program (none: always true) and actions; an action of
// kind 1 ends the run with its item id.
// The context's build of the rule run: the item id of the first action of kind 1 reached, else 0
// (0 for a null list). Under the user-interface build an action on wdmBuiltInFunc is a change
// notice (NotifyItemChange) and is not stored.
std::int32_t ApplyRuleList(const TransactRecord* rules, SettingsContext* context);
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
// The change notice of an action word: 1, 3 and 4 recalculate after a paper change, 2 raises
// change flag 0x10000000, any other goes to the feature modules as a command. Nothing for null.
void NotifyItemChange(SettingsContext* context, std::uint16_t notice);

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
const LockRule* GetLockItemTable();
int GetLockItemTableCount();
// Row n of the table; 0 (row untouched) outside 0-7 or for a null row.
int ReadLockItemRow(int index, LockItemRow* row);
// 1 when the item has at least one allowed value (options whose flags have bit 0 set left out;
// a lock of the item leaves only its locked value); 0 otherwise and when memory is short.
int HasAllowedValue(SettingsContext* context, std::uint16_t itemId);
// For a user or custom paper id (256, 384-393, 448): flag 0 answers the input tray of that user
// size (refreshed from the custom or print size); flag 1 sets dmDefaultSource to it and answers
// 1; other flags 0. 0 for other paper ids.
std::int32_t GetUserSizeTray(SettingsContext* context, std::int16_t paper, std::uint32_t flag);

// --- Texts of the user interface.

// The string of the UI resource library, decorated when asked; the length, 0 when missing.
int ResLoadString(SettingsContext* context, std::uint32_t stringId, LPWSTR buffer, std::size_t capacity,
                  int decorate);
// 1 for the languages that write a decimal comma; then UseDecimalComma turns the points of a
// number text into commas.
int IsListedLanguage(const SettingsContext* context);
void UseDecimalComma(LPWSTR text);
// The field whose model key is the entry id; its option, its text, and writes (marked changed).
FieldDescriptor* FindFieldByKey(const SettingsContext* context, std::uint16_t key);
std::uint64_t GetFieldOption(const SettingsContext* context, const FieldDescriptor* d);
int SetFieldOption(SettingsContext* context, FieldDescriptor* d, std::uint64_t option);
BYTE* GetFieldText(const SettingsContext* context, const FieldDescriptor* d, LPWSTR buffer,
                   std::size_t capacity);
BYTE* SetFieldText(SettingsContext* context, FieldDescriptor* d, LPCWSTR text);
// The field's id and its size in bytes; 0 for null.
std::uint16_t FieldIdOf(const FieldDescriptor* d);
std::uint32_t FieldSizeOf(const FieldDescriptor* d);
// 1 when the model has the feature number (0-5 this driver's).
int HasModelFeature(std::uint16_t feature);
// The Windows folder with the name appended, into the buffer of size characters.
LPWSTR JoinWindowsDir(LPWSTR buffer, std::size_t size, LPCWSTR name);
// The context's printer name; an empty text without a context.
LPCWSTR PrinterNameOf(SettingsContext* context);
// The context's UI resource library (the context owns it); null when it does not load.
HMODULE ResDllLoad(SettingsContext* context);
// The context's text buffer of kEngineUiTextChars characters (the wait dialog's text); null
// without a context.
inline constexpr std::size_t kEngineUiTextChars = 1025;
LPWSTR ContextTextBuffer(SettingsContext* context);

// --- Files and data folders (the engine's own operations, for the user-interface library's file
// utilities and data folders).

// 1 when the file opens for reading.
int FileExists(LPCWSTR path);
// Clears the attributes (0 when that fails), then deletes; 1 whatever the deletion gives.
int DeleteFileForce(LPCWSTR path);
// CopyFileW, then the target's attributes set to normal, then archive; 1 when all succeed.
int CopyFileNormal(LPCWSTR source, LPCWSTR target, BOOL failIfExists);
// Mode 0: 1 when both last-write times are equal; mode 1: 1 when the second file's is the same
// or later; 0 otherwise and when a file cannot be opened.
int CompareFileTimes(LPCWSTR first, LPCWSTR second, int mode);
// Installs one file from the driver directory: mode 1 copies when the target is missing, other
// modes when it is out of date (time mode as CompareFileTimes). 1 installed or in place.
int InstallToPathEx(LPCWSTR target, LPCWSTR name, int mode, SettingsContext* context, int timeMode);
// WritePrivateProfileStringW, then the file's INI cache flushed; the result of the write.
BOOL IniWriteString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);
// The shared data folder of a printer (null: the machine's), and the per-user data folder.
LPWSTR SharedDataDirP(HANDLE printer, LPWSTR buffer, std::size_t size);
LPWSTR UserDataDirP(HANDLE printer, LPWSTR buffer, std::size_t size);
// The user's profile folder; with noFallback 0 when it cannot be read. 1 when the buffer holds one.
int UserProfileDirEx(LPWSTR buffer, std::size_t size, HANDLE printer, int noFallback);
// The data folder a printer data value names, with "_gryn" appended: 1 resolved, 0 none, -1 when
// the per-user folder cannot be had.
int FindDataFile(HANDLE printer, LPCWSTR valueName, LPWSTR destination, std::size_t capacity);
// A value under HKLM "SOFTWARE\KESMO\GrynDrv"; 1 when read.
int ReadDriverRegistryValue(LPCWSTR valueName, BYTE* buffer, DWORD size);
// True for an absolute local folder ("X:\...") without ".." parts.
bool IsSafeDataFolder(std::u16string_view path);
// The driver directory of a printer into a caller's buffer of 260 characters.
void DriverDirOfPrinter(HANDLE printer, LPWSTR destination);

// --- Device query at sheet start.

// 1 when the model can query its device.
int IsModelBidiCapable(SettingsContext* context);
// Sets the device information flag from the model; its answer.
int SetDeviceInfoFlagFromModel(SettingsContext* context);
// Feature event 17: a feature module queries the device (the data is the sender's code); the
// answer the module left, 0 when none answered.
std::int32_t SendDeviceInfoQueryEvent(SettingsContext* context, void* data);
// --- The terminal-server status service of the user-interface library's settings
// synchronisation. The first four are the layers' own operations.

// The driver record's text slot of the settings library's file name.
inline constexpr int kEngineDriverSlotSettingsLibrary = 53;
// 1 when the process runs on a terminal server, asked anew.
int DetectTerminalServer(HANDLE printer);
// 0 when the process is not on a terminal server or the status service is not enabled; 1 when
// the printer is served through the service (printer data "DscomConnection" reads 1); else 2.
int GetStatusServiceState(SettingsContext* context);
// 1 when the service's switch is on in the registry and its library is in the system directory
// (the context may be null).
int IsStatusServiceEnabled(SettingsContext* context);
// The service library's full path into the buffer of size characters; 1 when it holds one.
int GetStatusServiceDllPath(LPWSTR buffer, std::size_t size, SettingsContext* context);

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
// Loads the stored settings of the class (1-3) with every printer-data value read from the server
// through the connection and kept in the local printer data as well. 0 for a null argument, a
// printer name that does not fit or a missing call; else the load's answer.
int LoadPersistentSettingsFromService(HANDLE printer, SettingsContext* context, int area,
                                      const EngineServiceConnection* connection);
// The device information of printer sourceName in the INI sourceIni made the context printer's own
// (the printer's section of the common INI removed when the source holds no "BidiFlag"; else the
// device items copied into it and "PresetRefresh" := 1 in printer data and the settings INI). 1,
// or 0 for a null argument.
int PresetRefresh(LPCWSTR sourceIni, LPCWSTR sourceName, SettingsContext* context);
// Keys and sections of the named lists into a buffer of kEngineListKeyChars characters:
// "PresetList%d" (part 1 "Name", part 2 "Comment" appended), "QualityList%d", and the sections
// "Stamp%d" and "FreeSize%d" with the context's language code. Null for a null buffer.
inline constexpr std::size_t kEngineListKeyChars = 40;
LPWSTR PresetKey(LPWSTR buffer, int n, int part);
LPWSTR QualityKey(LPWSTR buffer, int n);
LPWSTR StampKey(LPWSTR buffer, int n, const SettingsContext* context);
LPWSTR UserSizeKey(LPWSTR buffer, int n, const SettingsContext* context);
// Saves the current settings as quality set n of the list (its file and its name); 1 when written.
int SaveQualityByIndex(SettingsContext* context, int n);
// 1 when the text, as a list entry of a settings INI holds it under the field's key, is a value the
// settings take: an empty text; for a text field one that fits the field's place with its
// terminator; for a bit field 0 or 1; for a number field a decimal number of the field's width that
// the model offers (any such number when the model does not describe the field); for raw bytes a
// text of at most two characters a byte. 0 otherwise, and for a field that does not exist.
int IsImportedFieldTextAccepted(SettingsContext* context, std::uint16_t id, LPCWSTR text);

// --- Default presets, quality sets and settings bundles of the user-interface library.

// Expands the short forms of a default settings file in place ("%windir%", "%sysdir%" to the
// shared data folder, ".\" and "..\" against the driver directory); 1 when the result has an
// extension of 1 to 3 characters.
int ExpandDefaultFilePath(LPWSTR buffer, std::size_t size, SettingsContext* context);
// The user's settings file of a name: the user's data folder, "\" and the name's file part with
// the extension "vsr"; 1 when it fits the destination of size characters.
int ContextVsrPath(LPWSTR destination, LPCWSTR name, std::size_t size, SettingsContext* context);
// Merges the settings file into the user's file under the mode (16 quality sets); 1 when merged.
int MergeIntoUserSettingsFile(LPCWSTR target, LPCWSTR source, std::uint32_t mode, SettingsContext* context);
// 1 when the file's printer section holds a settings-file version.
int HasSettingsFileVersionKey(LPCWSTR file, SettingsContext* context);
// Installs the default presets the section of the list file lists, under the installer's flags
// (1 list, 2 copy, 0x10 merge, 0x20 delete the user's copy, 0x100 batch, 0x1000 keep copies),
// with no view of the old list; the installer's answer.
int InstallDefaultPresetList(LPCWSTR listPath, LPCWSTR section, std::uint32_t flags, SettingsContext* context);
// Refreshes the preset list against the default presets; with a confirm, it is asked (with the
// names of the presets that would go, each after two blanks) before any preset goes, and an
// answer of 0 leaves the list as it was. 1 when refreshed.
using EnginePresetConfirm = int (*)(SettingsContext* context, LPCWSTR names, void* data);
int RefreshDefaultPresetList(SettingsContext* context, EnginePresetConfirm confirm, void* data);
// 1 when the process runs on a terminal server, asked anew on every call (a setting of the
// machine may change while the library is loaded).
int IsContextOnTerminalServer(SettingsContext* context);
// 1 when any lock bit of the context's settings is set.
int IsAnySettingLockSet(const SettingsContext* context);
// The sub-dialog result of the context's sheets: 1 when the last sub-dialog of a page ended with
// OK; the sheets' dialog procedures set it.
std::uint32_t GetSubDialogResult(const SettingsContext* context);
void SetSubDialogResult(SettingsContext* context, std::uint32_t accepted);

// --- The user-interface library's contexts, defaults and tables. The steps run as the library's
// build has them (the build it attached with).

struct PRINTER_INFO_2W;
struct SettingsImage;

// A context for the printer: a matching parked context, else a new one. The flags' low byte is
// the mode (0 to 3 build the settings image and load the model; 0 also reloads the stored
// settings, as 0x400 does for the others); 0x100 does not wait for the global mutex, 0x200 skips
// the administrator test, 0x800 and 0x1000 widen the match with a parked context. The kind
// (0x80000000 sheets, 0x1000000 device capabilities, 0x2000000 document properties) and the
// extra value (for document properties, the caller's mode) select the parked context. The
// printer information (level 2) is the caller's; it is fetched here when null. Null when the
// model cannot be loaded or memory is short.
SettingsContext* CreateContextEx(HANDLE printer, HANDLE secondHandle, void* reserved, std::uint16_t flags,
                                 std::uint32_t kind, std::uint32_t extra, const PRINTER_INFO_2W* info);
// Sets the work bytes 705-721 that describe the environment (platform, terminal server,
// administrator, bidirectional and remote printer, UI mode, logging, companion tools). Nothing
// without an image.
void ContextDeriveFlags(SettingsContext* context);
// Stamps the private header and gives every field its model default, then the languages, font
// names, character sets and driver id. Nothing without an image.
void DevmodeApplyItemDefaults(SettingsContext* context);
// Writes the private header texts of the context's image (settings INI name, versions) and the
// compact settings block's header (mark and version), zeroing its codes and capability bytes.
// Nothing without an image or driver record.
void StampHeaderStrings(SettingsContext* context);
// The one-byte work fields 709, 710, 711, 712 and 716 of the context's image (the environment
// bytes that carry no dictionary name), zero-extended; 0 without an image.
BYTE GetWorkField709(const SettingsContext* context);
BYTE GetWorkField710(const SettingsContext* context);
BYTE GetWorkField711(const SettingsContext* context);
BYTE GetWorkField712(const SettingsContext* context);
BYTE GetWorkField716(const SettingsContext* context);
// The bytes of the private part of a devmode of this build.
std::uint32_t GetPrivateDevmodeSize();
// Row i of the field option links (the page and dialog control that show a field):
// {field id, page id, control id}; 0 (row untouched) for i out of range.
int GetFieldOptionLinkRow(int index, std::uint16_t row[3]);
// The number of field option links.
int GetFieldOptionLinkCount();

// --- Printer data, names and job credentials of the user-interface services.

// The driver record's text slots the services read (DriverRecordText).
inline constexpr int kEngineDriverSlotSettingsIni = 2;
inline constexpr int kEngineDriverSlotDefaultDriverName = 49;
inline constexpr int kEngineDriverSlotModelIni = 51;
inline constexpr int kEngineDriverSlotInstallIni = 63;
// The characters of a path buffer of the engine, with its terminator.
inline constexpr std::size_t kEnginePathChars = 260;

// The context's names and paths, each in its work-area slot (valid until the slot is filled
// again; callers copy what they keep); "" for a null context.
LPCWSTR ContextPrinterName(SettingsContext* context);
LPCWSTR ContextIniPath(SettingsContext* context);
LPCWSTR ContextModelIniPath(SettingsContext* context);
LPCWSTR ContextDriverDir(SettingsContext* context);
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
// Printer data "HelpFileName" of the context's printer into the buffer of size bytes; 1 when read.
int ReadHelpFileNameData(LPWSTR buffer, DWORD size, SettingsContext* context);
// 1 when the printer is reached through a print server (asked once per context).
int IsContextRemotePrinter(SettingsContext* context);
// 1 when the printer information (level 2) of the handle names a server.
int PrinterHandleHasServerName(HANDLE printer);
// The Windows primary language id of the context's vdmLanguageID and its sublanguage id; 0 when
// the language has no row.
std::uint16_t ContextLanguageIds(const SettingsContext* context, std::uint16_t* sublanguage);

// The setting locks of the context (administrator's lock bits).
enum class EngineLock { kTray, kMedia, kPrintType, kColor, kNupKind, kDuplex };
int IsSettingLocked(const SettingsContext* context, EngineLock lock);

// --- Font substitution tables in printer data. A row is 128 bytes: the TrueType face, then the
// printer font, 32 UTF-16 units each.
inline constexpr std::uint32_t kEngineFontTableRowBytes = 128;
// Flag of the default-table value names ("DefFontTableNum", "TTFontDefTable%d", ...).
inline constexpr std::uint32_t kEngineFontDefaultTable = 0x100;
// Reads count rows (0 when all were read, else an error code).
DWORD ReadFontSubstRows(HANDLE printer, void* rows, std::int32_t count, std::uint32_t flags);
// Writes count rows, then the count ("LastFontTableNum" or "DefFontTableNum"); 1 when all were
// written.
int WriteFontSubstRows(HANDLE printer, const void* rows, std::int32_t count, std::uint32_t flags);
// Replaces the context's vdmFontTableNum / vdmFontTable with a copy of count rows (0 rows: none);
// 1, or 0 when memory is short (the items then empty).
int SetContextFontSubstTable(SettingsContext* context, const void* rows, std::int32_t count);
// The printer-data savers of the device settings. Lists: the device fonts, the option fonts and
// the substitution table; flags 1 the model's lists, 2 the current lists when they changed,
// 0x100 the default-table names.
enum class EngineFontList { kDeviceFonts, kOptionFonts, kSubstTable };
int SaveFontListData(HANDLE printer, SettingsContext* context, EngineFontList list, std::uint32_t flags);
// Stores the settings of the storage class (1 all, 2 device settings, 3 ...) under the flags.
int SavePersistentSettingsClass(HANDLE printer, SettingsContext* context, int area, std::uint32_t flags);
// One field read from / written to printer data under the field's own dictionary name in place of
// its usual value name. 0 for a null descriptor or a field without a dictionary name, else the
// answer of the read or write.
int LoadFieldByAltNameData(HANDLE printer, SettingsContext* context, FieldDescriptor* d);
int SaveFieldByAltNameData(HANDLE printer, SettingsContext* context, FieldDescriptor* d);

// --- User code and list files.

// Loads vdmLogCodeUse and vdmLogCode from the common user INI; 1, 0 when it cannot.
int LoadUserCodeFromCommonIni(SettingsContext* context);
// The settings-file path under the key of the printer's section of the settings INI, into a
// buffer of kEnginePathChars characters: 1 when it names a file directly inside the lists' folder;
// 0 for an empty value; -1 (buffer emptied) for a path that must not be used.
int ReadListFilePathChecked(SettingsContext* context, LPCWSTR key, LPWSTR path);
// Saves the context's settings into the settings file under the mode (4 presets, 16 quality
// sets); the answer of the save.
int SaveSettingsFileAs(HANDLE printer, LPCWSTR path, std::uint32_t mode, SettingsContext* context);
// Frees the sixteen in-memory preset copies.
void FreePresetCopies(SettingsContext* context);

// --- The job-credential library of the context.

// Runs a request on the context's binding (the engine's request codes); its answer.
std::int32_t RunJobCredentialRequest(SettingsContext* context, std::uint32_t request, std::uint64_t mask);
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
LPCWSTR TemplateDriverRecordText(int slot);

// --- The device query of the user-interface library.

// The library step of the device query under this build's rules (flags 2: the version
// information only); 1 on success. Loads and frees the library itself.
int RunBidiQueryStep(std::uint32_t flags, SettingsContext* context);
// 1 when the bidirectional library loads and opens the printer (closed and freed again).
int ProbeBidiLibraryOfContext(SettingsContext* context, std::uint32_t flags);
// 1 when the printer has the bidirectional attribute.
int IsBidiEnabledOnContextPrinter(SettingsContext* context);
// 1 when "BidiFlag" of the printer could be read and written back (the user may write its data).
int RestoreBidiFlagData(SettingsContext* context);
// "BidiExFlag" "1"/"0" into the printer's section of the common INI "PRNCM171.ini"; 1 when
// written.
int SaveBidiExFlagToIni(SettingsContext* context, int flag);
// The path of "PRNCM171.ini" in the shared data folder into the buffer; 1 when it holds one.
int CommonIniPathOf(SettingsContext* context, LPWSTR buffer, std::size_t size);
// 1 when a batch-install settings file is named for the printer.
int IsBatchInstallFileNamed(SettingsContext* context);

// --- Special command items of the job text (the rendering library).

// Puts the path into the context's INI path slot (the per-user data folder is taken from its
// folder while it holds a path with a drive). A path that does not fit the slot (kEnginePathChars
// with its terminator) leaves the slot as it was and answers 0; 1 when stored.
int SetContextIniPathSlot(SettingsContext* context, LPCWSTR path);
// The invocation text of the field's option for a stored value: for single-choice nodes (the
// node type's low byte) the first option whose number maps to the value, for Boolean nodes the
// true or the false text; null otherwise, when nothing matches, or without a node.
const char* GetOptionInvocationByValue(SettingsContext* context, std::uint16_t fieldId, std::uint64_t value);
// Chapter entry n of the context's chapter table (0 <= n < wdmChapterNum); 0 (view untouched)
// when there is no such entry. The range is terminated within its 16 units.
struct ChapterEntryView {
    std::int16_t page;
    std::int16_t tray;
    std::uint8_t kind;
    std::uint8_t print;
    WCHAR range[16]; // kind 3: "first-last" or one page
};
int ReadChapterEntry(SettingsContext* context, std::int32_t n, ChapterEntryView* view);

// --- Named lists and settings files of the user-interface library.

// The engine's expansion of a settings-file path in place ("%windir%", "%sysdir%", ".\", "..\";
// a path whose second character is a colon stays): mode 0 against the Windows and system
// directories, mode 1 against the driver directory and the shared data folder. 1 when the buffer
// holds a path afterwards. The result is not checked: a caller that writes, copies or deletes
// through it checks it first (safe_paths.h of the user-interface library).
int ExpandSettingsDataPath(LPWSTR buffer, std::size_t size, int mode, const SettingsContext* context);
// The printer's driver directory (ends with "\") followed by the name into the buffer of size
// characters; the buffer stays as it was when the driver information cannot be read, and is
// emptied when the result does not fit.
LPWSTR JoinPrinterDriverDir(HANDLE printer, LPWSTR buffer, std::size_t size, LPCWSTR name);

// Settings files through the library's build of the engine steps (modes are the settings-file
// bit sums: 1 read, 2 write, 4 preset, 8 language, 0x10 quality set, 0x20 stamp, 0x80 user size,
// 0x800 "GRYNVsdSection", 0x8000 general filters, 0x20000 the driver-name section). The outcome
// of the last item transfer is the context's settings-file result (0 transferred, 1 other header,
// 2 unreadable, 3 key settings differ from the locks; after a failed rewrite the Windows error).
// The engine never takes a secret (password, user code) from a settings file nor writes one.
int RestoreSettingsFileMode(HANDLE printer, LPCWSTR path, std::uint32_t mode, SettingsContext* context);
int TransferSettingsFileItems(HANDLE printer, LPCWSTR path, std::uint32_t mode, SettingsContext* context);
// Reads (mode with 1) and tests, or writes (mode with 2), the header of the file's section; 1 for
// a header accepted or written, 0 otherwise.
int CheckSettingsFileHeader(LPCWSTR path, LPCWSTR section, std::uint32_t mode, SettingsContext* context,
                            int sameHundred);
// Writes the full header into the section of the file; 1 when every line was written.
int WriteSettingsFileHeader(LPCWSTR path, LPCWSTR section, SettingsContext* context);
// Writes the printer-section fields 10001-10434 and 1453-1543 (the log codes and secrets left
// out) into the section of the file, with one rewrite; 1 when every field was written.
int WritePrinterSectionFields(LPCWSTR path, LPCWSTR section, SettingsContext* context);
// The printer-section fields 10001-10434 and 1453-1543 moved between the context and the file
// under the settings-file flags (1 read, 2 write, 8 a read from the language-code section
// without the log codes 10001-10003); secrets never. 1 when every field was moved.
int TransferPrinterSectionFields(LPCWSTR path, std::uint32_t flags, SettingsContext* context);
std::int32_t GetSettingsFileResult(const SettingsContext* context);
void SetSettingsFileResult(SettingsContext* context, std::int32_t result);
// The context's driver name and language code (INI section names); "" for a null context.
LPCWSTR ContextDriverName(SettingsContext* context);
LPCWSTR ContextLanguageCode(SettingsContext* context);
// The context's kind word; 0 for a null context.
std::uint32_t ContextKindWord(const SettingsContext* context);
// 1 when the machine counts as a terminal server for the context's printer.
int IsContextTerminalServer(SettingsContext* context);
// The context's per-user folder, and its shared data folder (the system directory before NT 5),
// into the buffer of size characters; empty when it cannot be determined or does not fit.
LPWSTR ContextUserDataDir(SettingsContext* context, LPWSTR buffer, std::size_t size);
LPWSTR ContextSharedDirOrSystem(SettingsContext* context, LPWSTR buffer, std::size_t size);
// The INI key name of the field (its own dictionary name when it has no key name); null when the
// field does not exist.
LPCWSTR FieldKeyNameOf(const SettingsContext* context, std::uint16_t id);

// The named lists of the context's settings INI.
int ContextPresetCount(SettingsContext* context);
int ContextQualityCount(SettingsContext* context);
int ContextStampCount(SettingsContext* context);
int SetContextStampCount(SettingsContext* context, int count);
// The in-memory preset snapshots (operations: 1 restore the key's snapshot, answers 1 when the
// slot held one; 2 pack the current preset fields into the key's slot; 3 free every slot).
inline constexpr int kEnginePresetSlotUnpack = 1;
inline constexpr int kEnginePresetSlotPack = 2;
inline constexpr int kEnginePresetSlotFree = 3;
int ContextPresetSlots(SettingsContext* context, LPCWSTR key, int operation);
// Writes the text under the key of the printer's section of the settings INI with every line
// break turned into a blank (null: an empty value); 1, or 0 when the write fails.
int WriteListEntryText(SettingsContext* context, LPCWSTR key, LPCWSTR text);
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
// The undo frame of a bulk rewrite: the settings kept, and put back (restore 1) or dropped.
void PushSettingsUndo(SettingsContext* context);
void PopSettingsUndo(SettingsContext* context, int restore);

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
// The path of the per-user copy of a list's settings file: the folder of the context's settings
// INI (the user's data folder on a terminal server, else the shared one), "\" and the file name
// with the extension "vsr", into the buffer of size characters; 1, or 0 (buffer emptied).
int UserCopyPathOf(LPWSTR destination, LPCWSTR name, std::size_t size, SettingsContext* context);

// --- Install defaults, job paths and install programs of the user-interface library.

// The driver record's number slots the install code reads (DriverRecordNumber), and the text slot
// of the driver package's library name (DriverRecordText).
inline constexpr int kEngineDriverSlotModelVariant = 54;
// The number slot of the driver's settings-file version (major x 100 + minor).
inline constexpr int kEngineDriverSlotSettingsFileVersion = 58;
inline constexpr int kEngineDriverSlotPackageLibrary = 55;
// The number in a slot of the context's driver record; 0 for a null context or a slot out of
// range.
std::uint64_t DriverRecordNumber(const SettingsContext* context, int slot);
// The language index of the user's default locale (GetUserDefaultLCID): the first row of the
// language table whose primary language matches and, when the locale names a sublanguage, whose
// own sublanguage is that one; 0xFFFF when none.
std::uint16_t UserLanguageIndex();
// The language id of the help file of the printer's installed driver; 1 when it has none.
std::uint16_t HelpFileLanguageIdOf(SettingsContext* context);
// 1, 2 or 5 when the user locale's country code begins with that digit, else 0.
int UserCountryCodeOf(SettingsContext* context);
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
};
// The sheet state of the context; null for a null context.
EngineSheetState* ContextSheetState(SettingsContext* context);
// The document-properties mode of the context (the caller's mode bits: 1 update, 2 copy).
std::uint32_t GetDocPropertiesMode(const SettingsContext* context);
void SetDocPropertiesMode(SettingsContext* context, std::uint32_t mode);
// The recalculation after a merge (kind 2), a stored devmode taken (kind 1) or a sheet's save
// (kind 3) on the context's image, then the public duplex and media type from the private
// settings. Nothing without an image.
void AfterContextDevmodeMerge(SettingsContext* context, int kind);
// The context's stored settings of classes 3 and 1 (printer data and settings INI) as one unit; 1
// when every write succeeded.
int SaveAllPersistentSettings(HANDLE printer, SettingsContext* context);
// Takes the devmode of the driver's layout into the destination, which holds the header words of
// the layout it is to keep (dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra): public members
// up to the smaller public part, the private part up to the smaller private part. Both must hold
// their dmSize + dmDriverExtra bytes. The bytes taken, or -1 (nothing or only the public part
// taken).
int ConvertDevmodeInto(const DEVMODEW* source, DEVMODEW* destination);
// 1 when the context's model offers collation (sort types).
int IsContextCollateSupported(SettingsContext* context);
// The job-credential read cycle of the masked items (the driver API's exchange), when the model
// switch is on; its answer, else 0.
std::int32_t JobCredentialExchangeOfContext(SettingsContext* context, std::uint64_t mask);
// The saved copy of the settings (what a cancel returns to): its font tables freed, then the
// current settings copied over it with font tables of its own. 1, 0 without a saved copy.
int RefreshSavedSettingsCopy(SettingsContext* context);

// --- First use per user of the user-interface library.

// Waits for the settings' global mutex (reentrant for its owning thread; when it cannot be
// created the work runs unserialised) and releases it again.
void EnterSettingsMutex();
void LeaveSettingsMutex();
// 1 on a terminal server (the engine's answer, asked once per process), else 0.
int IsTerminalServerP(HANDLE printer);
// Compares two settings-file versions (major * 100 + minor): 1 the same major version with an
// older minor one, 2 an older major version or both at major 2 or below, 0 otherwise.
int CompareSettingsVersions(std::uint32_t a, std::uint32_t b);
// The settings-file version of the driver (major * 100 + minor).
std::uint32_t DriverSettingsFileVersion();
// The two-letter language code the printer's help file name (printer data "HelpFileName")
// carries, "us" when it has none or cannot be read, into the buffer; 1, or 0 when it does not fit.
int LanguageCodeOfPrinterHelpFile(HANDLE printer, LPWSTR buffer, std::size_t size);
// Reconciles the printer's default section, the locked default data and the default image.
int RefreshContextDefaultDevmode(SettingsContext* context);

// --- The printer install event of the user-interface library.

// The model default of the field (the default of its UI node); 0 without one or a context.
std::int32_t FieldModelDefault(SettingsContext* context, std::uint16_t fieldId);
// The value of a custom-function field (wdmCustomFunc0-31); 0 for another id or no context.
std::uint32_t ContextCustomFuncBit(const SettingsContext* context, std::uint16_t fieldId);
// Removes the printer's section of the device-query INI; 1 when removed (or already absent).
int ClearContextBidiSection(SettingsContext* context);
// The driver API's write cycle of the masked job-credential items, run when the model switch is
// on; its answer, else 0.
std::int32_t JobCredentialExchange2OfContext(SettingsContext* context, std::uint64_t mask);
// Reads the printer's print-notification capabilities into the settings; 1 when the library
// reported them.
int ReadContextPrintNotificationCaps(SettingsContext* context, int mode);
// 0 off a terminal server or without the status service, 1 when the printer is served through
// it, else 2.
int ContextStatusServiceState(SettingsContext* context);
// 1 when the administrator locked the printer's default settings.
int IsContextDefaultLocked(const SettingsContext* context);
// Makes the whole current settings image the locked default image and writes it to printer data
// "LockDefaultData" (the secrets left out); 1 when written.
int SaveCurrentAsLockDefault(SettingsContext* context);
// Printer data "BidiFlag" and "BidiFunc"; 1 when written.
int WriteBidiFlagData(HANDLE printer, DWORD value);
int WriteBidiFuncData(HANDLE printer, DWORD value);
// The lock state of a printer reached through a server: the grouped lock-information bits
// ("vdmLock000InfoBit", "vdmLock001InfoBit") and vdmLockDstResolutionBoth from printer data, then
// the locks applied (LoadLockData's answer).
int LoadConnectionLockState(SettingsContext* context);
// Replaces the context's kind word; nothing for a null context.
void SetContextKindWord(SettingsContext* context, std::uint32_t kind);

// --- The user-interface library's own steps of a context's life (its policy's context steps).

// 1 when the context has a work area (has a settings image); 0 otherwise or for a null context.
int ContextHasWorkArea(const SettingsContext* context);
int ContextHasImage(const SettingsContext* context);
// The mode the context was created in (the low byte of its creation flags); 0 for a null context
// or one without a work area.
std::uint16_t ContextCreationMode(const SettingsContext* context);
// The context's help-language code into its work area's language-code slot, from the help file
// name in printer data (CopyHelpLanguageCode) or from the installed driver's help file name
// (CopyDriverHelpLanguageCode); answers the slot, or "us" (not a slot) for a null context or one
// without a work area.
LPCWSTR CopyHelpLanguageCode(SettingsContext* context);
LPCWSTR CopyDriverHelpLanguageCode(SettingsContext* context);
// The brushes of the property sheets that the work area keeps, made by the sheets and deleted with
// the context.
enum class SheetBrush { DialogFace, White };
// The slot of the brush in the context's work area; null for a null context or one without a work
// area.
HGDIOBJ* ContextSheetBrushSlot(SettingsContext* context, SheetBrush brush);
// The name joined to the system directory into the buffer (size characters); the buffer.
LPWSTR JoinSystemDir(LPWSTR buffer, std::size_t size, LPCWSTR name);
// The number of the key in the section of the INI file; the fallback when it is missing.
UINT IniReadInt(LPCWSTR section, LPCWSTR key, INT fallback, LPCWSTR file);
// Reloads the fields of the masked job-credential items from printer data under the fields' own
// dictionary names, as an installer leaves them there (never the passwords or the network key).
// Answers 0.
std::int32_t LoadJobCredentialFields(SettingsContext* context, std::uint64_t mask);
