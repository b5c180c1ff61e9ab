// The settings engine's public face: what the libraries and the host use of the engine. Nothing
// else of the engine is visible to them (the build gives them only this header).
//
// A caller starts the engine (EngineDllMain), opens a context for a printer, reads the items of the
// printer's model with their options, defaults and rule states, sets items through the model's
// rules, stores the settings as the printer's defaults or in a settings file, asks for the
// printer's capabilities or queries its device, and releases the context. Contexts and items are
// opaque handles; every text and list handed out is the caller's own copy.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// --- Contexts held for a scope.

// A context held for a scope: Release gives it back when the holder leaves scope or is reset.
// Holds nothing for null. Move-only; a moved-from holder holds nothing and releases nothing, and a
// move takes the other holder's way of giving back along.
template <typename Context, typename Release> class ScopedHold {
  public:
    ScopedHold() = default;
    explicit ScopedHold(Context* context, Release release = {}) noexcept
        : context_(context), release_(release) {}
    ScopedHold(ScopedHold&& other) noexcept
        : context_(std::exchange(other.context_, nullptr)), release_(other.release_) {}
    ScopedHold& operator=(ScopedHold&& other) noexcept {
        if (this != &other) {
            reset();
            context_ = std::exchange(other.context_, nullptr);
            release_ = other.release_;
        }
        return *this;
    }
    ScopedHold(const ScopedHold&) = delete;
    ScopedHold& operator=(const ScopedHold&) = delete;
    ~ScopedHold() { reset(); }

    Context* get() const noexcept { return context_; }
    explicit operator bool() const noexcept { return context_ != nullptr; }
    // Gives the context back now; the holder then holds nothing.
    void reset() noexcept {
        if (context_) {
            release_(std::exchange(context_, nullptr));
        }
    }
    // Hands the context over to the caller, who gives it back; the holder then holds nothing.
    [[nodiscard]] Context* release() noexcept { return std::exchange(context_, nullptr); }

  private:
    Context* context_ = nullptr;
    Release release_{};
};

// --- Start-up and the per-library policy.

// What a library hands the engine at attach: its own variants of engine steps. The rendering and
// the user-interface libraries have their own forms of some steps; a null entry keeps the
// engine's own step. The record is copied at attach. Every context the library creates holds the
// library's policy, and a step, in the engine or in a lower layer, follows the policy of the
// context it works on.
// Which library's builds of the engine steps a library image runs: the shared steps, the
// rendering library's or the user-interface library's.
enum class EngineBuild { Shared, Render, Ui };

struct SettingsContext;
struct SettingsImage;
struct PageVector;

// A library's own steps of the life of the contexts it creates; a null (or false) entry keeps the
// engine's.
struct EngineContextSteps {
    // New contexts point at the template's page and control table instead of a copy of their own
    // (a library that shows no property pages); the shared table is never written through a
    // context nor freed with it.
    bool shareTemplatePages = false;
    // The page and control table a new context copies (null: the template's pages, none).
    const PageVector* (*pageTable)() = nullptr;
    // The stored settings and the remembered device-query results reloaded into a new context
    // (null: the engine's reload, which also moves remembered device information into printer
    // data where the user may write it).
    int (*reloadStoredSettings)(SettingsContext* context) = nullptr;
    // The help-language code of a new context into its work area (null: from the help file name
    // in printer data).
    void (*copyHelpLanguageCode)(SettingsContext* context) = nullptr;
    // Runs on a new context of mode 0 after its stored settings were reloaded and brought within
    // the rules (null: nothing).
    void (*afterStoredSettingsReload)(SettingsContext* context) = nullptr;
    // Releases what the library keeps in the work area of a context destroyed for good, before
    // the work area goes (null: nothing).
    void (*releaseWorkAreaResources)(SettingsContext* context) = nullptr;
};

