// Flattening a parsed model description into the compiled model block: the room of each
// section, the rule, UI and string sections with their references as offsets, and the stamp.
#include "settings/model/desc_internal.h"
#include "settings/model/image_internal.h"
#include "settings/model/rule_compiler.h"

#include "settings/core/environment.h"

#include <algorithm>
#include <cstring>

// The parse's total of Judge cells refuses only descriptions whose programs no block could hold.
static_assert(std::uint64_t{kMaxJudgeCellsTotal} * sizeof(JudgeCell) >= kMaxModelImageSize);

namespace {

// --- Room rules: every piece starts on an 8-byte boundary and takes a multiple of 8 bytes.

constexpr std::uint64_t Room8(std::uint64_t bytes) {
    return (bytes + 7) & ~std::uint64_t{7};
}

std::uint64_t TextRoom(const char* text) {
    return text ? Room8(std::strlen(text) + 1) : 0;
}

std::size_t WideLength(const WCHAR* text) {
    std::size_t n = 0;
    while (text[n]) {
        ++n;
    }
    return n;
}

std::uint64_t WideRoom(const WCHAR* text) {
    return text ? Room8(2 * (WideLength(text) + 1)) : 0;
}

constexpr std::uint32_t kPairSize = sizeof(OptionCommandPair);
constexpr std::uint32_t kBlockSize = sizeof(CommandBlock);
constexpr std::uint32_t kFontEntrySize = sizeof(FontIdEntry);

// The rule lists by kind, in the order they are written; tagged references go from later kinds
// to earlier ones only (a Transact names Action lists, an AlertAction Transact lists, an Alert
// AlertAction lists), so one pass resolves them.
constexpr int kListItem = 0, kListAction = 1, kListTransact = 2, kListAlertAction = 3, kListAlert = 4;
constexpr std::uint32_t kRuleRecordSizes[kRuleListKinds] = {sizeof(ItemRecord), sizeof(ActionRecord),
                                                            sizeof(TransactRecord), sizeof(AlertActionRecord),
                                                            sizeof(AlertRecord)};

const RuleList* ListsOf(const DescParseContext* parse, int kind) {
    const RuleList* const heads[kRuleListKinds] = {parse->itemLists, parse->actionLists, parse->transactLists,
                                                   parse->alertActionLists, parse->alertLists};
    return heads[kind];
}

// No Judge and no rule list: the rule section stays empty, Exclusive records included.
bool RuleSectionEmpty(const DescParseContext* parse) {
    if (parse->judges) {
        return false;
    }
    for (int kind = 0; kind < kRuleListKinds; ++kind) {
        if (ListsOf(parse, kind)) {
            return false;
        }
    }
    return true;
}

// A Judge is written when its program is well formed and its byte length is the program's.
bool JudgeWritten(const JudgeRecord* judge) {
    std::uint32_t bytes = judge->byteLength;
    if (!judge->program || bytes < sizeof(JudgeCell) || bytes % sizeof(JudgeCell) != 0 ||
        bytes / sizeof(JudgeCell) > kMaxRuleCells) {
        return false;
    }
    std::uint32_t cells = bytes / sizeof(JudgeCell);
    return RuleProgramBytes(judge->program, cells) == bytes &&
           ValidateRuleProgram(judge->program, cells) == 1;
}

// Whether an entry is an alias entry (an alternative or an Identity entry): it owns no options.
bool IsAlias(const UiEntry* entry) {
    return entry->aliasKey != 0;
}

// The key under which an alias entry finds the options of the entry it stands for.
std::int16_t AliasLookupKey(const UiEntry* entry) {
    return (entry->typeWord & kUiIdentity) != 0 ? entry->aliasKey : entry->key;
}

// The shape of an entry's option block: an alias entry takes the block of a non-alias entry
// only when both read it alike.
int BlockShape(std::uint16_t typeWord) {
    UiRecordKind kind = UiRecordKindOf(typeWord);
    int shape = static_cast<int>(kind) * 8;
    return kind == UiRecordKind::OptionList ? shape + static_cast<int>(UiOptionLayoutOf(typeWord)) : shape;
}

// --- Room of the sections.

std::uint64_t OptionRoom(const UiOption* option, UiOptionLayout layout) {
    // A Pick option has 24 bytes: only the larger layouts hold a count.
    std::uint64_t room = TextRoom(option->invocation);
    std::int32_t count = layout == UiOptionLayout::Pick ? 0 : option->widthOrCount;
    switch (layout) {
    case UiOptionLayout::Pick:
        return room + kUiOptionPickSize;
    case UiOptionLayout::Page:
        for (auto* page = static_cast<const PageValueRecord*>(option->list1); page; page = page->next) {
            room += sizeof(PageValueRecord);
        }
        return room + kUiOptionPageSize;
    case UiOptionLayout::Slot:
        if (option->list1 && count > 0) {
            room += Room8(2 * static_cast<std::uint64_t>(count));
        }
        return room + kUiOptionPageSize;
    case UiOptionLayout::Font:
        if (count > 0) {
            for (auto* names :
                 {static_cast<char* const*>(option->list1), static_cast<char* const*>(option->list2)}) {
                if (names) {
                    for (std::int32_t i = 0; i < count; ++i) {
                        room += TextRoom(names[i]);
                    }
                    room += 8 * static_cast<std::uint64_t>(count);
                }
            }
        }
        return room + kUiOptionFontSize;
    }
    return room;
}

std::uint64_t OptionBlockRoom(const UiEntry* entry) {
    if (!entry->options) {
        return 0;
    }
    switch (UiRecordKindOf(entry->typeWord)) {
    case UiRecordKind::None:
        return 0;
    case UiRecordKind::OptionList: {
        UiOptionLayout layout = UiOptionLayoutOf(entry->typeWord);
        std::uint64_t room = 0;
        for (auto* option = static_cast<const UiOption*>(entry->options); option; option = option->next) {
            room += OptionRoom(option, layout);
        }
        return room;
    }
    case UiRecordKind::Boolean: {
        auto* record = static_cast<const BooleanValueRecord*>(entry->options);
        return TextRoom(record->trueText) + TextRoom(record->falseText) + sizeof(BooleanValueRecord);
    }
    case UiRecordKind::Numeric:
        return sizeof(NumericValueRecord);
    case UiRecordKind::String:
        return sizeof(StringValueRecord);
    }
    return 0;
}

std::uint32_t ElementSize(std::uint64_t kind) {
    switch (kind) {
    case kElementOptionCommand:
    case kElementBlock:
        return 24;
    case kElementCommandString:
        return 32;
    case kElementFontList:
        return 16;
    default:
        return 0; // an element of another kind is not written
    }
}

std::uint64_t BlockRoom(const CommandBlock* block, int depth);

std::uint64_t ElementsRoom(const CommandElement* element, int depth) {
    std::uint64_t room = 0;
    for (; element; element = element->next) {
        room += ElementSize(element->kind);
        if (element->kind == kElementBlock && element->payload.block) {
            room += BlockRoom(element->payload.block, depth + 1);
        }
    }
    return room;
}

std::uint64_t BlockRoom(const CommandBlock* block, int depth) {
    if (!block || depth > kMaxImageBlockDepth) {
        return 0;
    }
    return kBlockSize + ElementsRoom(block->first, depth) + ElementsRoom(block->second, depth);
}

std::uint64_t FontListRoom(FontIdEntry* const* list, std::int32_t count) {
    if (!list || count <= 0) {
        return 0;
    }
    std::uint64_t room = 8 * static_cast<std::uint64_t>(count);
    for (std::int32_t i = 0; i < count && list[i]; ++i) {
        room += TextRoom(list[i]->name) + kFontEntrySize;
    }
    return room;
}

// --- Writing.

std::uint64_t Tagged(std::uint32_t offset) {
    return offset ? (static_cast<std::uint64_t>(offset) << 4) | 1 : 0;
}

// Copies bytes into the body; refused (state failed) when they would reach the stamp.
bool Put(DescFlattenState* state, std::uint32_t offset, const void* bytes, std::uint64_t size) {
    if (state->failed || offset < kModelHeaderSize || offset > state->bodyEnd ||
        size > state->bodyEnd - offset) {
        state->failed = true;
        return false;
    }
    if (size) {
        std::memcpy(state->bytes + offset, bytes, size);
    }
    return true;
}

// Sets the 8-byte word at a byte position of the block (header or body).
void SetWord(DescFlattenState* state, std::uint32_t at, std::uint64_t value) {
    if (at % 8 != 0 || at >= state->bodyEnd) {
        state->failed = true;
        return;
    }
    std::memcpy(state->bytes + at, &value, sizeof value);
}

std::uint64_t GetWord(const DescFlattenState* state, std::uint32_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, state->bytes + at, sizeof value);
    return value;
}

