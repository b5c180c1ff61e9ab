// Value statements of UI items (NumericValue, StringValue, PageValue, PageMMValue, SlotPaper,
// TTFS), the model's font lists (DeviceFonts, FontCartridge), and the default of an item as
// the parse has it so far.
#include "settings/model/desc_internal.h"
#include "settings/model/statement_handlers.h"

#include "settings/core/environment.h"
#include "settings/core/name_tables.h"

#include <cstring>

namespace {

const NameValueRow kCharacterKinds[] = {
#include "tables/string_char_kinds.inc"
};
static_assert(sizeof kCharacterKinds / sizeof kCharacterKinds[0] == 6);
const NameValueRow kDisplayFlags[] = {
#include "tables/string_display_flags.inc"
};
static_assert(sizeof kDisplayFlags / sizeof kDisplayFlags[0] == 4);

// The statements about one option of the open item need both qualifiers and a value.
bool HasQualifiersAndValue(const DescStatement* statement) {
    return statement->qualifier1.bytes[0] != 0 && statement->qualifier2.bytes[0] != 0 &&
           statement->value.bytes[0] != 0;
}

// The option of the open block's first entry named by the second qualifier, when that entry has
// the layout. *accepted tells whether the statement counts as accepted when no option is given.
UiOption* OptionOfLayout(DescParseContext* parse, DescStatement* statement, UiOptionLayout layout,
                         int* accepted) {
    *accepted = 0;
    if (!HasQualifiersAndValue(statement)) {
        return nullptr;
    }
    UiEntry* entry = OpenFirstEntry(parse);
    if (!entry) {
        *accepted = 1;
        return nullptr;
    }
    if (UiRecordKindOf(entry->typeWord) != UiRecordKind::OptionList ||
        UiOptionLayoutOf(entry->typeWord) != layout) {
        return nullptr;
    }
    *accepted = 1;
    return FindOptionByName(parse, entry, statement->qualifier2.bytes);
}

// The open block's first entry when it has a record of that kind (created zeroed when missing,
// of size bytes). Null when there is no entry (*accepted 1), the kind differs (*accepted 0) or
// memory ran out (*accepted 0, outOfMemory set).
void* RecordOfKind(DescParseContext* parse, UiRecordKind kind, std::uint32_t size, int* accepted) {
    *accepted = 0;
    UiEntry* entry = OpenFirstEntry(parse);
    if (!entry) {
        *accepted = 1;
        return nullptr;
    }
    if (UiRecordKindOf(entry->typeWord) != kind) {
        return nullptr;
    }
    if (!entry->options) {
        entry->options = AllocZeroed(size);
        if (!entry->options) {
            parse->outOfMemory = true;
            return nullptr;
        }
    }
    *accepted = 1;
    return entry->options;
}

// The lead number of NumericValue: an optional sign, then the digits.
std::int32_t LeadNumber(const char* word) {
    return ReadSignedDecimal(word[0] == '+' ? word + 1 : word, nullptr);
}

// The words of a SlotPaper list: runs of characters other than blanks, line ends and "}", from
// *i up to the "}" or the end. Finds the next word: false at the end of the list.
bool NextSlotWord(const char* bytes, std::uint32_t* i, std::uint32_t* end) {
    std::uint32_t k = *i;
    while (IsBlankChar(static_cast<unsigned char>(bytes[k])) ||
           IsLineEndChar(static_cast<unsigned char>(bytes[k]))) {
        ++k;
    }
    if (bytes[k] == 0 || bytes[k] == '}') {
        *i = k;
        return false;
    }
    *i = k;
    while (bytes[k] != 0 && bytes[k] != '}' && !IsBlankChar(static_cast<unsigned char>(bytes[k])) &&
           !IsLineEndChar(static_cast<unsigned char>(bytes[k]))) {
        ++k;
    }
    *end = k;
    return true;
}

// Reads the words of a SlotPaper list into a new array of their symbol values: null when there
// is no word or one is not a symbol name (or memory ran out: *outOfMemory).
std::uint16_t* ReadSlotPapers(char* bytes, std::uint32_t start, std::uint32_t* count, bool* outOfMemory) {
    std::uint32_t n = 0;
    std::uint32_t i = start;
    std::uint32_t end = 0;
    while (NextSlotWord(bytes, &i, &end)) {
        ++n;
        i = end;
    }
    if (n == 0) {
        return nullptr;
    }
    auto* papers =
        static_cast<std::uint16_t*>(AllocZeroed(n * static_cast<std::uint32_t>(sizeof(std::uint16_t))));
    if (!papers) {
        *outOfMemory = true;
        return nullptr;
    }
    std::uint32_t filled = 0;
    i = start;
    while (filled < n && NextSlotWord(bytes, &i, &end)) {
        char kept = bytes[end];
        bytes[end] = 0;
        const SymbolRow* symbol = FindSymbolByName(nullptr, bytes + i);
        bytes[end] = kept;
        if (!symbol) {
            break;
        }
        papers[filled++] = static_cast<std::uint16_t>(symbol->value & 0xFFFF);
        i = end;
    }
    if (filled != n) {
        FreeGlobal(papers);
        return nullptr;
    }
    *count = n;
    return papers;
}

// PageValue's words after the paper option: fills the record, false when it is to be dropped.
bool ReadPageValue(TextBuffer* value, PageValueRecord* record) {
    value->length = 0;
    char terminator = 0;
    char* word = ValueNextWord(value, &terminator);
    if (!word) {
        return false;
    }
    if (const SymbolRow* symbol = FindSymbolByName(nullptr, word)) {
        record->resolution = static_cast<std::int16_t>(symbol->value & 0xFFFF);
    } else {
        std::int32_t resolution = ReadSignedDecimal(word, nullptr);
        if (resolution == 0) {
            return false;
        }
        record->resolution = static_cast<std::int16_t>(resolution);
    }
    ValueUnreadTerminator(value, terminator);
    word = ValueNextWord(value, &terminator);
    const SymbolRow* orientation = word ? FindSymbolByName(nullptr, word) : nullptr;
    if (!orientation) {
        return false;
    }
    record->orientation = static_cast<std::int16_t>(orientation->value & 0xFFFF);
    ValueUnreadTerminator(value, terminator);
    char c = ValueSkipBlanks(value);
    if (c != '"') {
        word = ValueNextWord(value, &terminator);
        const ModelEntry* condition = word ? ModelEntryByName(nullptr, word) : nullptr;
        if (!condition) {
            return false;
        }
        record->conditionKey = condition->entryId;
        ValueUnreadTerminator(value, terminator);
        word = ValueNextWord(value, &terminator);
        if (!word) {
            return false;
        }
        const SymbolRow* symbol = FindSymbolByName(nullptr, word);
        record->conditionValue = static_cast<std::int16_t>(
            symbol ? (symbol->value & 0xFFFF) : static_cast<std::uint32_t>(BoolWordValue(word)));
        ValueUnreadTerminator(value, terminator);
        c = ValueSkipBlanks(value);
    }
    if (c == '"') {
        ++value->length;
        for (std::int32_t& number : record->numbers) {
            char next = 0;
            number = ValueNextNumber(value, &next);
            if (next == 0 || next == '"') {
                break;
            }
        }
    }
    return true;
}

// Frees the name arrays of a font-table option.
void FreeFontPairs(UiOption* option) {
    for (auto* names : {static_cast<char**>(option->list1), static_cast<char**>(option->list2)}) {
        for (std::int32_t i = 0; names && i < option->widthOrCount; ++i) {
            FreeGlobal(names[i]);
        }
        FreeGlobal(names);
    }
    option->list1 = nullptr;
    option->list2 = nullptr;
    option->widthOrCount = 0;
}

// TTFS pairs {"first" "second"} into two arrays of count texts; *stored receives the pairs
// stored. False when memory ran out (nothing is kept).
bool ReadFontPairs(TextBuffer* value, std::uint32_t count, char** first, char** second,
                   std::uint32_t* stored) {
    *stored = 0;
    std::uint32_t open = 0;
    std::uint32_t close = 0;
    while (*stored < count && ValueNextBracedElement(value, &open, &close)) {
        bool outOfMemory = false;
        std::uint32_t used = 0;
        char after = 0;
        char* a = DecodeQuotedBetween(value, open + 1, close, &used, &after, &outOfMemory);
        char* b = a ? DecodeQuotedBetween(value, used, close, &used, &after, &outOfMemory) : nullptr;
        if (outOfMemory || !b) {
            FreeGlobal(a);
            FreeGlobal(b);
            if (outOfMemory) {
                return false;
            }
            break;
        }
        first[*stored] = a;
        second[*stored] = b;
        ++*stored;
        value->length = close + 1;
    }
    return true;
}

// The number after a font name inside its element: blanks and line ends, then a signed decimal.
std::int32_t FontIdAfter(const char* bytes, std::uint32_t i, std::uint32_t close) {
    while (i < close && (IsBlankChar(static_cast<unsigned char>(bytes[i])) ||
                         IsLineEndChar(static_cast<unsigned char>(bytes[i])))) {
        ++i;
    }
    return i < close ? ReadSignedDecimal(bytes + i, nullptr) : 0;
}

// ParseFontIdList: an "IDList" of {"name" id} entries as a new array; null (count 0) when the
// value is not such a list with at least one named entry, or memory ran out (*outOfMemory).
FontIdEntry** ParseFontIdList(TextBuffer* value, std::int32_t* count, bool* outOfMemory) {
    *count = 0;
    value->length = 0;
    if (!ValueOpenIdList(value)) {
        return nullptr;
    }
    std::uint32_t n = CountBracedElements(value);
    if (n == 0) {
        return nullptr;
    }
    auto* list =
        static_cast<FontIdEntry**>(AllocZeroed(n * static_cast<std::uint32_t>(sizeof(FontIdEntry*))));
    if (!list) {
        *outOfMemory = true;
        return nullptr;
    }
    std::uint32_t stored = 0;
    std::uint32_t open = 0;
    std::uint32_t close = 0;
    while (stored < n && ValueNextBracedElement(value, &open, &close)) {
        std::uint32_t used = 0;
        char after = 0;
        char* name = DecodeQuotedBetween(value, open + 1, close, &used, &after, outOfMemory);
        auto* entry = name ? static_cast<FontIdEntry*>(AllocZeroed(sizeof(FontIdEntry))) : nullptr;
        if (!entry) {
            FreeGlobal(name);
            if (name) {
                *outOfMemory = true;
            }
            break;
        }
        entry->name = name;
        entry->id = after != 0 ? FontIdAfter(value->bytes, used, close) : 0;
        list[stored++] = entry;
        value->length = close + 1;
    }
    if (*outOfMemory || stored == 0) {
        FreeFontIdList(list, static_cast<std::int32_t>(stored));
        return nullptr;
    }
    *count = static_cast<std::int32_t>(stored);
    return list;
}

// DeviceFonts and FontCartridge: the header's list and count, replaced.
int SetFontList(DescParseContext* parse, DescStatement* statement, FontIdEntry*** list, std::int32_t* count) {
    if (!parse || !parse->header) {
        return 0;
    }
    bool outOfMemory = false;
    std::int32_t n = 0;
    FontIdEntry** parsed = ParseFontIdList(&statement->value, &n, &outOfMemory);
    if (outOfMemory) {
        parse->outOfMemory = true;
        return 0;
    }
    FreeFontIdList(*list, *count);
    *list = parsed;
    *count = n;
    return 1;
}

} // namespace

