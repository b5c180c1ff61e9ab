// The settings context, its work area and the driver's constant record, with the members the
// engine uses.
#pragma once

#include "platform/wingdi.h"
#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"

#include <cstdint>

// Sizes of the fixed text slots of the work area, in UTF-16 characters with the terminator.
constexpr std::size_t kPathChars = 260;
constexpr std::size_t kNameChars = 260;
constexpr std::size_t kModelsValueChars = 33;
// Characters of the work area's text buffer (resource texts on their way into a field).
constexpr std::size_t kUiTextChars = 1025;
// Characters of the language-code slot (two letters and the terminator) and of the buffer that
// receives the printer's help file name (1024 bytes).
constexpr std::size_t kLanguageCodeChars = 3;
constexpr std::size_t kHelpFileChars = 512;
// The work area is one zero-filled block of this size per context.
constexpr std::size_t kUiStateSize = 18520;

// Slots of the DriverRecord that hold texts or numbers used by the engine.
enum DriverRecordSlot : int {
    kDrvDevmodeSpecVersion = 0,
    kDrvDriverVersion = 1,
    kDrvSettingsIniName = 2,
    kDrvSpoolLibraryName = 3,
    kDrvFallbackDriverName = 49,
    kDrvModelIniName = 51,
    kDrvSettingsLibraryName = 53,
    kDrvVersionText = 57,
    kDrvInstallIniName = 63,
    kDrvModelList = 64,
    kDriverRecordSlots = 65
};

// 65 64-bit slots of model constants; a slot holds a number or the address of a constant
// text (UTF-16 unless the slot's comment says 8-bit).
struct DriverRecord {
    std::uint64_t slot[kDriverRecordSlots];
};
static_assert(sizeof(DriverRecord) == 520);

// A row of the driver's model list: a model the driver serves, by its driver name.
struct ModelRow {
    const WCHAR* driverName;
    std::uint64_t word;
    std::uint64_t capability; // the model capability word a context of this model starts with
};

// The model list of slot kDrvModelList: a count and its rows.
struct ModelList {
    std::uint16_t count;
    const ModelRow* rows;
};

// The library's template record.
const DriverRecord* GetTemplateDriverRecord();
// The UTF-16 text of a text slot; an empty text for a null record or slot.
LPCWSTR DriverRecordText(const DriverRecord* record, int slot);

// Types defined in other headers (the core's dictionary, pages, name tables and image, the model
// layer's compiled model); a context holds pointers to them only.
struct FieldDictionary;
struct FieldDescriptor;
struct PageVector;
struct ModelEntryTable;
struct SymbolTable;
struct MessageTable;
struct SettingsImage;
struct ModelDescription;
struct HookList;
struct ChapterEntry;

// Blocks in memory that fields of the settings images refer to (the font tables). The image keeps
// 32-bit places for them, too small for an address, so a place holds a handle into this table of
// the context instead: bits 0-7 the 1-based row, bits 8-31 the row's generation when the block was
// stored; 0 is no block. The generation makes a handle that outlived its block (an image copied
// raw, e.g. into an undo image) find nothing instead of a later block of the same row.
constexpr int kFontBlockRows = 32;
struct FontBlockRow {
    void* block;              // owned by the context; null for a free row
    std::uint32_t size;       // bytes of the block
    std::uint32_t generation; // counts the blocks the row has held (24 bits)
};
struct FontBlockTable {
    FontBlockRow rows[kFontBlockRows];
};

// A user paper size record of the work area (0-9 the user sizes, 10 the custom paper size, 11
// the custom print size): two display names and the user's name as 8-bit texts, width and length
// in 1200-dpi dots, tray and orientation values.
struct FreeSizeRecord {
    char displayName[64];
    char secondDisplayName[64];
    char name[64];
    std::int32_t width;
    std::int32_t length;
    std::int16_t tray;
    std::int16_t orientation;
};
static_assert(sizeof(FreeSizeRecord) == 204);
constexpr int kFreeSizeRecords = 12;

// One in-memory preset snapshot: a block of the context (AllocZeroed) and its size in bytes; null
// for an empty slot. The block describes the fields it holds itself (named_lists.h).
struct PresetSlot {
    void* block;
    std::uint32_t size;
};
constexpr int kPresetSlotCount = 16;

// Slots of the cached field readers of the computed rule fields (field_readers.h).
constexpr int kFieldReaderSlots = 86;

// The job-credential library bound to a context (settings/store/job_credentials/job_credentials.h): all zero
// while no library is loaded; the connection is open between the library's Open and Close.
struct JobCredentialInterface;
struct JobCredentialBinding {
    HMODULE module;                // the loaded library, or null
    HANDLE connection;             // the library's connection to the printer, or null
    FARPROC getInterface;          // the export "JCGetInterface"
    FARPROC disposeInterface;      // the export "JCDisposeInterface"
    JobCredentialInterface* table; // the table of the accepted version; owned by the library
    std::uint16_t version;         // the interface version accepted
};

