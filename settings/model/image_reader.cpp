// Checking and relocating a compiled model block in one pass. A block may come from a cache
// file, so nothing in it is trusted: each region of the body (its ends are in the stamp) must be
// filled exactly by pieces of its kinds, laid out as the writers lay them, and each reference
// must lead to a piece of the kind its field names. No table is kept beside the block: a rule
// region is read record by record from its start; the UI section and the rest of the string
// section are read from their ends down, each piece ending where the one above it begins, so that
// no two pieces overlap; a reference into another region is checked by arithmetic on where it
// leads. Each reference becomes an address as soon as its piece is checked. When a later check
// fails, the same walk is made again and turns the addresses made so far back into offsets, so a
// refused block is left as it was.
#include "settings/model/desc_internal.h"
#include "settings/model/image_internal.h"
#include "settings/model/rule_compiler.h"

#include "settings/core/environment.h"
#include "settings/core/public/fields.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t Room8(std::uint64_t bytes) {
    return (bytes + 7) & ~std::uint64_t{7};
}

// Rule-list kinds by region, with their record sizes.
constexpr std::uint32_t kRuleRecordSize[kRegionExclusives] = {0,
                                                              sizeof(ItemRecord),
                                                              sizeof(ActionRecord),
                                                              sizeof(TransactRecord),
                                                              sizeof(AlertActionRecord),
                                                              sizeof(AlertRecord)};

// The option block an alias entry names, checked when the non-alias entry that owns it is met.
struct AliasOptions {
    std::uint32_t target;
    int shape;
};

// One walk over a block: the regions, the cursor of the walks down and what is still to be
// matched. Undo walks repeat a failed walk and turn its addresses back into offsets.
struct Walk {
    BYTE* bytes;
    std::uint32_t size;
    std::uint32_t bodyEnd;
    std::uint32_t start[kImageRegionCount];
    std::uint32_t end[kImageRegionCount];
    std::uint64_t base;
    bool undo;
    std::uint64_t converted; // references made addresses (undo: left to turn back)
    bool stopped;            // a check failed (undo: every address made is an offset again)
    std::uint32_t cursor;    // the walks down: where the next piece must end
    std::uint32_t floor;     // the walks down: the start of the region walked
    std::uint32_t slotsMatched;
    bool nonAliasSeen;
    AliasOptions* aliases;
    std::uint32_t aliasCount;
    std::uint32_t aliasRoom;
    std::uint32_t aliasNext;
};

bool Stop(Walk& w) {
    w.stopped = true;
    return false;
}

bool Check(Walk& w, bool ok) {
    return ok || Stop(w);
}

std::uint64_t WordAt(const Walk& w, std::uint32_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, w.bytes + at, sizeof value);
    return value;
}

void SetWordAt(Walk& w, std::uint32_t at, std::uint64_t value) {
    std::memcpy(w.bytes + at, &value, sizeof value);
}

std::int32_t Int32At(const Walk& w, std::uint32_t at) {
    std::int32_t value = 0;
    std::memcpy(&value, w.bytes + at, sizeof value);
    return value;
}

std::uint16_t Uint16At(const Walk& w, std::uint32_t at) {
    std::uint16_t value = 0;
    std::memcpy(&value, w.bytes + at, sizeof value);
    return value;
}

JudgeCell CellAt(const Walk& w, std::uint32_t at) {
    JudgeCell cell{};
    std::memcpy(&cell, w.bytes + at, sizeof cell);
    return cell;
}

// An undo walk's reference: the address made back into its offset, until none is left.
[[gnu::noinline]] bool UndoReference(Walk& w, std::uint32_t at, std::uint64_t value, bool tagged,
                                     std::uint32_t* target) {
    if (w.converted == 0) {
        return Stop(w);
    }
    std::uint64_t offset = value - w.base;
    SetWordAt(w, at, tagged ? (offset << 4) | 1 : offset);
    --w.converted;
    *target = static_cast<std::uint32_t>(offset);
    return true;
}