struct EnginePolicy {
    // The library's name ("PRNDV100", ...), for what the engine reports about it; null for none.
    const char* library;
    EngineBuild build = EngineBuild::Shared;
    // The user-interface library's step of its devmode merge that applies the compact settings
    // block of the merged devmode's copy (image) under the context; 1, or 0 when it failed. Null:
    // no such step.
    int (*applyCompactBlock)(SettingsContext* context, SettingsImage* image) = nullptr;
    // The library's steps of its contexts' life.
    EngineContextSteps contextSteps{};
};

// The body of each library's DllMain: process attach keeps the module handle in *keepModule
// (when given), keeps the library's policy (null: the engine's own steps throughout) and starts
// the engine; process detach shuts it down; thread attach and detach do nothing. Always TRUE.
// A program that uses the engine without being a library (the host) calls it with a null module
// at its start and its end.
BOOL EngineDllMain(HINSTANCE module, DWORD reason, HINSTANCE* keepModule, const EnginePolicy* policy);
// The policy this library image attached with (all entries null before attach).
const EnginePolicy& GetEnginePolicy();

// --- Contexts.

// A settings context of one printer for one use: the printer's model with the settings the use
// starts from. Opaque; made by EngineOpenContext or EngineCreateContext, given back with
// EngineReleaseContext.
struct EngineContext;

// What the context is for; each use starts from the printer's stored settings.
enum class EngineUse {
    UserInterface, // the printing-defaults sheet
    DeviceCaps,    // the device-capability calls
    DriverApi,     // the driver's API for other programs (device queries among them)
};

struct EngineContextOptions {
    EngineUse use = EngineUse::UserInterface;
    // The context serves a change of the printer's stored settings: the global mutex (which
    // serialises stored-settings input and output of every process) is held from before the
    // stored settings are loaded until the context is released, so that the changes of other
    // processes come before or after this one, never in between.
    bool forChange = false;
};

// Why a context could not be had.
enum class EngineOpenResult {
    Opened,    // the context is there
    NoPrinter, // no printer of that name, or none behind the handle
    NoModel,   // the printer's model cannot be loaded, or memory is short
};

// A context for the printer of that name; the printer is opened here and closed at release.
// Null (with the reason in *result when given) when the printer cannot be opened or the context
// cannot be built; nothing is held then (no printer handle, no mutex).
EngineContext* EngineOpenContext(LPCWSTR printerName, const EngineContextOptions& options,
                                 EngineOpenResult* result = nullptr);
// The same for a printer handle of the caller's, which stays open and the caller's to close (after
// the release). A null handle answers NoPrinter.
EngineContext* EngineCreateContext(HANDLE printer, const EngineContextOptions& options,
                                   EngineOpenResult* result = nullptr);
// Destroys the context, leaves the global mutex it holds and closes the printer it opened. Null is
// ignored.
void EngineReleaseContext(EngineContext* context);

// Gives an engine context back: EngineReleaseContext.
struct EngineContextRelease {
    void operator()(EngineContext* context) const noexcept { EngineReleaseContext(context); }
};
// An EngineContext held for a scope: released (EngineReleaseContext) when the holder leaves scope
// or is reset, so that every return path of the caller gives it back alike.
using EngineContextHold = ScopedHold<EngineContext, EngineContextRelease>;

// --- Items of the model, their options, defaults and rule states.

// An item of a context's model: an entry of the model that stands for a setting of its own (no
// alias; bound to a field). Opaque; valid while the context lives.
struct EngineItem;

// The first item of the context's model, in the model's order, and the one after an item; null
// at the end and for a null argument.
const EngineItem* EngineFirstItem(const EngineContext* context);
const EngineItem* EngineNextItem(const EngineContext* context, const EngineItem* item);

// The UI type of an item.
enum class EngineItemType { PickOne, PickMany, Boolean, Numeric, String, PickPage, PickSlot, FontTbl, Other };

// An item as the context shows it now.
struct EngineItemState {
    std::string name;     // the model's item name ("?" when the name table lacks it)
    std::u16string field; // the name of the item's field (empty when the field has none)
    EngineItemType type = EngineItemType::Other;
    std::uint16_t typeWord = 0; // the model's type word (for a type of no EngineItemType)
    // The options of Boolean, Numeric and String items are their values; the other items have a
    // list of named options (EngineItemOptions).
    bool valuesAreOptions = false;
    std::int64_t current = 0;       // the current option (for the items that are values, the value)
    std::int64_t defaultOption = 0; // the model's default option (or value)
    bool isText = false;            // the field holds a text: text is its current value
    std::u16string text;
    bool disabled = false; // a rule disables the item as a whole
    bool hidden = false;   // a rule hides the item as a whole
};

