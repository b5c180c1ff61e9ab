// The records of a parsed model description: UI entries and options, value records, rule
// records, command strings and blocks, font lists, the header with its slots, and the parse
// context that holds them while a description is read.
//
// While parsing, every reference is a pointer; the compiled model keeps the same records in the
// same field order with offsets in place of the pointers, so the sizes here are part of the
// compiled format.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

// --- UI items (model description statements) ---------------------------------------------------

struct UiOption;
struct OptionCommandPair;
struct ExclusiveRecord;

// UI types of an entry's type word.
constexpr std::uint16_t kUiPickOne = 1;
constexpr std::uint16_t kUiPickMany = 2;
constexpr std::uint16_t kUiBoolean = 4;
constexpr std::uint16_t kUiNumeric = 8;
constexpr std::uint16_t kUiString = 16;
constexpr std::uint16_t kUiPickPage = 0x101;
constexpr std::uint16_t kUiPickSlot = 0x201;
constexpr std::uint16_t kUiFontTbl = 0x401;
constexpr std::uint16_t kUiIdentity = 0x1000;
constexpr std::uint16_t kUiTypeUnknown = 0x2000;

// One OpenUI block: an item as the model offers it.
struct UiEntry {
    UiEntry* next;
    OptionCommandPair* optionCommand;
    ExclusiveRecord* rules;    // null while parsing
    void* options;             // UiOption list, or the item's value record
    std::int16_t key;          // entry id of the ModelEntry named by OpenUI
    std::int16_t aliasKey;     // 0, the alternative number, or the Identity target's key
    std::uint16_t itemId;      // field id of the ModelEntry (0 when none)
    std::uint16_t typeWord;    // UI type, with kUiIdentity and kUiTypeUnknown
    std::int16_t defaultValue; // default value while open; default option index after CloseUI
    std::int16_t reserved[3];
};
static_assert(sizeof(UiEntry) == 48);

struct PageValueRecord;

// An option of an option list. PickOne and PickMany options use the first 24 bytes, PickPage
// and PickSlot options 40, FontTbl options 48.
struct UiOption {
    UiOption* next;
    std::uint64_t value;       // SymbolRow value, zero-extended
    char* invocation;          // decoded text, or null
    std::int32_t widthOrCount; // PickPage: width (0.1 mm); PickSlot: paper count; FontTbl: pair count
    std::int32_t length;       // PickPage: length (0.1 mm); 0 otherwise
    void* list1; // PickPage: first PageValueRecord; PickSlot: uint16_t papers[]; FontTbl: first names
    void* list2; // FontTbl: second names
};
static_assert(sizeof(UiOption) == 48);
constexpr std::uint32_t kUiOptionPickSize = 24;
constexpr std::uint32_t kUiOptionPageSize = 40;
constexpr std::uint32_t kUiOptionFontSize = 48;

struct BooleanValueRecord {
    std::uint64_t defaultValue; // 1 for "True"
    char* trueText;
    char* falseText;
};
static_assert(sizeof(BooleanValueRecord) == 24);

struct NumericValueRecord {
    std::int16_t lead;
    std::int16_t number1;
    std::int16_t number5;
    std::int16_t number6;
    std::int16_t number7;
    std::int16_t number8;
    std::int32_t defaultValue; // number 2
    std::int32_t minimum;      // number 3
    std::int32_t maximum;      // number 4
};
static_assert(sizeof(NumericValueRecord) == 24);

struct StringValueRecord {
    std::uint16_t defaultValue; // SymbolRow value
    std::int16_t length;
    std::int16_t characterKinds;
    std::int16_t displayFlags;
};
static_assert(sizeof(StringValueRecord) == 8);

struct PageValueRecord {
    PageValueRecord* next;
    std::int16_t resolution;     // SymbolRow value or a decimal resolution
    std::int16_t orientation;    // SymbolRow value
    std::int16_t conditionKey;   // ModelEntry entry id, 0 for none
    std::int16_t conditionValue; // SymbolRow value or BoolWordValue
    std::int32_t numbers[6];     // origin x, y; printable width, length; paper width, length
};
static_assert(sizeof(PageValueRecord) == 40);

struct FontIdEntry {
    std::int32_t id;
    std::int32_t reserved;
    char* name;
};
static_assert(sizeof(FontIdEntry) == 16);

// --- Rules ---------------------------------------------------------------------------------------

struct JudgeCell {
    std::int16_t kind;  // 1 field, 2 constant, 3 operator
    std::int16_t value; // field id, constant, or operator code (10 = end)
};
static_assert(sizeof(JudgeCell) == 4);
constexpr std::int16_t kCellField = 1;
constexpr std::int16_t kCellConstant = 2;
constexpr std::int16_t kCellOperator = 3;
constexpr std::int16_t kOpEqual = 1, kOpNotEqual = 2, kOpAnd = 3, kOpOr = 4, kOpNot = 5, kOpGreater = 6,
                       kOpLess = 7, kOpGreaterEqual = 8, kOpLessEqual = 9, kOpEnd = 10;

