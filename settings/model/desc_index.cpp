// The parse's index: the first entries of keys and items, options by value, the ends of option
// and page-value lists, and the option commands that statements replaced.
#include "settings/model/desc_internal.h"

#include "settings/core/environment.h"

#include <cstring>

namespace {

// Lets the statement code find entries, options and list ends without walking the lists, while the
// linked lists stay the authority. One hash table in the parse context serves every kind of
// question, the kind being part of the key. Lookups of entries and options first run a sync step
// that resumes at the last indexed element and takes in what follows it; appends do the same, then
// record the new element in the table before linking it. The table only grows until it is freed
// whole, and it owns none of the items it points to. Replaced option commands are kept in a
// separate growing array.
constexpr std::uint32_t kFirstIndexSlots = 256;

// The final mask works as a modulo only for a power of two, which holds because the capacity
// starts at 256 and only doubles. Shifting the high bits down matters since the mask keeps the low
// bits alone.
std::uint32_t SlotOf(std::uint64_t key, std::uint32_t extra, DescIndexKind kind, std::uint32_t capacity) {
    std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<std::uint64_t>(extra) << 8 | static_cast<std::uint8_t>(kind)) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h) & (capacity - 1);
}

DescIndexSlot* Probe(const DescParseContext* parse, DescIndexKind kind, std::uint64_t key,
                     std::uint32_t extra) {
    if (!parse->indexSlots) {
        return nullptr;
    }
    std::uint32_t mask = parse->indexCapacity - 1;
    // Linear probing that wraps at the end of the table. It ends at the matching slot or at the
    // first free one, so a caller must look at the kind to tell found from absent. The loop
    // terminates because DescIndexPut leaves at least half of the slots free, and a free slot
    // proves absence because single slots are never removed.
    for (std::uint32_t i = SlotOf(key, extra, kind, parse->indexCapacity);; i = (i + 1) & mask) {
        DescIndexSlot* slot = &parse->indexSlots[i];
        if (static_cast<std::uint8_t>(slot->kind) == 0 ||
            (slot->kind == kind && slot->key == key && slot->extra == extra)) {
            return slot;
        }
    }
}

// Doubles the table (or makes the first one); false when memory ran out.
bool Grow(DescParseContext* parse) {
    std::uint32_t capacity = parse->indexCapacity ? 2 * parse->indexCapacity : kFirstIndexSlots;
    if (capacity == 0 || capacity > (1u << 28)) {
        return false;
    }
    auto* slots = static_cast<DescIndexSlot*>(
        AllocZeroed(capacity * static_cast<std::uint32_t>(sizeof(DescIndexSlot))));
    // The old table is still in place here, so a failed growth loses nothing that was indexed.
    if (!slots) {
        return false;
    }
    DescIndexSlot* old = parse->indexSlots;
    std::uint32_t oldCapacity = parse->indexCapacity;
    // The new table must be installed before the slots are moved, because Probe reads the table
    // and capacity from the parse.
    parse->indexSlots = slots;
    parse->indexCapacity = capacity;
    // A slot's position depends on the capacity, so each used slot is hashed again rather than
    // copied across in place.
    for (std::uint32_t i = 0; i < oldCapacity; ++i) {
        if (static_cast<std::uint8_t>(old[i].kind) != 0) {
            *Probe(parse, old[i].kind, old[i].key, old[i].extra) = old[i];
        }
    }
    FreeGlobal(old);
    return true;
}

// Lists are known by address, so what is indexed for a list holds only while the same element
// stays at its head.
std::uint64_t PointerKey(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Both halves go through an unsigned 16-bit type first, since a negative alias key would otherwise
// sign-extend over the key. Key 1 with alias key -1 gives 0x1FFFF.
std::uint64_t AliasKey(std::int16_t key, std::int16_t aliasKey) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(key)) << 16 |
           static_cast<std::uint16_t>(aliasKey);
}