// The output-size values of a job from before the rendering library's fix-ups replaced them
// (vdmOutPaperSize, vdmFuncSelectScale and vdmScaleType, as options), and whether the set holds
// them. Kept in memory only.
struct OutputSizeSet {
    std::uint64_t outPaperSize;
    std::uint64_t scale;
    std::uint64_t scaleType;
    std::uint32_t saved;
};
constexpr int kOutputSizeSets = 2;

// The rows of the fields that SetFieldValue wrote while the log was in force (UiState::fieldWrites):
// up to kRows rows, each once; more rows, or a descriptor that is no row of the context's
// dictionary, set overflow.
struct FieldWriteLog {
    static constexpr int kRows = 8;
    std::uint16_t rows[kRows];
    int count;
    bool overflow;
};

// The context's work area (kUiStateSize bytes; members not listed here are still zero).
struct UiState {
    std::uint32_t modified;               // set to 1 by every typed write that records a change
    CreateFlags mode;                     // the mode of the creation flags (their low byte)
    WCHAR driverName[kNameChars];         // empty until known
    WCHAR text[kUiTextChars];             // text buffer (resource texts stored into fields)
    WCHAR printerName[kNameChars];        // empty until known; the context's INI section
    std::uint32_t undoChangeFlags[3];     // the change-flag word kept with each undo level
    std::uint32_t changeFlags;            // the change-flag word (RaiseChangeFlags)
    std::int32_t presetLoadFlag;          // settings-file result (SetPresetLoadFlag)
    SettingsImage* savedImage;            // the image as last saved; null when missing
    WCHAR iniPath[kPathChars];            // IniPathOf
    WCHAR modelIniPath[kPathChars];       // ModelIniPathOf
    WCHAR driverDir[kPathChars];          // DriverDirOf, DriverFilePath, LanguageFileName
    WCHAR modelsValue[kModelsValueChars]; // the "Models" key of the model INI
    std::uint32_t useGlobalMutex;         // 1 unless created with flag 0x100
    std::uint32_t adminTest;              // 1 unless created with flag 0x200
    ContextKind kind;                     // kind word of the context
    SettingsImage* defaultImage;          // the printer's default settings; null when missing
    std::uint32_t remotePrinter;          // tri-state: 0 unknown, 1 through a server, 2 local
    std::uint32_t attributesKnown;        // 1 once printerAttributes holds the attributes
    std::uint32_t printerAttributes;      // PRINTER_INFO_2.Attributes
    SettingsImage* undoImages[3];         // the three undo levels; null when missing
    DocPropertiesMode docPropertiesMode;  // document-properties mode of the user-interface library
    std::uint32_t subDialogAccepted;      // 1 when the last sub-dialog of a page ended with OK (set
                                          // by the user-interface library, 0 elsewhere)
    std::uint64_t modelCapability;        // capability word of the context's model row
    std::int32_t* evalStack;              // the rule evaluator's 256 values; null without a model
    std::int32_t evalDepth;               // values on it
    FontBlockTable fontBlocks;            // blocks the images' font-table places refer to
    DevmodeMergeFlags mergeFlags;         // flags of the last devmode merge, kept until the next
    // Feature modules and the undo stack.
    HookList* hookList;                  // the context's feature modules (BuildHookList); null without
    std::uint32_t undoDepth;             // undo levels in use, 0-3 (PushUndo, PopUndo)
    std::uint32_t pendingFontTableCount; // vdmFontTableNum of the pending font table
    std::uint32_t pendingFontTable;      // font-block handle of the font table in force before the
                                         // user-interface library replaced it; 0 for none
    ChapterEntry* chapterTable;          // the chapter module's table: one AllocZeroed block that
                                         // FreeHookList frees; null until first used
    std::uint32_t chapterLimitsLoaded;   // 1 once the chapter module has loaded its limits
    // Locale and languages.
    WCHAR languageCode[kLanguageCodeChars]; // the context's language code (CopyLanguageCode)
    WCHAR helpFileName[kHelpFileChars];     // printer data "HelpFileName" as last read
    std::uint32_t localePaper;              // ApplyLocaleDefaults: 1 Letter or 9 A4
    std::uint32_t localeUnit;               // ApplyLocaleDefaults: 0 millimetre or 1 inch
    std::uint32_t localeCountry;            // ApplyLocaleDefaults: 1, 2, 5 or 0
    // Named lists of the settings INI.
    PresetSlot presetSlots[kPresetSlotCount];   // snapshots of "PresetList0"-"PresetList15"
    FreeSizeRecord freeSizes[kFreeSizeRecords]; // user sizes 0-9, custom paper and print size
    // Cached field readers: descriptors of the context's dictionary, null until first read.
    FieldDescriptor* readerSlots[kFieldReaderSlots];
    // The driver API's block of the handle this context serves (driver_api_block.h); null while
    // the driver API does not use the context. Not owned.
    struct DrvApiBlock* driverApi;
    // Colour-profile module: the colour-matching values (vdmColorMatchingMode, wdmColorMatching-
    // Text, -Line, -Image) remembered when a profile was deleted, and which of them hold one
    // (bit n for byte n).
    std::uint8_t cmmRemembered[4];
    std::uint8_t cmmRememberedFlags;
    // The job-credential library of the context.
    JobCredentialBinding jobCredentials;
    // The rendering library's output-size sets A and B of the job being started.
    OutputSizeSet outputSizeSets[kOutputSizeSets];
    // The user-interface library's brushes of its property sheets (the dialog-face colour and
    // white), made by the sheets and deleted with the context; null while not made.
    HGDIOBJ dialogFaceBrush;
    HGDIOBJ whiteBrush;
    // The user-interface library's label string id of the control being painted (0: none).
    std::uint16_t controlLabelStringId;
    // The user-interface library's state of the property sheet that the context serves (its kind,
    // the apply flag, the caller's devmodes, the common UI's callback), laid out by the engine's
    // face (EngineSheetState, settings/engine/ui.h); zero while no sheet runs.
    alignas(8) BYTE sheetState[64];
    // The user-interface library's state of the page engine of its sheets (the tip, the work text,
    // the painting context, the refresh and rule-dialog guards), laid out by the engine's face
    // (EnginePageState, settings/engine/ui.h); zero in a new context.
    alignas(8) BYTE pageState[2304];
    // The model layer's state of the transact walk that follows a change (transact_walk.h): the
    // settings as the last walk left them and the steps still to run; null until the first walk,
    // freed with the rule evaluator's stack.
    struct TransactWalkState* transactWalk;
    // 1 once the context has walked its transact rules: its first walk (at its creation, which
    // brings stored settings within the rules) runs every step without the walk's index or state.
    std::uint32_t walkedOnce;
    // While not null: the rows of the fields read from the image (FieldAddress), bit n for row n
    // of the dictionary and bit kFieldCount for a descriptor outside the rows (kFieldReadWords
    // words); the walk keeps what a computed field read to know which changes can concern it.
    std::uint64_t* fieldReads;
    // While not null: the log of the rows' flags of the innermost SettingsQueryScope
    // (settings_snapshot.h), to which SetRowFlags adds a row's flags before its first write.
    struct RowFlagsLog* rowFlagsLog;
    // While not null: the rows whose change state was written since the transact walk last
    // looked (bit n for row n of the dictionary; bit kFieldCount when rows were put back in bulk
    // and every row is to be looked at, kFieldReadWords words). SetRowFlags and the restores of
    // kept flags mark them; the walk's state owns the words.
    std::uint64_t* rowFlagsWritten;
    // While not null: the log of the rows that SetFieldValue writes (a write's own field and the
    // fields that follow it), which the transact walk reads to forget only the computed values
    // that read one of them.
    FieldWriteLog* fieldWrites;
    // The index of the paper entry's options and page records that the context last used
    // (paper_geometry.cpp), kept with the models, and the entry it was made for.
    const struct PaperIndex* paperIndex;
    const void* paperIndexEntry;
    // 1 once the user-interface library has set up the UI attributes, links and aliases of the
    // context's fields and controls (its pages do that once per context).
    std::uint32_t itemAttributesReady;
    // The user-interface library's last path chosen in a file dialog (LastFilePath), and the
    // offset of its file name that the dialog answered (kept with the path it belongs to).
    WCHAR lastFilePath[1025];
    std::int32_t lastFileNameOffset;
};
static_assert(sizeof(UiState) <= kUiStateSize);

// The settings of one printer for one use.
struct SettingsContext {
    HANDLE printer;            // spooler handle of the printer
    HANDLE secondHandle;       // the caller's second handle
    std::uint32_t currentPage; // property page shown by the user-interface library
    FieldDictionary* dictionary;
    PageVector* pages;
    const ModelEntryTable* modelEntries;
    const SymbolTable* symbols1;
    const SymbolTable* symbols2;
    const MessageTable* messages;
    DriverRecord* driverRecord; // the context's own copy
    SettingsImage* image;
    const ModelDescription* model; // shared by the process, never freed by a context
    UiState* work;                 // kUiStateSize bytes
    HMODULE resourceModule;
    HMODULE secondModule;
    // The policy of the library that created the context (context_policy.h), which its steps
    // follow; the library's, never freed by the context. Null in a context set up by hand.
    const struct ContextPolicy* policy;
};