int OnNumericValue(DescParseContext* parse, DescStatement* statement) {
    int accepted = 0;
    auto* record = static_cast<NumericValueRecord*>(
        RecordOfKind(parse, UiRecordKind::Numeric, sizeof(NumericValueRecord), &accepted));
    if (!record) {
        return accepted;
    }
    *record = NumericValueRecord{};
    TextBuffer* value = &statement->value;
    value->length = 0;
    if (ValueSkipBlanks(value) == '"') {
        ++value->length;
    } else {
        char terminator = 0;
        char* word = ValueNextWord(value, &terminator);
        if (word) {
            record->lead = static_cast<std::int16_t>(LeadNumber(word));
        }
        if (terminator != '"' && !ValueSkipPast(value, '"')) {
            return 1;
        }
    }
    // Number 1, default, minimum, maximum, numbers 5 to 8, each read while the previous one was
    // followed by something other than the closing quote.
    std::int32_t numbers[8] = {};
    for (std::int32_t& number : numbers) {
        char next = 0;
        number = ValueNextNumber(value, &next);
        if (next == 0 || next == '"') {
            break;
        }
    }
    record->number1 = static_cast<std::int16_t>(numbers[0]);
    record->defaultValue = numbers[1];
    record->minimum = numbers[2];
    record->maximum = numbers[3];
    record->number5 = static_cast<std::int16_t>(numbers[4]);
    record->number6 = static_cast<std::int16_t>(numbers[5]);
    record->number7 = static_cast<std::int16_t>(numbers[6]);
    record->number8 = static_cast<std::int16_t>(numbers[7]);
    return 1;
}

