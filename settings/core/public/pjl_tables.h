// Constant tables of the PJL SET engine of the driver API: the PJL variables with their value
// lists, the required command keys, the slot substitution and the watermark lines.
//
// Every table is constant data of the library: callers never free or change what an accessor
// answers.
#pragma once

#include "settings/core/public/cond_term.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;

// One value of a PJL variable.
struct PjlValue {
    std::uint64_t flags;       // kPjlDefaultRow, kPjlHiddenRow
    std::uint64_t value;       // the setting value
    const char* text;          // the PJL value text
    const char* key;           // null in every row
    const CondTerm* terms;     // companion settings, set together with the value
    const CondTerm* condition; // the printer offers the value when this holds (null: always)
    const char* extraLines;    // null in every row
};
static_assert(sizeof(PjlValue) == 56);

// The counted value list of a variable.
struct PjlValueList {
    std::uint64_t count;
    const PjlValue* values;
};
static_assert(sizeof(PjlValueList) == 16);

// The range record of a number variable whose values apply only under a condition.
struct PjlRange {
    std::int64_t lower;
    std::int64_t upper;
    const CondTerm* condition;
};
static_assert(sizeof(PjlRange) == 24);

// One PJL variable: nine 64-bit words.
struct PjlVariable {
    std::uint64_t id;      // field id and key slot (0: FORCEFEED; 724: BOOKLET, a slot only)
    std::uint64_t subId;   // alternative number of the command node; 0 in every row
    std::uint64_t flags;   // kPjlHasValueList, kPjlFromCommandNode, kPjlComposite, ...
    std::uint64_t access;  // kPjlJobKey, kPjlOptionKey, kPjlValueKey
    std::uint64_t kind;    // kPjlEnumeration, kPjlNumber, kPjlString
    const char* name;      // the key text
    const CondTerm* terms; // companion terms of the key (null: none)
    union {
        const PjlValueList* values; // with kPjlHasValueList
        const PjlRange* range;      // number keys with a range condition
    };
    const CondTerm* condition; // null in every row
};
static_assert(sizeof(PjlVariable) == 72);

// The counted variable table.
struct PjlVariableTable {
    std::int32_t count;
    const PjlVariable* rows;
};

// A counted list of key slots.
struct PjlSlotList {
    std::int32_t count;
    const std::int32_t* slots;
};

// A slot written out through the key of another slot.
struct PjlSlotPair {
    std::int32_t slot;
    std::int32_t keySlot;
};

struct PjlSlotPairList {
    std::int32_t count;
    const PjlSlotPair* pairs;
};

// One watermark line: stamp kind (0 text, 1 image, 16 both), rows to skip after a written row,
// value kind (1 enumeration, 4 boolean, 8 number, 16 string, 256 keyword pair) and field id
// (for 256 the index of the pair's first keyword).
struct WaterMarkListRow {
    std::int32_t stampKind;
    std::int32_t skip;
    std::int32_t valueKind;
    std::int32_t field;
};
static_assert(sizeof(WaterMarkListRow) == 16);

struct WaterMarkListRows {
    std::int32_t count;
    const WaterMarkListRow* rows;
};

// Variable flags.
constexpr std::uint64_t kPjlHasValueList = 0x1;
constexpr std::uint64_t kPjlFromCommandNode = 0x2;
constexpr std::uint64_t kPjlTrialValues = 0x8;
constexpr std::uint64_t kPjlComputed = 0x100;
constexpr std::uint64_t kPjlBookletAdjusted = 0x800;
constexpr std::uint64_t kPjlBookletLink = 0x1000;
constexpr std::uint64_t kPjlComposite = 0x10000;
// Access bits of a variable.
constexpr std::uint64_t kPjlJobKey = 1;
constexpr std::uint64_t kPjlOptionKey = 2;
constexpr std::uint64_t kPjlValueKey = 4;
// Value kinds.
constexpr std::uint64_t kPjlEnumeration = 1;
constexpr std::uint64_t kPjlBoolean = 4;
constexpr std::uint64_t kPjlNumber = 8;
constexpr std::uint64_t kPjlString = 16;
// Value row flags.
constexpr std::uint64_t kPjlDefaultRow = 0x1;
constexpr std::uint64_t kPjlHiddenRow = 0x10;

constexpr std::size_t kPjlVariableCount = 48;
constexpr std::size_t kPjlValueListCount = 22;
constexpr std::size_t kRequiredCommandKeyCount = 4;
constexpr std::size_t kCommandValueMapCount = 1;
constexpr std::size_t kWaterMarkListRowCount = 18;

// The PJL variable table (48 rows), the same for every context (the context is not used).
const PjlVariableTable* GetPjlVariables(const SettingsContext* context);
// 48.
int GetExtendedPjlVariableCount();
// The key slots that a command base must set (8, 7, 46, 13); and their count, 4.
const PjlSlotList* GetRequiredCommandKeys();
int GetRequiredCommandKeyCount();
// The slot substitution of the regenerated block (61 written through the key of 119); and its
// count, 1.
const PjlSlotPairList* GetCommandValueMap();
int GetCommandValueMapCount();
// The 18 watermark lines; and their count.
const WaterMarkListRows* GetWaterMarkListRows();
int GetWaterMarkListRowCount();
// Keyword n of the watermark lines ("WMKORDER" for 0, "PAPER" for 1); null for any other n.
const char* GetWaterMarkListKeyword(int index);
// Given the address of the values of a variable's value list, that list's count; 0 for any
// other address (null too).
std::uint64_t KeywordListLength(const PjlValue* values);
