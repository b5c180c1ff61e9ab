// Private parts of the model description reader shared by its files: record kinds of UI
// entries, option-list helpers, braced-list scanning, name tables and the freeing of UI records.
#pragma once

#include "settings/model/desc_reader.h"
#include "settings/model/rule_compiler.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>

// The longest text a statement buffer may hold (keyword, qualifier or value). A longer one is
// read to its end without being stored and the statement is a syntax error.
constexpr std::uint32_t kMaxStatementText = 1024 * 1024;
// The most UI entries a parse keeps, and the most page-value records of one paper option; an
// OpenUI or PageValue statement beyond them is not accepted (hostile input would otherwise make
// the list walks quadratic).
constexpr int kMaxUiEntries = 16384;
constexpr int kMaxPageValues = 4096;

// What an entry's options word holds, decided by its UI type without the Identity and
// TypeUnknown flags. Only the eight named types get a list or a record; a combination made
// with "|" of two of them (such as PickOne|Boolean) gets none, so that no statement writes
// into a record that has no room for what it carries.
enum class UiRecordKind { None, OptionList, Boolean, Numeric, String };
// The extra part of the options of an option list: 24-byte options, paper options (width,
// length, page values), tray options (papers) and font-table options (name pairs).
enum class UiOptionLayout { Pick, Page, Slot, Font };

// Whether an item of the type word may bind the field: a field of text only a String item, a
// field of numbers or bits only an item of another kind, a field of raw bytes none. An id that
// names no field binds nothing and suits every item.
bool ItemKindSuitsField(std::uint16_t typeWord, FieldId fieldId);

// The UI type of a type word: the type word without the Identity and TypeUnknown flags.
std::uint16_t UiTypeOf(std::uint16_t typeWord);
UiRecordKind UiRecordKindOf(std::uint16_t typeWord);
// The option layout of a type word with an option list (Pick for any other).
UiOptionLayout UiOptionLayoutOf(std::uint16_t typeWord);

// Appends the option at the end of the list unless an option with its value is there already:
// true when appended, false when the caller keeps (and frees) the option.
bool AppendUiOption(void** list, UiOption* option);

// --- The parse's index (desc_index.cpp).
//
// One open-addressing table of the parse, kept at most half full, that finds in constant time
// what the statements would otherwise walk a list for: the first entry of a key, of a key and
// alias key, and of an item id; an option of a list by its value, with its position; the last
// option of a list with the list's length; the last page-value record of a paper option with
// their number. Lists are known by their first element. Every lookup first takes in what was
// appended to a list beside the index (records that tests put together by hand), so answers are
// always those of a walk from the list's start.
enum class DescIndexKind : std::uint8_t {
    FirstEntry = 1,
    AliasEntry,
    ItemEntry,
    OptionValue,
    OptionTail,
    PageTail
};
struct DescIndexSlot {
    std::uint64_t key;
    std::uint32_t extra;
    DescIndexKind kind; // 0 for a free slot
    std::uint32_t number;
    void* item;
};
// The item under a key, with its number; null when there is none.
void* DescIndexFind(const DescParseContext* parse, DescIndexKind kind, std::uint64_t key, std::uint32_t extra,
                    std::uint32_t* number = nullptr);
// Puts an item under a key (replacing what was there, or only when nothing was: firstWins).
// False when memory ran out (parse->outOfMemory is then set).
bool DescIndexPut(DescParseContext* parse, DescIndexKind kind, std::uint64_t key, std::uint32_t extra,
                  void* item, std::uint32_t number, bool firstWins = false);
void DescIndexFree(DescParseContext* parse);

// Takes the entries appended after the last indexed one into the index (as first of their
// keys where they are); false when memory ran out.
bool DescSyncEntries(DescParseContext* parse);
// Appends a new entry at the end of the entry list and indexes it; false when memory ran out
// (the entry is then not in the list).
bool DescAppendEntry(DescParseContext* parse, UiEntry* entry);
// Appends an option to a list as AppendUiOption does, through the index: true when appended,
// false for a duplicate value or when memory ran out (then parse->outOfMemory is set; the
// caller keeps the option either way).
bool DescAppendOption(DescParseContext* parse, void** list, UiOption* option);
// The option of the list with the value, with its position; and the number of options of a
// list. Null / 0 when there is none (or memory ran out).
UiOption* DescFindOption(DescParseContext* parse, void* list, std::uint64_t value,
                         std::uint32_t* position = nullptr);
