// The static name tables (model entries, symbols, alert messages) and their lookups.
//
// The tables are constant data shared by every context. Each lookup takes the context first and
// searches the context's own table when the context and that table pointer are set, else the
// library's static table. Rows answered belong to the table; callers never free them.
#pragma once

#include "settings/core/context.h"
#include "names/field_dictionary.h"
#include "settings/core/pooled_name.h"

#include <cstddef>
#include <cstdint>

// The characters of the library's static name tables, every name followed by its zero.
const char* NameTableText();

// The name of a row of a name table.
using TableName = PooledName<NameTableText>;

// A model entry: an item, dialog, control or message name of the model vocabulary.
struct ModelEntry {
    FieldId fieldId; // settings field bound to the entry, 0 for none
    std::int16_t entryId;
    TableName name;
};

// A symbol: the name of a value of a field (an option, a lock key, a built-in function), of a
// device-option code or of a user-interface resource.
struct SymbolRow {
    FieldId fieldId;      // 0 for symbols that stand for no field value
    std::int16_t entryId; // model entry of the option group, 0 outside option groups
    std::uint32_t value;  // option number the model names the value by, or a resource id
    std::uint64_t flags;  // non-zero when the row stands for a value of its field
    TableName name;
    std::uint64_t storedValue; // the field value the option stands for (low 16 bits used)
};

// An alert message.
struct MessageEntry {
    std::uint16_t messageId;   // 334-375, also the entry id of its model entry
    std::uint16_t referenceId; // string id of the message text in the user-interface resources
    TableName name;
};

struct ModelEntryTable {
    std::int16_t count;
    const ModelEntry* rows;
};

struct SymbolTable {
    int count;
    const SymbolRow* rows;
};

struct MessageTable {
    std::int16_t count;
    const MessageEntry* rows;
};

constexpr std::int16_t kModelEntryCount = 1791;
constexpr int kSymbolTable1Count = 2992;
constexpr int kSymbolTable2Count = 1288;
constexpr std::int16_t kMessageCount = 42;

// The library's static tables; never null, valid for the life of the process. The symbols are one
// list kept as two tables, the first 2992 rows and the rest; a lookup searches 1, then 2.
const ModelEntryTable* GetModelEntryTable();
const SymbolTable* GetSymbolTable1();
const SymbolTable* GetSymbolTable2();
const MessageTable* GetMessageTable();

// The model entry with that entry id (first in table order); null when none.
const ModelEntry* ModelEntryById(const SettingsContext* context, std::int16_t entryId);
// The model entry of exactly that name (case-sensitive); null for none or a null name.
const ModelEntry* ModelEntryByName(const SettingsContext* context, const char* name);

// The first symbol of the field whose value equals the given value in its low 16 bits, first
// table then second; null when none.
const SymbolRow* FindSymbolByValue(const SettingsContext* context, FieldId fieldId, std::uint16_t value);
// The first symbol of exactly that name, first table then second; null for none or a null name.
const SymbolRow* FindSymbolByName(const SettingsContext* context, const char* name);

// Row count of the message table.
int MessageCount(const SettingsContext* context);
// Row n of the message table; null when n is negative or not below the count.
const MessageEntry* MessageAt(const SettingsContext* context, int index);
// The message with that id; null when none.
const MessageEntry* FindMessageById(const SettingsContext* context, std::uint16_t messageId);
// The message of exactly that name (case-sensitive); null for none or a null name.
const MessageEntry* FindMessageByName(const SettingsContext* context, const char* name);