// Sets a word of a record copy being prepared (a pointer field gets an offset).
void SetField(void* field, std::uint64_t value) {
    std::memcpy(field, &value, sizeof value);
}

// Writes a piece at *offset with its room and moves past it: its offset, or 0 when refused.
std::uint32_t Append(DescFlattenState* state, std::uint32_t* offset, const void* bytes, std::uint64_t size,
                     std::uint64_t room) {
    std::uint32_t at = *offset;
    if (room > state->bodyEnd || !Put(state, at, bytes, size) || room > state->bodyEnd - at) {
        state->failed = true;
        return 0;
    }
    *offset = at + static_cast<std::uint32_t>(room);
    return at;
}

std::uint32_t AppendText(DescFlattenState* state, std::uint32_t* offset, const char* text) {
    return text ? Append(state, offset, text, std::strlen(text) + 1, TextRoom(text)) : 0;
}

std::uint32_t AppendWide(DescFlattenState* state, std::uint32_t* offset, const WCHAR* text) {
    return text ? Append(state, offset, text, 2 * (WideLength(text) + 1), WideRoom(text)) : 0;
}

// The elements of a list chained through their first word, in list order, in a new array
// (FreeGlobal) of *count pointers; null for an empty list, and with state failed when the array
// cannot be allocated.
void** ListArray(DescFlattenState* state, const void* first, std::uint32_t* count,
                 bool (*keep)(const void*)) {
    std::uint32_t n = 0;
    for (auto* link = static_cast<const RuleRecordLink*>(first); link; link = link->next) {
        if (!keep || keep(link)) {
            ++n;
        }
    }
    *count = n;
    if (n == 0) {
        return nullptr;
    }
    auto** items = static_cast<void**>(AllocZeroed(n * static_cast<std::uint32_t>(sizeof(void*))));
    if (!items) {
        state->failed = true;
        *count = 0;
        return nullptr;
    }
    std::uint32_t i = 0;
    for (auto* link = static_cast<const RuleRecordLink*>(first); link; link = link->next) {
        if (!keep || keep(link)) {
            items[i++] = const_cast<RuleRecordLink*>(link);
        }
    }
    return items;
}