int OnStringValue(DescParseContext* parse, DescStatement* statement) {
    int accepted = 0;
    auto* record = static_cast<StringValueRecord*>(
        RecordOfKind(parse, UiRecordKind::String, sizeof(StringValueRecord), &accepted));
    if (!record) {
        return accepted;
    }
    record->length = 0;
    record->characterKinds = 0;
    record->displayFlags = 0;
    TextBuffer* value = &statement->value;
    value->length = 0;
    char next = 0;
    record->length = static_cast<std::int16_t>(ValueNextNumber(value, &next));
    if (next == 0) {
        return 1;
    }
    char terminator = 0;
    char* word = ValueNextWord(value, &terminator);
    if (!word) {
        return 1;
    }
    record->characterKinds = static_cast<std::int16_t>(LookupNameValue(kCharacterKinds, word));
    if (terminator != '|') {
        if (ValueSkipBlanks(value) != '|') {
            return 1;
        }
        ++value->length;
    }
    word = ValueNextWord(value, &terminator);
    if (word) {
        record->displayFlags = static_cast<std::int16_t>(LookupNameValue(kDisplayFlags, word));
    }
    return 1;
}

int OnPageMMValue(DescParseContext* parse, DescStatement* statement) {
    // The option is named by the second qualifier's first word.
    char* name = statement->qualifier2.bytes;
    for (std::size_t i = 0; name[i] != 0; ++i) {
        if (IsWordDelimiter(static_cast<unsigned char>(name[i]))) {
            name[i] = 0;
            break;
        }
    }
    int accepted = 0;
    UiOption* option = OptionOfLayout(parse, statement, UiOptionLayout::Page, &accepted);
    if (!option) {
        return accepted;
    }
    TextBuffer* value = &statement->value;
    value->length = 0;
    if (!ValueSkipPast(value, '"')) {
        return 1;
    }
    char next = 0;
    option->widthOrCount = ValueNextNumber(value, &next);
    if (next != 0 && next != '"') {
        option->length = ValueNextNumber(value, &next);
    }
    return 1;
}