// The reference word at `at` of a piece being checked: its target offset, or 0 for none. Plain
// references are 8-byte aligned offsets inside the body; tagged ones such offsets x 16 + 1. The
// word becomes the target's address (an undo walk makes it the offset again). Inlined at every
// call: it runs once for each reference word of the block.
[[gnu::always_inline]] inline bool Reference(Walk& w, std::uint32_t at, bool tagged, std::uint32_t* target) {
    *target = 0;
    if (w.stopped) {
        return false;
    }
    std::uint64_t value = WordAt(w, at);
    if (value == 0) {
        return true;
    }
    if (w.undo) {
        return UndoReference(w, at, value, tagged, target);
    }
    std::uint64_t offset = tagged ? value >> 4 : value;
    if ((tagged && (value & 0xF) != 1) || offset % 8 != 0 || offset < kModelHeaderSize ||
        offset >= w.bodyEnd) {
        return Stop(w);
    }
    SetWordAt(w, at, w.base + offset);
    ++w.converted;
    *target = static_cast<std::uint32_t>(offset);
    return true;
}

// --- The rule section: each region read from its start.

bool IsEndCell(const JudgeCell& cell) {
    return cell.kind == kCellOperator && cell.value == kOpEnd;
}

// Whether a Judge program starts at the offset: the region's first byte, or the byte after the
// end cell (and its zero padding) of the program before it. The region is read whole by
// CheckJudges, which allows an end cell only as the last cell of a program.
bool IsJudgeStart(const Walk& w, std::uint32_t at) {
    std::uint32_t first = w.start[kRegionJudges];
    if (at < first || at >= w.end[kRegionJudges] || at % 8 != 0) {
        return false;
    }
    if (at == first) {
        return true;
    }
    JudgeCell low = CellAt(w, at - 8);
    JudgeCell high = CellAt(w, at - 4);
    return IsEndCell(high) || (IsEndCell(low) && high.kind == 0 && high.value == 0);
}

[[gnu::always_inline]] inline bool JudgeReference(Walk& w, std::uint32_t at) {
    std::uint32_t target = 0;
    return Reference(w, at, true, &target) && (target == 0 || Check(w, IsJudgeStart(w, target)));
}

// Whether a list of the region's kind starts at the offset: the region's first record, or one
// after a record that ends a list (link 0). CheckRuleRegion reads every record of the region.
bool IsListStart(const Walk& w, int region, std::uint32_t at) {
    std::uint32_t size = kRuleRecordSize[region];
    std::uint32_t first = w.start[region];
    if (at < first || at >= w.end[region] || (at - first) % size != 0) {
        return false;
    }
    return at == first || WordAt(w, at - size) == 0;
}

[[gnu::always_inline]] inline bool ListReference(Walk& w, std::uint32_t at, int region) {
    std::uint32_t target = 0;
    return Reference(w, at, true, &target) && (target == 0 || Check(w, IsListStart(w, region, target)));
}

// The Judge programs, back to back: each well formed, its padding zero.
bool CheckJudges(Walk& w) {
    std::uint32_t at = w.start[kRegionJudges];
    std::uint32_t end = w.end[kRegionJudges];
    while (at < end && !w.stopped) {
        std::uint32_t cells = (end - at) / sizeof(JudgeCell);
        cells = cells < kMaxRuleCells ? cells : kMaxRuleCells;
        auto* program = reinterpret_cast<const JudgeCell*>(w.bytes + at);
        std::uint32_t bytes = 0;
        if (!Check(w, ValidateRuleProgram(program, cells, &bytes) == 1 && Room8(bytes) <= end - at)) {
            return false;
        }
        if (bytes % 8 != 0) {
            JudgeCell pad = CellAt(w, at + bytes);
            if (!Check(w, pad.kind == 0 && pad.value == 0)) {
                return false;
            }
        }
        at += static_cast<std::uint32_t>(Room8(bytes));
    }
    return !w.stopped;
}