// --- Lookups by id.

DescIdOffset* NewLookup(DescFlattenState* state, std::uint32_t count) {
    if (count == 0) {
        return nullptr;
    }
    auto* rows =
        static_cast<DescIdOffset*>(AllocZeroed(count * static_cast<std::uint32_t>(sizeof(DescIdOffset))));
    if (!rows) {
        state->failed = true;
    }
    return rows;
}

void SortLookup(DescIdOffset* rows, std::uint32_t count) {
    if (rows) {
        std::sort(rows, rows + count, [](const DescIdOffset& a, const DescIdOffset& b) {
            return a.key != b.key ? a.key < b.key : a.order < b.order;
        });
    }
}

// The first row of the key in list order, or null.
const DescIdOffset* FindLookup(const DescIdOffset* rows, std::uint32_t count, std::int32_t key) {
    if (!rows) {
        return nullptr;
    }
    const DescIdOffset* row = std::lower_bound(
        rows, rows + count, key, [](const DescIdOffset& r, std::int32_t k) { return r.key < k; });
    return row != rows + count && row->key == key ? row : nullptr;
}

// The tagged reference of an id (low 16 bits of a reference word); 0 for id 0 and for an id that
// nothing bears.
std::uint64_t ResolveId(const DescIdOffset* rows, std::uint32_t count, std::uint64_t reference) {
    auto id = static_cast<std::int32_t>(reference & 0xFFFF);
    const DescIdOffset* row = id ? FindLookup(rows, count, id) : nullptr;
    return row ? Tagged(row->offset) : 0;
}

std::int32_t IdOf(std::int32_t number) {
    return number & 0xFFFF;
}

// --- The rule section.

void WriteJudges(DescFlattenState* state, std::uint32_t* offset, const DescParseContext* parse) {
    std::uint32_t count = 0;
    for (const JudgeRecord* judge = parse->judges; judge; judge = judge->next) {
        ++count;
    }
    state->judges = NewLookup(state, count);
    if (!state->judges) {
        return;
    }
    std::uint32_t i = 0;
    for (const JudgeRecord* judge = parse->judges; judge; judge = judge->next, ++i) {
        DescIdOffset& row = state->judges[i];
        row.key = IdOf(judge->number);
        row.order = i;
        if (JudgeWritten(judge)) {
            row.offset = Append(state, offset, judge->program, judge->byteLength, Room8(judge->byteLength));
        }
    }
    state->judgeCount = count;
    SortLookup(state->judges, count);
}

// The words of a rule record that become tagged references, and the lookup each names.
struct RuleReference {
    std::uint32_t at;
    int target; // a list kind, or -1 for a Judge program
};

void ResolveRecord(const DescFlattenState* state, BYTE* record, const RuleReference* refs, int count) {
    for (int i = 0; i < count; ++i) {
        std::uint64_t value = 0;
        std::memcpy(&value, record + refs[i].at, sizeof value);
        value = refs[i].target < 0
                    ? ResolveId(state->judges, state->judgeCount, value)
                    : ResolveId(state->lists[refs[i].target], state->listCounts[refs[i].target], value);
        std::memcpy(record + refs[i].at, &value, sizeof value);
    }
}

void RuleReferencesOf(int kind, const RuleReference** refs, int* count) {
    static constexpr RuleReference kItem[] = {{8, -1}, {16, -1}, {24, -1}};
    static constexpr RuleReference kTransact[] = {{8, -1}, {16, kListAction}};
    static constexpr RuleReference kAlertAction[] = {{16, kListTransact}};
    static constexpr RuleReference kAlert[] = {{8, -1}, {24, kListAlertAction}};
    switch (kind) {
    case kListItem:
        *refs = kItem;
        *count = 3;
        return;
    case kListTransact:
        *refs = kTransact;
        *count = 2;
        return;
    case kListAlertAction:
        *refs = kAlertAction;
        *count = 1;
        return;
    case kListAlert:
        *refs = kAlert;
        *count = 2;
        return;
    default:
        *refs = nullptr;
        *count = 0;
        return;
    }
}

