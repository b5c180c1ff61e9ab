// The static name tables (model entries, symbols, alert messages) and their lookups.
#include "settings/core/name_tables.h"
#include "settings/core/public/fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The tables as generated, with the names as text. They are only read while compiling: the rows
// the library keeps name their text by its offset in one array of characters.
struct EntrySource {
    FieldId fieldId;
    std::int16_t entryId;
    const char* name;
};
struct SymbolSource {
    FieldId fieldId;
    std::int16_t entryId;
    std::uint32_t value;
    std::uint64_t flags;
    const char* name;
    std::uint64_t storedValue;
};
struct MessageSource {
    std::uint16_t messageId;
    std::uint16_t referenceId;
    const char* name;
};

constexpr EntrySource kEntrySource[] = {
#include "tables/model_entries.inc"
};
constexpr SymbolSource kSymbolSource1[] = {
#include "tables/symbols_1.inc"
};
constexpr SymbolSource kSymbolSource2[] = {
#include "tables/symbols_2.inc"
};
constexpr MessageSource kMessageSource[] = {
#include "tables/messages.inc"
};
static_assert(std::size(kEntrySource) == kModelEntryCount);
static_assert(std::size(kSymbolSource1) == kSymbolTable1Count);
static_assert(std::size(kSymbolSource2) == kSymbolTable2Count);
static_assert(std::size(kMessageSource) == kMessageCount);

// Where each table's names begin in the text: the tables one after another.
constexpr std::size_t kEntryText = 0;
constexpr std::size_t kSymbolText1 = kEntryText + PooledTextBytes(kEntrySource);
constexpr std::size_t kSymbolText2 = kSymbolText1 + PooledTextBytes(kSymbolSource1);
constexpr std::size_t kMessageText = kSymbolText2 + PooledTextBytes(kSymbolSource2);
constexpr std::size_t kTextBytes = kMessageText + PooledTextBytes(kMessageSource);
static_assert(kTextBytes <= 0xFFFFFFFF);

constexpr std::array<char, kTextBytes> kText = [] {
    std::array<char, kTextBytes> text{};
    AppendPooledText(text, kEntryText, kEntrySource);
    AppendPooledText(text, kSymbolText1, kSymbolSource1);
    AppendPooledText(text, kSymbolText2, kSymbolSource2);
    AppendPooledText(text, kMessageText, kMessageSource);
    return text;
}();

constexpr auto kModelEntries = [] {
    constexpr auto names = PooledNamesOf<TableName>(kEntrySource, kEntryText);
    std::array<ModelEntry, kModelEntryCount> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const EntrySource& row = kEntrySource[i];
        rows[i] = ModelEntry{row.fieldId, row.entryId, names[i]};
    }
    return rows;
}();

template <std::size_t kRows>
constexpr std::array<SymbolRow, kRows> SymbolRowsOf(const SymbolSource (&source)[kRows], std::size_t at) {
    const std::array<TableName, kRows> names = PooledNamesOf<TableName>(source, at);
    std::array<SymbolRow, kRows> rows{};
    for (std::size_t i = 0; i < kRows; ++i) {
        const SymbolSource& row = source[i];
        rows[i] = SymbolRow{row.fieldId, row.entryId, row.value, row.flags, names[i], row.storedValue};
    }
    return rows;
}

constexpr auto kSymbols1 = SymbolRowsOf(kSymbolSource1, kSymbolText1);
constexpr auto kSymbols2 = SymbolRowsOf(kSymbolSource2, kSymbolText2);

constexpr auto kMessages = [] {
    constexpr auto names = PooledNamesOf<TableName>(kMessageSource, kMessageText);
    std::array<MessageEntry, kMessageCount> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MessageSource& row = kMessageSource[i];
        rows[i] = MessageEntry{row.messageId, row.referenceId, names[i]};
    }
    return rows;
}();

const ModelEntryTable kModelEntryTable = {kModelEntryCount, kModelEntries.data()};
const SymbolTable kSymbolTable1 = {kSymbolTable1Count, kSymbols1.data()};
const SymbolTable kSymbolTable2 = {kSymbolTable2Count, kSymbols2.data()};
const MessageTable kMessageTable = {kMessageCount, kMessages.data()};