// Fills *state for the item; false (state untouched) for a null argument.
bool EngineDescribeItem(EngineContext* context, const EngineItem* item, EngineItemState* state);

// An option of an item's list.
struct EngineOption {
    std::int64_t option; // the option number
    std::string name;    // its symbol's name, or the number in decimal when it has none
};
// The listed options of the item in the model's order; empty for the items whose options are
// their values and for a null argument.
std::vector<EngineOption> EngineItemOptions(const EngineContext* context, const EngineItem* item);
// The name of an option of the item as EngineOption has it: the symbol's name, else the number in
// decimal. The number for a null item.
std::string EngineOptionName(const EngineItem* item, std::int64_t option);

// --- Find.

// The item named by its model item name or by its field name, without regard to case; null when
// the model has none (or for a null context).
const EngineItem* EngineFindItem(const EngineContext* context, std::string_view name);
// The option number that the text names for the item: a decimal number (for any item), or the
// name of one of the item's listed options without regard to case. False (*option untouched) when
// the text names no option.
bool EngineFindOption(const EngineContext* context, const EngineItem* item, std::string_view text,
                      std::int64_t* option);

// --- Set through the rules.

// What a set answers: the answer of the model's rule check, and the refusals before it. The
// numbers are the check's own.
enum class EngineSetResult : int {
    NotSettable = -1, // the item's field holds a text or is missing (or a null argument): no option sets it
    NotOffered = 0,   // the option is not among the item's options or outside its range
    Set = 1,          // allowed, set and carried
    Disabled = 4,     // a rule disables the item or the option
    Hidden = 5,       // a rule hides the item or the option
};

// Sets the item to the option as the printing-defaults sheet does: refused when a rule disables or
// hides the item as a whole (a control of the sheet that takes no value), else checked against the
// model's rules with the current settings; an allowed option is stored (as the field's value that
// the option maps to) and everything the change carries follows: the settings derived from the
// changed field (paper geometry from the paper and output paper sizes, the resolutions from the
// print quality and the destination resolution), the model's transact rules of every item, and the
// public devmode members that follow the private settings. A refused option changes nothing.
EngineSetResult EngineSetItem(EngineContext* context, const EngineItem* item, std::int64_t option);

// --- Store.

// Stores the context's settings as the printer's defaults, as one unit: the stored fields in the
// printer's data (installed options and trays whole) and in the settings INI, and the devmode as
// the printer's default devmode, which every user of the printer may read and is therefore stored
// without the passwords and user codes of the context (the context keeps them). All of it is
// stored, or, when a part fails, none of it: false then (also for a null context). In a context
// opened for a change (forChange) the load of the settings and this store are one change under
// the global mutex. The caller checks that the user may write the printer's stored settings
// (EngineIsAdministrator).
bool EngineStoreAsPrinterDefaults(EngineContext* context);

// The context's devmode as a job would carry it (public part, then private part; GetDevmodeSize
// bytes), without the passwords and user codes of the context, as the printer's default devmode
// is stored. False (bytes untouched) for a null argument or a context without settings.
bool EngineContextDevmode(EngineContext* context, std::string* bytes);

// The results of a settings-file restore or save; any other number is a Windows error code of the
// file's rewrite.
constexpr std::int32_t kEngineFileOk = 0;
constexpr std::int32_t kEngineFileOtherKind =
    1; // written for another driver, model kind, language or version
constexpr std::int32_t kEngineFileUnreadable = 2;   // cannot be read, or is no settings file
constexpr std::int32_t kEngineFileLockedDiffer = 3; // its locked settings differ from the printer's

// The largest settings file the engine reads or writes; a larger one is unreadable
// (kEngineFileUnreadable).
constexpr std::uint32_t kEngineSettingsFileMaxBytes = 4u << 20;