void WriteRuleLists(DescFlattenState* state, std::uint32_t* offset, const DescParseContext* parse, int kind) {
    std::uint32_t count = 0;
    for (const RuleList* list = ListsOf(parse, kind); list; list = list->next) {
        ++count;
    }
    state->lists[kind] = NewLookup(state, count);
    if (!state->lists[kind]) {
        return;
    }
    const RuleReference* refs = nullptr;
    int refCount = 0;
    RuleReferencesOf(kind, &refs, &refCount);
    std::uint32_t size = kRuleRecordSizes[kind];
    std::uint32_t i = 0;
    for (const RuleList* list = ListsOf(parse, kind); list; list = list->next, ++i) {
        DescIdOffset& row = state->lists[kind][i];
        row.key = IdOf(list->number);
        row.order = i;
        row.offset = list->first ? *offset : 0;
        // The records of a list lie back to back; each links to the one after it.
        for (const RuleRecordLink* record = list->first; record; record = record->next) {
            BYTE copy[sizeof(ItemRecord)] = {};
            std::memcpy(copy, record, size);
            SetField(copy, record->next ? Tagged(*offset + size) : 0);
            ResolveRecord(state, copy, refs, refCount);
            Append(state, offset, copy, size, size);
        }
    }
    state->listCounts[kind] = count;
    SortLookup(state->lists[kind], count);
}

void WriteExclusives(DescFlattenState* state, std::uint32_t* offset, const DescParseContext* parse) {
    static constexpr RuleReference kRefs[] = {
        {8, -1}, {16, -1}, {24, kListItem}, {32, kListAlert}, {40, kListTransact}, {48, kListTransact},
        {56, -1}};
    std::uint32_t count = 0;
    for (const ExclusiveRecord* x = parse->exclusives; x; x = x->next) {
        ++count;
    }
    state->exclusives = NewLookup(state, count);
    if (!state->exclusives) {
        return;
    }
    std::uint32_t i = 0;
    for (const ExclusiveRecord* x = parse->exclusives; x; x = x->next, ++i) {
        ExclusiveRecord copy = *x;
        SetField(&copy.next, x->next ? *offset + sizeof(ExclusiveRecord) : 0);
        ResolveRecord(state, reinterpret_cast<BYTE*>(&copy), kRefs, 7);
        DescIdOffset& row = state->exclusives[i];
        row.key = x->key;
        row.order = i;
        row.offset = Append(state, offset, &copy, sizeof copy, sizeof copy);
        if (i == 0) {
            SetWord(state, offsetof(ModelDescHeader, exclusives), row.offset);
        }
    }
    state->exclusiveCount = count;
    SortLookup(state->exclusives, count);
}

// --- The UI section.

std::uint32_t WritePageValues(DescFlattenState* state, std::uint32_t* offset, const PageValueRecord* first) {
    std::uint32_t count = 0;
    void** pages = ListArray(state, first, &count, nullptr);
    std::uint32_t next = 0;
    for (std::uint32_t i = count; i-- > 0;) {
        PageValueRecord copy = *static_cast<const PageValueRecord*>(pages[i]);
        SetField(&copy.next, next);
        next = Append(state, offset, &copy, sizeof copy, sizeof copy);
    }
    FreeGlobal(pages);
    return next;
}

// The names and the two arrays of a FontTbl option; the array words of the copy are set.
void WriteFontPairs(DescFlattenState* state, std::uint32_t* offset, const UiOption* option, UiOption* copy) {
    std::int32_t count = option->widthOrCount;
    auto* first = static_cast<char* const*>(option->list1);
    auto* second = static_cast<char* const*>(option->list2);
    if (count <= 0) {
        SetField(&copy->list1, 0);
        SetField(&copy->list2, 0);
        return;
    }
    // The arrays follow the names; each name's offset goes straight into its array slot.
    std::uint64_t namesRoom = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        namesRoom += (first ? TextRoom(first[i]) : 0) + (second ? TextRoom(second[i]) : 0);
    }
    std::uint64_t arrayRoom = 8 * static_cast<std::uint64_t>(count);
    std::uint64_t firstArray = first ? *offset + namesRoom : 0;
    std::uint64_t secondArray = second ? *offset + namesRoom + (first ? arrayRoom : 0) : 0;
    std::uint64_t end = *offset + namesRoom + (first ? arrayRoom : 0) + (second ? arrayRoom : 0);
    if (end > state->bodyEnd) {
        state->failed = true;
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (first && first[i]) {
            SetWord(state, static_cast<std::uint32_t>(firstArray + 8 * i),
                    AppendText(state, offset, first[i]));
        }
        if (second && second[i]) {
            SetWord(state, static_cast<std::uint32_t>(secondArray + 8 * i),
                    AppendText(state, offset, second[i]));
        }
    }
    *offset = static_cast<std::uint32_t>(end);
    SetField(&copy->list1, firstArray);
    SetField(&copy->list2, secondArray);
}