// The table a lookup searches: the context's own when set, else the static one.
const ModelEntryTable& EntriesOf(const SettingsContext* context) {
    return context && context->modelEntries ? *context->modelEntries : kModelEntryTable;
}
const SymbolTable& Symbols1Of(const SettingsContext* context) {
    return context && context->symbols1 ? *context->symbols1 : kSymbolTable1;
}
const SymbolTable& Symbols2Of(const SettingsContext* context) {
    return context && context->symbols2 ? *context->symbols2 : kSymbolTable2;
}
const MessageTable& MessagesOf(const SettingsContext* context) {
    return context && context->messages ? *context->messages : kMessageTable;
}

// The number of rows to search; a table without rows or with a negative count is empty.
template <typename Table> int RowCount(const Table& table) {
    return table.rows && table.count > 0 ? table.count : 0;
}

bool SameName(const char* rowName, const char* name) {
    return rowName && std::strcmp(rowName, name) == 0;
}

const SymbolRow* SymbolByValueIn(const SymbolTable& table, FieldId fieldId, std::uint16_t value) {
    for (int i = 0, n = RowCount(table); i < n; ++i) {
        const SymbolRow& row = table.rows[i];
        if (row.fieldId == fieldId && static_cast<std::uint16_t>(row.value) == value) {
            return &row;
        }
    }
    return nullptr;
}

const SymbolRow* SymbolByNameIn(const SymbolTable& table, const char* name) {
    for (int i = 0, n = RowCount(table); i < n; ++i) {
        if (SameName(table.rows[i].name, name)) {
            return &table.rows[i];
        }
    }
    return nullptr;
}

} // namespace

// Not inlined: a name's offset is known to be within the text only where the row was made, and a
// reader of the text that sees the array's size takes every offset a 32-bit number can hold as
// possible.
[[gnu::noinline]] const char* NameTableText() {
    return kText.data();
}

const ModelEntryTable* GetModelEntryTable() {
    return &kModelEntryTable;
}
const SymbolTable* GetSymbolTable1() {
    return &kSymbolTable1;
}
const SymbolTable* GetSymbolTable2() {
    return &kSymbolTable2;
}
const MessageTable* GetMessageTable() {
    return &kMessageTable;
}

namespace {

// The static model entries by id: a table of slots with open addressing, each id in the slot its
// hash names or the next free one, keeping the first row of each id, as a search in table order
// would find it. At most half of the slots are taken. Built while compiling, so that a process
// that looks up a few entries neither builds nor allocates it.
struct EntryIdSlot {
    std::int16_t entryId;
    std::int32_t row; // kNoEntryRow for a free slot
};
constexpr std::int32_t kNoEntryRow = -1;
constexpr std::size_t kEntryIdSlotCount = [] {
    std::size_t size = 16;
    while (size < 2 * static_cast<std::size_t>(kModelEntryCount)) {
        size *= 2;
    }
    return size;
}();

// The first slot of an id: the high bits of a multiplicative hash, masked to the table.
constexpr std::size_t EntryIdHome(std::int16_t entryId) {
    const std::uint32_t bits = static_cast<std::uint32_t>(entryId) * 0x9E3779B1u;
    return static_cast<std::size_t>((bits >> 16) ^ bits) & (kEntryIdSlotCount - 1);
}

constexpr auto kEntryIdSlots = [] {
    std::array<EntryIdSlot, kEntryIdSlotCount> slots{};
    for (EntryIdSlot& slot : slots) {
        slot = EntryIdSlot{0, kNoEntryRow};
    }
    for (std::size_t i = 0; i < kModelEntries.size(); ++i) {
        const std::int16_t entryId = kModelEntries[i].entryId;
        std::size_t at = EntryIdHome(entryId);
        while (slots[at].row != kNoEntryRow && slots[at].entryId != entryId) {
            at = (at + 1) & (kEntryIdSlotCount - 1);
        }
        if (slots[at].row == kNoEntryRow) {
            slots[at] = EntryIdSlot{entryId, static_cast<std::int32_t>(i)};
        }
    }
    return slots;
}();

// The first static row of the id; null when no row has it.
const ModelEntry* StaticEntryById(std::int16_t entryId) {
    for (std::size_t at = EntryIdHome(entryId);; at = (at + 1) & (kEntryIdSlotCount - 1)) {
        const EntryIdSlot& slot = kEntryIdSlots[at];
        if (slot.row == kNoEntryRow) {
            return nullptr;
        }
        if (slot.entryId == entryId) {
            return &kModelEntries[static_cast<std::size_t>(slot.row)];
        }
    }
}

} // namespace