struct JudgeRecord {
    JudgeRecord* next;
    std::int32_t number;
    std::uint32_t byteLength; // of the program, end cell included
    JudgeCell* program;
};
static_assert(sizeof(JudgeRecord) == 24);

// Rule references as the parse stores them: a tag in the upper half and a number in the low 16
// bits; only the number counts.
constexpr std::uint32_t kRefJudge = 0x10000, kRefItem = 0x20000, kRefAction = 0x30000, kRefTransact = 0x40000,
                        kRefAlert = 0x50000, kRefAlertAction = 0x60000, kRefName = 0x70000;

struct RuleRecordLink {
    RuleRecordLink* next;
};

struct RuleList {
    RuleList* next;
    std::int32_t number;
    std::int32_t reserved;
    RuleRecordLink* first; // records chained through their first field
};
static_assert(sizeof(RuleList) == 24);

struct ItemRecord {
    ItemRecord* next;
    std::uint64_t disabledJudge;
    std::uint64_t hiddenJudge;
    std::uint64_t thirdJudge;
    std::int16_t optionValue;
    std::int16_t reserved[3];
};
static_assert(sizeof(ItemRecord) == 40);

struct ActionRecord {
    ActionRecord* next;
    std::int16_t target;     // field id or page id
    std::int16_t targetKind; // 0 field, 1 page
    std::int32_t value;
    std::uint64_t reserved;
};
static_assert(sizeof(ActionRecord) == 24);

struct TransactRecord {
    TransactRecord* next;
    std::uint64_t judge;
    std::uint64_t actionList;
};
static_assert(sizeof(TransactRecord) == 24);

struct AlertRecord {
    AlertRecord* next;
    std::uint64_t judge;
    std::uint16_t messageId;
    std::int16_t icon;
    std::int16_t buttons;
    std::int16_t timing;
    std::uint64_t alertActionList;
};
static_assert(sizeof(AlertRecord) == 32);

struct AlertActionRecord {
    AlertActionRecord* next;
    std::uint64_t key; // ModelEntry entry id (signed 16-bit)
    std::uint64_t transactList;
    std::int16_t pageId;
    std::int16_t controlId;
    std::int32_t reserved;
};
static_assert(sizeof(AlertActionRecord) == 32);

struct ExclusiveRecord {
    ExclusiveRecord* next;
    std::uint64_t disabledJudge;
    std::uint64_t hiddenJudge;
    std::uint64_t itemList;
    std::uint64_t alertList;
    std::uint64_t transactList;
    std::uint64_t secondTransactList;
    std::uint64_t lastJudge;
    std::int16_t key;
    std::int16_t reserved[3];
};
static_assert(sizeof(ExclusiveRecord) == 72);

// --- Commands ------------------------------------------------------------------------------------

struct OptionCommandPair {
    char* prefix;
    char* suffix;
};
static_assert(sizeof(OptionCommandPair) == 16);

struct CommandStringRecord {
    CommandStringRecord* next;
    std::int32_t number;
    std::int32_t length; // bytes including the NUL
    char* text;
};

struct CommandElement;

struct CommandBlock {
    std::uint64_t judge; // Judge number, 0 for an unconditional block
    CommandElement* first;
    CommandElement* second;
};
static_assert(sizeof(CommandBlock) == 24);

constexpr std::uint64_t kElementOptionCommand = 1;
constexpr std::uint64_t kElementCommandString = 2;
constexpr std::uint64_t kElementBlock = 3;
constexpr std::uint64_t kElementFontList = 4;

// The bytes an element of the kind takes in the model image: 24 for an option command or a block,
// 32 for a command string, 16 for a font list; 0 for any other kind, which is not written.
constexpr std::uint32_t CommandElementSize(std::uint64_t kind) {
    switch (kind) {
    case kElementOptionCommand:
    case kElementBlock:
        return 24;
    case kElementCommandString:
        return 32;
    case kElementFontList:
        return 16;
    default:
        return 0;
    }
}

// Kind 1: key and alias key in the first payload word; kind 2: string number and a second word;
// kind 3: the nested block; kind 4: no payload (16 bytes).
struct CommandElement {
    CommandElement* next;
    std::uint64_t kind;
    union {
        struct {
            std::int16_t key;
            std::int16_t aliasKey;
            std::int32_t reserved;
        } item;
        std::uint64_t stringNumber;
        CommandBlock* block;
    } payload;
    std::uint64_t extra; // kind 2 only
};
static_assert(sizeof(CommandElement) == 32);

// --- The header ----------------------------------------------------------------------------------