std::uint32_t WriteOption(DescFlattenState* state, std::uint32_t* offset, const UiOption* option,
                          UiOptionLayout layout, std::uint32_t next) {
    UiOption copy{};
    std::uint32_t size = kUiOptionPickSize;
    switch (layout) {
    case UiOptionLayout::Pick:
        std::memcpy(&copy, option, kUiOptionPickSize);
        break;
    case UiOptionLayout::Page:
        std::memcpy(&copy, option, kUiOptionPageSize);
        size = kUiOptionPageSize;
        SetField(&copy.list1,
                 WritePageValues(state, offset, static_cast<const PageValueRecord*>(option->list1)));
        break;
    case UiOptionLayout::Slot: {
        std::memcpy(&copy, option, kUiOptionPageSize);
        size = kUiOptionPageSize;
        std::uint64_t papers = 0;
        if (option->list1 && option->widthOrCount > 0) {
            std::uint64_t bytes = 2 * static_cast<std::uint64_t>(option->widthOrCount);
            papers = Append(state, offset, option->list1, bytes, Room8(bytes));
        }
        SetField(&copy.list1, papers);
        break;
    }
    case UiOptionLayout::Font:
        copy = *option;
        size = kUiOptionFontSize;
        WriteFontPairs(state, offset, option, &copy);
        break;
    }
    SetField(&copy.invocation, AppendText(state, offset, option->invocation));
    SetField(&copy.next, next);
    return Append(state, offset, &copy, size, size);
}

// The option block of a non-alias entry: its offset, 0 when it has none.
std::uint32_t WriteOptionBlock(DescFlattenState* state, std::uint32_t* offset, const UiEntry* entry) {
    if (!entry->options) {
        return 0;
    }
    switch (UiRecordKindOf(entry->typeWord)) {
    case UiRecordKind::None:
        return 0;
    case UiRecordKind::OptionList: {
        UiOptionLayout layout = UiOptionLayoutOf(entry->typeWord);
        std::uint32_t count = 0;
        void** options = ListArray(state, entry->options, &count, nullptr);
        std::uint32_t next = 0;
        for (std::uint32_t i = count; i-- > 0;) {
            next = WriteOption(state, offset, static_cast<const UiOption*>(options[i]), layout, next);
        }
        FreeGlobal(options);
        return next;
    }
    case UiRecordKind::Boolean: {
        BooleanValueRecord copy = *static_cast<const BooleanValueRecord*>(entry->options);
        SetField(&copy.trueText, AppendText(state, offset, copy.trueText));
        SetField(&copy.falseText, AppendText(state, offset, copy.falseText));
        return Append(state, offset, &copy, sizeof copy, sizeof copy);
    }
    case UiRecordKind::Numeric:
        return Append(state, offset, entry->options, sizeof(NumericValueRecord), sizeof(NumericValueRecord));
    case UiRecordKind::String:
        return Append(state, offset, entry->options, sizeof(StringValueRecord), sizeof(StringValueRecord));
    }
    return 0;
}

std::uint32_t WritePair(DescFlattenState* state, std::uint32_t* offset, const OptionCommandPair* pair) {
    if (!pair) {
        return 0;
    }
    OptionCommandPair copy{};
    SetField(&copy.prefix, AppendText(state, offset, pair->prefix));
    SetField(&copy.suffix, AppendText(state, offset, pair->suffix));
    return Append(state, offset, &copy, sizeof copy, sizeof copy);
}

// One row per distinct lookup key of the alias entries: the option block of the first non-alias
// entry with that key, and the shape of that block.
struct AliasRow {
    std::int16_t key;
    int shape;
    std::uint32_t offset;
};

AliasRow* FindRow(AliasRow* rows, std::uint32_t count, std::int16_t key) {
    AliasRow* row = std::lower_bound(rows, rows + count, key,
                                     [](const AliasRow& r, std::int16_t k) { return r.key < k; });
    return rows && row != rows + count && row->key == key ? row : nullptr;
}

// The alias rows of the entries (sorted by key, one per key) in a new array, or null.
AliasRow* MakeAliasRows(DescFlattenState* state, UiEntry* const* entries, std::uint32_t count,
                        std::uint32_t* rowCount) {
    std::uint32_t aliases = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        aliases += IsAlias(entries[i]) ? 1 : 0;
    }
    *rowCount = 0;
    if (aliases == 0) {
        return nullptr;
    }
    auto* rows = static_cast<AliasRow*>(AllocZeroed(aliases * static_cast<std::uint32_t>(sizeof(AliasRow))));
    if (!rows) {
        state->failed = true;
        return nullptr;
    }
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (IsAlias(entries[i])) {
            rows[n++].key = AliasLookupKey(entries[i]);
        }
    }
    std::sort(rows, rows + n, [](const AliasRow& a, const AliasRow& b) { return a.key < b.key; });
    *rowCount = static_cast<std::uint32_t>(
        std::unique(rows, rows + n, [](const AliasRow& a, const AliasRow& b) { return a.key == b.key; }) -
        rows);
    return rows;
}

// The entries in the order of the block: every alias entry that has a non-alias entry before it
// first (in description order), then the others in description order.
UiEntry** EntryOrder(DescFlattenState* state, const DescParseContext* parse, std::uint32_t* count) {
    void** all = ListArray(state, parse->header->entries, count, nullptr);
    if (!all) {
        return nullptr;
    }
    auto** order = static_cast<UiEntry**>(AllocZeroed(*count * static_cast<std::uint32_t>(sizeof(UiEntry*))));
    if (!order) {
        FreeGlobal(all);
        state->failed = true;
        *count = 0;
        return nullptr;
    }
    std::uint32_t n = 0;
    bool nonAliasSeen = false;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto* entry = static_cast<UiEntry*>(all[i]);
        if (IsAlias(entry) && nonAliasSeen) {
            order[n++] = entry;
            all[i] = nullptr;
        }
        nonAliasSeen = nonAliasSeen || !IsAlias(entry);
    }
    for (std::uint32_t i = 0; i < *count; ++i) {
        if (all[i]) {
            order[n++] = static_cast<UiEntry*>(all[i]);
        }
    }
    FreeGlobal(all);
    return order;
}

