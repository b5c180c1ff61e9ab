// Name tables: the invariants of the model entries, symbols and messages, and their lookups.
#include "settings/core/name_tables.h"
#include "settings/core/public/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Checks the static name tables (model entries, two symbol tables, messages) and the lookups over
// them by id, value and name. The first tests walk the tables and pin the rules the lookups rely
// on, such as unique entry ids and agreement between symbols, fields and entries. Later tests
// compare the lookups with a plain search in table order and then replace the tables through a
// context. A null context, or one whose table pointers are null, means the static tables. Found
// rows are compared by address, so a second row with equal content does not pass for the right
// one.
bool IsFieldId(unsigned id) {
    return (id >= 1 && id <= 1558) || (id >= 10001 && id <= 10434);
}

std::string NameOf(const char* name) {
    return name ? name : "<null>";
}

TEST(NameTables, CountsOfTheStaticTables) {
    EXPECT_EQ(GetModelEntryTable()->count, 1791);
    EXPECT_EQ(GetSymbolTable1()->count, 2992);
    EXPECT_EQ(GetSymbolTable2()->count, 1288);
    EXPECT_EQ(GetMessageTable()->count, 42);
    // The count reached through a null context is that of the static message table.
    EXPECT_EQ(MessageCount(nullptr), 42);
}

TEST(NameTables, ModelEntriesHaveUniqueIdsAndNamesAndValidFields) {
    const ModelEntryTable* table = GetModelEntryTable();
    std::set<int> ids;
    std::set<std::string> names;
    int binding = 0;
    for (int i = 0; i < table->count; ++i) {
        const ModelEntry& row = table->rows[i];
        ASSERT_NE(row.name, nullptr) << i;
        EXPECT_TRUE(row.fieldId == kNoField || IsFieldId(FieldNumber(row.fieldId)))
            << row.name << " " << FieldNumber(row.fieldId);
        // Counts the entries bound to a field. Of the 1791 entries 648 are, and the other 1143
        // carry kNoField.
        binding += row.fieldId != kNoField;
        // A set swallows duplicates, so a repeated id or name shows afterwards as a size below
        // 1791.
        ids.insert(row.entryId);
        names.insert(row.name.Text());
    }
    EXPECT_EQ(binding, 648);
    // Entry ids are exactly 1-1791, and every name appears once, so the order never decides a lookup.
    EXPECT_EQ(ids.size(), 1791u);
    // 1791 different ids with the smallest 1 and the largest 1791 leave no room for a gap.
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 1791);
    EXPECT_EQ(names.size(), 1791u);
}

TEST(NameTables, MessagesAreModelEntriesOfTheSameId) {
    for (int i = 0; i < MessageCount(nullptr); ++i) {
        const MessageEntry* message = MessageAt(nullptr, i);
        ASSERT_NE(message, nullptr);
        // The 42 messages have consecutive ids in table order, from 334 to 334 + 41 = 375.
        // UnknownIdsAndNamesGiveNull checks the ids just outside, 333 and 376.
        EXPECT_EQ(message->messageId, 334 + i);
        // Each message also exists as a model entry with the same name and id but no field, so the
        // two tables have to be changed together.
        const ModelEntry* entry = ModelEntryByName(nullptr, message->name);
        ASSERT_NE(entry, nullptr) << message->name;
        EXPECT_EQ(entry->entryId, message->messageId) << message->name;
        EXPECT_EQ(entry->fieldId, kNoField) << message->name;
        EXPECT_EQ(FindMessageById(nullptr, message->messageId), message);
        EXPECT_EQ(FindMessageByName(nullptr, message->name), message);
    }
}

TEST(NameTables, LockKeysCoverTheirRangeUnderTheBuiltInField) {
    // The keys are 1977 consecutive values without a gap, and each fits the 16 bits a symbol
    // search compares.
    for (unsigned key = 10000; key <= 11976; ++key) {
        const SymbolRow* row =
            FindSymbolByValue(nullptr, FieldId::wdmBuiltInFunc, static_cast<std::uint16_t>(key));
        ASSERT_NE(row, nullptr) << key;
        EXPECT_EQ(row->value, key);
        EXPECT_EQ(row->storedValue, key);
        EXPECT_EQ(row->flags, 1u);
        EXPECT_EQ(std::strncmp(row->name, "BF_", 3), 0) << row->name;
        // Getting the same row back by name shows that no earlier row in search order carries this
        // name.
        EXPECT_EQ(FindSymbolByName(nullptr, row->name), row) << row->name;
    }
    EXPECT_STREQ(FindSymbolByValue(nullptr, FieldId::wdmBuiltInFunc, 10000)->name, "BF_vdmMachineID");
    EXPECT_EQ(FindSymbolByValue(nullptr, FieldId::wdmBuiltInFunc, 11977), nullptr);
}