constexpr int kLowItemSlots = 696;  // ids 1-696
constexpr int kHighItemSlots = 434; // ids 10001-10434
constexpr int kWorkItemSlots = 847; // ids 697-1543
enum CommandGroupSlot : int {
    kGroupJobStart = 0,
    kGroupJobEnd,
    kGroupDocReset,
    kGroupPageStart,
    kGroupPageEnd
};

struct ModelDescHeader {
    WCHAR fileVersion[16];
    std::uint32_t totalSize;
    std::uint32_t reserved;
    UiEntry* entries;
    UiEntry* lowItems[kLowItemSlots];
    UiEntry* highItems[kHighItemSlots];
    UiEntry* workItems[kWorkItemSlots];
    WCHAR* uiResDllName;
    WCHAR* duzDepDllName;
    CommandBlock* commandGroups[5]; // JobStart, JobEnd, DocReset, PageStart, PageEnd
    FontIdEntry** deviceFonts;
    FontIdEntry** fontCartridges;
    ExclusiveRecord* exclusives;
    std::int32_t deviceFontCount;
    std::int32_t fontCartridgeCount;
};
static_assert(sizeof(ModelDescHeader) == 15952);
static_assert(offsetof(ModelDescHeader, entries) == 40);
static_assert(offsetof(ModelDescHeader, highItems) == 5616);
static_assert(offsetof(ModelDescHeader, workItems) == 9088);
static_assert(offsetof(ModelDescHeader, uiResDllName) == 15864);
static_assert(offsetof(ModelDescHeader, commandGroups) == 15880);
static_assert(offsetof(ModelDescHeader, deviceFonts) == 15920);
static_assert(offsetof(ModelDescHeader, exclusives) == 15936);
static_assert(offsetof(ModelDescHeader, deviceFontCount) == 15944);

// The item slot of a field id in the header, or null for an id without a slot.
UiEntry** HeaderItemSlot(ModelDescHeader* header, std::uint32_t itemId);

// --- The parse context ---------------------------------------------------------------------------

// One statement the parse dropped, for model authors (the --warnings dump).
struct DescWarning {
    int line;            // line of the statement's "*"
    std::string keyword; // the statement's keyword as far as it was read
    std::string reason;  // "syntax error", "not accepted", "unknown keyword"
};

struct DescIndexSlot;

struct DescParseContext {
    ModelDescHeader* header;
    char* openKeyword;
    std::int16_t openKey;
    std::int16_t openAliasKey;
    std::uint32_t keywordCache;
    CommandStringRecord* commandStrings;
    JudgeRecord* judges;
    RuleList* itemLists;
    RuleList* actionLists;
    RuleList* transactLists;
    RuleList* alertActionLists;
    RuleList* alertLists;
    ExclusiveRecord* exclusives;
    // Not part of the compiled model: the statements dropped while parsing, when asked for.
    std::vector<DescWarning>* warnings;
    // Set when memory ran out while a record was built: the parse fails rather than giving a
    // model with parts silently missing.
    bool outOfMemory;
    // Set when the description passed a limit of the whole (kMaxJudgeCellsTotal): the parse
    // fails, as no compiled block could hold it.
    bool tooLarge;
    // Not part of the compiled model: the last Judge record (for appending), an index of the
    // Judge records by number (the first record of each number, open addressing in a power of
    // two of slots kept at most half full; null when memory ran out for it: lookups then walk the
    // list) and the cells of all their programs, so that Judges naming Judges read in time linear
    // in the description.
    JudgeRecord* lastJudge;
    JudgeRecord** judgeSlots;
    std::uint32_t judgeSlotCount;
    std::uint32_t judgeIndexed;
    std::uint64_t judgeCells;
    // Not part of the compiled model, kept so that no statement's work grows with what came
    // before it: the last UI entry the index holds and the number of entries; the index of the
    // entries, options and list ends (desc_index.cpp); the last record of each rule-list kind
    // (Item, Action, Transact, AlertAction, Alert), of the Exclusive records and of the command
    // strings; and the option commands that OptionCommand statements replaced (an alternative
    // entry may still hold one: they are freed with the parse when no entry does).
    UiEntry* lastEntry;
    std::uint32_t entryCount;
    DescIndexSlot* indexSlots;
    std::uint32_t indexCapacity;
    std::uint32_t indexCount;
    RuleList* lastLists[5];
    ExclusiveRecord* lastExclusive;
    CommandStringRecord* lastCommandString;
    OptionCommandPair** retiredPairs;
    std::uint32_t retiredCount;
    std::uint32_t retiredCapacity;
    // Not part of the compiled model: the value of the first FileVersion statement (the header
    // keeps the last), as DescReadFileVersion reads the file's version; all zero when none.
    WCHAR firstFileVersion[16];
    bool fileVersionSeen;
};