const ModelEntry* ModelEntryById(const SettingsContext* context, std::int16_t entryId) {
    const ModelEntryTable& table = EntriesOf(context);
    if (&table == &kModelEntryTable) {
        return StaticEntryById(entryId);
    }
    for (int i = 0, n = RowCount(table); i < n; ++i) {
        if (table.rows[i].entryId == entryId) {
            return &table.rows[i];
        }
    }
    return nullptr;
}

namespace {

// Name indexes of the library's static tables, built once: the first row of each name wins, as
// a search in table order would find it. Contexts share these tables, so nearly every lookup
// goes through an index; a context with tables of its own is searched in order.
template <class Row> using NameIndex = std::unordered_map<std::string_view, const Row*>;

template <class Row> NameIndex<Row> BuildIndex(const Row* rows, int count) {
    NameIndex<Row> index;
    index.reserve(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        if (rows[i].name) {
            index.emplace(rows[i].name, &rows[i]);
        }
    }
    return index;
}

template <class Row> const Row* FindInIndex(const NameIndex<Row>& index, const char* name) {
    auto it = index.find(std::string_view(name));
    return it == index.end() ? nullptr : it->second;
}

const NameIndex<ModelEntry>& EntryIndex() {
    static const NameIndex<ModelEntry> index =
        BuildIndex(GetModelEntryTable()->rows, GetModelEntryTable()->count);
    return index;
}

const NameIndex<SymbolRow>& SymbolIndex1() {
    static const NameIndex<SymbolRow> index = BuildIndex(GetSymbolTable1()->rows, GetSymbolTable1()->count);
    return index;
}

const NameIndex<SymbolRow>& SymbolIndex2() {
    static const NameIndex<SymbolRow> index = BuildIndex(GetSymbolTable2()->rows, GetSymbolTable2()->count);
    return index;
}

} // namespace

const ModelEntry* ModelEntryByName(const SettingsContext* context, const char* name) {
    if (!name) {
        return nullptr;
    }
    const ModelEntryTable& table = EntriesOf(context);
    if (&table == GetModelEntryTable()) {
        return FindInIndex(EntryIndex(), name);
    }
    for (int i = 0, n = RowCount(table); i < n; ++i) {
        if (SameName(table.rows[i].name, name)) {
            return &table.rows[i];
        }
    }
    return nullptr;
}

