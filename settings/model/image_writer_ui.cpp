// The UI section of the compiled model block: the entries in block order with their option blocks
// (an alias entry shares the block of the entry it stands for), option commands and rule links, and
// the header's item slots.
#include "settings/model/image_writer_internal.h"

#include "settings/core/environment.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kPairSize = sizeof(OptionCommandPair);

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

// --- Room of the UI section.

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

} // namespace

// --- Room.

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

// --- Writers.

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