int OnPageValue(DescParseContext* parse, DescStatement* statement) {
    int accepted = 0;
    UiOption* option = OptionOfLayout(parse, statement, UiOptionLayout::Page, &accepted);
    if (!option) {
        return accepted;
    }
    if (DescPageValueCount(parse, option) >= static_cast<std::uint32_t>(kMaxPageValues)) {
        return 0;
    }
    auto* record = static_cast<PageValueRecord*>(AllocZeroed(sizeof(PageValueRecord)));
    if (!record) {
        parse->outOfMemory = true;
        return 0;
    }
    if (!ReadPageValue(&statement->value, record)) {
        FreeGlobal(record);
        return 1;
    }
    if (!DescAppendPageValue(parse, option, record)) {
        FreeGlobal(record);
        return 0;
    }
    return 1;
}

int OnSlotPaper(DescParseContext* parse, DescStatement* statement) {
    int accepted = 0;
    UiOption* option = OptionOfLayout(parse, statement, UiOptionLayout::Slot, &accepted);
    if (!option) {
        return accepted;
    }
    TextBuffer* value = &statement->value;
    value->length = 0;
    if (!ValueSkipPast(value, '{')) {
        return 1;
    }
    bool outOfMemory = false;
    std::uint32_t count = 0;
    std::uint16_t* papers = ReadSlotPapers(value->bytes, value->length, &count, &outOfMemory);
    if (outOfMemory) {
        parse->outOfMemory = true;
        return 0;
    }
    if (papers) {
        FreeGlobal(option->list1);
        option->list1 = papers;
        option->widthOrCount = static_cast<std::int32_t>(count);
    }
    return 1;
}

