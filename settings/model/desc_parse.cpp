// Parsing a model description: the parse context and its freeing, routing statements through
// the keyword table, whole-file and buffer parses, the file's version, and the reader's own
// statements (FileVersion, UIResDLLName, DuzDepDLLName).
#include "settings/model/desc_internal.h"
#include "settings/model/rule_compiler.h"
#include "settings/model/statement_handlers.h"

#include "platform/wincodepage.h"
#include "settings/core/environment.h"

#include <cstring>

namespace {

using StatementHandler = int (*)(DescParseContext*, DescStatement*);

struct KeywordRow {
    const char* keyword;
    StatementHandler handler;
};

const KeywordRow kKeywords[] = {
#include "tables/desc_keywords.inc"
};
constexpr std::uint32_t kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];
static_assert(kKeywordCount == 23);

constexpr char kDefaultPrefix[] = "Default";
constexpr std::size_t kDefaultPrefixLength = sizeof kDefaultPrefix - 1;
// FileVersion keeps 14 characters; the 15th unit is the terminator.
constexpr std::uint32_t kFileVersionChars = 14;

enum class Route { Accepted, NotAccepted, Unknown };

// The handler's answer as a route.
Route Run(StatementHandler handler, DescParseContext* parse, DescStatement* statement) {
    return handler(parse, statement) == 1 ? Route::Accepted : Route::NotAccepted;
}

// The keyword row of a keyword: the cached row first, then the table in order. The cache
// becomes 1 + the row found, or 0.
const KeywordRow* FindKeywordRow(DescParseContext* parse, const char* keyword) {
    std::uint32_t cached = parse->keywordCache;
    if (cached >= 1 && cached <= kKeywordCount && std::strcmp(kKeywords[cached - 1].keyword, keyword) == 0) {
        return &kKeywords[cached - 1];
    }
    for (std::uint32_t i = 0; i < kKeywordCount; ++i) {
        if (std::strcmp(kKeywords[i].keyword, keyword) == 0) {
            parse->keywordCache = i + 1;
            return &kKeywords[i];
        }
    }
    parse->keywordCache = 0;
    return nullptr;
}

Route RouteStatement(DescParseContext* parse, DescStatement* statement) {
    const char* keyword = statement->keyword.bytes;
    if (parse->openKeyword) {
        if (std::strcmp(keyword, parse->openKeyword) == 0) {
            return Run(OnOptionLine, parse, statement);
        }
        if (std::strncmp(keyword, kDefaultPrefix, kDefaultPrefixLength) == 0 &&
            std::strcmp(keyword + kDefaultPrefixLength, parse->openKeyword) == 0) {
            return Run(OnDefaultLine, parse, statement);
        }
    }
    const KeywordRow* row = FindKeywordRow(parse, keyword);
    return row ? Run(row->handler, parse, statement) : Route::Unknown;
}

void Warn(DescParseContext* parse, int line, const char* keyword, const char* reason) {
    if (parse->warnings) {
        parse->warnings->push_back(DescWarning{line, keyword ? keyword : "", reason});
    }
}

// The raw text converted with the ANSI code page into at most 14 units and a terminator.
void ReadFileVersionValue(const char* text, WCHAR* out) {
    WCHAR units[kFileVersionChars + 1] = {};
    ULONG written = 0;
    RtlMultiByteToUnicodeN(units, kFileVersionChars * sizeof(WCHAR), &written, text,
                           static_cast<ULONG>(std::strlen(text)));
    units[written / sizeof(WCHAR)] = 0;
    std::memcpy(out, units, sizeof units);
}

// --- Freeing.

// Whether an entry before this one holds the same options or option command (shared by an
// alternative or an Identity entry): the shared list is then freed with that earlier entry.
bool OptionsHeldEarlier(const UiEntry* first, const UiEntry* entry) {
    for (const UiEntry* e = first; e != entry; e = e->next) {
        if (e->options == entry->options) {
            return true;
        }
    }
    return false;
}

bool CommandHeldEarlier(const UiEntry* first, const UiEntry* entry) {
    for (const UiEntry* e = first; e != entry; e = e->next) {
        if (e->optionCommand == entry->optionCommand) {
            return true;
        }
    }
    return false;
}

// The blocks already freed while a parse is freed: an open-addressing set of addresses, so that a
// block that several entries share is freed once however many entries there are.
class FreedSet {
  public:
    explicit FreedSet(std::uint32_t expected) {
        std::uint32_t capacity = 16;
        while (capacity < 2 * expected && capacity < (1u << 28)) {
            capacity *= 2;
        }
        slots_ = static_cast<const void**>(AllocZeroed(capacity * static_cast<std::uint32_t>(sizeof(void*))));
        mask_ = slots_ ? capacity - 1 : 0;
    }
    ~FreedSet() { FreeGlobal(slots_); }
    FreedSet(const FreedSet&) = delete;
    FreedSet& operator=(const FreedSet&) = delete;