// Every symbol row either stands for a value of a real field (flag set) or for none (field 0,
// flag 0); an option group's entry is the model entry bound to the same field.
TEST(NameTables, SymbolRowsAgreeWithFieldsAndEntries) {
    int withoutField = 0;
    for (const SymbolTable* table : {GetSymbolTable1(), GetSymbolTable2()}) {
        for (int i = 0; i < table->count; ++i) {
            const SymbolRow& row = table->rows[i];
            ASSERT_NE(row.name, nullptr);
            // Rows without a field are counted and skipped, since the checks further down need a
            // real field.
            if (row.fieldId == kNoField) {
                ++withoutField;
                EXPECT_EQ(row.flags, 0u) << row.name;
                EXPECT_EQ(row.entryId, 0) << row.name;
                continue;
            }
            EXPECT_TRUE(IsFieldId(FieldNumber(row.fieldId))) << row.name;
            EXPECT_NE(row.flags, 0u) << row.name;
            // Entry id 0 means that the row belongs to no model entry. Any other id has to exist
            // and be bound to the row's own field, or a search by field and one by entry would
            // disagree.
            if (row.entryId != 0) {
                const ModelEntry* entry = ModelEntryById(nullptr, row.entryId);
                ASSERT_NE(entry, nullptr) << row.name;
                EXPECT_EQ(entry->fieldId, row.fieldId) << row.name << " entry " << row.entryId;
            }
        }
    }
    EXPECT_EQ(withoutField, 20 + 499); // device options and resource ids
}

TEST(NameTables, SpotChecksOfNamedRows) {
    const ModelEntry* entry = ModelEntryById(nullptr, 10);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "VPD_vdmVovEvozir");
    EXPECT_EQ(FieldNumber(entry->fieldId), 704);
    // The lookup by name has to end at the very row that the lookup by id found.
    EXPECT_EQ(ModelEntryByName(nullptr, "VPD_vdmVovEvozir"), entry);
    EXPECT_EQ(ModelEntryByName(nullptr, "VPD_ConvertDevmode")->entryId, 29);
    EXPECT_EQ(ModelEntryByName(nullptr, "VPD_ConditionOption")->entryId, 30);
    EXPECT_EQ(ModelEntryById(nullptr, 1)->fieldId, kNoField);
    EXPECT_STREQ(ModelEntryById(nullptr, 1)->name, "IDOKBUTTON");

    // Each case gives the key of a search, field and symbol value, and the name and stored value
    // expected in the row. The two values may differ: option 41 of field 10175 stores 9.
    struct ByValue {
        std::uint16_t field, value;
        const char* name;
        std::uint64_t stored;
    } byValue[] = {
        {10175, 41, "IDS_PAPERSIZE_A4", 9}, // tray 1 paper: option 41 stands for A4 (9)
        {1018, 100, "BUILT_IN_FUNC_RESET", 100},
        {704, 8, "VDMVOVEVOZIR_CORVANTA2", 6}, // "a/b" row: symbol value 8, stored value 6
        {13, 1, "IDS_SOURCE_AUTO", 7},         // first group of the field wins (entry 461)
        {91, 203, "IDS_NUP_POSTER", 9},        // in the second table
        {0, 7, "Opt_Bank", 0},                 // device option
    };
    for (const auto& c : byValue) {
        const SymbolRow* row = FindSymbolByValue(nullptr, FieldIdOf(c.field), c.value);
        // The row is dereferenced next, so a missing one has to end the test here.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(row->storedValue, c.stored) << c.name;
    }
    // The value searched is the symbol value, not the stored value.
    EXPECT_EQ(FindSymbolByValue(nullptr, FieldId::vdmTray1Paper, 9), nullptr);

    const SymbolRow* reset = FindSymbolByName(nullptr, "BUILT_IN_FUNC_RESET");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->value, 100u);
    EXPECT_EQ(reset->fieldId, FieldId::wdmBuiltInFunc);
    const SymbolRow* a4 = FindSymbolByName(nullptr, "IDS_PAPERSIZE_A4");
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(FieldNumber(a4->fieldId), 10175); // the first of its many rows
    EXPECT_EQ(a4->entryId, 46);
    // A search by name goes on to the second table when the first has no such row.
    const SymbolRow* change = FindSymbolByName(nullptr, "IDB_CHANGE"); // second table only
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->value, 6183u);
    EXPECT_EQ(change->fieldId, kNoField);

    const MessageEntry* scale = FindMessageById(nullptr, 334);
    ASSERT_NE(scale, nullptr);
    EXPECT_STREQ(scale->name, "VPD_ScaleIllegalMessage");
    EXPECT_EQ(scale->referenceId, 235);
    EXPECT_EQ(FindMessageByName(nullptr, "VPD_PostCardMessage")->referenceId, 10083);
}