// The records of a rule-list region, back to back: each links to the one after it or ends its
// list, the last one ends its list, and each reference leads to what its field names.
bool CheckRuleRegion(Walk& w, int region) {
    std::uint32_t size = kRuleRecordSize[region];
    std::uint32_t first = w.start[region];
    std::uint32_t end = w.end[region];
    if (!Check(w, (end - first) % size == 0)) {
        return false;
    }
    for (std::uint32_t record = first; record < end; record += size) {
        bool ok = true;
        switch (region) {
        case kRegionItems:
            ok = JudgeReference(w, record + 8) && JudgeReference(w, record + 16) &&
                 JudgeReference(w, record + 24);
            break;
        case kRegionTransacts:
            ok = JudgeReference(w, record + 8) && ListReference(w, record + 16, kRegionActions);
            break;
        case kRegionAlertActions:
            ok = ListReference(w, record + 16, kRegionTransacts);
            break;
        case kRegionAlerts:
            ok = JudgeReference(w, record + 8) && ListReference(w, record + 24, kRegionAlertActions);
            break;
        default:
            break;
        }
        std::uint32_t next = 0;
        if (!ok || !Reference(w, record, true, &next) ||
            !Check(w, next == 0 || (next == record + size && next < end))) {
            return false;
        }
    }
    return true;
}

// The Exclusive records, back to back from the header's word, each linking to the next.
bool CheckExclusives(Walk& w) {
    std::uint32_t first = w.start[kRegionExclusives];
    std::uint32_t end = w.end[kRegionExclusives];
    std::uint32_t head = 0;
    if (!Reference(w, offsetof(ModelDescHeader, exclusives), false, &head) ||
        !Check(w, head == (first < end ? first : 0) && (end - first) % sizeof(ExclusiveRecord) == 0)) {
        return false;
    }
    for (std::uint32_t record = first; record < end; record += sizeof(ExclusiveRecord)) {
        std::uint32_t next = 0;
        bool ok = JudgeReference(w, record + 8) && JudgeReference(w, record + 16) &&
                  ListReference(w, record + 24, kRegionItems) &&
                  ListReference(w, record + 32, kRegionAlerts) &&
                  ListReference(w, record + 40, kRegionTransacts) &&
                  ListReference(w, record + 48, kRegionTransacts) && JudgeReference(w, record + 56) &&
                  Reference(w, record, false, &next);
        std::uint32_t expected =
            record + sizeof(ExclusiveRecord) < end ? record + sizeof(ExclusiveRecord) : 0;
        if (!ok || !Check(w, next == expected)) {
            return false;
        }
    }
    return true;
}

// --- The walks down: each piece ends where the one above it begins.

bool PieceBelow(Walk& w, std::uint32_t at, std::uint64_t bytes) {
    if (!Check(w, at >= w.floor && at < w.cursor && w.cursor - at == bytes)) {
        return false;
    }
    w.cursor = at;
    return true;
}

// Whether a word holds a zero byte.
bool HasZeroByte(std::uint64_t word) {
    return ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
}

// An 8-bit text that ends, NUL and padding included, where the piece above it begins: its room
// is whole words (text and cursor are 8-byte aligned), and its first NUL is in the last of them.
bool TextBelow(Walk& w, std::uint32_t text) {
    if (text == 0) {
        return !w.stopped;
    }
    if (!Check(w, text >= w.floor && text < w.cursor)) {
        return false;
    }
    std::uint32_t last = w.cursor - 8;
    for (std::uint32_t at = text; at < last; at += 8) {
        if (HasZeroByte(WordAt(w, at))) {
            return Stop(w);
        }
    }
    if (!Check(w, HasZeroByte(WordAt(w, last)))) {
        return false;
    }
    w.cursor = text;
    return true;
}

// The same for a UTF-16 text.
bool WideTextBelow(Walk& w, std::uint32_t text) {
    if (text == 0) {
        return !w.stopped;
    }
    if (!Check(w, text >= w.floor && text < w.cursor)) {
        return false;
    }
    for (std::uint32_t at = text; at + 2 <= w.cursor; at += 2) {
        if (Uint16At(w, at) == 0) {
            return PieceBelow(w, text, Room8(at + 2 - text));
        }
    }
    return Stop(w);
}

bool ReferencedText(Walk& w, std::uint32_t at) {
    std::uint32_t text = 0;
    return Reference(w, at, false, &text) && TextBelow(w, text);
}

// --- The UI section, from the first entry (the last written) down.

// The shape of an option block as the writer tells an alias entry's block from its item's.
int BlockShape(std::uint16_t typeWord) {
    UiRecordKind kind = UiRecordKindOf(typeWord);
    int shape = static_cast<int>(kind) * 8;
    return kind == UiRecordKind::OptionList ? shape + static_cast<int>(UiOptionLayoutOf(typeWord)) : shape;
}