std::uint32_t DescOptionCount(DescParseContext* parse, void* list);
// The number of page-value records of a paper option; and appends one unless it has
// kMaxPageValues: true when appended, false when it is full or memory ran out.
std::uint32_t DescPageValueCount(DescParseContext* parse, UiOption* option);
bool DescAppendPageValue(DescParseContext* parse, UiOption* option, PageValueRecord* record);
// The first entry of the item, or null.
UiEntry* FindParsedItemEntry(DescParseContext* parse, std::uint16_t itemId);
// Keeps a replaced option command until the parse is freed; false when memory ran out (the
// pair is then freed at once when no entry holds it).
bool DescRetirePair(DescParseContext* parse, OptionCommandPair* pair);
// Appends a record at the end of a chain whose last record the parse keeps in *last (records
// appended beside it are passed over first).
template <class Record> void DescAppendRecord(Record** head, Record** last, Record* record) {
    Record* tail = *last ? *last : *head;
    record->next = nullptr;
    if (!tail) {
        *head = record;
        *last = record;
        return;
    }
    while (tail->next) {
        tail = tail->next;
    }
    tail->next = record;
    *last = record;
}
// Frees an option list, or a value record, of an entry of that type word. Null is ignored.
void FreeUiOptions(void* options, std::uint16_t typeWord);
void FreeUiOption(UiOption* option, UiOptionLayout layout);
// Frees a font list of count entries (the array and every entry with its name).
void FreeFontIdList(FontIdEntry** list, std::int32_t count);

// A {name, value} table closed by a row without name whose value is that of any other word.
struct NameValueRow {
    const char* name;
    std::int32_t value;
};
// Exact lookup; a word not in the table (or null) gives the closing row's value.
std::int32_t LookupNameValue(const NameValueRow* rows, const char* word);

// The entry a block statement works on: the first entry with the open key (FindUiEntry), or
// the entry with the open key and alias key (FindUiEntryAlias). Null outside a block.
UiEntry* OpenFirstEntry(DescParseContext* parse);
UiEntry* OpenAliasEntry(DescParseContext* parse);
// The option of an entry named by a symbol name, or null (no symbol, no option).
UiOption* FindOptionByName(DescParseContext* parse, UiEntry* entry, const char* name);

// Cursor helpers over a value buffer (the cursor is value->length; the text ends at its NUL).
// Moves past blanks and line ends (or blanks only) and answers the character there.
char ValueSkipSpace(TextBuffer* value);
char ValueSkipBlanks(TextBuffer* value);
// Gives back the terminator of the word just read by ValueNextWord when it is a character that
// carries structure the caller still has to see (a double quote or a brace): the character is
// restored and the cursor steps back onto it. Other terminators stay consumed.
void ValueUnreadTerminator(TextBuffer* value, char terminator);

// Braced lists "IDList { {...} {...} }" of TTFS, DeviceFonts and FontCartridge.
// Checks that the next word is "IDList" and moves past the "{" that opens its list: false when
// the word is something else or no "{" follows.
bool ValueOpenIdList(TextBuffer* value);
// From the cursor, the next braced element: *open receives the index of its "{" and *close that
// of its matching "}" (quoted texts, with their "%" escapes, are passed over); false when the
// list ends (a "}" closing the list, the end of the text, or any other character).
bool ValueNextBracedElement(const TextBuffer* value, std::uint32_t* open, std::uint32_t* close);
// The number of elements ValueNextBracedElement walks from the cursor, leaving the cursor.
std::uint32_t CountBracedElements(const TextBuffer* value);
// The decoded first quoted string between two indices of the value (end excluded), as a new
// 8-bit copy, or null (also with *outOfMemory set when the copy could not be made). *used
// receives the index after the closing quote and *after the character there (0 at end).
char* DecodeQuotedBetween(TextBuffer* value, std::uint32_t begin, std::uint32_t end, std::uint32_t* used,
                          char* after, bool* outOfMemory);

// A new 8-bit copy of a NUL-terminated text, or null.
char* DescCopyText(const char* text);