namespace {

// Value indexes of the library's static symbol tables: the first row of each field and value
// wins, as a search in table order would find it. They are worked out when the library is
// compiled and lie beside the tables, so that a process that looks up a few values neither builds
// them nor touches fresh memory for them.
constexpr std::uint32_t ValueKey(FieldId fieldId, std::uint16_t value) {
    return (std::uint32_t{FieldNumber(fieldId)} << 16) | value;
}

// A slot of a value index: a key and its row, or kFreeSlot.
struct ValueSlot {
    std::uint32_t key;
    std::int32_t row;
};
constexpr std::int32_t kFreeSlot = -1;

// The slots of an index of rows: a power of two, at least twice the rows and at least 16.
constexpr std::size_t ValueSlotCount(std::size_t rows) {
    std::size_t size = 16;
    while (size < 2 * rows) {
        size *= 2;
    }
    return size;
}

// The first slot of the key: the high bits of a multiplicative hash, masked to the table.
constexpr std::size_t ValueHome(std::uint32_t key, std::size_t mask) {
    const std::uint32_t bits = key * 0x9E3779B1u;
    return static_cast<std::size_t>((bits >> 16) ^ bits) & mask;
}

// Open addressing: each key in the slot its hash names or the next free one.
template <std::size_t kRows> constexpr auto BuildValueSlots(const std::array<SymbolRow, kRows>& rows) {
    constexpr std::size_t kSize = ValueSlotCount(kRows);
    std::array<ValueSlot, kSize> slots{};
    for (ValueSlot& slot : slots) {
        slot = ValueSlot{0, kFreeSlot};
    }
    for (std::size_t i = 0; i < kRows; ++i) {
        const std::uint32_t key = ValueKey(rows[i].fieldId, static_cast<std::uint16_t>(rows[i].value));
        std::size_t at = ValueHome(key, kSize - 1);
        while (slots[at].row != kFreeSlot && slots[at].key != key) {
            at = (at + 1) & (kSize - 1);
        }
        if (slots[at].row == kFreeSlot) {
            slots[at] = ValueSlot{key, static_cast<std::int32_t>(i)};
        }
    }
    return slots;
}

constexpr auto kValueSlots1 = BuildValueSlots(kSymbols1);
constexpr auto kValueSlots2 = BuildValueSlots(kSymbols2);

template <std::size_t kSize>
const SymbolRow* FindValueSlot(const std::array<ValueSlot, kSize>& slots, const SymbolRow* rows,
                               std::uint32_t key) {
    for (std::size_t at = ValueHome(key, kSize - 1);; at = (at + 1) & (kSize - 1)) {
        if (slots[at].row == kFreeSlot) {
            return nullptr;
        }
        if (slots[at].key == key) {
            return rows + slots[at].row;
        }
    }
}

// The row of the field and value in the table: through its index when it is a static table,
// else searched in order.
const SymbolRow* SymbolByValue(const SymbolTable& table, FieldId fieldId, std::uint16_t value) {
    if (&table == GetSymbolTable1()) {
        return FindValueSlot(kValueSlots1, kSymbols1.data(), ValueKey(fieldId, value));
    }
    if (&table == GetSymbolTable2()) {
        return FindValueSlot(kValueSlots2, kSymbols2.data(), ValueKey(fieldId, value));
    }
    return SymbolByValueIn(table, fieldId, value);
}

} // namespace

const SymbolRow* FindSymbolByValue(const SettingsContext* context, FieldId fieldId, std::uint16_t value) {
    if (const SymbolRow* row = SymbolByValue(Symbols1Of(context), fieldId, value)) {
        return row;
    }
    return SymbolByValue(Symbols2Of(context), fieldId, value);
}

const SymbolRow* FindSymbolByName(const SettingsContext* context, const char* name) {
    if (!name) {
        return nullptr;
    }
    const SymbolTable& first = Symbols1Of(context);
    const SymbolTable& second = Symbols2Of(context);
    const SymbolRow* row =
        &first == GetSymbolTable1() ? FindInIndex(SymbolIndex1(), name) : SymbolByNameIn(first, name);
    if (row) {
        return row;
    }
    return &second == GetSymbolTable2() ? FindInIndex(SymbolIndex2(), name) : SymbolByNameIn(second, name);
}

int MessageCount(const SettingsContext* context) {
    return RowCount(MessagesOf(context));
}

const MessageEntry* MessageAt(const SettingsContext* context, int index) {
    const MessageTable& table = MessagesOf(context);
    if (index < 0 || index >= RowCount(table)) {
        return nullptr;
    }
    return &table.rows[index];
}

const MessageEntry* FindMessageById(const SettingsContext* context, std::uint16_t messageId) {
    const MessageTable& table = MessagesOf(context);
    for (int i = 0, n = RowCount(table); i < n; ++i) {
        if (table.rows[i].messageId == messageId) {
            return &table.rows[i];
        }
    }
    return nullptr;
}

const MessageEntry* FindMessageByName(const SettingsContext* context, const char* name) {
    if (!name) {
        return nullptr;
    }
    const MessageTable& table = MessagesOf(context);
    for (int i = 0, n = RowCount(table); i < n; ++i) {
        if (SameName(table.rows[i].name, name)) {
            return &table.rows[i];
        }
    }
    return nullptr;
}