// Indexes an entry as the first of its key, key and alias key, and item where none was.
bool IndexEntry(DescParseContext* parse, UiEntry* entry) {
    // Each put keeps an earlier holder, so a later entry with the same key changes nothing, and
    // indexing the same entry again after a failure part way is harmless.
    return DescIndexPut(parse, DescIndexKind::FirstEntry, static_cast<std::uint16_t>(entry->key), 0, entry, 0,
                        true) &&
           DescIndexPut(parse, DescIndexKind::AliasEntry, AliasKey(entry->key, entry->aliasKey), 0, entry, 0,
                        true) &&
           DescIndexPut(parse, DescIndexKind::ItemEntry, entry->itemId, 0, entry, 0, true);
}

// Values of the index are 32-bit: an option value beyond them is looked for by a walk.
bool IndexableValue(std::uint64_t value) {
    return value <= 0xFFFFFFFFull;
}

// Takes in the options of a list appended beside the index (all of them for a list the index
// does not know). False when memory ran out.
bool SyncOptions(DescParseContext* parse, UiOption* head) {
    // Stays 0 for a list the index does not know, because DescIndexFind leaves the number alone
    // when it finds nothing.
    std::uint32_t count = 0;
    auto* tail =
        static_cast<UiOption*>(DescIndexFind(parse, DescIndexKind::OptionTail, PointerKey(head), 0, &count));
    UiOption* option = tail ? tail->next : head;
    // The usual case: nothing was appended since the last sync, so the cost is one lookup.
    if (tail && !option) {
        return true;
    }
    for (; option; option = option->next, ++count) {
        // count is the option's position from the list's start. For values 4, 7, 4 the slots hold
        // 4 at position 0 and 7 at position 1; the second 4 leaves the first in place but still
        // counts, so the length becomes 3. A value too large for the index is counted without
        // getting a slot.
        if (IndexableValue(option->value) &&
            !DescIndexPut(parse, DescIndexKind::OptionValue, PointerKey(head),
                          static_cast<std::uint32_t>(option->value), option, count, true)) {
            return false;
        }
        tail = option;
    }
    // The tail is stored only after the whole run succeeded. After a failure the next sync starts
    // again from the old tail and meets its own earlier puts, which firstWins leaves as they are.
    return DescIndexPut(parse, DescIndexKind::OptionTail, PointerKey(head), 0, tail, count);
}

} // namespace

void* DescIndexFind(const DescParseContext* parse, DescIndexKind kind, std::uint64_t key, std::uint32_t extra,
                    std::uint32_t* number) {
    DescIndexSlot* slot = parse ? Probe(parse, kind, key, extra) : nullptr;
    if (!slot || static_cast<std::uint8_t>(slot->kind) == 0) {
        return nullptr;
    }
    if (number) {
        *number = slot->number;
    }
    return slot->item;
}

bool DescIndexPut(DescParseContext* parse, DescIndexKind kind, std::uint64_t key, std::uint32_t extra,
                  void* item, std::uint32_t number, bool firstWins) {
    if (!parse) {
        return false;
    }
    // Room is checked before the key is looked up, so even a replacement can grow the table. With
    // 256 slots the 128th item still fits (128 * 2 = 256) and the next put doubles the table. An
    // empty parse has capacity 0, so the first put creates the table and Probe below cannot return
    // null.
    if ((parse->indexCount + 1) * 2 > parse->indexCapacity && !Grow(parse)) {
        parse->outOfMemory = true;
        return false;
    }
    DescIndexSlot* slot = Probe(parse, kind, key, extra);
    // An occupied slot here holds the same key, kind and extra. Success is reported even when
    // firstWins keeps the old item, so true does not mean that the given item was stored.
    if (static_cast<std::uint8_t>(slot->kind) != 0) {
        if (!firstWins) {
            slot->item = item;
            slot->number = number;
        }
        return true;
    }
    *slot = DescIndexSlot{key, extra, kind, number, item};
    ++parse->indexCount;
    return true;
}

void DescIndexFree(DescParseContext* parse) {
    if (parse) {
        FreeGlobal(parse->indexSlots);
        parse->indexSlots = nullptr;
        parse->indexCapacity = 0;
        parse->indexCount = 0;
    }
}