    bool Ready() const { return slots_ != nullptr; }
    // Adds the address: true when it was not there yet.
    bool Add(const void* p) {
        auto h = static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(p) >> 3) * 0x9E3779B1u);
        for (std::uint32_t i = h & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == p) {
                return false;
            }
            if (!slots_[i]) {
                slots_[i] = p;
                return true;
            }
        }
    }

  private:
    const void** slots_ = nullptr;
    std::uint32_t mask_ = 0;
};

// Frees the entry list, each shared option list, value record and option command once (with
// the first entry that holds it), and the option commands that statements replaced unless an
// entry holds them. Without memory for the set of freed blocks the list is searched instead.
void FreeEntries(UiEntry* first, OptionCommandPair* const* retired, std::uint32_t retiredCount) {
    std::uint32_t count = 0;
    for (const UiEntry* entry = first; entry; entry = entry->next) {
        ++count;
    }
    FreedSet freed(2 * count + retiredCount);
    for (UiEntry* entry = first; entry; entry = entry->next) {
        if (entry->options &&
            (freed.Ready() ? freed.Add(entry->options) : !OptionsHeldEarlier(first, entry))) {
            FreeUiOptions(entry->options, entry->typeWord);
        }
        if (entry->optionCommand &&
            (freed.Ready() ? freed.Add(entry->optionCommand) : !CommandHeldEarlier(first, entry))) {
            FreeOptionCommand(entry->optionCommand);
        }
    }
    for (std::uint32_t i = 0; i < retiredCount; ++i) {
        OptionCommandPair* pair = retired[i];
        bool held = false;
        if (freed.Ready()) {
            held = !freed.Add(pair);
        } else {
            for (std::uint32_t j = 0; j < i && !held; ++j) {
                held = retired[j] == pair;
            }
            for (const UiEntry* entry = first; entry && !held; entry = entry->next) {
                held = entry->optionCommand == pair;
            }
        }
        if (!held) {
            FreeOptionCommand(pair);
        }
    }
    for (UiEntry* entry = first; entry;) {
        UiEntry* next = entry->next;
        FreeGlobal(entry);
        entry = next;
    }
}

void FreeHeader(ModelDescHeader* header, const DescParseContext* parse) {
    if (!header) {
        return;
    }
    FreeEntries(header->entries, parse->retiredPairs, parse->retiredCount);
    FreeGlobal(header->uiResDllName);
    FreeGlobal(header->duzDepDllName);
    for (CommandBlock* group : header->commandGroups) {
        FreeCommandBlock(group);
    }
    FreeFontIdList(header->deviceFonts, header->deviceFontCount);
    FreeFontIdList(header->fontCartridges, header->fontCartridgeCount);
    if (header->exclusives != parse->exclusives) {
        FreeExclusiveRecords(header->exclusives);
    }
    FreeGlobal(header);
}

// Reads and routes every statement of the source (closed here); null unless the text ended
// cleanly with memory to spare.
DescParseContext* ParseSource(DescByteSource* source, const DescParseOptions* options) {
    DescStatement* statement = source ? DescNewStatement() : nullptr;
    DescParseContext* parse = statement ? DescNewParse() : nullptr;
    if (!parse) {
        DescFreeStatement(statement);
        DescCloseSource(source);
        return nullptr;
    }
    parse->warnings = options ? options->warnings : nullptr;
    RuleNamesReset();
    int result = kDescOk;
    do {
        result = ReadStatement(statement, source);
        if (result == kDescOk) {
            DescDispatchStatement(parse, statement);
        } else if (result == kDescSyntax) {
            Warn(parse, statement->line, statement->keyword.bytes, "syntax error");
        }
        if (parse->outOfMemory || parse->tooLarge) {
            result = kDescNoMemory;
        }
    } while (result == kDescOk || result == kDescSyntax);
    RuleNamesFree();
    // A read that failed part way leaves a text that is not the file's.
    if (source->failed || (options && options->facts && !DescSourceFacts(source, options->facts))) {
        result = kDescSyntax;
    }
    DescCloseSource(source);
    DescFreeStatement(statement);
    parse->warnings = nullptr;
    if (result != kDescEnd) {
        DescFreeParse(parse);
        return nullptr;
    }
    return parse;
}

} // namespace

UiEntry** HeaderItemSlot(ModelDescHeader* header, std::uint32_t itemId) {
    if (!header) {
        return nullptr;
    }
    if (itemId >= 1 && itemId <= kLowItemSlots) {
        return &header->lowItems[itemId - 1];
    }
    if (itemId >= 10001 && itemId < 10001 + kHighItemSlots) {
        return &header->highItems[itemId - 10001];
    }
    if (itemId >= 697 && itemId < 697 + kWorkItemSlots) {
        return &header->workItems[itemId - 697];
    }
    return nullptr;
}