// A setting that a restored file gave and the printer did not keep: its item's model name and,
// for an item with options (not a text), the option the file gave and the one the item holds now
// (as EngineOptionName names them; a value that is no option of the item in decimal).
struct EngineDroppedSetting {
    std::string item;
    bool isText = false;
    std::string fromFile;
    std::string now;
};

// Restores the settings file at the Windows path (of the machine) into the context, the section of
// the printer's driver; the settings that depend on the restored ones are derived again. Answers
// the result (kEngineFileOk when restored); a file that is not restored leaves the context's
// settings as they were. When dropped is given it receives, for a restored file, the items whose
// setting the file gave but the printer did not keep (the model's rules or the printer's options
// refuse it, or it followed one that was refused), in the model's order; else it is emptied.
std::int32_t EngineRestoreSettingsFile(EngineContext* context, LPCWSTR path,
                                       std::vector<EngineDroppedSetting>* dropped = nullptr);
// EngineRestoreSettingsFile of the bytes of a settings file that the caller read (at most
// kEngineSettingsFileMaxBytes): nothing is read from a file for the restore and no copy of the
// bytes is written anywhere. The same answers.
std::int32_t EngineRestoreSettingsBytes(EngineContext* context, std::string_view bytes,
                                        std::vector<EngineDroppedSetting>* dropped = nullptr);
// Writes the context's settings into the settings file at the Windows path, in the section of the
// printer's driver (the file's other sections are kept). True when written; else false with the
// result in *result (when given). A file that is there and is no settings file (larger than
// kEngineSettingsFileMaxBytes, a zero byte in it) is not written: kEngineFileUnreadable.
bool EngineSaveSettingsFile(EngineContext* context, LPCWSTR path, std::int32_t* result = nullptr);
// EngineSaveSettingsFile into the bytes of a settings file that the caller read (existing; empty
// for a file that is not there yet): *saved receives the bytes that the file would hold after
// EngineSaveSettingsFile, its sections merged alike (the existing bytes where it writes nothing;
// what a failed save leaves part of the way). Nothing is read or written in any file for the
// caller's file, and no copy of its bytes is made in one. The same answers and results; more
// existing bytes than kEngineSettingsFileMaxBytes are refused as that file is, without a copy
// (*saved empty), and so is a null saved. The caller writes *saved where the file is only when the
// answer is true.
bool EngineSaveSettingsBytes(EngineContext* context, std::string_view existing, std::string* saved,
                             std::int32_t* result = nullptr);

// --- Capabilities.

// The device capabilities of the printer's model, as the device-capability calls answer them.
enum class EngineCapability {
    Papers,      // paper size codes (DMPAPER) of the papers the rules allow now
    PaperNames,  // their names
    PaperSizes,  // their width and length
    Bins,        // tray codes (DMBIN) of the trays the rules allow now
    BinNames,    // their names
    Resolutions, // the resolutions
    Copies,      // the largest number of copies
    MinExtent,   // the smallest custom paper size
    MaxExtent,   // the largest custom paper size
    Orientation, // the rotation of landscape pages
    Duplex,      // whether a duplex unit is installed
    Scale,       // the scale ranges
};

struct EnginePair {
    std::int32_t first;
    std::int32_t second;
};
// What a capability answers, in one of the lists.
struct EngineCapabilityAnswer {
    // Papers, Bins: the codes; Copies: the number; Orientation: degrees; Duplex: 1 or 0.
    std::vector<std::int32_t> numbers;
    // PaperNames, BinNames: the names.
    std::vector<std::u16string> names;
    // PaperSizes, MinExtent, MaxExtent: width and length in 0.1 mm; Resolutions: x and y in dots
    // per inch; Scale: the smallest then the largest percentages, horizontal and vertical.
    std::vector<EnginePair> pairs;
};
// Fills *answer (emptied first) with the capability; false when the model cannot answer it (no
// papers, trays or resolutions listed, no scale range) or for a null argument.
bool EngineGetCapability(EngineContext* context, EngineCapability capability, EngineCapabilityAnswer* answer);