bool DescSyncEntries(DescParseContext* parse) {
    if (!parse || !parse->header) {
        return false;
    }
    // lastEntry marks how far the index has got and moves on after each entry, so a sync that
    // failed resumes at the entry it could not index.
    UiEntry* entry = parse->lastEntry ? parse->lastEntry->next : parse->header->entries;
    for (; entry; entry = entry->next) {
        if (!IndexEntry(parse, entry)) {
            return false;
        }
        parse->lastEntry = entry;
        ++parse->entryCount;
    }
    return true;
}

bool DescAppendEntry(DescParseContext* parse, UiEntry* entry) {
    // Entries already in the list must be indexed first; otherwise the new one could be taken as
    // the first of a key that an earlier entry holds.
    if (!DescSyncEntries(parse)) {
        return false;
    }
    entry->next = nullptr;
    if (!IndexEntry(parse, entry)) {
        return false;
    }
    UiEntry** link = parse->lastEntry ? &parse->lastEntry->next : &parse->header->entries;
    *link = entry;
    parse->lastEntry = entry;
    ++parse->entryCount;
    return true;
}

// Null means no such entry, but also that there is no header or that the sync ran out of memory.
UiEntry* FindUiEntry(DescParseContext* parse, std::int16_t key) {
    if (!parse || !DescSyncEntries(parse)) {
        return nullptr;
    }
    return static_cast<UiEntry*>(
        DescIndexFind(parse, DescIndexKind::FirstEntry, static_cast<std::uint16_t>(key), 0));
}

UiEntry* FindUiEntryAlias(DescParseContext* parse, std::int16_t key, std::int16_t aliasKey) {
    if (!parse || !DescSyncEntries(parse)) {
        return nullptr;
    }
    return static_cast<UiEntry*>(DescIndexFind(parse, DescIndexKind::AliasEntry, AliasKey(key, aliasKey), 0));
}

UiEntry* FindParsedItemEntry(DescParseContext* parse, std::uint16_t itemId) {
    if (!parse || !DescSyncEntries(parse)) {
        return nullptr;
    }
    return static_cast<UiEntry*>(DescIndexFind(parse, DescIndexKind::ItemEntry, itemId, 0));
}

bool DescAppendOption(DescParseContext* parse, void** list, UiOption* option) {
    auto* head = static_cast<UiOption*>(*list);
    if (!head) {
        // The option becomes the head and so the key of its own list. The sync records it at
        // position 0 with a length of 1.
        option->next = nullptr;
        *list = option;
        return SyncOptions(parse, option) ? true : (*list = nullptr, false);
    }
    // Such a value has no slot to test for a duplicate, so AppendUiOption does the check, and the
    // sync then moves the indexed tail onto the new option.
    if (!IndexableValue(option->value)) {
        return AppendUiOption(list, option) && SyncOptions(parse, head);
    }
    if (!SyncOptions(parse, head) || DescIndexFind(parse, DescIndexKind::OptionValue, PointerKey(head),
                                                   static_cast<std::uint32_t>(option->value))) {
        return false;
    }
    // The old length is the new option's position: in a list of three it gets number 3 and the
    // tail then records 4. The tail is present because the sync above succeeded.
    std::uint32_t count = 0;
    auto* tail =
        static_cast<UiOption*>(DescIndexFind(parse, DescIndexKind::OptionTail, PointerKey(head), 0, &count));
    // The value and the new end are indexed before the option joins the list, so that a failure
    // leaves the list as it was.
    if (!DescIndexPut(parse, DescIndexKind::OptionValue, PointerKey(head),
                      static_cast<std::uint32_t>(option->value), option, count) ||
        !DescIndexPut(parse, DescIndexKind::OptionTail, PointerKey(head), 0, option, count + 1)) {
        return false;
    }
    option->next = nullptr;
    tail->next = option;
    return true;
}