// Byte position in the header of the item slot of an id, or 0 when the id has none.
std::uint32_t SlotPosition(ModelDescription* block, std::uint16_t itemId) {
    UiEntry** slot = HeaderItemSlot(&block->header, itemId);
    return slot ? static_cast<std::uint32_t>(reinterpret_cast<BYTE*>(slot) - reinterpret_cast<BYTE*>(block))
                : 0;
}

std::uint32_t WriteEntry(DescFlattenState* state, ModelDescription* block, std::uint32_t* offset,
                         const UiEntry* entry, std::uint32_t next, AliasRow* rows, std::uint32_t rowCount) {
    bool alias = IsAlias(entry);
    std::uint32_t options = 0;
    if (!alias) {
        options = WriteOptionBlock(state, offset, entry);
        if (AliasRow* row = FindRow(rows, rowCount, entry->key)) {
            row->offset = options;
            row->shape = BlockShape(entry->typeWord);
        }
    } else if (entry->options) {
        AliasRow* row = FindRow(rows, rowCount, AliasLookupKey(entry));
        options = row && row->shape == BlockShape(entry->typeWord) ? row->offset : 0;
    }
    std::uint32_t pair = WritePair(state, offset, entry->optionCommand);
    const DescIdOffset* rule = FindLookup(state->exclusives, state->exclusiveCount, entry->key);
    UiEntry copy = *entry;
    SetField(&copy.next, next);
    SetField(&copy.optionCommand, pair);
    SetField(&copy.rules, rule ? rule->offset : 0);
    SetField(&copy.options, options);
    std::uint32_t at = Append(state, offset, &copy, sizeof copy, sizeof copy);
    // A non-alias entry takes its item's slot; an alias entry only a slot still empty.
    if (std::uint32_t slot = SlotPosition(block, entry->itemId);
        slot && at && (!alias || !GetWord(state, slot))) {
        SetWord(state, slot, at);
    }
    return at;
}

// --- The string section.

void WriteCommandTexts(DescFlattenState* state, std::uint32_t* offset, const DescParseContext* parse) {
    std::uint32_t count = 0;
    for (const CommandStringRecord* s = parse->commandStrings; s; s = s->next) {
        ++count;
    }
    state->texts = NewLookup(state, count);
    if (!state->texts) {
        return;
    }
    std::uint32_t i = 0;
    for (const CommandStringRecord* s = parse->commandStrings; s; s = s->next, ++i) {
        DescIdOffset& row = state->texts[i];
        row.key = s->number;
        row.order = i;
        if (s->text && s->length >= 1) {
            row.offset = Append(state, offset, s->text, static_cast<std::uint32_t>(s->length),
                                Room8(static_cast<std::uint32_t>(s->length)));
            row.length = static_cast<std::uint32_t>(s->length);
        }
    }
    state->textCount = count;
    SortLookup(state->texts, count);
}

bool ElementWritten(const void* element) {
    return ElementSize(static_cast<const CommandElement*>(element)->kind) != 0;
}

std::uint32_t WriteBlock(DescFlattenState* state, std::uint32_t* offset, const CommandBlock* block,
                         int depth);

std::uint32_t WriteElements(DescFlattenState* state, std::uint32_t* offset, const CommandElement* first,
                            int depth) {
    std::uint32_t count = 0;
    void** elements = ListArray(state, first, &count, ElementWritten);
    std::uint32_t next = 0;
    for (std::uint32_t i = count; i-- > 0;) {
        auto* element = static_cast<const CommandElement*>(elements[i]);
        CommandElement copy{};
        std::memcpy(&copy, element, ElementSize(element->kind));
        SetField(&copy.next, next);
        if (element->kind == kElementCommandString) {
            const DescIdOffset* text = FindLookup(state->texts, state->textCount,
                                                  static_cast<std::int32_t>(element->payload.stringNumber));
            bool found = text && text->offset;
            SetField(&copy.payload, found ? text->length : 0);
            SetField(&copy.extra, found ? text->offset : 0);
        } else if (element->kind == kElementBlock) {
            SetField(&copy.payload, WriteBlock(state, offset, element->payload.block, depth + 1));
        }
        next = Append(state, offset, &copy, ElementSize(element->kind), ElementSize(element->kind));
    }
    FreeGlobal(elements);
    return next;
}

std::uint32_t WriteBlock(DescFlattenState* state, std::uint32_t* offset, const CommandBlock* block,
                         int depth) {
    if (!block) {
        return 0;
    }
    if (depth > kMaxImageBlockDepth) {
        state->failed = true;
        return 0;
    }
    CommandBlock copy{};
    SetField(&copy.first, WriteElements(state, offset, block->first, depth));
    SetField(&copy.second, WriteElements(state, offset, block->second, depth));
    copy.judge = ResolveId(state->judges, state->judgeCount, block->judge);
    return Append(state, offset, &copy, sizeof copy, sizeof copy);
}

