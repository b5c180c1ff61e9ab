// The settings engine's services for the driver libraries: what the rendering and user-interface
// libraries call by field and by context, beside the item-level face (engine.h) that the host
// uses. A library reads and writes its settings through a SettingsContext of its kind; the
// context's steps are the library's own builds where its policy (EnginePolicy) names one, so the
// library calls the operations below by their shared names.
//
// Contexts, field descriptors and plug-in lists are opaque here.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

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
// The context's settings image (its devmode first: public part, then private part); null without.
SettingsImage* GetSettingsImage(const SettingsContext* context);
// The bytes of the private part of a devmode of this build.
std::uint32_t GetPrivateDevmodeSize();
// Row i of the field option links (the page and dialog control that show a field):
// {field id, page id, control id}; 0 (row untouched) for i out of range.
int GetFieldOptionLinkRow(int index, std::uint16_t row[3]);
// The number of field option links.
int GetFieldOptionLinkCount();