bool CheckFontNames(Walk& w, std::uint32_t option) {
    std::int32_t count = Int32At(w, option + 24);
    std::uint32_t second = 0;
    std::uint32_t first = 0;
    if (!Reference(w, option + 40, false, &second) || !Reference(w, option + 32, false, &first)) {
        return false;
    }
    if (!first && !second) {
        return true;
    }
    std::uint64_t arrayBytes = 8 * static_cast<std::uint64_t>(count);
    if (!Check(w, count > 0) || (second && !PieceBelow(w, second, arrayBytes)) ||
        (first && !PieceBelow(w, first, arrayBytes))) {
        return false;
    }
    // The names were written in array order, each first name before its second one.
    for (std::int32_t i = count; i-- > 0;) {
        if ((second && !ReferencedText(w, second + 8 * static_cast<std::uint32_t>(i))) ||
            (first && !ReferencedText(w, first + 8 * static_cast<std::uint32_t>(i)))) {
            return false;
        }
    }
    return true;
}

// What a paper, tray or font-table option owns besides its text (the count at byte 24).
bool CheckOptionExtras(Walk& w, std::uint32_t option, UiOptionLayout layout) {
    switch (layout) {
    case UiOptionLayout::Pick:
        return true;
    case UiOptionLayout::Page: {
        std::uint32_t page = 0;
        if (!Reference(w, option + 32, false, &page)) {
            return false;
        }
        while (page) {
            if (!PieceBelow(w, page, sizeof(PageValueRecord)) || !Reference(w, page, false, &page)) {
                return false;
            }
        }
        return true;
    }
    case UiOptionLayout::Slot: {
        std::int32_t count = Int32At(w, option + 24);
        std::uint32_t papers = 0;
        return Reference(w, option + 32, false, &papers) &&
               (papers == 0 ||
                (Check(w, count > 0) && PieceBelow(w, papers, Room8(2 * static_cast<std::uint64_t>(count)))));
    }
    case UiOptionLayout::Font:
        return CheckFontNames(w, option);
    }
    return Stop(w);
}

bool CheckOptions(Walk& w, std::uint32_t option, UiOptionLayout layout) {
    std::uint32_t size = kUiOptionPickSize;
    switch (layout) {
    case UiOptionLayout::Pick:
        break;
    case UiOptionLayout::Page:
    case UiOptionLayout::Slot:
        size = kUiOptionPageSize;
        break;
    case UiOptionLayout::Font:
        size = kUiOptionFontSize;
        break;
    }
    while (option) {
        if (!PieceBelow(w, option, size) || !ReferencedText(w, option + 16) ||
            !CheckOptionExtras(w, option, layout) || !Reference(w, option, false, &option)) {
            return false;
        }
    }
    return true;
}

// The option block a non-alias entry owns, as the entry's type reads it.
bool CheckOptionBlock(Walk& w, std::uint32_t block, std::uint16_t typeWord) {
    switch (UiRecordKindOf(typeWord)) {
    case UiRecordKind::None:
        return Stop(w);
    case UiRecordKind::OptionList:
        return CheckOptions(w, block, UiOptionLayoutOf(typeWord));
    case UiRecordKind::Boolean:
        return PieceBelow(w, block, sizeof(BooleanValueRecord)) && ReferencedText(w, block + 16) &&
               ReferencedText(w, block + 8);
    case UiRecordKind::Numeric:
        return PieceBelow(w, block, sizeof(NumericValueRecord));
    case UiRecordKind::String:
        return PieceBelow(w, block, sizeof(StringValueRecord));
    }
    return Stop(w);
}

// Notes an alias entry's option block, to be matched with the block of a non-alias entry below.
bool NoteAlias(Walk& w, std::uint32_t target, int shape) {
    if (w.aliasCount == w.aliasRoom) {
        std::uint32_t room = w.aliasRoom ? 2 * w.aliasRoom : 64;
        auto* grown =
            static_cast<AliasOptions*>(AllocZeroed(room * static_cast<std::uint32_t>(sizeof(AliasOptions))));
        if (!Check(w, grown != nullptr)) {
            return false;
        }
        if (w.aliases) {
            std::memcpy(grown, w.aliases, w.aliasCount * sizeof(AliasOptions));
        }
        FreeGlobal(w.aliases);
        w.aliases = grown;
        w.aliasRoom = room;
    }
    w.aliases[w.aliasCount++] = AliasOptions{target, shape};
    return true;
}

