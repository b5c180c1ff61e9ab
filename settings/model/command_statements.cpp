// The command statements (OptionCommand, CommandString, CommandGroup) and the command language
// of command groups: nested blocks of Command, ElseIf, Else and Type lines.
#include "settings/core/environment.h"
#include "settings/core/name_tables.h"
#include "settings/model/desc_internal.h"
#include "settings/model/rule_internal.h"
#include "settings/model/statement_handlers.h"

#include <cstring>

namespace {

struct CommandEvent {
    const char* word;
    std::int32_t event;
    int slot;
};

const CommandEvent kCommandEvents[] = {
#include "tables/command_events.inc"
};
static_assert(sizeof kCommandEvents / sizeof kCommandEvents[0] == 5);

// Line kinds and Type words of the command language.
constexpr int kLineOther = 0, kLineCommand = 1, kLineType = 2;
constexpr int kTypeGroup = 1, kTypeString = 2, kTypeFont = 4;

struct TypeWord {
    const char* word;
    int type;
};
constexpr TypeWord kTypeWords[] = {
    {"GroupType", kTypeGroup}, {"StringType", kTypeString}, {"FontType", kTypeFont}};

// --- Reading the value at its cursor.

// The character at the cursor, 0 at the end of the text.
char Peek(const TextBuffer* value) {
    return value->length < value->capacity ? value->bytes[value->length] : 0;
}

void SkipBlanks(TextBuffer* value, bool lineEndsToo) {
    for (char c = Peek(value); c != 0; c = Peek(value)) {
        auto u = static_cast<unsigned char>(c);
        if (!IsBlankChar(u) && !(lineEndsToo && IsLineEndChar(u))) {
            return;
        }
        ++value->length;
    }
}

// The next word (ValueNextWord) copied into out, "" at the end; *terminator receives the character
// that ended it. A brace that ended the word is put back, so that blocks keep their braces.
void ReadWord(TextBuffer* value, char* out, std::size_t capacity, char* terminator) {
    char ended = 0;
    const char* word = ValueNextWord(value, &ended);
    std::size_t copied = 0;
    for (; word && word[copied] && copied + 1 < capacity; ++copied) {
        out[copied] = word[copied];
    }
    out[copied] = 0;
    if ((ended == '{' || ended == '}') && value->length > 0) {
        value->bytes[--value->length] = ended;
    }
    *terminator = ended;
}

// Text at the cursor that is the word itself (not the start of a longer word).
bool AtWord(const TextBuffer* value, const char* word) {
    std::size_t length = std::strlen(word);
    if (value->length >= value->capacity || value->capacity - value->length < length) {
        return false;
    }
    const char* at = value->bytes + value->length;
    return std::strncmp(at, word, length) == 0 && !IsKeywordChar(static_cast<unsigned char>(at[length]));
}

// Consumes a ':' after blanks; false (nothing consumed but the blanks) when there is none.
bool TakeColon(TextBuffer* value) {
    SkipBlanks(value, false);
    if (Peek(value) != ':') {
        return false;
    }
    ++value->length;
    return true;
}

// Moves past the '}' that closes the block the cursor is in, nested blocks included, or to the
// end of the text.
void SkipToBlockEnd(TextBuffer* value) {
    int depth = 0;
    for (char c = Peek(value); c != 0; c = Peek(value)) {
        ++value->length;
        if (c == '{') {
            ++depth;
        } else if (c == '}' && depth-- == 0) {
            return;
        }
    }
}

// Moves to the end of the line, stopping before a '}' so that the block's end is kept.
void SkipRestOfLine(TextBuffer* value) {
    for (char c = Peek(value); c != 0 && c != '}' && !IsLineEndChar(static_cast<unsigned char>(c));
         c = Peek(value)) {
        ++value->length;
    }
}

// --- Blocks and elements.

// One command block being read: nesting depth, and whether the statement must be dropped
// (nesting too deep or memory gone).
struct CommandParse {
    DescParseContext* parse;
    TextBuffer* value;
    int depth;
    bool failed;
};

void NoMemory(CommandParse& cp) {
    cp.failed = true;
    if (cp.parse) {
        cp.parse->outOfMemory = true;
    }
}

CommandElement* NewElement(CommandParse& cp, std::uint64_t kind) {
    auto* element = static_cast<CommandElement*>(RuleAlloc(sizeof(CommandElement)));
    if (!element) {
        NoMemory(cp);
        return nullptr;
    }
    element->kind = kind;
    return element;
}

CommandBlock* ParseBlock(CommandParse& cp, bool conditional);

CommandElement* ParseCondition(CommandParse& cp) {
    char word[kRuleTokenBytes];
    char terminator = 0;
    ReadWord(cp.value, word, sizeof word, &terminator);
    auto judge = static_cast<std::uint16_t>(RuleReferenceFor(word, kRefJudge) & 0xFFFFu);
    SkipBlanks(cp.value, true);
    if (Peek(cp.value) != '{') {
        return nullptr; // a Command line without its block leaves nothing
    }
    ++cp.value->length;
    if (cp.depth >= kMaxCommandNesting) {
        cp.failed = true;
        return nullptr;
    }
    ++cp.depth;
    CommandBlock* block = ParseBlock(cp, judge != 0);
    --cp.depth;
    if (!block) {
        return nullptr;
    }
    block->judge = judge;
    CommandElement* element = NewElement(cp, kElementBlock);
    if (!element) {
        FreeCommandBlock(block);
        return nullptr;
    }
    element->payload.block = block;
    return element;
}

CommandElement* ParseGroupType(CommandParse& cp) {
    char name[kRuleTokenBytes];
    char terminator = 0;
    ReadWord(cp.value, name, sizeof name, &terminator);
    const ModelEntry* entry = ModelEntryByName(nullptr, name);
    if (!entry) {
        if (!IsLineEndChar(static_cast<unsigned char>(terminator))) {
            SkipRestOfLine(cp.value);
        }
        return nullptr;
    }
    // The alias key: a signed number after the name on the same line, else 0.
    std::int32_t alias = 0;
    if (IsBlankChar(static_cast<unsigned char>(terminator))) {
        SkipBlanks(cp.value, false);
        std::uint32_t used = 0;
        alias = ReadSignedDecimal(cp.value->bytes + cp.value->length, &used);
        cp.value->length += used;
    }
    CommandElement* element = NewElement(cp, kElementOptionCommand);
    if (element) {
        element->payload.item.key = entry->entryId;
        element->payload.item.aliasKey = static_cast<std::int16_t>(alias);
    }
    return element;
}

CommandElement* ParseType(CommandParse& cp) {
    char word[kRuleTokenBytes];
    char terminator = 0;
    ReadWord(cp.value, word, sizeof word, &terminator);
    int type = 0;
    for (const TypeWord& row : kTypeWords) {
        if (std::strcmp(row.word, word) == 0) {
            type = row.type;
            break;
        }
    }
    switch (type) {
    case kTypeGroup:
        return ParseGroupType(cp);
    case kTypeString: {
        ReadWord(cp.value, word, sizeof word, &terminator);
        std::int32_t number = ParseDecimal(word);
        CommandElement* element = number ? NewElement(cp, kElementCommandString) : nullptr;
        if (element) {
            element->payload.stringNumber = static_cast<std::uint64_t>(static_cast<std::int64_t>(number));
        }
        return element;
    }
    case kTypeFont:
        return NewElement(cp, kElementFontList);
    default:
        // An unknown type gives nothing, and what follows it on its line is passed over.
        if (!IsLineEndChar(static_cast<unsigned char>(terminator))) {
            SkipRestOfLine(cp.value);
        }
        return nullptr;
    }
}

// Reads lines into the list until the '}' that ends it (consumed) or the end of the text. A line
// of an unknown kind ends the list and the rest of its block is passed over.
void ParseLines(CommandParse& cp, CommandElement** list) {
    while (!cp.failed) {
        SkipBlanks(cp.value, true);
        char c = Peek(cp.value);
        if (c == 0) {
            return;
        }
        if (c == '}') {
            ++cp.value->length;
            return;
        }
        int kind = ReadCommandLineKind(cp.value);
        if (kind == kLineOther) {
            SkipToBlockEnd(cp.value);
            return;
        }
        CommandElement* element = kind == kLineCommand ? ParseCondition(cp) : ParseType(cp);
        if (element) {
            *list = element;
            list = &element->next;
        }
    }
}

CommandBlock* ParseBlock(CommandParse& cp, bool conditional) {
    auto* block = static_cast<CommandBlock*>(RuleAlloc(sizeof(CommandBlock)));
    if (!block) {
        NoMemory(cp);
        return nullptr;
    }
    ParseLines(cp, &block->first);
    // A conditional block may go on with one ElseIf (its own block, which may go on in turn) or
    // an Else block as its second list.
    if (!cp.failed && conditional) {
        SkipBlanks(cp.value, true);
        if (AtWord(cp.value, "ElseIf")) {
            std::uint32_t start = cp.value->length;
            cp.value->length += 6;
            if (TakeColon(cp.value)) {
                block->second = ParseCondition(cp);
            } else {
                cp.value->length = start;
            }
        } else if (AtWord(cp.value, "Else")) {
            cp.value->length += 4;
            SkipBlanks(cp.value, true);
            if (Peek(cp.value) == '{') {
                ++cp.value->length;
                ParseLines(cp, &block->second);
            }
        }
    }
    if (cp.failed || (!block->first && !block->second)) {
        FreeCommandBlock(block);
        return nullptr;
    }
    return block;
}

} // namespace