// A font list: each entry's name and record up to the first empty entry, then the array.
std::uint32_t WriteFontList(DescFlattenState* state, std::uint32_t* offset, FontIdEntry* const* list,
                            std::int32_t count) {
    if (!list || count <= 0) {
        return 0;
    }
    std::uint64_t records = 0;
    for (std::int32_t i = 0; i < count && list[i]; ++i) {
        records += TextRoom(list[i]->name) + kFontEntrySize;
    }
    std::uint64_t array = *offset + records;
    if (array + 8 * static_cast<std::uint64_t>(count) > state->bodyEnd) {
        state->failed = true;
        return 0;
    }
    for (std::int32_t i = 0; i < count && list[i]; ++i) {
        FontIdEntry copy = *list[i];
        SetField(&copy.name, AppendText(state, offset, list[i]->name));
        SetWord(state, static_cast<std::uint32_t>(array + 8 * i),
                Append(state, offset, &copy, sizeof copy, sizeof copy));
    }
    *offset = static_cast<std::uint32_t>(array + 8 * static_cast<std::uint64_t>(count));
    return static_cast<std::uint32_t>(array);
}

void BindState(DescFlattenState* state, ModelDescription* block) {
    if (!state->bytes) {
        state->bytes = reinterpret_cast<BYTE*>(block);
        std::uint32_t total = block->header.totalSize;
        state->bodyEnd =
            total >= kModelHeaderSize + sizeof(ModelImageStamp) ? total - sizeof(ModelImageStamp) : 0;
        state->failed = state->failed || state->bodyEnd == 0;
    }
}

} // namespace

// --- Room.

std::uint64_t DescSizeRules(const DescParseContext* parse) {
    if (!parse || RuleSectionEmpty(parse)) {
        return 0;
    }
    std::uint64_t room = 0;
    for (const JudgeRecord* judge = parse->judges; judge; judge = judge->next) {
        room += JudgeWritten(judge) ? Room8(judge->byteLength) : 0;
    }
    for (int kind = 0; kind < kRuleListKinds; ++kind) {
        for (const RuleList* list = ListsOf(parse, kind); list; list = list->next) {
            for (const RuleRecordLink* record = list->first; record; record = record->next) {
                room += kRuleRecordSizes[kind];
            }
        }
    }
    for (const ExclusiveRecord* x = parse->exclusives; x; x = x->next) {
        room += sizeof(ExclusiveRecord);
    }
    return room;
}

std::uint64_t DescSizeUi(const DescParseContext* parse) {
    if (!parse || !parse->header) {
        return 0;
    }
    std::uint64_t room = 0;
    for (const UiEntry* entry = parse->header->entries; entry; entry = entry->next) {
        room += sizeof(UiEntry);
        if (const OptionCommandPair* pair = entry->optionCommand) {
            room += TextRoom(pair->prefix) + TextRoom(pair->suffix) + kPairSize;
        }
        if (!IsAlias(entry)) {
            room += OptionBlockRoom(entry);
        }
    }
    return room;
}

std::uint64_t DescSizeStrings(const DescParseContext* parse) {
    if (!parse || !parse->header) {
        return 0;
    }
    std::uint64_t room = 0;
    for (const CommandStringRecord* s = parse->commandStrings; s; s = s->next) {
        room += s->text && s->length >= 1 ? Room8(static_cast<std::uint32_t>(s->length)) : 0;
    }
    const ModelDescHeader* header = parse->header;
    room += WideRoom(header->uiResDllName) + WideRoom(header->duzDepDllName);
    for (const CommandBlock* group : header->commandGroups) {
        room += BlockRoom(group, 0);
    }
    room += FontListRoom(header->deviceFonts, header->deviceFontCount);
    room += FontListRoom(header->fontCartridges, header->fontCartridgeCount);
    return room;
}

std::uint32_t DescImageSize(const DescParseContext* parse) {
    if (!parse || !parse->header) {
        return 0;
    }
    std::uint64_t total = kModelHeaderSize + DescSizeRules(parse) + DescSizeUi(parse) +
                          DescSizeStrings(parse) + sizeof(ModelImageStamp);
    return total <= kMaxModelImageSize ? static_cast<std::uint32_t>(total) : 0;
}

// --- Writers.

std::uint32_t DescFlattenRules(ModelDescription* block, std::uint32_t offset, const DescParseContext* parse,
                               DescFlattenState* state) {
    if (!block || !parse || !state) {
        return offset;
    }
    if (RuleSectionEmpty(parse)) {
        for (int region = kRegionJudges; region <= kRegionExclusives; ++region) {
            state->regionEnds[region] = offset;
        }
        return offset;
    }
    BindState(state, block);
    WriteJudges(state, &offset, parse);
    state->regionEnds[kRegionJudges] = offset;
    for (int kind = 0; kind < kRuleListKinds; ++kind) {
        WriteRuleLists(state, &offset, parse, kind);
        state->regionEnds[kRegionItems + kind] = offset;
    }
    WriteExclusives(state, &offset, parse);
    state->regionEnds[kRegionExclusives] = offset;
    return offset;
}