int OnTTFS(DescParseContext* parse, DescStatement* statement) {
    int accepted = 0;
    UiOption* option = OptionOfLayout(parse, statement, UiOptionLayout::Font, &accepted);
    if (!option) {
        return accepted;
    }
    TextBuffer* value = &statement->value;
    value->length = 0;
    if (!ValueOpenIdList(value)) {
        return 1;
    }
    std::uint32_t count = CountBracedElements(value);
    char** first = nullptr;
    char** second = nullptr;
    std::uint32_t stored = 0;
    if (count != 0) {
        std::uint32_t bytes = count * static_cast<std::uint32_t>(sizeof(char*));
        first = static_cast<char**>(AllocZeroed(bytes));
        second = first ? static_cast<char**>(AllocZeroed(bytes)) : nullptr;
        if (!second || !ReadFontPairs(value, count, first, second, &stored)) {
            for (std::uint32_t i = 0; second && i < stored; ++i) {
                FreeGlobal(first[i]);
                FreeGlobal(second[i]);
            }
            FreeGlobal(first);
            FreeGlobal(second);
            parse->outOfMemory = true;
            return 0;
        }
    }
    FreeFontPairs(option);
    option->list1 = first;
    option->list2 = second;
    option->widthOrCount = static_cast<std::int32_t>(stored);
    return 1;
}

int OnDeviceFonts(DescParseContext* parse, DescStatement* statement) {
    return parse && parse->header
               ? SetFontList(parse, statement, &parse->header->deviceFonts, &parse->header->deviceFontCount)
               : 0;
}

int OnFontCartridge(DescParseContext* parse, DescStatement* statement) {
    return parse && parse->header ? SetFontList(parse, statement, &parse->header->fontCartridges,
                                                &parse->header->fontCartridgeCount)
                                  : 0;
}

std::int32_t GetParsedItemDefault(DescParseContext* parse, std::uint16_t itemId) {
    if (!parse || !parse->header || itemId == 0) {
        return 0;
    }
    UiEntry* entry = nullptr;
    if (UiEntry** slot = HeaderItemSlot(parse->header, itemId)) {
        entry = *slot;
    } else {
        entry = FindParsedItemEntry(parse, itemId);
    }
    if (!entry || !entry->options) {
        return 0;
    }
    UiRecordKind kind = UiRecordKindOf(entry->typeWord);
    switch (entry->typeWord & 0xFF) {
    case 1: {
        // While the entry's block is open its default is still the option value, not an index.
        if (parse->openKeyword && entry->key == parse->openKey && entry->aliasKey == parse->openAliasKey) {
            return static_cast<std::uint16_t>(entry->defaultValue);
        }
        if (kind != UiRecordKind::OptionList || entry->defaultValue < 0) {
            return 0;
        }
        auto* option = static_cast<const UiOption*>(entry->options);
        for (int i = 0; option && i < entry->defaultValue; ++i) {
            option = option->next;
        }
        return option ? static_cast<std::int32_t>(option->value & 0xFFFF) : 0;
    }
    case kUiBoolean:
        return kind == UiRecordKind::Boolean
                   ? static_cast<std::int32_t>(
                         static_cast<const BooleanValueRecord*>(entry->options)->defaultValue)
                   : 0;
    case kUiNumeric:
        return kind == UiRecordKind::Numeric
                   ? static_cast<const NumericValueRecord*>(entry->options)->defaultValue
                   : 0;
    case kUiString:
        return kind == UiRecordKind::String
                   ? static_cast<const StringValueRecord*>(entry->options)->defaultValue
                   : 0;
    default:
        return 0;
    }
}