int ReadCommandLineKind(TextBuffer* value) {
    if (!value || !value->bytes) {
        return kLineOther;
    }
    char word[kRuleTokenBytes];
    char terminator = 0;
    ReadWord(value, word, sizeof word, &terminator);
    int kind = std::strcmp(word, "Command") == 0 ? kLineCommand
               : std::strcmp(word, "Type") == 0  ? kLineType
                                                 : kLineOther;
    if (kind == kLineOther || terminator == ':') {
        return kind;
    }
    return IsBlankChar(static_cast<unsigned char>(terminator)) && TakeColon(value) ? kind : kLineOther;
}

CommandBlock* ParseCommandBlock(DescParseContext* parse, TextBuffer* value, bool conditional) {
    if (!value || !value->bytes) {
        return nullptr;
    }
    CommandParse cp{parse, value, 0, false};
    return ParseBlock(cp, conditional);
}

CommandElement* ParseCommandCondition(DescParseContext* parse, TextBuffer* value) {
    if (!value || !value->bytes) {
        return nullptr;
    }
    CommandParse cp{parse, value, 0, false};
    return ParseCondition(cp);
}

CommandElement* ParseCommandType(DescParseContext* parse, TextBuffer* value) {
    if (!value || !value->bytes) {
        return nullptr;
    }
    CommandParse cp{parse, value, 0, false};
    return ParseType(cp);
}