// --- Device query.

// Where a device query's outcome was stored.
enum class EngineQueryStore {
    PrinterData, // the printer's data
    CommonIni,   // the common INI, for a user who may not write printer data
    Nowhere,
};
// A device item that the query stored: a text or a number.
struct EngineDeviceItem {
    std::u16string name;
    bool isText = false;
    std::string text; // the text as the device gave it
    std::int32_t number = 0;
};
// What a device query stored.
struct EngineDeviceReport {
    EngineQueryStore store = EngineQueryStore::Nowhere;
    bool hasBidiFlag = false; // whether a bidirectional flag is stored
    std::uint32_t bidiFlag = 0;
    std::int32_t bidiFunctions = 0;
    std::vector<EngineDeviceItem> items; // the device items that are not zero or empty
};
// Queries the printer's device through the bidirectional library (without messages to the user)
// and stores its trays, options, memory and versions; fills *report with what was stored. False
// when the device did not answer (or for a null argument).
bool EngineQueryDevice(EngineContext* context, EngineDeviceReport* report);

// --- Model descriptions.

// Reads a model description from the bytes and writes what was understood into *text as a stable
// text form (header, items with their options and values, commands, fonts, rules); with warnings,
// the statements dropped with their lines follow. False (text untouched) when the bytes are not a
// readable model description.
bool EngineDumpModel(const char* bytes, std::size_t size, bool warnings, std::string* text);

// --- For the driver libraries: contexts of a kind and what they share.
//
// The rendering library (settings/engine/render.h) and the user-interface library
// (settings/engine/ui.h) read and write their settings through a SettingsContext of their kind;
// the context's steps are the library's own builds where its policy (EnginePolicy) names one, so
// the libraries call the operations by their shared names. What both libraries use is declared
// here; each face adds its library's own operations and includes the layers' public headers it
// needs. Contexts, field descriptors and images are opaque.

struct FieldDescriptor;

// The characters of a path buffer of the engine, with its terminator.
inline constexpr std::size_t kEnginePathChars = 260;

// Gives a settings context back by a release type: DestroyContextEx with it (kPark, the context
// kept for the printer's next use, unless told otherwise).
struct ContextRelease {
    ContextRelease() = default;
    // Implicit, so that a holder is made as ContextHold(context, ReleaseType::kDestroy).
    ContextRelease(ReleaseType releaseType) noexcept : type(releaseType) {}
    void operator()(SettingsContext* context) const noexcept { DestroyContextEx(context, type); }
    ReleaseType type = ReleaseType::kPark;
};
// A settings context of a kind held for a scope: the holder gives it back by its release type
// when it leaves scope or is reset, so that every return path of the caller gives it back alike.
// A step that must run after the context is given back (a stamp written once the context's work
// is done) follows a reset.
using ContextHold = ScopedHold<SettingsContext, ContextRelease>;

// A field and the value a grouped write gives it.
struct ItemValue {
    FieldId id;
    std::uint64_t value;
};
// Writes the values into the context's fields one after the other in the order given, each as
// SetItemValue writes it (the change recorded, and what a write carries along, such as vdmScaleH
// to vdmScaleV while vdmScaleType is 1, seen by the writes after it). A field that does not exist
// is skipped and the writes after it are made. Answers the number of fields written; 0 for a null
// context.
int SetItemValues(SettingsContext* context, std::initializer_list<ItemValue> values);