TEST(NameTables, UnknownIdsAndNamesGiveNull) {
    // 0 and 1792 lie just outside the ids 1 to 1791; -1 and 32767 check that an id far off is not
    // used as an index unchecked.
    for (std::int16_t id : {0, -1, 1792, 32767}) {
        EXPECT_EQ(ModelEntryById(nullptr, id), nullptr) << id;
    }
    // Names are compared exactly: other case or one trailing space is already another name, and
    // null or empty text finds nothing.
    for (const char* name :
         {static_cast<const char*>(nullptr), "", "vpd_vdmvovevozir", "VPD_vdmVovEvozir "}) {
        EXPECT_EQ(ModelEntryByName(nullptr, name), nullptr) << NameOf(name);
        EXPECT_EQ(FindSymbolByName(nullptr, name), nullptr) << NameOf(name);
        EXPECT_EQ(FindMessageByName(nullptr, name), nullptr) << NameOf(name);
    }
    EXPECT_EQ(FindSymbolByName(nullptr, "bf_vdmMachineID"), nullptr);
    EXPECT_EQ(FindSymbolByValue(nullptr, FieldId::wdmBuiltInFunc, 9999), nullptr);
    // This field has no symbol for 0, while 65535 on the next line is no field number at all.
    EXPECT_EQ(FindSymbolByValue(nullptr, FieldId::dmDeviceName, 0), nullptr);
    EXPECT_EQ(FindSymbolByValue(nullptr, FieldIdOf(65535), 1), nullptr);
    EXPECT_EQ(FindMessageById(nullptr, 333), nullptr);
    EXPECT_EQ(FindMessageById(nullptr, 376), nullptr);
    EXPECT_EQ(MessageAt(nullptr, -1), nullptr);
    EXPECT_EQ(MessageAt(nullptr, 42), nullptr);
}

// The static tables' indexes answer what a search in table order answers: the first row of a key
// wins (the symbol tables hold keys more than once), the first symbol table before the second,
// and keys beside the present ones (signed entry ids, values one off) find what the search finds.
TEST(NameTables, IndexesAnswerAsASearchInTableOrder) {
    // The reference answer: both tables row by row, the first before the second, comparing the
    // field and the low 16 bits of the value.
    const auto firstSymbol = [](FieldId fieldId, std::uint16_t value) -> const SymbolRow* {
        for (const SymbolTable* table : {GetSymbolTable1(), GetSymbolTable2()}) {
            for (int i = 0; i < table->count; ++i) {
                const SymbolRow& row = table->rows[i];
                if (row.fieldId == fieldId && static_cast<std::uint16_t>(row.value) == value) {
                    return &row;
                }
            }
        }
        return nullptr;
    };
    // Counts rows hidden behind an earlier row with the same key. The check after the loops wants
    // at least one, as otherwise the rule that the first row wins would go untested.
    int repeated = 0;
    for (const SymbolTable* table : {GetSymbolTable1(), GetSymbolTable2()}) {
        for (int i = 0; i < table->count; ++i) {
            const SymbolRow& row = table->rows[i];
            const auto value = static_cast<std::uint16_t>(row.value);
            repeated += firstSymbol(row.fieldId, value) != &row;
            // The neighbours of each value are tried too, as they may be absent or belong to
            // another row. The casts wrap at the ends, so 0 - 1 is probed as 65535.
            for (std::uint16_t probe :
                 {value, static_cast<std::uint16_t>(value - 1), static_cast<std::uint16_t>(value + 1)}) {
                ASSERT_EQ(FindSymbolByValue(nullptr, row.fieldId, probe), firstSymbol(row.fieldId, probe))
                    << NameOf(row.name) << " probe " << probe;
            }
        }
    }
    EXPECT_GT(repeated, 0);

    const ModelEntryTable* entries = GetModelEntryTable();
    const auto firstEntry = [entries](std::int16_t id) -> const ModelEntry* {
        for (int i = 0; i < entries->count; ++i) {
            if (entries->rows[i].entryId == id) {
                return &entries->rows[i];
            }
        }
        return nullptr;
    };
    // Runs from well below 0 to well above 1791, so negative and too large ids are compared with
    // the plain search as well. The two ends of the 16-bit range follow.
    for (int id = -300; id <= 2100; ++id) {
        const auto entryId = static_cast<std::int16_t>(id);
        ASSERT_EQ(ModelEntryById(nullptr, entryId), firstEntry(entryId)) << id;
    }
    for (std::int16_t id : {std::int16_t{-32768}, std::int16_t{32767}}) {
        EXPECT_EQ(ModelEntryById(nullptr, id), firstEntry(id)) << id;
    }
}

