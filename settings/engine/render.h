// The settings engine's face for the rendering library (PRNDV100): what the rendering steps do
// with the settings of a rendering context, beside what the user-interface library shares
// (settings/engine/engine.h) and the layers' public operations the rendering steps call (included
// below).
#pragma once

#include "names/field_dictionary.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/files.h"
#include "settings/core/public/locale.h"
#include "settings/engine/engine.h"
#include "settings/model/public/rules.h"
#include "settings/store/public/device.h"
#include "settings/store/public/plugins.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;
struct FieldDescriptor;
struct PluginList;

// --- Fields through the rules.

// 1 when the field is present in the context's model (a UI node that is not hidden), has a
// node, and the rules do not disable the option; 0 otherwise (also without a context).
int IsItemOptionEnabled(SettingsContext* context, FieldId fieldId, std::uint16_t option);
// The integer stored for the field under its INI key in the printer's section of the context's
// settings INI; fallback when the key is not there, the field has no key or there is no context.
std::uint32_t ReadStoredIniItemInt(SettingsContext* context, FieldId fieldId, std::uint32_t fallback);

// --- The settings image as a job carries it.

// The bytes of the settings block of a job: the larger of the image's dmSize + dmDriverExtra and
// GetDevmodeSize(), at most the image's size; 0 without a context or image.
std::uint32_t GetJobSettingsBlockSize(const SettingsContext* context);

// --- Paper.

// The width and length (0.1 mm) of the current dmPaperSize; 1, or 0 (outputs untouched) when the
// model does not know the paper.
int GetCurrentPaperExtent(SettingsContext* context, std::int32_t* width, std::int32_t* length);

// --- Output paper of a job.

// Sets vdmOutPaperSize to the paper and applies it to the context's image (the destination
// geometry, by this build's output paper step). 0 without a context or image, else the paper
// step's answer.
int SetOutputPaperSize(SettingsContext* context, std::int32_t paper);

// The output-size values a job's fix-ups replace (vdmOutPaperSize, vdmFuncSelectScale,
// vdmScaleType), saved in the context's work area in two sets. A set number out of range or a
// null context does nothing and answers 0.
enum class EngineOutputSizeSet : int { kA = 0, kB = 1 };
// Saves the three values (as options) into the set and marks it saved; 1.
int SaveOutputSizeSet(SettingsContext* context, EngineOutputSizeSet set);
// Clears the set's saved mark (its values are no longer written back).
void ClearOutputSizeSet(SettingsContext* context, EngineOutputSizeSet set);
// 1 when the set holds saved values.
int IsOutputSizeSetSaved(const SettingsContext* context, EngineOutputSizeSet set);
// Writes the set's values back (SetItemOption) when it is saved; 1 when it wrote them. The set
// stays saved.
int RestoreOutputSizeSet(SettingsContext* context, EngineOutputSizeSet set);

// --- Plug-ins.

// The count of a list and the ForceRAW value and library path of one of its plug-ins (0 or null
// for an index out of range or a null list).
std::uint32_t PluginListCount(const PluginList* list);
std::uint32_t PluginListForceRaw(const PluginList* list, std::uint32_t index);
const char* PluginListInstallPath(const PluginList* list, std::uint32_t index);

// --- Command groups of the model. The compiled groups are read only; blocks and items stay
// opaque, each item read into a view.

struct CommandBlock;
struct CommandElement;

// The command group events of the model; the values are the model's slots of the groups.
enum class CommandGroup : int {
    kJobStart = 0,
    kJobEnd = 1,
    kDocReset = 2,
    kPageStart = 3,
    kPageEnd = 4,
};
// The model's slot of the group.
constexpr int CommandGroupSlot(CommandGroup group) {
    return static_cast<int>(group);
}

// The block of a group of the context's model; null without a model, for a group the model has
// not, or for a value out of range.
const CommandBlock* GetCommandGroup(const SettingsContext* context, CommandGroup group);
// The item list a block takes: its first list when it has no condition or the condition holds,
// else its second (an Else list, or one nested item for an ElseIf). Null for a null block or an
// empty list.
const CommandElement* SelectCommandBlockItems(SettingsContext* context, const CommandBlock* block);

// Kinds of command items, as the model stores them (an item of another kind keeps its number).
enum class CommandItemKind : std::uint64_t {
    kOption = 1,
    kLiteral = 2,
    kBlock = 3,
    kDeviceFonts = 4,
};

// One item as the interpreter reads it. A literal's length counts its terminating NUL.
struct CommandItemView {
    const CommandElement* next;
    CommandItemKind kind;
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

// --- Special command items of the job text (the rendering library).

// Puts the path into the context's INI path slot (the per-user data folder is taken from its
// folder while it holds a path with a drive). A path that does not fit the slot (kEnginePathChars
// with its terminator) leaves the slot as it was and answers 0; 1 when stored.
int SetContextIniPathSlot(SettingsContext* context, LPCWSTR path);
// The invocation text of the field's option for a stored value: for single-choice nodes (the
// node type's low byte) the first option whose number maps to the value, for Boolean nodes the
// true or the false text; null otherwise, when nothing matches, or without a node.
const char* GetOptionInvocationByValue(SettingsContext* context, FieldId fieldId, std::uint64_t value);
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