UiOption* DescFindOption(DescParseContext* parse, void* list, std::uint64_t value, std::uint32_t* position) {
    auto* head = static_cast<UiOption*>(list);
    if (!head) {
        return nullptr;
    }
    // Only this path walks the whole list. On both paths the position is written only when the
    // option is found.
    if (!IndexableValue(value)) {
        // A value beyond the index's: the list is walked.
        std::uint32_t n = 0;
        for (UiOption* option = head; option; option = option->next, ++n) {
            if (option->value == value) {
                if (position) {
                    *position = n;
                }
                return option;
            }
        }
        return nullptr;
    }
    if (!SyncOptions(parse, head)) {
        return nullptr;
    }
    return static_cast<UiOption*>(DescIndexFind(parse, DescIndexKind::OptionValue, PointerKey(head),
                                                static_cast<std::uint32_t>(value), position));
}

std::uint32_t DescOptionCount(DescParseContext* parse, void* list) {
    auto* head = static_cast<UiOption*>(list);
    std::uint32_t count = 0;
    if (head && SyncOptions(parse, head)) {
        DescIndexFind(parse, DescIndexKind::OptionTail, PointerKey(head), 0, &count);
    }
    return count;
}

namespace {

// The last page-value record of a paper option and their number, records appended beside the
// index taken in.
PageValueRecord* LastPageValue(DescParseContext* parse, UiOption* option, std::uint32_t* count) {
    *count = 0;
    auto* last = static_cast<PageValueRecord*>(
        DescIndexFind(parse, DescIndexKind::PageTail, PointerKey(option), 0, count));
    // The walk goes on from the indexed last record, or from the start of list1 when none is
    // indexed. What it finds is not written back, so records added beside the index are walked
    // again until DescAppendPageValue stores a new tail.
    for (PageValueRecord* walk = last ? last->next : static_cast<PageValueRecord*>(option->list1); walk;
         walk = walk->next) {
        last = walk;
        ++*count;
    }
    return last;
}

} // namespace

std::uint32_t DescPageValueCount(DescParseContext* parse, UiOption* option) {
    std::uint32_t count = 0;
    LastPageValue(parse, option, &count);
    return count;
}

bool DescAppendPageValue(DescParseContext* parse, UiOption* option, PageValueRecord* record) {
    std::uint32_t count = 0;
    PageValueRecord* last = LastPageValue(parse, option, &count);
    // The 4096th record is accepted and the next refused before the index is touched. The tail is
    // keyed by the option rather than by the first record, so it works for an empty list too.
    // Linking comes last, so either failure leaves the list unchanged; only running out of memory
    // sets outOfMemory.
    if (count >= static_cast<std::uint32_t>(kMaxPageValues) ||
        !DescIndexPut(parse, DescIndexKind::PageTail, PointerKey(option), 0, record, count + 1)) {
        return false;
    }
    record->next = nullptr;
    if (last) {
        last->next = record;
    } else {
        option->list1 = record;
    }
    return true;
}

bool DescRetirePair(DescParseContext* parse, OptionCommandPair* pair) {
    if (!parse || !pair) {
        // With no pair there is nothing to keep, which counts as success.
        return true;
    }
    if (parse->retiredCount == parse->retiredCapacity) {
        // Capacity runs 16, 32, 64 and so on. When the limit is passed or the allocation fails,
        // the old array and its count stay as they were and the pair is not stored.
        std::uint32_t capacity = parse->retiredCapacity ? 2 * parse->retiredCapacity : 16;
        auto* grown = capacity <= (1u << 26)
                          ? static_cast<OptionCommandPair**>(AllocZeroed(
                                capacity * static_cast<std::uint32_t>(sizeof(OptionCommandPair*))))
                          : nullptr;
        if (!grown) {
            return false;
        }
        // The first growth has no old array, and memcpy must not be given a null source even for
        // zero bytes.
        if (parse->retiredPairs) {
            std::memcpy(grown, parse->retiredPairs, parse->retiredCount * sizeof(OptionCommandPair*));
        }
        FreeGlobal(parse->retiredPairs);
        parse->retiredPairs = grown;
        parse->retiredCapacity = capacity;
    }
    parse->retiredPairs[parse->retiredCount++] = pair;
    return true;
}