// A context's own tables are searched in place of the static ones; a context without them
// falls back to the static tables.
TEST(NameTables, LookupsUseTheContextTables) {
    const ModelEntry entries[] = {{FieldId::dmCopies, 5, "VPD_Own"}};
    // 0x10003 has the low 16 bits 3. A search for 3 therefore matches this row and also OWN_C in
    // the second table, and the first table has to win.
    const SymbolRow first[] = {{FieldId::dmCopies, 5, 0x10003, 1, "OWN_A", 7}};
    const SymbolRow second[] = {{FieldId::dmCopies, 5, 4, 1, "OWN_B", 8},
                                {FieldId::dmCopies, 5, 3, 1, "OWN_C", 9}};
    const MessageEntry messages[] = {{400, 1, "VPD_OwnMessage"}};
    const ModelEntryTable entryTable = {1, entries};
    const SymbolTable table1 = {1, first};
    const SymbolTable table2 = {2, second};
    const MessageTable messageTable = {1, messages};
    SettingsContext context{};
    // The context only points to these tables, which are locals of the test and outlive it.
    context.modelEntries = &entryTable;
    context.symbols1 = &table1;
    context.symbols2 = &table2;
    context.messages = &messageTable;

    EXPECT_EQ(ModelEntryById(&context, 5), &entries[0]);
    // Id 10 exists in the static table, yet the answer is null: a context's table replaces the
    // static one and is not topped up from it.
    EXPECT_EQ(ModelEntryById(&context, 10), nullptr);
    EXPECT_EQ(ModelEntryByName(&context, "VPD_Own"), &entries[0]);
    // Low 16 bits of the symbol value; the first table before the second.
    EXPECT_EQ(FindSymbolByValue(&context, FieldId::dmCopies, 3), &first[0]);
    EXPECT_EQ(FindSymbolByValue(&context, FieldId::dmCopies, 4), &second[0]);
    EXPECT_EQ(FindSymbolByName(&context, "OWN_C"), &second[1]);
    EXPECT_EQ(FindSymbolByName(&context, "BUILT_IN_FUNC_RESET"), nullptr);
    EXPECT_EQ(MessageCount(&context), 1);
    EXPECT_EQ(MessageAt(&context, 0), &messages[0]);
    EXPECT_EQ(MessageAt(&context, 1), nullptr);
    EXPECT_EQ(FindMessageById(&context, 400), &messages[0]);
    EXPECT_EQ(FindMessageByName(&context, "VPD_ScaleIllegalMessage"), nullptr);

    // All table pointers are null here, so each lookup uses the static table.
    SettingsContext bare{};
    EXPECT_STREQ(ModelEntryById(&bare, 10)->name, "VPD_vdmVovEvozir");
    EXPECT_STREQ(FindSymbolByName(&bare, "IDB_CHANGE")->name, "IDB_CHANGE");
    EXPECT_EQ(MessageCount(&bare), 42);

    // A table with rows missing or a negative count is searched as empty.
    const SymbolTable broken = {5, nullptr};
    // The row pointer is valid, so only the negative count can make this table empty.
    const MessageTable negative = {-3, messages};
    context.symbols1 = &broken;
    context.messages = &negative;
    // The first table without rows is skipped and the search still reaches the second one.
    EXPECT_EQ(FindSymbolByValue(&context, FieldId::dmCopies, 4), &second[0]);
    // The count is 0 and not the static 42: a table that is present but unusable does not bring
    // the static one back.
    EXPECT_EQ(MessageCount(&context), 0);
    EXPECT_EQ(FindMessageById(&context, 400), nullptr);
}

} // namespace