std::uint32_t DescFlattenUi(ModelDescription* block, std::uint32_t offset, const DescParseContext* parse,
                            DescFlattenState* state) {
    if (!block || !parse || !parse->header || !state) {
        return offset;
    }
    BindState(state, block);
    std::uint32_t count = 0;
    UiEntry** order = EntryOrder(state, parse, &count);
    std::uint32_t rowCount = 0;
    AliasRow* rows = MakeAliasRows(state, order, count, &rowCount);
    // From the last entry to the first, so that each links to the one written just before it.
    std::uint32_t next = 0;
    for (std::uint32_t i = count; i-- > 0 && !state->failed;) {
        next = WriteEntry(state, block, &offset, order[i], next, rows, rowCount);
    }
    SetWord(state, offsetof(ModelDescHeader, entries), next);
    FreeGlobal(rows);
    FreeGlobal(order);
    state->regionEnds[kRegionUi] = offset;
    return offset;
}

std::uint32_t DescFlattenStrings(ModelDescription* block, std::uint32_t offset, const DescParseContext* parse,
                                 DescFlattenState* state) {
    if (!block || !parse || !parse->header || !state) {
        return offset;
    }
    BindState(state, block);
    const ModelDescHeader* header = parse->header;
    WriteCommandTexts(state, &offset, parse);
    state->regionEnds[kRegionTexts] = offset;
    SetWord(state, offsetof(ModelDescHeader, uiResDllName), AppendWide(state, &offset, header->uiResDllName));
    SetWord(state, offsetof(ModelDescHeader, duzDepDllName),
            AppendWide(state, &offset, header->duzDepDllName));
    for (int g = 0; g < 5; ++g) {
        SetWord(state, static_cast<std::uint32_t>(offsetof(ModelDescHeader, commandGroups) + 8 * g),
                WriteBlock(state, &offset, header->commandGroups[g], 0));
    }
    SetWord(state, offsetof(ModelDescHeader, deviceFonts),
            WriteFontList(state, &offset, header->deviceFonts, header->deviceFontCount));
    SetWord(state, offsetof(ModelDescHeader, fontCartridges),
            WriteFontList(state, &offset, header->fontCartridges, header->fontCartridgeCount));
    return offset;
}

void DescFreeFlattenState(DescFlattenState* state) {
    if (!state) {
        return;
    }
    FreeGlobal(state->judges);
    for (DescIdOffset* rows : state->lists) {
        FreeGlobal(rows);
    }
    FreeGlobal(state->exclusives);
    FreeGlobal(state->texts);
    *state = DescFlattenState{};
}

int DescFlattenAll(ModelDescription* block, DescParseContext* parse) {
    if (!block || !parse || !parse->header) {
        DescFreeParse(parse);
        return 0;
    }
    DescFlattenState state{};
    BindState(&state, block);
    std::uint32_t offset = DescFlattenRules(block, kModelHeaderSize, parse, &state);
    offset = DescFlattenUi(block, offset, parse, &state);
    DescFlattenStrings(block, offset, parse, &state);
    bool ok = !state.failed;
    std::uint32_t regionEnds[kImageRegionEnds];
    std::memcpy(regionEnds, state.regionEnds, sizeof regionEnds);
    DescFreeFlattenState(&state);

    // The header's own words: the version (at most 14 characters), the font counts and the stamp.
    ModelDescHeader& header = block->header;
    std::memcpy(header.fileVersion, parse->header->fileVersion, sizeof header.fileVersion);
    header.fileVersion[14] = 0;
    header.fileVersion[15] = 0;
    header.reserved = 0;
    header.deviceFontCount = parse->header->deviceFontCount;
    header.fontCartridgeCount = parse->header->fontCartridgeCount;
    if (ModelImageStamp* stamp = ImageStampOf(block, header.totalSize)) {
        stamp->magic = kModelImageMagic;
        stamp->format = kModelImageFormat;
        std::memcpy(stamp->regionEnds, regionEnds, sizeof regionEnds);
    } else {
        ok = false;
    }
    DescFreeParse(parse);
    return ok ? 1 : 0;
}

ModelDescription* DescBuildModel(DescParseContext* parse) {
    std::uint32_t total = DescImageSize(parse);
    auto* block = total ? static_cast<ModelDescription*>(AllocZeroed(total)) : nullptr;
    if (!block) {
        DescFreeParse(parse);
        return nullptr;
    }
    block->header.totalSize = total;
    if (!DescFlattenAll(block, parse)) {
        FreeGlobal(block);
        return nullptr;
    }
    return block;
}

ModelImageStamp* ImageStampOf(ModelDescription* block, std::uint32_t totalSize) {
    if (!block || totalSize < kModelHeaderSize + sizeof(ModelImageStamp)) {
        return nullptr;
    }
    return reinterpret_cast<ModelImageStamp*>(reinterpret_cast<BYTE*>(block) + totalSize -
                                              sizeof(ModelImageStamp));
}