// The alias entries come first and name blocks below them; the non-alias entries' blocks come
// down in order, so the noted blocks, from the highest, are met as a merge.
bool MatchAliases(Walk& w, std::uint32_t block, int shape) {
    for (; w.aliasNext < w.aliasCount; ++w.aliasNext) {
        const AliasOptions& alias = w.aliases[w.aliasNext];
        if (alias.target < block) {
            return true;
        }
        if (!Check(w, alias.target == block && alias.shape == shape)) {
            return false;
        }
    }
    return true;
}

// Byte position of the header slot of an item id, 0 when it has none.
std::uint32_t SlotPosition(std::uint16_t itemId) {
    if (itemId >= 1 && itemId <= kLowItemSlots) {
        return offsetof(ModelDescHeader, lowItems) + 8u * (itemId - 1u);
    }
    if (itemId >= 10001 && itemId < 10001 + kHighItemSlots) {
        return offsetof(ModelDescHeader, highItems) + 8u * (itemId - 10001u);
    }
    if (itemId >= 697 && itemId < 697 + kWorkItemSlots) {
        return offsetof(ModelDescHeader, workItems) + 8u * (itemId - 697u);
    }
    return 0;
}

// One entry with what it owns below it; *next receives the entry below those.
bool CheckEntry(Walk& w, std::uint32_t entry, std::uint32_t* next) {
    if (!PieceBelow(w, entry, sizeof(UiEntry))) {
        return false;
    }
    std::uint16_t typeWord = Uint16At(w, entry + offsetof(UiEntry, typeWord));
    std::uint16_t itemId = Uint16At(w, entry + offsetof(UiEntry, itemId));
    bool alias = static_cast<std::int16_t>(Uint16At(w, entry + offsetof(UiEntry, aliasKey))) != 0;
    // An item of a kind that does not suit its field would be read as its field is not (option
    // numbers written through a text's place); alias entries all come before the others.
    if (!Check(w, ItemKindSuitsField(typeWord, FieldIdOf(itemId)) && !(alias && w.nonAliasSeen))) {
        return false;
    }
    std::uint32_t pair = 0;
    if (!Reference(w, entry + offsetof(UiEntry, optionCommand), false, &pair) ||
        (pair && (!PieceBelow(w, pair, sizeof(OptionCommandPair)) || !ReferencedText(w, pair + 8) ||
                  !ReferencedText(w, pair)))) {
        return false;
    }
    std::uint32_t block = 0;
    if (!Reference(w, entry + offsetof(UiEntry, options), false, &block)) {
        return false;
    }
    if (alias) {
        if (block && !NoteAlias(w, block, BlockShape(typeWord))) {
            return false;
        }
    } else {
        if (!w.nonAliasSeen) {
            w.nonAliasSeen = true;
            std::sort(w.aliases, w.aliases + w.aliasCount,
                      [](const AliasOptions& a, const AliasOptions& b) { return a.target > b.target; });
        }
        if (block &&
            (!MatchAliases(w, block, BlockShape(typeWord)) || !CheckOptionBlock(w, block, typeWord))) {
            return false;
        }
    }
    // The rule word names an Exclusive record.
    std::uint32_t rules = 0;
    std::uint32_t exclusives = w.start[kRegionExclusives];
    if (!Reference(w, entry + offsetof(UiEntry, rules), false, &rules) ||
        (rules && !Check(w, rules >= exclusives && rules < w.end[kRegionExclusives] &&
                                (rules - exclusives) % sizeof(ExclusiveRecord) == 0))) {
        return false;
    }
    // The item slot that names this entry (made an address later, or already one on an undo walk).
    if (std::uint32_t slot = SlotPosition(itemId)) {
        std::uint64_t word = WordAt(w, slot);
        w.slotsMatched += word == entry || word == w.base + entry ? 1 : 0;
    }
    return Reference(w, entry + offsetof(UiEntry, next), false, next);
}

