// UI item statements of the model description: OpenUI (with UI types, alternative and Identity
// entries), CloseUI, Default lines and option lines (single options and IDList), and the
// entry and option lists they build.
#include "settings/model/desc_internal.h"
#include "settings/model/statement_handlers.h"

#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"

#include <cstring>
#include <string>

namespace {

// Builds the UI entries of a model description, each with an option list or a single value record.
// OnOpenUI makes an entry and marks it open in the parse context; option and Default lines then
// act on the open item, and OnCloseUI settles the default and clears the mark. The pointer
// entry->options is untyped: UiRecordKindOf, applied to the type word, tells what it points to, so
// reading and freeing must both go by that word. Handlers answer 1 for a line accepted or ignored
// and 0 for one refused; a failed allocation also sets parse->outOfMemory.
const NameValueRow kUiTypes[] = {
#include "tables/ui_types.inc"
};
// The row count is pinned, so adding or dropping a type in the table stops the build until this
// number is changed too.
static_assert(sizeof kUiTypes / sizeof kUiTypes[0] == 11);

// These bits may accompany a type without being part of it. UiTypeOf clears them, so an Identity
// entry is treated like the type it took from its target.
constexpr std::uint16_t kUiFlags = kUiIdentity | kUiTypeUnknown;
// UI type words are at most 15 characters; a longer word reads like a name not in the table.
constexpr std::size_t kMaxUiTypeWord = 15;

// Takes an int so that callers can pass the byte as unsigned char; a plain char above 127 could
// arrive as a negative number.
bool IsSpaceChar(int c) {
    return IsBlankChar(c) || IsLineEndChar(c);
}

// The UI type of the word text[begin, end).
std::uint16_t LookupUiType(const char* text, std::size_t begin, std::size_t end) {
    // One byte longer than the longest word and zeroed: a word of 15 characters fills word[0] to
    // word[14], and word[15] still ends it.
    char word[kMaxUiTypeWord + 1] = {};
    const char* name = nullptr;
    if (end - begin <= kMaxUiTypeWord) {
        std::memcpy(word, text + begin, end - begin);
        name = word;
    }
    return static_cast<std::uint16_t>(LookupNameValue(kUiTypes, name));
}

// ParseUiType: the type word of an OpenUI value; an Identity target's key goes to the alias key.
std::uint16_t ParseUiType(const char* text, UiEntry* entry) {
    // Cleared first because OnOpenUI takes a nonzero alias key as the key of a target entry; only
    // a target found below sets it.
    entry->aliasKey = 0;
    std::size_t i = 0;
    while (text[i] != 0 && text[i] != '|' && !IsSpaceChar(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    std::uint16_t type = LookupUiType(text, 0, i);
    if (text[i] == 0) {
        return type;
    }
    // Form "Identity *Name". Without the asterisk, or with a name the model does not know,
    // aliasKey stays 0 and the type word is Identity alone.
    if (type == kUiIdentity) {
        while (IsBlankChar(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (text[i] != '*') {
            return type;
        }
        std::size_t begin = ++i;
        while (text[i] != 0 && !IsSpaceChar(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        std::string name(text + begin, i - begin);
        if (const ModelEntry* target = ModelEntryByName(nullptr, name.c_str())) {
            entry->aliasKey = target->entryId;
        }
        return type;
    }
    // Two types joined by a bar are combined by OR, with or without blanks around the bar. Only
    // the first bar splits: in A|B|C the second word looked up is "B|C".
    const char* bar = std::strchr(text + i, '|');
    if (!bar) {
        return type;
    }
    i = static_cast<std::size_t>(bar - text) + 1;
    while (IsBlankChar(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    std::size_t begin = i;
    while (text[i] != 0 && !IsSpaceChar(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    return static_cast<std::uint16_t>(type | LookupUiType(text, begin, i));
}

// A new option for an entry of that type word, or null when memory ran out.
UiOption* NewUiOption(std::uint16_t typeWord, const SymbolRow* symbol, char* invocation) {
    // The size follows the type word, so the option must later be freed with the layout of the
    // same word. Zeroed memory leaves the link and lists null, so an option dropped at once can go
    // through FreeUiOption.
    auto* option = static_cast<UiOption*>(AllocZeroed(UiOptionSize(typeWord)));
    if (option) {
        // Only the low 16 bits are kept, so 0x1002A is stored as 0x2A; a search has to mask its
        // value the same way.
        option->value = symbol->value & 0xFFFF;
        option->invocation = invocation;
    }
    return option;
}

// Adds an option to the entry's list; a duplicate value is freed. False when memory ran out.
bool AddOption(DescParseContext* parse, UiEntry* entry, const SymbolRow* symbol, char* invocation) {
    UiOption* option = NewUiOption(entry->typeWord, symbol, invocation);
    if (!option) {
        // AddOption owns the invocation text from the call on. Here no option holds it yet, so it
        // is freed directly; further down FreeUiOption frees it with the option.
        FreeGlobal(invocation);
        parse->outOfMemory = true;
        return false;
    }
    if (!DescAppendOption(parse, &entry->options, option)) {
        // A value the list has already (or no memory left for the index).
        FreeUiOption(option, UiOptionLayoutOf(entry->typeWord));
        // A duplicate counts as success, so an IDList carries on with its next name.
        return !parse->outOfMemory;
    }
    return true;
}

// The entry's Boolean record, created when missing; null when memory ran out.
BooleanValueRecord* BooleanRecordOf(DescParseContext* parse, UiEntry* entry) {
    // The caller must have checked that the entry is Boolean, since the pointer is cast untested.
    // Default and True/False lines may come in either order; the one that finds no record creates
    // it.
    if (!entry->options) {
        entry->options = AllocZeroed(sizeof(BooleanValueRecord));
        if (!entry->options) {
            parse->outOfMemory = true;
        }
    }
    return static_cast<BooleanValueRecord*>(entry->options);
}

// Option line "IDList { A {B "text"} C }": 1 when accepted, 0 when memory ran out or the value is
// not an IDList.
int ReadIdListLine(DescParseContext* parse, UiEntry* entry, TextBuffer* value) {
    // The length serves as the read position of the Value functions, so 0 starts the reading at
    // the first character.
    value->length = 0;
    char terminator = 0;
    char* word = ValueNextWord(value, &terminator);
    if (!word || std::strcmp(word, "IDList") != 0 || terminator == 0) {
        return 0;
    }
    // The word may have ended at the brace itself, as in IDList{A}. Otherwise the brace is
    // searched for, and a line without one is accepted but adds nothing.
    if (terminator != '{' && !ValueSkipPast(value, '{')) {
        return 1;
    }
    // Each round reads one item. With known names, { A {B "x"} C } adds A without text, B with the
    // text x, then C; the fourth round meets the closing brace and returns 1.
    for (;;) {
        char c = ValueSkipSpace(value);
        if (c == 0 || c == '}') {
            return 1;
        }
        bool braced = c == '{';
        if (braced) {
            ++value->length;
        }
        char* name = ValueNextWord(value, &terminator);
        const SymbolRow* symbol = name ? FindSymbolByName(nullptr, name) : nullptr;
        // An unknown name ends the reading without an error: options added in earlier rounds stay,
        // and the rest of the line is ignored.
        if (!symbol) {
            return 1;
        }
        // The character that ended the name is put back because the checks below or the next round
        // must see it: in "A}" the brace is what ends the list.
        ValueUnreadTerminator(value, terminator);
        char* invocation = nullptr;
        if (braced && ValueSkipSpace(value) == '"') {
            bool outOfMemory = false;
            invocation = ValueNextQuoted(value, nullptr, &outOfMemory);
            if (outOfMemory) {
                parse->outOfMemory = true;
                return 0;
            }
        }
        if (!AddOption(parse, entry, symbol, invocation)) {
            return 0;
        }
        if (braced) {
            if (ValueSkipSpace(value) != '}') {
                return 1;
            }
            // Steps over the item's own closing brace; otherwise the next round would take it for
            // the end of the whole list.
            ++value->length;
        } else if (terminator == 0) {
            return 1;
        }
    }
}

// Option line with a qualifier: an option of an option list, or a True/False text of a Boolean.
int ReadOptionLine(DescParseContext* parse, UiEntry* entry, DescStatement* statement) {
    TextBuffer* value = &statement->value;
    value->length = 0;
    // A line without a value is still accepted: an option list gets an option with no text, a
    // Boolean entry just gets its record.
    bool hasValue = value->bytes[0] != 0;
    bool outOfMemory = false;
    switch (UiRecordKindOf(entry->typeWord)) {
    case UiRecordKind::OptionList: {
        const SymbolRow* symbol = FindSymbolByName(nullptr, statement->qualifier1.bytes);
        // An option name without a symbol is skipped and the line counts as accepted, so the
        // description can go on.
        if (!symbol) {
            return 1;
        }
        char* invocation = hasValue ? ValueNextQuoted(value, nullptr, &outOfMemory) : nullptr;
        if (outOfMemory) {
            parse->outOfMemory = true;
            return 0;
        }
        return AddOption(parse, entry, symbol, invocation) ? 1 : 0;
    }
    case UiRecordKind::Boolean: {
        BooleanValueRecord* record = BooleanRecordOf(parse, entry);
        if (!record) {
            return 0;
        }
        if (!hasValue) {
            return 1;
        }
        char* text = ValueNextQuoted(value, nullptr, &outOfMemory);
        if (outOfMemory) {
            parse->outOfMemory = true;
            return 0;
        }
        // The comparison is exact: only "True" selects trueText, and every other qualifier selects
        // falseText.
        char** slot =
            std::strcmp(statement->qualifier1.bytes, "True") == 0 ? &record->trueText : &record->falseText;
        // The record owns its texts, so the earlier one is freed before it is replaced; of
        // repeated lines the last one counts.
        FreeGlobal(*slot);
        *slot = text;
        return 1;
    }
    case UiRecordKind::None:
    case UiRecordKind::Numeric:
    case UiRecordKind::String:
        // A Numeric or String record has no room for texts or options.
        return 0;
    }
    return 0;
}

// The index of the first option with the value (low 16 bits), and the number of options.
int OptionIndexOf(DescParseContext* parse, const UiEntry* entry, std::uint16_t value, int* count) {
    // The count is filled in even when the value is not found, because OnCloseUI needs it to judge
    // a default that matches no option.
    std::uint32_t position = 0;
    bool found = DescFindOption(parse, entry->options, value, &position) != nullptr;
    *count = static_cast<int>(DescOptionCount(parse, entry->options));
    return found ? static_cast<int>(position) : -1;
}

} // namespace

// --- Record kinds and option lists.

std::uint16_t UiTypeOf(std::uint16_t typeWord) {
    return static_cast<std::uint16_t>(typeWord & ~kUiFlags);
}

// Whole types are compared, not single bits. A combination of two types has a record only if its
// combined value equals one of these constants; otherwise the answer is None.
UiRecordKind UiRecordKindOf(std::uint16_t typeWord) {
    switch (UiTypeOf(typeWord)) {
    case kUiPickOne:
    case kUiPickMany:
    case kUiPickPage:
    case kUiPickSlot:
    case kUiFontTbl:
        return UiRecordKind::OptionList;
    case kUiBoolean:
        return UiRecordKind::Boolean;
    case kUiNumeric:
        return UiRecordKind::Numeric;
    case kUiString:
        return UiRecordKind::String;
    default:
        return UiRecordKind::None;
    }
}

// Pick is also the answer for types that have no option list, so the record kind has to be checked
// before the layout means anything.
UiOptionLayout UiOptionLayoutOf(std::uint16_t typeWord) {
    switch (UiTypeOf(typeWord)) {
    case kUiPickPage:
        return UiOptionLayout::Page;
    case kUiPickSlot:
        return UiOptionLayout::Slot;
    case kUiFontTbl:
        return UiOptionLayout::Font;
    default:
        return UiOptionLayout::Pick;
    }
}

// Must stay in step with UiOptionLayoutOf: an option has to be large enough for the list fields
// that FreeUiOption reads for its layout.
std::uint32_t UiOptionSize(std::uint16_t uiType) {
    switch (UiTypeOf(uiType)) {
    case kUiPickPage:
    case kUiPickSlot:
        return kUiOptionPageSize;
    case kUiFontTbl:
        return kUiOptionFontSize;
    case kUiString:
        return 8;
    default:
        return kUiOptionPickSize;
    }
}

// A text field takes exactly the String type. A number or bit field takes any type without the
// String bit, even an empty one, and a field of another type takes none.
bool ItemKindSuitsField(std::uint16_t typeWord, FieldId fieldId) {
    const int idNumber = FieldNumber(fieldId);
    int row = -1;
    // The rows hold the low ids first and the high ids straight after: id 1 is row 0, and
    // kFirstHighFieldId is row kLastLowFieldId. Ids outside both ranges keep row -1.
    if (idNumber >= 1 && idNumber <= kLastLowFieldId) {
        row = idNumber - 1;
    } else if (idNumber >= kFirstHighFieldId && idNumber <= kLastHighFieldId) {
        row = kLastLowFieldId + (idNumber - kFirstHighFieldId);
    }
    const FieldDescriptor* field = row >= 0 ? &GetTemplateFieldRows()[row] : nullptr;
    // The row's own id is compared as well, so a row that holds a different id counts as no field.
    if (!field || field->id != FieldNumber(fieldId)) {
        return true; // no field: nothing is written for the item
    }
    // The type code is the low six bits of the top byte: 0xC5000000 shifts to 0xC5 and is masked
    // to 0x05.
    auto code = static_cast<std::uint32_t>((field->typeWord >> 24) & 0x3F);
    std::uint16_t type = UiTypeOf(typeWord);
    if (IsTextType(code)) {
        return type == kUiString;
    }
    bool number = (code >= kTypeSigned8 && code <= kTypeUnsigned32B) || IsBitType(code);
    return number && (type & kUiString) == 0;
}

// Walks the pointers rather than the options, so an empty list needs no special case. Adding 8 to
// 3, 5 gives 3, 5, 8; adding 5 returns false, and the caller still owns the option.
bool AppendUiOption(void** list, UiOption* option) {
    auto** link = reinterpret_cast<UiOption**>(list);
    while (*link) {
        if ((*link)->value == option->value) {
            return false;
        }
        link = &(*link)->next;
    }
    option->next = nullptr;
    *link = option;
    return true;
}

// The count must be the number of slots in the array. Empty slots are skipped, and each name is
// freed before the entry that holds it.
void FreeFontIdList(FontIdEntry** list, std::int32_t count) {
    if (!list) {
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (list[i]) {
            FreeGlobal(list[i]->name);
            FreeGlobal(list[i]);
        }
    }
    FreeGlobal(list);
}

// The layout must be that of the type word the option was allocated for, since it decides which
// list fields are read and how they are freed.
void FreeUiOption(UiOption* option, UiOptionLayout layout) {
    if (!option) {
        return;
    }
    FreeGlobal(option->invocation);
    switch (layout) {
    case UiOptionLayout::Pick:
        break;
    case UiOptionLayout::Page:
        for (auto* record = static_cast<PageValueRecord*>(option->list1); record;) {
            // The link is read before the record is freed, as it lies inside the record.
            PageValueRecord* next = record->next;
            FreeGlobal(record);
            record = next;
        }
        break;
    case UiOptionLayout::Slot:
        FreeGlobal(option->list1);
        break;
    case UiOptionLayout::Font:
        // Both lists are arrays of widthOrCount names, each owned by the option; the loop
        // condition passes over an array that was never set.
        for (auto* names : {static_cast<char**>(option->list1), static_cast<char**>(option->list2)}) {
            for (std::int32_t i = 0; names && i < option->widthOrCount; ++i) {
                FreeGlobal(names[i]);
            }
            FreeGlobal(names);
        }
        break;
    }
    FreeGlobal(option);
}

// The type word must be the one the options were built under. Alternative and Identity entries
// point to the options of their source entry, so a shared list must be freed once, not once per
// entry.
void FreeUiOptions(void* options, std::uint16_t typeWord) {
    if (!options) {
        return;
    }
    switch (UiRecordKindOf(typeWord)) {
    case UiRecordKind::OptionList: {
        UiOptionLayout layout = UiOptionLayoutOf(typeWord);
        for (auto* option = static_cast<UiOption*>(options); option;) {
            UiOption* next = option->next;
            FreeUiOption(option, layout);
            option = next;
        }
        return;
    }
    case UiRecordKind::Boolean: {
        auto* record = static_cast<BooleanValueRecord*>(options);
        FreeGlobal(record->trueText);
        FreeGlobal(record->falseText);
        FreeGlobal(record);
        return;
    }
    case UiRecordKind::None:
    case UiRecordKind::Numeric:
    case UiRecordKind::String:
        FreeGlobal(options);
        return;
    }
}

// --- Lookups.

UiOption* FindUiOption(std::uint64_t value, UiOption* options) {
    for (UiOption* option = options; option; option = option->next) {
        // Compares all 64 bits, while options read from a description hold 16, so callers must
        // mask the value first.
        if (option->value == value) {
            return option;
        }
    }
    return nullptr;
}

// Option lines use this entry, so those inside an alternative entry extend the list of the item's
// first entry.
UiEntry* OpenFirstEntry(DescParseContext* parse) {
    return parse && parse->openKeyword ? FindUiEntry(parse, parse->openKey) : nullptr;
}

// Default lines and CloseUI use this one, so an alternative entry gets a default of its own.
UiEntry* OpenAliasEntry(DescParseContext* parse) {
    return parse && parse->openKeyword ? FindUiEntryAlias(parse, parse->openKey, parse->openAliasKey)
                                       : nullptr;
}

UiOption* FindOptionByName(DescParseContext* parse, UiEntry* entry, const char* name) {
    // For the other kinds the options pointer is a value record, which must not be walked as a
    // list.
    if (!entry || UiRecordKindOf(entry->typeWord) != UiRecordKind::OptionList) {
        return nullptr;
    }
    const SymbolRow* symbol = FindSymbolByName(nullptr, name);
    return symbol ? DescFindOption(parse, entry->options, symbol->value & 0xFFFF) : nullptr;
}

// --- Statement handlers.

int OnOpenUI(DescParseContext* parse, DescStatement* statement) {
    // A set openKeyword means that an entry is still open, so a nested OpenUI is refused until
    // CloseUI has run.
    if (!parse || !parse->header || !statement || parse->openKeyword) {
        return 0;
    }
    const char* name = statement->qualifier1.bytes;
    const ModelEntry* modelEntry = name[0] == '*' ? ModelEntryByName(nullptr, name + 1) : nullptr;
    if (!modelEntry) {
        return 0;
    }
    if (!DescSyncEntries(parse) || parse->entryCount >= static_cast<std::uint32_t>(kMaxUiEntries)) {
        return 0;
    }
    auto* entry = static_cast<UiEntry*>(AllocZeroed(sizeof(UiEntry)));
    char* keyword = entry ? DescCopyText(name + 1) : nullptr;
    if (!keyword) {
        FreeGlobal(entry);
        parse->outOfMemory = true;
        return 0;
    }
    // Looked up before the new entry is appended, so whatever is found comes from an earlier
    // statement.
    UiEntry* first = FindUiEntry(parse, modelEntry->entryId);
    bool alternative = statement->qualifier2.bytes[0] != 0 && first;
    if (alternative) {
        // An alternative entry: a copy of the first entry of the item, sharing its lists.
        *entry = *first;
        // The copy also took over the first entry's link; it is cleared so that the new entry does
        // not carry the rest of the chain along.
        entry->next = nullptr;
        entry->aliasKey = static_cast<std::int16_t>(ReadSignedDecimal(statement->qualifier2.bytes, nullptr));
    } else {
        entry->key = modelEntry->entryId;
        entry->itemId = FieldNumber(modelEntry->fieldId);
        entry->typeWord = ParseUiType(statement->value.bytes, entry);
        // Only a target opened earlier can be found. Its type is added to the Identity flag, and
        // its options are shared by pointer, not copied.
        UiEntry* target = entry->aliasKey != 0 ? FindUiEntry(parse, entry->aliasKey) : nullptr;
        if (target) {
            entry->typeWord |= target->typeWord;
            entry->defaultValue = target->defaultValue;
            entry->options = target->options;
        }
    }
    // An item whose kind does not suit its field (a list of options on a text field) is not
    // accepted: the engine would write its option numbers into the text, or a text into a number.
    // An alternative entry has its item's kind and field, which were accepted.
    if (!ItemKindSuitsField(entry->typeWord, FieldIdOf(entry->itemId)) || !DescAppendEntry(parse, entry)) {
        // Only the keyword and the entry itself are freed. Any options it points to at this stage
        // belong to the entry they were taken from.
        FreeGlobal(keyword);
        FreeGlobal(entry);
        return 0;
    }
    // An item's entry (not an alternative one) takes the item's slot.
    UiEntry** slot = alternative ? nullptr : HeaderItemSlot(parse->header, entry->itemId);
    if (slot) {
        *slot = entry;
    }
    // The parse context owns the keyword from here on; OnCloseUI frees it.
    parse->openKeyword = keyword;
    parse->openKey = entry->key;
    parse->openAliasKey = entry->aliasKey;
    return 1;
}

int OnCloseUI(DescParseContext* parse, DescStatement* statement) {
    (void)statement;
    if (!parse) {
        return 1;
    }
    UiEntry* entry = OpenAliasEntry(parse);
    if (entry && (entry->typeWord & 1) != 0) {
        // The Default line stored a symbol value, as options could still follow it. Now the list
        // is complete, the value becomes a position: options 7, 9, 12 with default 9 give 1.
        int count = 0;
        int index = OptionIndexOf(parse, entry, static_cast<std::uint16_t>(entry->defaultValue), &count);
        // An entry with an alias key may have copied a default that is already a position. With
        // three options, none of value 1, a default of 1 is kept, while -1 or 3 becomes 0. Without
        // an alias key an unmatched default becomes 0.
        if (index >= 0) {
            entry->defaultValue = static_cast<std::int16_t>(index);
        } else if (entry->aliasKey == 0 || entry->defaultValue < 0 || entry->defaultValue >= count) {
            entry->defaultValue = 0;
        }
    }
    // The state is cleared even when no entry was found, and only after the lookup above, which
    // reads these keys.
    FreeGlobal(parse->openKeyword);
    parse->openKeyword = nullptr;
    parse->openKey = 0;
    parse->openAliasKey = 0;
    parse->keywordCache = 0;
    return 1;
}

int OnDefaultLine(DescParseContext* parse, DescStatement* statement) {
    UiEntry* entry = OpenAliasEntry(parse);
    if (!entry) {
        return 1;
    }
    char* word = statement->value.bytes;
    std::size_t n = 0;
    // The value is cut in place at the first blank or line end, so the lookups below see only its
    // first word.
    while (word[n] != 0 && !IsSpaceChar(static_cast<unsigned char>(word[n]))) {
        ++n;
    }
    word[n] = 0;
    std::uint16_t type = UiTypeOf(entry->typeWord);
    UiRecordKind kind = UiRecordKindOf(entry->typeWord);
    if (type & 1) {
        // An unknown name leaves the default as it was, and the line still counts as accepted.
        if (const SymbolRow* symbol = FindSymbolByName(nullptr, word)) {
            entry->defaultValue = static_cast<std::int16_t>(symbol->value & 0xFFFF);
        }
        return 1;
    }
    if ((type & kUiBoolean) != 0 && kind == UiRecordKind::Boolean) {
        BooleanValueRecord* record = BooleanRecordOf(parse, entry);
        if (!record) {
            return 0;
        }
        record->defaultValue = static_cast<std::uint64_t>(BoolWordValue(word));
        return 1;
    }
    if ((type & kUiString) != 0 && kind == UiRecordKind::String) {
        const SymbolRow* symbol = FindSymbolByName(nullptr, word);
        if (!symbol) {
            return 1;
        }
        // A String entry keeps its default in a record of its own, created by the first Default
        // line with a known name.
        if (!entry->options) {
            entry->options = AllocZeroed(sizeof(StringValueRecord));
            if (!entry->options) {
                parse->outOfMemory = true;
                return 0;
            }
        }
        static_cast<StringValueRecord*>(entry->options)->defaultValue =
            static_cast<std::uint16_t>(symbol->value & 0xFFFF);
        return 1;
    }
    // PickMany and Numeric entries (and combinations without a record) take no Default line.
    return 0;
}

int OnOptionLine(DescParseContext* parse, DescStatement* statement) {
    UiEntry* entry = OpenFirstEntry(parse);
    if (!entry) {
        return 1;
    }
    if (statement->qualifier1.bytes[0] != 0) {
        return ReadOptionLine(parse, entry, statement);
    }
    // A line without a qualifier can only be an IDList, which needs an entry with an option list.
    if (UiRecordKindOf(entry->typeWord) != UiRecordKind::OptionList) {
        return 0;
    }
    return ReadIdListLine(parse, entry, &statement->value);
}
