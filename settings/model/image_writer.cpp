// Flattening a parsed model description into the compiled model block: the pieces and lookups
// that its section writers share, the string section, the room of the whole block and the stamp.
#include "settings/model/image_writer_internal.h"
#include "settings/model/desc_internal.h"
#include "settings/model/image_internal.h"
#include "settings/model/rule_compiler.h"

#include "settings/core/environment.h"

#include <algorithm>
#include <cstring>

// The parse's total of Judge cells refuses only descriptions whose programs no block could hold.
static_assert(std::uint64_t{kMaxJudgeCellsTotal} * sizeof(JudgeCell) >= kMaxModelImageSize);

namespace {

std::size_t WideLength(const WCHAR* text) {
    std::size_t n = 0;
    while (text[n]) {
        ++n;
    }
    return n;
}

// Both the text and its NUL count at 2 bytes a unit: 3 characters need 8 bytes and take 8, 4 need
// 10 and take 16.
std::uint64_t WideRoom(const WCHAR* text) {
    return text ? Room8(2 * (WideLength(text) + 1)) : 0;
}

// Copies bytes into the body; refused (state failed) when they would reach the stamp.
bool Put(DescFlattenState* state, std::uint32_t offset, const void* bytes, std::uint64_t size) {
    // Testing failed first means that nothing more is copied after one refusal. offset is held to
    // bodyEnd before the subtraction, which therefore cannot wrap.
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

} // namespace

// --- Room rules: every piece starts on an 8-byte boundary and takes a multiple of 8 bytes.

std::uint64_t TextRoom(const char* text) {
    // The NUL is counted before rounding, so 7 characters take 8 bytes and 8 take 16.
    return text ? Room8(std::strlen(text) + 1) : 0;
}

// --- Writing.

std::uint64_t Tagged(std::uint32_t offset) {
    // Widening before the shift keeps the offset's top 4 bits. Offset 0x100 becomes 0x1001.
    return offset ? (static_cast<std::uint64_t>(offset) << 4) | 1 : 0;
}

// Sets the 8-byte word at a byte position of the block (header or body).
void SetWord(DescFlattenState* state, std::uint32_t at, std::uint64_t value) {
    // Unlike Put, this admits positions in the header, whose pointer words are set through here.
    if (at % 8 != 0 || at >= state->bodyEnd) {
        state->failed = true;
        return;
    }
    std::memcpy(state->bytes + at, &value, sizeof value);
}

// at is not compared with bodyEnd, so the caller must pass a position whose 8 bytes lie inside the
// block.
std::uint64_t GetWord(const DescFlattenState* state, std::uint32_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, state->bytes + at, sizeof value);
    return value;
}

// Sets a word of a record copy being prepared (a pointer field gets an offset).
void SetField(void* field, std::uint64_t value) {
    // Copying bytes lets an offset stand in a field declared as a pointer. The field must be at
    // least 8 bytes wide.
    std::memcpy(field, &value, sizeof value);
}

// Writes a piece at *offset with its room and moves past it: its offset, or 0 when refused.
std::uint32_t Append(DescFlattenState* state, std::uint32_t* offset, const void* bytes, std::uint64_t size,
                     std::uint64_t room) {
    std::uint32_t at = *offset;
    // Put proves that at is not past bodyEnd, so the last subtraction cannot wrap. Room needs its
    // own test because padding can exceed what is left: 9 bytes with room 16 are refused when 12
    // remain. On refusal *offset stays where it was.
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

// The elements of a list chained through their first word, in list order, in a new array
// (FreeGlobal) of *count pointers; null for an empty list, and with state failed when the array
// cannot be allocated.
void** ListArray(DescFlattenState* state, const void* first, std::uint32_t* count,
                 bool (*keep)(const void*)) {
    std::uint32_t n = 0;
    // This pass counts and the second fills, so keep must give the same answer for a record both
    // times.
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
            // The array only points at the caller's records; freeing it leaves them alone.
            items[i++] = const_cast<RuleRecordLink*>(link);
        }
    }
    return items;
}

// --- Lookups by id.

