// Constant tables of the PJL SET engine of the driver API.
#include "settings/core/pjl_tables.h"

#include <iterator>

namespace {

// Terms point at later terms of their own table, so the table's size is spelled out; the
// last row must be a real term (a shorter data file would leave zero rows at the end).
constexpr std::size_t kPjlTermCount = 26;
constexpr CondTerm kPjlTerms[kPjlTermCount] = {
#include "tables/pjl_terms.inc"
};
// Surplus rows already fail to compile as excess initializers, while missing ones leave
// zero-filled rows at the end. With 25 rows, kPjlTerms[25].field would be 0 and this stops the
// build, so the last term must name a non-zero field.
static_assert(kPjlTerms[kPjlTermCount - 1].field != 0, "pjl_terms.tsv has fewer rows than kPjlTermCount");

constexpr PjlValue kPjlValues[] = {
#include "tables/pjl_values.inc"
};
static_assert(std::size(kPjlValues) == 162);

// Each row ties the start of a value list to its length. KeywordListLength searches these rows by
// that address.
constexpr PjlValueList kPjlValueLists[] = {
#include "tables/pjl_value_lists.inc"
};
static_assert(std::size(kPjlValueLists) == kPjlValueListCount);

constexpr PjlRange kPjlRanges[] = {
#include "tables/pjl_ranges.inc"
};
static_assert(std::size(kPjlRanges) == 2);

constexpr PjlVariable kPjlVariableRows[] = {
#include "tables/pjl_variables.inc"
};
// GetExtendedPjlVariableCount answers the constant, not the array's size, so this check keeps the
// two equal when rows are added or removed.
static_assert(std::size(kPjlVariableRows) == kPjlVariableCount);

constexpr PjlVariableTable kPjlVariables = {static_cast<std::int32_t>(kPjlVariableCount), kPjlVariableRows};

constexpr std::int32_t kRequiredKeySlots[] = {
#include "tables/pjl_required_keys.inc"
};
static_assert(std::size(kRequiredKeySlots) == kRequiredCommandKeyCount);
constexpr PjlSlotList kRequiredKeys = {static_cast<std::int32_t>(kRequiredCommandKeyCount),
                                       kRequiredKeySlots};

constexpr PjlSlotPair kCommandValuePairs[] = {
#include "tables/pjl_command_value_map.inc"
};
static_assert(std::size(kCommandValuePairs) == kCommandValueMapCount);
constexpr PjlSlotPairList kCommandValueMap = {static_cast<std::int32_t>(kCommandValueMapCount),
                                              kCommandValuePairs};

constexpr WaterMarkListRow kWaterMarkRowData[] = {
#include "tables/watermark_rows.inc"
};
// Both the count in kWaterMarkRows and GetWaterMarkListRowCount come from the constant; a mismatch
// would make callers stop early or read past the rows.
static_assert(std::size(kWaterMarkRowData) == kWaterMarkListRowCount);
constexpr WaterMarkListRows kWaterMarkRows = {static_cast<std::int32_t>(kWaterMarkListRowCount),
                                              kWaterMarkRowData};

constexpr const char* kWaterMarkKeywords[] = {
#include "tables/watermark_keywords.inc"
};
static_assert(std::size(kWaterMarkKeywords) == 2);

} // namespace

// The context is ignored, so every caller gets the same static table, which must not be freed.
const PjlVariableTable* GetPjlVariables(const SettingsContext* /*context*/) {
    return &kPjlVariables;
}

int GetExtendedPjlVariableCount() {
    return static_cast<int>(kPjlVariableCount);
}

const PjlSlotList* GetRequiredCommandKeys() {
    return &kRequiredKeys;
}

int GetRequiredCommandKeyCount() {
    return static_cast<int>(kRequiredCommandKeyCount);
}

const PjlSlotPairList* GetCommandValueMap() {
    return &kCommandValueMap;
}

int GetCommandValueMapCount() {
    return static_cast<int>(kCommandValueMapCount);
}

const WaterMarkListRows* GetWaterMarkListRows() {
    return &kWaterMarkRows;
}

int GetWaterMarkListRowCount() {
    return static_cast<int>(kWaterMarkListRowCount);
}

const char* GetWaterMarkListKeyword(int index) {
    // The size is cast to int to keep the comparison signed. With two keywords, indexes 0 and 1
    // are answered, while -1 and 2 give null.
    if (index < 0 || index >= static_cast<int>(std::size(kWaterMarkKeywords))) {
        return nullptr;
    }
    return kWaterMarkKeywords[index];
}

// Finds the list by address, not by content: the pointer must equal the start stored in a row of
// kPjlValueLists. A copy of the values, or a pointer into the middle of a list, gives 0.
std::uint64_t KeywordListLength(const PjlValue* values) {
    if (!values) {
        return 0;
    }
    for (const PjlValueList& list : kPjlValueLists) {
        if (list.values == values) {
            return list.count;
        }
    }
    // An unknown pointer gives the same 0 as null, so the caller cannot tell the two apart.
    return 0;
}