bool CheckUi(Walk& w) {
    w.floor = w.start[kRegionUi];
    w.cursor = w.end[kRegionUi];
    std::uint32_t entry = 0;
    if (!Reference(w, offsetof(ModelDescHeader, entries), false, &entry)) {
        return false;
    }
    while (entry) {
        if (!CheckEntry(w, entry, &entry)) {
            return false;
        }
    }
    // Every region byte is an entry's, and every alias block was met.
    if (!Check(w, w.cursor == w.floor && w.aliasNext == w.aliasCount)) {
        return false;
    }
    // Each item slot names an entry of the list that has that item: every slot that is not 0 was
    // matched by an entry.
    std::uint32_t used = 0;
    constexpr std::uint32_t kSlots = kLowItemSlots + kHighItemSlots + kWorkItemSlots;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        std::uint32_t target = 0;
        if (!Reference(w, offsetof(ModelDescHeader, lowItems) + 8 * i, false, &target)) {
            return false;
        }
        used += target ? 1 : 0;
    }
    return Check(w, used == w.slotsMatched);
}

// --- The rest of the string section, from the stamp down: font lists, command groups, library
// names. The command texts below it are a region of their own that commands name by offset.

bool CheckBlock(Walk& w, std::uint32_t at, int depth);

// A command text: inside the command-text region, its last byte a NUL.
bool CheckCommandText(Walk& w, std::uint32_t element) {
    std::uint32_t text = 0;
    if (!Reference(w, element + 24, false, &text)) {
        return false;
    }
    std::uint64_t length = WordAt(w, element + 16);
    std::uint32_t end = w.end[kRegionTexts];
    return text == 0 || Check(w, text >= w.start[kRegionTexts] && text < end && length != 0 &&
                                     length <= end - text && w.bytes[text + length - 1] == 0);
}

// A list of command elements from the reference at `at`, each below the one before it with its
// nested block below it.
bool CheckElements(Walk& w, std::uint32_t at, int depth) {
    std::uint32_t element = 0;
    if (!Reference(w, at, false, &element)) {
        return false;
    }
    while (element) {
        if (!Check(w, element >= w.floor && element < w.cursor && w.cursor - element >= 16)) {
            return false;
        }
        std::uint64_t kind = WordAt(w, element + 8);
        std::uint32_t size = CommandElementSize(kind);
        if (!Check(w, size != 0) || !PieceBelow(w, element, size) ||
            (kind == kElementCommandString && !CheckCommandText(w, element)) ||
            (kind == kElementBlock && !CheckBlock(w, element + 16, depth + 1)) ||
            !Reference(w, element, false, &element)) {
            return false;
        }
    }
    return true;
}

// The command block named by the reference at `at`: below it its second list, then its first.
bool CheckBlock(Walk& w, std::uint32_t at, int depth) {
    std::uint32_t block = 0;
    if (!Reference(w, at, false, &block)) {
        return false;
    }
    return block == 0 || (Check(w, depth <= kMaxImageBlockDepth) &&
                          PieceBelow(w, block, sizeof(CommandBlock)) && JudgeReference(w, block) &&
                          CheckElements(w, block + 16, depth) && CheckElements(w, block + 8, depth));
}

// A font list: count (never negative) references to records up to the first 0 and only zeros
// after it; the array lies above its records, each record above its name.
bool CheckFonts(Walk& w, std::uint32_t arrayAt, std::uint32_t countAt) {
    std::int32_t count = Int32At(w, countAt);
    std::uint32_t array = 0;
    if (!Check(w, count >= 0) || !Reference(w, arrayAt, false, &array)) {
        return false;
    }
    if (array == 0) {
        return true;
    }
    if (!Check(w, count > 0) || !PieceBelow(w, array, 8 * static_cast<std::uint64_t>(count))) {
        return false;
    }
    std::uint32_t records = 0;
    while (records < static_cast<std::uint32_t>(count) && WordAt(w, array + 8 * records) != 0) {
        ++records;
    }
    for (std::uint32_t i = records; i < static_cast<std::uint32_t>(count); ++i) {
        if (!Check(w, WordAt(w, array + 8 * i) == 0)) {
            return false;
        }
    }
    for (std::uint32_t i = records; i-- > 0;) {
        std::uint32_t entry = 0;
        if (!Reference(w, array + 8 * i, false, &entry) || !PieceBelow(w, entry, sizeof(FontIdEntry)) ||
            !ReferencedText(w, entry + offsetof(FontIdEntry, name))) {
            return false;
        }
    }
    return true;
}