DescIdOffset* NewLookup(DescFlattenState* state, std::uint32_t count) {
    // Callers stop on null in both cases, no rows or no memory, and leave their count unset; only
    // the second fails the state.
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
            // std::sort may reorder equal keys, so order, the row's position in its list, breaks
            // the tie.
            return a.key != b.key ? a.key < b.key : a.order < b.order;
        });
    }
}

// The first row of the key in list order, or null.
const DescIdOffset* FindLookup(const DescIdOffset* rows, std::uint32_t count, std::int32_t key) {
    if (!rows) {
        return nullptr;
    }
    // The rows must already be sorted. Since only keys are compared, the search stops at the first
    // of equal keys. With keys 3, 5, 5, 9, looking for 5 gives the first 5; looking for 4 stops
    // there too, and the key test turns it into null.
    const DescIdOffset* row = std::lower_bound(
        rows, rows + count, key, [](const DescIdOffset& r, std::int32_t k) { return r.key < k; });
    return row != rows + count && row->key == key ? row : nullptr;
}

// The tagged reference of an id (low 16 bits of a reference word); 0 for id 0 and for an id that
// nothing bears.
std::uint64_t ResolveId(const DescIdOffset* rows, std::uint32_t count, std::uint64_t reference) {
    // Higher bits are dropped, so 0x10005 looks up id 5. Among duplicates the first in the list
    // decides, even if it was not written and its offset of 0 makes the result 0.
    auto id = static_cast<std::int32_t>(reference & 0xFFFF);
    const DescIdOffset* row = id ? FindLookup(rows, count, id) : nullptr;
    return row ? Tagged(row->offset) : 0;
}

void BindState(DescFlattenState* state, ModelDescription* block) {
    // A bound state is left as it is, so DescFlattenAll and the section writers can each call
    // this.
    if (!state->bytes) {
        state->bytes = reinterpret_cast<BYTE*>(block);
        std::uint32_t total = block->header.totalSize;
        // The size is tested before the subtraction, which would wrap for a block smaller than a
        // stamp.
        state->bodyEnd =
            total >= kModelHeaderSize + sizeof(ModelImageStamp) ? total - sizeof(ModelImageStamp) : 0;
        state->failed = state->failed || state->bodyEnd == 0;
    }
}