void FreeCommandElements(CommandElement* first) {
    while (first) {
        CommandElement* next = first->next;
        if (first->kind == kElementBlock) {
            FreeCommandBlock(first->payload.block);
        }
        FreeGlobal(first);
        first = next;
    }
}

void FreeCommandBlock(CommandBlock* block) {
    if (!block) {
        return;
    }
    FreeCommandElements(block->first);
    FreeCommandElements(block->second);
    FreeGlobal(block);
}

// --- Statements.

int OnCommandGroup(DescParseContext* parse, DescStatement* statement) {
    if (!parse || !parse->header || !statement || !statement->value.bytes) {
        return 0;
    }
    TextBuffer* value = &statement->value;
    value->length = 0;
    char word[kRuleTokenBytes];
    char terminator = 0;
    ReadWord(value, word, sizeof word, &terminator);
    const CommandEvent* event = nullptr;
    for (const CommandEvent& row : kCommandEvents) {
        if (std::strcmp(row.word, word) == 0) {
            event = &row;
            break;
        }
    }
    if (!event || !ValueSkipPast(value, '{')) {
        return 0;
    }
    CommandParse cp{parse, value, 0, false};
    CommandBlock* block = ParseBlock(cp, false);
    if (cp.failed) {
        return 0;
    }
    CommandBlock*& slot = parse->header->commandGroups[event->slot];
    FreeCommandBlock(slot);
    slot = block;
    return 1;
}

int OnCommandString(DescParseContext* parse, DescStatement* statement) {
    if (!parse || !statement || !statement->value.bytes) {
        return 0;
    }
    // The decoded text may hold NUL bytes: its length comes from the decoder, not from the text.
    TextBuffer* value = &statement->value;
    value->length = 0;
    std::uint32_t used = 0;
    char after = 0;
    std::uint32_t length = DecodeQuoted(value->bytes, &used, &after);
    if (length == 0 || length > value->capacity + 1) {
        return 0;
    }
    value->length = used < value->capacity ? used : value->capacity;
    auto* record = static_cast<CommandStringRecord*>(RuleAlloc(sizeof(CommandStringRecord)));
    char* text = static_cast<char*>(RuleAlloc(length));
    if (!record || !text) {
        FreeGlobal(record);
        FreeGlobal(text);
        parse->outOfMemory = true;
        return 0;
    }
    std::memcpy(text, value->bytes, length - 1);
    record->number = ParseDecimal(BufferText(&statement->qualifier1));
    record->length = static_cast<std::int32_t>(length);
    record->text = text;
    DescAppendRecord(&parse->commandStrings, &parse->lastCommandString, record);
    return 1;
}

int OnOptionCommand(DescParseContext* parse, DescStatement* statement) {
    if (!parse || !statement || !statement->value.bytes) {
        return 0;
    }
    TextBuffer* value = &statement->value;
    value->length = 0;
    if (!ValueSkipPast(value, '{')) {
        return 0;
    }
    UiEntry* entry = FindUiEntryAlias(parse, parse->openKey, parse->openAliasKey);
    if (!entry) {
        return 1; // no open item: no effect
    }
    char after = 0;
    char* prefix = ValueNextQuoted(value, &after);
    char* suffix = after ? ValueNextQuoted(value, &after) : nullptr;
    auto* pair = static_cast<OptionCommandPair*>(RuleAlloc(sizeof(OptionCommandPair)));
    if (!pair) {
        FreeGlobal(prefix);
        FreeGlobal(suffix);
        parse->outOfMemory = true;
        return 0;
    }
    pair->prefix = prefix;
    pair->suffix = suffix;

    // Alternative entries copy their item's option command: the old pair is kept until the parse
    // is freed, and freed then unless an entry still holds it. Without memory to keep it, it is
    // freed now when no entry holds it.
    OptionCommandPair* old = entry->optionCommand;
    entry->optionCommand = pair;
    if (old && !DescRetirePair(parse, old)) {
        bool shared = false;
        for (const UiEntry* other = parse->header ? parse->header->entries : nullptr; other && !shared;
             other = other->next) {
            shared = other->optionCommand == old;
        }
        if (!shared) {
            FreeOptionCommand(old);
        }
    }
    return 1;
}