// Merges the incoming devmode of incomingBytes bytes (or none: null) into the context under the
// flags (DevmodeMergeFlags; nothing at all, answer 1, without kDevmode or kDevmodeAlso). The
// flags are kept in the work area until the next merge. The incoming devmode is untrusted: one
// whose public part does not lie inside the buffer (fewer bytes than the header, dmSize below
// the header or past the buffer) is not taken at all and the merge goes on as without one; of
// one whose private part does not fit the buffer only the public part is offered. Its private
// part is taken only when it is this model's (the signature and the identity tests, or an older
// version that the upgrade converts), never its area bases. A context whose own dmSize and
// dmDriverExtra do not describe a devmode inside the devmode area takes nothing of an incoming
// devmode (the other steps run). The rendering library's build finds every private part at the
// fixed public size (220) instead of at dmSize, loads the lock data on every platform when the
// flags ask for it, and leaves the companion work bytes 717 and 705 as the merged devmode brought
// them. The user-interface library's build finds the private parts at 220 as well, loads the lock
// data on every platform and, under kWorkPrompt, reads the job credentials of the items
// 0x389F after the companion bytes. A library's step over the incoming devmode's converted copy
// (EnginePolicy::applyCompactBlock) runs before the copy's private part is taken; when it leaves
// kAfterMerge in the kept flags, the rest of the merge runs as if the caller had passed it.
// Answers 1 on success, also when nothing was to be done; 0 for a
// null context, a context without work area or image (nothing changed), and when memory for the
// copies is short (then only the kept flags and wdmCtrlWorkPrompt are set).
int DevmodeMerge(SettingsContext* context, const DEVMODEW* incoming, std::size_t incomingBytes,
                 DevmodeMergeFlags flags);

// The printer handle the context was created for.
HANDLE ContextPrinterHandle(const SettingsContext* context);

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
int GetDevmodeFieldPlace(FieldId id, DevmodeFieldPlace* place);

// The work bytes 705-722 (FieldId::vdmCompanionViewer to FieldId::vdmBidiFunc) at the end of the
// context's devmode, read and written directly (no change state, no updates). 0 and nothing
// written for another field or without an image.
std::uint32_t GetContextWorkByte(const SettingsContext* context, FieldId field);
void SetContextWorkByte(SettingsContext* context, FieldId field, std::uint32_t value);

// Copies the first `bytes` bytes of the context's settings image into out (at most the image's
// size) with the places of the secret fields (passwords, user codes, authentication secrets)
// zero-filled, as the printer's default devmode is stored: the job file is read by others than
// the user. The context keeps its secrets. Answers the bytes copied; 0 without an image or out.
std::uint32_t CopySettingsImageWithoutSecrets(SettingsContext* context, BYTE* out, std::uint32_t bytes);

// --- The driver record.

// The slots of the driver record that the libraries read: text slots (DriverRecordText, and the
// user-interface library's TemplateDriverRecordText) and number slots (DriverRecordNumber of the
// user-interface library). The values are the record's slot numbers.
enum class EngineDriverSlot : int {
    kSettingsIni = 2,          // text: the settings INI's file name
    kSpoolLibrary = 3,         // text: the spool library's file name
    kDefaultDriverName = 49,   // text: the driver name used when a printer names none
    kModelIni = 51,            // text: the model INI's file name
    kSettingsLibrary = 53,     // text: the settings library's file name
    kModelVariant = 54,        // number: the model variant the install code reads
    kPackageLibrary = 55,      // text: the driver package's library name
    kDriverVersion = 57,       // text: the driver version
    kSettingsFileVersion = 58, // number: the driver's settings-file version (major x 100 + minor)
    kInstallIni = 63,          // text: the install INI's file name
};
// The record's slot number of the slot.
constexpr int DriverSlotNumber(EngineDriverSlot slot) {
    return static_cast<int>(slot);
}

// The text in a slot of the context's driver record; null when the slot holds none.
LPCWSTR DriverRecordText(const SettingsContext* context, EngineDriverSlot slot);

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

// --- Names and paths of a context.

// The size of the field in bytes; 0 for null.
std::uint32_t FieldSizeOf(const FieldDescriptor* d);
// The area of the field's place in the settings image (1-3, the two top bits of its type word);
// 0 for a field with no place there and for null.
std::uint32_t FieldAreaBitsOf(const FieldDescriptor* d);
// The context's settings INI path and driver directory, each in its work-area slot (valid until
// the slot is filled again; callers copy what they keep); "" for a null context.
LPCWSTR ContextIniPath(SettingsContext* context);
LPCWSTR ContextDriverDir(SettingsContext* context);
// The context's driver name (the INI section name); "" for a null context.
LPCWSTR ContextDriverName(SettingsContext* context);