namespace {

std::uint32_t AppendWide(DescFlattenState* state, std::uint32_t* offset, const WCHAR* text) {
    return text ? Append(state, offset, text, 2 * (WideLength(text) + 1), WideRoom(text)) : 0;
}

constexpr std::uint32_t kBlockSize = sizeof(CommandBlock);
constexpr std::uint32_t kFontEntrySize = sizeof(FontIdEntry);

// --- Room of the string section.

std::uint64_t BlockRoom(const CommandBlock* block, int depth);
// Charges what WriteElements will append. A kind of size 0 adds nothing, as ElementWritten drops
// it there; a nested block is charged on top of its element.
std::uint64_t ElementsRoom(const CommandElement* element, int depth) {
    std::uint64_t room = 0;
    for (; element; element = element->next) {
        room += CommandElementSize(element->kind);
        if (element->kind == kElementBlock && element->payload.block) {
            room += BlockRoom(element->payload.block, depth + 1);
        }
    }
    return room;
}

std::uint64_t BlockRoom(const CommandBlock* block, int depth) {
    // The limit ends the recursion. No room is charged for a block that lies too deep, but
    // WriteBlock fails the state on it, so the low figure does not lead to a finished block.
    if (!block || depth > kMaxImageBlockDepth) {
        return 0;
    }
    return kBlockSize + ElementsRoom(block->first, depth) + ElementsRoom(block->second, depth);
}

std::uint64_t FontListRoom(FontIdEntry* const* list, std::int32_t count) {
    if (!list || count <= 0) {
        return 0;
    }
    // Each of the count entries has a slot, while names and records stop at the first null entry.
    // With count 4 and a null third entry, that is 32 bytes of slots plus two records and their
    // names.
    std::uint64_t room = 8 * static_cast<std::uint64_t>(count);
    for (std::int32_t i = 0; i < count && list[i]; ++i) {
        room += TextRoom(list[i]->name) + kFontEntrySize;
    }
    return room;
}

// --- The string section.

void WriteCommandTexts(DescFlattenState* state, std::uint32_t* offset, const DescParseContext* parse) {
    // The lookup built here turns string numbers into offsets for WriteElements, so it must be
    // ready before the command groups are written. Texts are copied by length with no NUL added,
    // and their numbers are not cut to 16 bits.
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
        // A string without text or length still gets a row, with offset 0. It hides a later string
        // of the same number, because the first row wins.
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
    return CommandElementSize(static_cast<const CommandElement*>(element)->kind) != 0;
}

std::uint32_t WriteBlock(DescFlattenState* state, std::uint32_t* offset, const CommandBlock* block,
                         int depth);

std::uint32_t WriteElements(DescFlattenState* state, std::uint32_t* offset, const CommandElement* first,
                            int depth) {
    std::uint32_t count = 0;
    void** elements = ListArray(state, first, &count, ElementWritten);
    std::uint32_t next = 0;
    // Going from last to first means each element's successor already has an offset to link to. A
    // list A, B, C is appended as C, B, A, and next ends as the offset of A, the head to return.
    for (std::uint32_t i = count; i-- > 0;) {
        auto* element = static_cast<const CommandElement*>(elements[i]);
        CommandElement copy{};
        // Only the size of this kind is read, since the source element may be shorter than
        // CommandElement.
        std::memcpy(&copy, element, CommandElementSize(element->kind));
        SetField(&copy.next, next);
        if (element->kind == kElementCommandString) {
            const DescIdOffset* text = FindLookup(state->texts, state->textCount,
                                                  static_cast<std::int32_t>(element->payload.stringNumber));
            // The length replaces the string number in the payload, and extra takes the plain
            // offset. Both become 0 when the number is unknown or its string was not written.
            bool found = text && text->offset;
            SetField(&copy.payload, found ? text->length : 0);
            SetField(&copy.extra, found ? text->offset : 0);
        } else if (element->kind == kElementBlock) {
            // The nested block goes in before its element, whose payload needs the block's offset.
            SetField(&copy.payload, WriteBlock(state, offset, element->payload.block, depth + 1));
        }
        next = Append(state, offset, &copy, CommandElementSize(element->kind), CommandElementSize(element->kind));
    }
    FreeGlobal(elements);
    return next;
}

std::uint32_t WriteBlock(DescFlattenState* state, std::uint32_t* offset, const CommandBlock* block,
                         int depth) {
    if (!block) {
        return 0;
    }
    // Command groups start at depth 0, so kMaxImageBlockDepth levels below them are accepted and
    // one more is refused.
    if (depth > kMaxImageBlockDepth) {
        state->failed = true;
        return 0;
    }
    CommandBlock copy{};
    // Both lists are written before the block so that its copy can hold their plain offsets. The
    // judge word becomes a tagged reference instead, which needs the lookup left in state by the
    // rule section.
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
    // The array lies behind the names and records, so their room is summed first to find where it
    // starts. The sum must match what the appends below use.
    std::uint64_t records = 0;
    for (std::int32_t i = 0; i < count && list[i]; ++i) {
        records += TextRoom(list[i]->name) + kFontEntrySize;
    }
    std::uint64_t array = *offset + records;
    // Checked in 64 bits before anything is written, so the array positions below fit in 32 bits.
    if (array + 8 * static_cast<std::uint64_t>(count) > state->bodyEnd) {
        state->failed = true;
        return 0;
    }
    // Slots from the first null entry on are not set. They keep what the block held, which is zero
    // when DescBuildModel allocated it.
    for (std::int32_t i = 0; i < count && list[i]; ++i) {
        FontIdEntry copy = *list[i];
        SetField(&copy.name, AppendText(state, offset, list[i]->name));
        SetWord(state, static_cast<std::uint32_t>(array + 8 * i),
                Append(state, offset, &copy, sizeof copy, sizeof copy));
    }
    *offset = static_cast<std::uint32_t>(array + 8 * static_cast<std::uint64_t>(count));
    return static_cast<std::uint32_t>(array);
}

} // namespace

// --- Room.