DescParseContext* DescNewParse() {
    auto* parse = static_cast<DescParseContext*>(AllocZeroed(sizeof(DescParseContext)));
    if (!parse) {
        return nullptr;
    }
    parse->header = static_cast<ModelDescHeader*>(AllocZeroed(sizeof(ModelDescHeader)));
    if (!parse->header) {
        FreeGlobal(parse);
        return nullptr;
    }
    return parse;
}

void DescFreeParse(DescParseContext* parse) {
    if (!parse) {
        return;
    }
    FreeHeader(parse->header, parse);
    FreeGlobal(parse->retiredPairs);
    DescIndexFree(parse);
    FreeGlobal(parse->openKeyword);
    FreeCommandStrings(parse->commandStrings);
    FreeJudgeRecords(parse->judges);
    FreeGlobal(parse->judgeSlots);
    FreeRuleLists(parse->itemLists);
    FreeRuleLists(parse->actionLists);
    FreeRuleLists(parse->transactLists);
    FreeRuleLists(parse->alertActionLists);
    FreeRuleLists(parse->alertLists);
    FreeExclusiveRecords(parse->exclusives);
    FreeGlobal(parse);
}

int DescDispatchStatement(DescParseContext* parse, DescStatement* statement) {
    if (!parse || !statement || !statement->keyword.bytes) {
        return kDescSyntax;
    }
    bool blockOpen = parse->openKeyword != nullptr;
    switch (RouteStatement(parse, statement)) {
    case Route::Accepted:
        return kDescOk;
    case Route::NotAccepted:
        Warn(parse, statement->line, statement->keyword.bytes, "not accepted");
        return kDescSyntax;
    case Route::Unknown:
        if (!blockOpen) {
            Warn(parse, statement->line, statement->keyword.bytes, "unknown keyword");
        }
        return kDescSyntax;
    }
    return kDescSyntax;
}

DescParseContext* DescParseFile(LPCWSTR path, const DescParseOptions* options) {
    return ParseSource(DescOpenSource(path, options && options->facts), options);
}

DescParseContext* DescParseBuffer(const void* bytes, std::size_t size, const DescParseOptions* options) {
    // A buffer has no file facts.
    DescParseOptions bufferOptions{options ? options->warnings : nullptr, nullptr};
    return ParseSource(DescOpenBuffer(bytes, size), &bufferOptions);
}

int DescReadFileVersion(LPCWSTR path, WCHAR* buffer) {
    if (!buffer) {
        return 1;
    }
    DescByteSource* source = DescOpenSource(path);
    DescStatement* statement = source ? DescNewStatement() : nullptr;
    if (statement) {
        int result = kDescOk;
        while ((result = ReadStatement(statement, source)) == kDescOk || result == kDescSyntax) {
            if (result == kDescOk && std::strcmp(statement->keyword.bytes, "FileVersion") == 0) {
                ReadFileVersionValue(statement->value.bytes, buffer);
                break;
            }
        }
    }
    DescFreeStatement(statement);
    DescCloseSource(source);
    return 1;
}

// --- The reader's own statements.

int OnFileVersion(DescParseContext* parse, DescStatement* statement) {
    if (!parse || !parse->header) {
        return 0;
    }
    std::memset(parse->header->fileVersion, 0, sizeof parse->header->fileVersion);
    ReadFileVersionValue(statement->value.bytes, parse->header->fileVersion);
    if (!parse->fileVersionSeen) {
        std::memcpy(parse->firstFileVersion, parse->header->fileVersion, sizeof parse->firstFileVersion);
        parse->fileVersionSeen = true;
    }
    return 1;
}

namespace {

// UIResDLLName and DuzDepDLLName: the first quoted string as UTF-16 into the header slot.
int SetLibraryName(DescParseContext* parse, DescStatement* statement, WCHAR** slot) {
    statement->value.length = 0;
    bool outOfMemory = false;
    WCHAR* name = ValueNextQuotedWide(&statement->value, nullptr, &outOfMemory);
    if (outOfMemory) {
        parse->outOfMemory = true;
        return 0;
    }
    FreeGlobal(*slot);
    *slot = name;
    return 1;
}

} // namespace

int OnUIResDLLName(DescParseContext* parse, DescStatement* statement) {
    return parse && parse->header ? SetLibraryName(parse, statement, &parse->header->uiResDllName) : 0;
}

int OnDuzDepDLLName(DescParseContext* parse, DescStatement* statement) {
    return parse && parse->header ? SetLibraryName(parse, statement, &parse->header->duzDepDllName) : 0;
}