bool CheckRest(Walk& w) {
    w.floor = w.start[kRegionRest];
    w.cursor = w.end[kRegionRest];
    if (!CheckFonts(w, offsetof(ModelDescHeader, fontCartridges),
                    offsetof(ModelDescHeader, fontCartridgeCount)) ||
        !CheckFonts(w, offsetof(ModelDescHeader, deviceFonts), offsetof(ModelDescHeader, deviceFontCount))) {
        return false;
    }
    for (std::uint32_t g = 5; g-- > 0;) {
        if (!CheckBlock(w, offsetof(ModelDescHeader, commandGroups) + 8 * g, 0)) {
            return false;
        }
    }
    std::uint32_t text = 0;
    return Reference(w, offsetof(ModelDescHeader, duzDepDllName), false, &text) && WideTextBelow(w, text) &&
           Reference(w, offsetof(ModelDescHeader, uiResDllName), false, &text) && WideTextBelow(w, text) &&
           Check(w, w.cursor == w.floor);
}

// --- The whole block.

// The fixed parts: size, total, version text, reserved word, stamp and its regions in order.
bool ReadFrame(Walk& w, const ModelDescription* block, std::uint32_t size) {
    if (size < kModelHeaderSize + sizeof(ModelImageStamp) || size > kMaxModelImageSize || size % 8 != 0) {
        return false;
    }
    const ModelDescHeader& header = block->header;
    if (header.totalSize != size || header.reserved != 0) {
        return false;
    }
    bool terminated = false;
    for (int i = 0; i < 15 && !terminated; ++i) {
        terminated = header.fileVersion[i] == 0;
    }
    ModelImageStamp stamp{};
    std::memcpy(&stamp, reinterpret_cast<const BYTE*>(block) + size - sizeof stamp, sizeof stamp);
    if (!terminated || stamp.magic != kModelImageMagic || stamp.format != kModelImageFormat) {
        return false;
    }
    w.bodyEnd = size - sizeof(ModelImageStamp);
    std::uint32_t at = kModelHeaderSize;
    for (int region = 0; region < kImageRegionCount; ++region) {
        std::uint32_t end = region < kImageRegionEnds ? stamp.regionEnds[region] : w.bodyEnd;
        if (end < at || end > w.bodyEnd || end % 8 != 0) {
            return false;
        }
        w.start[region] = at;
        w.end[region] = end;
        at = end;
    }
    return true;
}

bool RunWalk(Walk& w) {
    if (!CheckJudges(w)) {
        return false;
    }
    for (int region = kRegionItems; region < kRegionExclusives; ++region) {
        if (!CheckRuleRegion(w, region)) {
            return false;
        }
    }
    return CheckExclusives(w) && CheckUi(w) && CheckRest(w);
}

// A walk over the block, ready to start; false when its fixed parts are not a block's.
bool StartWalk(Walk& w, ModelDescription* block, std::uint32_t size) {
    w = Walk{};
    if (!block || !ReadFrame(w, block, size)) {
        return false;
    }
    w.bytes = reinterpret_cast<BYTE*>(block);
    w.size = size;
    w.base = reinterpret_cast<std::uintptr_t>(block);
    return true;
}

} // namespace

int DescRelocate(ModelDescription* block, std::uint32_t blockSize) {
    Walk w{};
    if (!StartWalk(w, block, blockSize)) {
        return 0;
    }
    bool relocated = RunWalk(w);
    FreeGlobal(w.aliases);
    if (!relocated && w.converted > 0) {
        // The same walk again, turning each address made back into its offset until none is left.
        std::uint64_t converted = w.converted;
        StartWalk(w, block, blockSize);
        w.undo = true;
        w.converted = converted;
        RunWalk(w);
        FreeGlobal(w.aliases);
    }
    return relocated ? 1 : 0;
}

int DescCheckImage(const ModelDescription* block, std::uint32_t blockSize) {
    if (!block || blockSize < kModelHeaderSize || blockSize > kMaxModelImageSize) {
        return 0;
    }
    auto* copy = static_cast<ModelDescription*>(AllocZeroed(blockSize));
    if (!copy) {
        return 0;
    }
    std::memcpy(copy, block, blockSize);
    int ok = DescRelocate(copy, blockSize);
    FreeGlobal(copy);
    return ok;
}