std::uint64_t DescSizeStrings(const DescParseContext* parse) {
    if (!parse || !parse->header) {
        return 0;
    }
    // A piece added to DescFlattenStrings needs its room counted here too, or the body fills up
    // early and Put refuses what is left.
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
    // The 64-bit sum shows an oversized total before it is narrowed. The 0 returned for it makes
    // DescBuildModel give up.
    std::uint64_t total = kModelHeaderSize + DescSizeRules(parse) + DescSizeUi(parse) +
                          DescSizeStrings(parse) + sizeof(ModelImageStamp);
    return total <= kMaxModelImageSize ? static_cast<std::uint32_t>(total) : 0;
}

// --- Writers.

std::uint32_t DescFlattenStrings(ModelDescription* block, std::uint32_t offset, const DescParseContext* parse,
                                 DescFlattenState* state) {
    if (!block || !parse || !parse->header || !state) {
        return offset;
    }
    BindState(state, block);
    const ModelDescHeader* header = parse->header;
    WriteCommandTexts(state, &offset, parse);
    state->regionEnds[kRegionTexts] = offset;
    // AppendWide runs as an argument, so the text is in place and offset has moved on before
    // SetWord stores the text's offset in the header. A null name stores 0.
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

// Frees the lookups that the section writers allocated and empties the state, which leaves it
// unbound and without stale pointers. The block is not touched.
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

// Fills a block whose header.totalSize is already set; returns 1 on success and 0 on failure.
// parse goes to DescFreeParse on each path and must not be used afterwards, while the block stays
// with the caller.
int DescFlattenAll(ModelDescription* block, DescParseContext* parse) {
    if (!block || !parse || !parse->header) {
        DescFreeParse(parse);
        return 0;
    }
    DescFlattenState state{};
    BindState(&state, block);
    // Rules come first because the string section resolves Judge ids through the lookup built
    // there. Each writer starts at the offset where the previous one stopped.
    std::uint32_t offset = DescFlattenRules(block, kModelHeaderSize, parse, &state);
    offset = DescFlattenUi(block, offset, parse, &state);
    DescFlattenStrings(block, offset, parse, &state);
    // The outcome and the region ends are taken out before DescFreeFlattenState clears them.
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
    // The counts go over unchanged, so they include the slots that WriteFontList leaves unset.
    header.deviceFontCount = parse->header->deviceFontCount;
    header.fontCartridgeCount = parse->header->fontCartridgeCount;
    if (ModelImageStamp* stamp = ImageStampOf(block, header.totalSize)) {
        stamp->magic = kModelImageMagic;
        stamp->format = kModelImageFormat;
        std::memcpy(stamp->regionEnds, regionEnds, sizeof regionEnds);
    } else {
        ok = false;
    }
    // parse is released only here because the header words above are read from it.
    DescFreeParse(parse);
    return ok ? 1 : 0;
}

// Works in two passes: DescImageSize measures, then DescFlattenAll writes into a zeroed block of
// that size. The caller owns the block returned; parse is used up even when the result is null.
ModelDescription* DescBuildModel(DescParseContext* parse) {
    std::uint32_t total = DescImageSize(parse);
    auto* block = total ? static_cast<ModelDescription*>(AllocZeroed(total)) : nullptr;
    if (!block) {
        DescFreeParse(parse);
        return nullptr;
    }
    // BindState and ImageStampOf work from this size, so it must be set before flattening.
    block->header.totalSize = total;
    // DescFlattenAll has already released parse, so only the block is left to free.
    if (!DescFlattenAll(block, parse)) {
        FreeGlobal(block);
        return nullptr;
    }
    return block;
}

ModelImageStamp* ImageStampOf(ModelDescription* block, std::uint32_t totalSize) {
    // The stamp occupies the last bytes of totalSize. Without space for both header and stamp the
    // result is null, which DescFlattenAll counts as failure.
    if (!block || totalSize < kModelHeaderSize + sizeof(ModelImageStamp)) {
        return nullptr;
    }
    return reinterpret_cast<ModelImageStamp*>(reinterpret_cast<BYTE*>(block) + totalSize -
                                              sizeof(ModelImageStamp));
}
