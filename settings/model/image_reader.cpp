// Checking and relocating a compiled model block. A block may come from a cache file, so every
// offset and count is checked against the block before it is followed; only when the whole
// block has passed are its references turned into addresses, in one pass.
#include "settings/model/desc_internal.h"
#include "settings/model/image_internal.h"
#include "settings/model/rule_compiler.h"

#include "settings/core/environment.h"

#include <cstring>

namespace {

// What a piece of the block is. Each piece claims the 8-byte words it covers; two pieces may
// share words only when they are the same piece (same start, kind and size), as a rule list or
// a Judge program named from several records is.
enum PieceKind : std::uint8_t {
    kPieceFree = 0,
    kPieceHeader,
    kPieceStamp,
    kPieceEntry,
    kPiecePair,
    kPiecePickOption,
    kPiecePageOption,
    kPieceSlotOption,
    kPieceFontOption,
    kPieceBoolean,
    kPieceNumeric,
    kPieceStringValue,
    kPiecePageValue,
    kPiecePapers,
    kPieceNames,
    kPieceText,
    kPieceWideText,
    kPieceCommandText,
    kPieceJudge,
    kPieceItem,
    kPieceAction,
    kPieceTransact,
    kPieceAlertAction,
    kPieceAlert,
    kPieceExclusive,
    kPieceBlock,
    kPieceElement,
    kPieceFontArray,
    kPieceFontEntry
};

// How a word is converted once the block has passed.
constexpr std::uint8_t kConvertPlain = 1;
constexpr std::uint8_t kConvertTagged = 2;

enum class Claim { Fresh, Known, Bad };

// The state of one check: per 8-byte word of the block, the start word of the piece that
// covers it (+1, 0 when free), its kind, the piece's length in words (at its start word) and
// how the word is converted.
struct ImageCheck {
    const BYTE* bytes;
    std::uint32_t size;
    std::uint32_t bodyEnd;
    std::uint32_t* owner;
    std::uint32_t* extent;
    std::uint8_t* kind;
    std::uint8_t* convert;
    bool bad;
};

bool Fail(ImageCheck& c) {
    c.bad = true;
    return false;
}

std::uint64_t Word(const ImageCheck& c, std::uint32_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, c.bytes + at, sizeof value);
    return value;
}

std::int32_t Int32At(const ImageCheck& c, std::uint32_t at) {
    std::int32_t value = 0;
    std::memcpy(&value, c.bytes + at, sizeof value);
    return value;
}

std::uint16_t Uint16At(const ImageCheck& c, std::uint32_t at) {
    std::uint16_t value = 0;
    std::memcpy(&value, c.bytes + at, sizeof value);
    return value;
}

// Claims [start, start + bytes) for a piece: Fresh when the words were free, Known when the same
// piece was claimed before, Bad when the range leaves the body or meets another piece.
Claim ClaimPiece(ImageCheck& c, std::uint64_t start, std::uint64_t bytes, PieceKind kind) {
    if (start % 8 != 0 || start < kModelHeaderSize || start >= c.bodyEnd || bytes == 0 ||
        bytes > c.bodyEnd - start) {
        Fail(c);
        return Claim::Bad;
    }
    auto first = static_cast<std::uint32_t>(start / 8);
    auto words = static_cast<std::uint32_t>((bytes + 7) / 8);
    if (c.owner[first] != 0) {
        if (c.owner[first] == first + 1 && c.kind[first] == kind && c.extent[first] == words) {
            return Claim::Known;
        }
        Fail(c);
        return Claim::Bad;
    }
    for (std::uint32_t w = first; w < first + words; ++w) {
        if (c.owner[w] != 0) {
            Fail(c);
            return Claim::Bad;
        }
        c.owner[w] = first + 1;
        c.kind[w] = kind;
    }
    c.extent[first] = words;
    return Claim::Fresh;
}

// Whether a piece of that kind starts at the offset.
bool IsPieceStart(const ImageCheck& c, std::uint32_t offset, PieceKind kind) {
    std::uint32_t w = offset / 8;
    return offset % 8 == 0 && offset < c.size && c.owner[w] == w + 1 && c.kind[w] == kind;
}

bool MarkWord(ImageCheck& c, std::uint32_t at, std::uint8_t how) {
    std::uint32_t w = at / 8;
    if (c.convert[w] != 0 && c.convert[w] != how) {
        return Fail(c);
    }
    c.convert[w] = how;
    return true;
}

// The target of the plain reference at `at` (0 for none): an 8-byte aligned offset inside the
// body, without the tag bit.
bool PlainTarget(ImageCheck& c, std::uint32_t at, std::uint32_t* target) {
    std::uint64_t value = Word(c, at);
    *target = 0;
    if (value == 0) {
        return true;
    }
    if (value % 8 != 0 || value < kModelHeaderSize || value >= c.bodyEnd) {
        return Fail(c);
    }
    *target = static_cast<std::uint32_t>(value);
    return MarkWord(c, at, kConvertPlain);
}

// The target of the tagged reference at `at` (0 for none): offset x 16 + 1 with an 8-byte
// aligned offset inside the body.
bool TaggedTarget(ImageCheck& c, std::uint32_t at, std::uint32_t* target) {
    std::uint64_t value = Word(c, at);
    *target = 0;
    if (value == 0) {
        return true;
    }
    std::uint64_t offset = value >> 4;
    if ((value & 0xF) != 1 || offset % 8 != 0 || offset < kModelHeaderSize || offset >= c.bodyEnd) {
        return Fail(c);
    }
    *target = static_cast<std::uint32_t>(offset);
    return MarkWord(c, at, kConvertTagged);
}

// --- Texts and programs.

bool CheckText(ImageCheck& c, std::uint32_t at) {
    std::uint32_t text = 0;
    if (!PlainTarget(c, at, &text) || text == 0 || IsPieceStart(c, text, kPieceText)) {
        return !c.bad;
    }
    const void* end = std::memchr(c.bytes + text, 0, c.bodyEnd - text);
    if (!end) {
        return Fail(c);
    }
    std::uint64_t bytes = static_cast<const BYTE*>(end) - (c.bytes + text) + 1;
    return ClaimPiece(c, text, bytes, kPieceText) != Claim::Bad;
}

bool CheckWideText(ImageCheck& c, std::uint32_t at) {
    std::uint32_t text = 0;
    if (!PlainTarget(c, at, &text) || text == 0 || IsPieceStart(c, text, kPieceWideText)) {
        return !c.bad;
    }
    for (std::uint32_t p = text; p + 2 <= c.bodyEnd; p += 2) {
        if (Uint16At(c, p) == 0) {
            return ClaimPiece(c, text, p + 2 - text, kPieceWideText) != Claim::Bad;
        }
    }
    return Fail(c);
}

// A Judge program named by the tagged reference at `at`: well formed (known operators, one
// value left, an end cell) within the body, checked once however often it is named.
bool CheckJudge(ImageCheck& c, std::uint32_t at) {
    std::uint32_t program = 0;
    if (!TaggedTarget(c, at, &program) || program == 0 || IsPieceStart(c, program, kPieceJudge)) {
        return !c.bad;
    }
    std::uint32_t cells = (c.bodyEnd - program) / sizeof(JudgeCell);
    cells = cells < kMaxRuleCells ? cells : kMaxRuleCells;
    auto* start = reinterpret_cast<const JudgeCell*>(c.bytes + program);
    std::uint32_t bytes = RuleProgramBytes(start, cells);
    if (bytes == 0 || ValidateRuleProgram(start, cells) != 1) {
        return Fail(c);
    }
    return ClaimPiece(c, program, bytes, kPieceJudge) != Claim::Bad;
}

// --- The rule section.

constexpr int kListItem = 0, kListAction = 1, kListTransact = 2, kListAlertAction = 3, kListAlert = 4;

struct RuleShape {
    PieceKind kind;
    std::uint32_t size;
};
constexpr RuleShape kRuleShapes[kRuleListKinds] = {{kPieceItem, sizeof(ItemRecord)},
                                                   {kPieceAction, sizeof(ActionRecord)},
                                                   {kPieceTransact, sizeof(TransactRecord)},
                                                   {kPieceAlertAction, sizeof(AlertActionRecord)},
                                                   {kPieceAlert, sizeof(AlertRecord)}};

bool CheckRuleList(ImageCheck& c, std::uint32_t at, int listKind);

// The references of one rule record besides its link.
bool CheckRuleRecord(ImageCheck& c, std::uint32_t record, int listKind) {
    switch (listKind) {
    case kListItem:
        return CheckJudge(c, record + 8) && CheckJudge(c, record + 16) && CheckJudge(c, record + 24);
    case kListAction:
        return true;
    case kListTransact:
        return CheckJudge(c, record + 8) && CheckRuleList(c, record + 16, kListAction);
    case kListAlertAction:
        return CheckRuleList(c, record + 16, kListTransact);
    case kListAlert:
        return CheckJudge(c, record + 8) && CheckRuleList(c, record + 24, kListAlertAction);
    default:
        return Fail(c);
    }
}

// A rule list named by the tagged reference at `at`. Its records lie in increasing order, so a
// walk ends; a record met again (a list named twice) was checked with all that follows it.
bool CheckRuleList(ImageCheck& c, std::uint32_t at, int listKind) {
    std::uint32_t record = 0;
    if (!TaggedTarget(c, at, &record)) {
        return false;
    }
    const RuleShape& shape = kRuleShapes[listKind];
    while (record) {
        Claim claim = ClaimPiece(c, record, shape.size, shape.kind);
        if (claim != Claim::Fresh) {
            return claim == Claim::Known;
        }
        std::uint32_t next = 0;
        if (!CheckRuleRecord(c, record, listKind) || !TaggedTarget(c, record, &next)) {
            return false;
        }
        if (next != 0 && next <= record) {
            return Fail(c);
        }
        record = next;
    }
    return true;
}

// The Exclusive records: back to back from the header's word, each linking to the next.
bool CheckRules(ImageCheck& c) {
    std::uint32_t record = 0;
    if (!PlainTarget(c, offsetof(ModelDescHeader, exclusives), &record)) {
        return false;
    }
    while (record) {
        if (ClaimPiece(c, record, sizeof(ExclusiveRecord), kPieceExclusive) != Claim::Fresh) {
            return Fail(c);
        }
        bool ok = CheckJudge(c, record + 8) && CheckJudge(c, record + 16) &&
                  CheckRuleList(c, record + 24, kListItem) && CheckRuleList(c, record + 32, kListAlert) &&
                  CheckRuleList(c, record + 40, kListTransact) &&
                  CheckRuleList(c, record + 48, kListTransact) && CheckJudge(c, record + 56);
        std::uint32_t next = 0;
        if (!ok || !PlainTarget(c, record, &next)) {
            return false;
        }
        if (next != 0 && next != record + sizeof(ExclusiveRecord)) {
            return Fail(c);
        }
        record = next;
    }
    return true;
}

// --- The UI section. Its lists are written from their ends: every link leads to a lower
// offset.

bool NextDown(ImageCheck& c, std::uint32_t element, std::uint32_t* next) {
    if (!PlainTarget(c, element, next)) {
        return false;
    }
    return *next < element || Fail(c);
}

bool CheckPageValues(ImageCheck& c, std::uint32_t at) {
    std::uint32_t page = 0;
    if (!PlainTarget(c, at, &page)) {
        return false;
    }
    while (page) {
        Claim claim = ClaimPiece(c, page, sizeof(PageValueRecord), kPiecePageValue);
        if (claim != Claim::Fresh) {
            return claim == Claim::Known;
        }
        if (!NextDown(c, page, &page)) {
            return false;
        }
    }
    return true;
}

// An array of count words at `at`, each a plain reference to a text or 0.
bool CheckNames(ImageCheck& c, std::uint32_t at, std::int32_t count) {
    std::uint32_t names = 0;
    if (!PlainTarget(c, at, &names) || names == 0) {
        return !c.bad;
    }
    if (count <= 0) {
        return Fail(c);
    }
    Claim claim = ClaimPiece(c, names, 8 * static_cast<std::uint64_t>(count), kPieceNames);
    if (claim != Claim::Fresh) {
        return claim == Claim::Known;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (!CheckText(c, names + 8 * static_cast<std::uint32_t>(i))) {
            return false;
        }
    }
    return true;
}

// What a paper, tray or font-table option owns besides its text (the count at byte 24).
bool CheckOptionExtras(ImageCheck& c, std::uint32_t option, UiOptionLayout layout) {
    switch (layout) {
    case UiOptionLayout::Pick:
        return true;
    case UiOptionLayout::Page:
        return CheckPageValues(c, option + 32);
    case UiOptionLayout::Slot: {
        std::int32_t count = Int32At(c, option + 24);
        std::uint32_t papers = 0;
        if (!PlainTarget(c, option + 32, &papers) || papers == 0) {
            return !c.bad;
        }
        if (count <= 0) {
            return Fail(c);
        }
        return ClaimPiece(c, papers, 2 * static_cast<std::uint64_t>(count), kPiecePapers) != Claim::Bad;
    }
    case UiOptionLayout::Font:
        return CheckNames(c, option + 32, Int32At(c, option + 24)) &&
               CheckNames(c, option + 40, Int32At(c, option + 24));
    }
    return Fail(c);
}

bool CheckOptions(ImageCheck& c, std::uint32_t option, UiOptionLayout layout) {
    PieceKind kind = kPiecePickOption;
    std::uint32_t size = kUiOptionPickSize;
    switch (layout) {
    case UiOptionLayout::Pick:
        break;
    case UiOptionLayout::Page:
        kind = kPiecePageOption;
        size = kUiOptionPageSize;
        break;
    case UiOptionLayout::Slot:
        kind = kPieceSlotOption;
        size = kUiOptionPageSize;
        break;
    case UiOptionLayout::Font:
        kind = kPieceFontOption;
        size = kUiOptionFontSize;
        break;
    }
    while (option) {
        Claim claim = ClaimPiece(c, option, size, kind);
        if (claim != Claim::Fresh) {
            return claim == Claim::Known;
        }
        if (!CheckText(c, option + 16) || !CheckOptionExtras(c, option, layout) ||
            !NextDown(c, option, &option)) {
            return false;
        }
    }
    return true;
}

// The option block of an entry, read as the entry's own type reads it (an alias entry's block
// is its item's: the two must agree).
bool CheckOptionBlock(ImageCheck& c, std::uint32_t block, std::uint16_t typeWord) {
    switch (UiRecordKindOf(typeWord)) {
    case UiRecordKind::None:
        return Fail(c);
    case UiRecordKind::OptionList:
        return CheckOptions(c, block, UiOptionLayoutOf(typeWord));
    case UiRecordKind::Boolean: {
        Claim claim = ClaimPiece(c, block, sizeof(BooleanValueRecord), kPieceBoolean);
        if (claim != Claim::Fresh) {
            return claim == Claim::Known;
        }
        return CheckText(c, block + 8) && CheckText(c, block + 16);
    }
    case UiRecordKind::Numeric:
        return ClaimPiece(c, block, sizeof(NumericValueRecord), kPieceNumeric) != Claim::Bad;
    case UiRecordKind::String:
        return ClaimPiece(c, block, sizeof(StringValueRecord), kPieceStringValue) != Claim::Bad;
    }
    return Fail(c);
}

bool CheckEntry(ImageCheck& c, std::uint32_t entry) {
    if (ClaimPiece(c, entry, sizeof(UiEntry), kPieceEntry) != Claim::Fresh) {
        return Fail(c);
    }
    std::uint32_t pair = 0;
    if (!PlainTarget(c, entry + offsetof(UiEntry, optionCommand), &pair)) {
        return false;
    }
    if (pair) {
        Claim claim = ClaimPiece(c, pair, sizeof(OptionCommandPair), kPiecePair);
        if (claim == Claim::Bad ||
            (claim == Claim::Fresh && (!CheckText(c, pair) || !CheckText(c, pair + 8)))) {
            return false;
        }
    }
    // The rule word names one of the Exclusive records checked before.
    std::uint32_t rules = 0;
    if (!PlainTarget(c, entry + offsetof(UiEntry, rules), &rules)) {
        return false;
    }
    if (rules && !IsPieceStart(c, rules, kPieceExclusive)) {
        return Fail(c);
    }
    std::uint32_t options = 0;
    if (!PlainTarget(c, entry + offsetof(UiEntry, options), &options)) {
        return false;
    }
    return options == 0 || CheckOptionBlock(c, options, Uint16At(c, entry + offsetof(UiEntry, typeWord)));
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

bool CheckEntries(ImageCheck& c) {
    std::uint32_t entry = 0;
    if (!PlainTarget(c, offsetof(ModelDescHeader, entries), &entry)) {
        return false;
    }
    while (entry) {
        if (!CheckEntry(c, entry) || !NextDown(c, entry, &entry)) {
            return false;
        }
    }
    // Each item slot names an entry of the list that has that item.
    constexpr std::uint32_t kSlots = kLowItemSlots + kHighItemSlots + kWorkItemSlots;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        std::uint32_t at = offsetof(ModelDescHeader, lowItems) + 8 * i;
        std::uint32_t target = 0;
        if (!PlainTarget(c, at, &target)) {
            return false;
        }
        if (target && (!IsPieceStart(c, target, kPieceEntry) ||
                       SlotPosition(Uint16At(c, target + offsetof(UiEntry, itemId))) != at)) {
            return Fail(c);
        }
    }
    return true;
}

// --- The header's command groups and font lists.

bool CheckBlock(ImageCheck& c, std::uint32_t at, int depth);

std::uint32_t ElementSizeOf(std::uint64_t kind) {
    switch (kind) {
    case kElementOptionCommand:
    case kElementBlock:
        return 24;
    case kElementCommandString:
        return 32;
    case kElementFontList:
        return 16;
    default:
        return 0;
    }
}

bool CheckCommandText(ImageCheck& c, std::uint32_t element) {
    std::uint32_t text = 0;
    if (!PlainTarget(c, element + 24, &text) || text == 0) {
        return !c.bad;
    }
    std::uint64_t length = Word(c, element + 16);
    if (length == 0 || length > c.bodyEnd - text || c.bytes[text + length - 1] != 0) {
        return Fail(c);
    }
    return ClaimPiece(c, text, length, kPieceCommandText) != Claim::Bad;
}

// A list of command elements from the plain reference at `at`; every link, and every nested
// block, lies below the element that names it.
bool CheckElements(ImageCheck& c, std::uint32_t at, std::uint32_t owner, int depth) {
    std::uint32_t element = 0;
    if (!PlainTarget(c, at, &element)) {
        return false;
    }
    if (element >= owner && element != 0) {
        return Fail(c);
    }
    while (element) {
        if (c.bodyEnd - element < 16) {
            return Fail(c);
        }
        std::uint64_t kind = Word(c, element + 8);
        std::uint32_t size = ElementSizeOf(kind);
        if (size == 0) {
            return Fail(c);
        }
        Claim claim = ClaimPiece(c, element, size, kPieceElement);
        if (claim != Claim::Fresh) {
            return claim == Claim::Known;
        }
        if (kind == kElementCommandString && !CheckCommandText(c, element)) {
            return false;
        }
        if (kind == kElementBlock) {
            std::uint32_t nested = 0;
            if (!PlainTarget(c, element + 16, &nested)) {
                return false;
            }
            if (nested >= element || (nested && !CheckBlock(c, element + 16, depth + 1))) {
                return Fail(c);
            }
        }
        if (!NextDown(c, element, &element)) {
            return false;
        }
    }
    return true;
}

// The command block named by the plain reference at `at`.
bool CheckBlock(ImageCheck& c, std::uint32_t at, int depth) {
    std::uint32_t block = 0;
    if (!PlainTarget(c, at, &block) || block == 0) {
        return !c.bad;
    }
    if (depth > kMaxImageBlockDepth) {
        return Fail(c);
    }
    Claim claim = ClaimPiece(c, block, sizeof(CommandBlock), kPieceBlock);
    if (claim != Claim::Fresh) {
        return claim == Claim::Known;
    }
    return CheckJudge(c, block) && CheckElements(c, block + 8, block, depth) &&
           CheckElements(c, block + 16, block, depth);
}

// A font list: count (never negative) plain references, records up to the first 0 and only
// zeros after it.
bool CheckFonts(ImageCheck& c, std::uint32_t arrayAt, std::uint32_t countAt) {
    std::int32_t count = Int32At(c, countAt);
    std::uint32_t array = 0;
    if (count < 0 || !PlainTarget(c, arrayAt, &array)) {
        return Fail(c);
    }
    if (array == 0) {
        return true;
    }
    if (count == 0 ||
        ClaimPiece(c, array, 8 * static_cast<std::uint64_t>(count), kPieceFontArray) != Claim::Fresh) {
        return Fail(c);
    }
    bool ended = false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t at = array + 8 * static_cast<std::uint32_t>(i);
        std::uint32_t entry = 0;
        if (!PlainTarget(c, at, &entry)) {
            return false;
        }
        if (entry == 0) {
            ended = true;
            continue;
        }
        if (ended || ClaimPiece(c, entry, sizeof(FontIdEntry), kPieceFontEntry) != Claim::Fresh ||
            !CheckText(c, entry + offsetof(FontIdEntry, name))) {
            return Fail(c);
        }
    }
    return true;
}

bool CheckHeader(ImageCheck& c) {
    if (!CheckWideText(c, offsetof(ModelDescHeader, uiResDllName)) ||
        !CheckWideText(c, offsetof(ModelDescHeader, duzDepDllName))) {
        return false;
    }
    for (std::uint32_t g = 0; g < 5; ++g) {
        if (!CheckBlock(c, offsetof(ModelDescHeader, commandGroups) + 8 * g, 0)) {
            return false;
        }
    }
    return CheckFonts(c, offsetof(ModelDescHeader, deviceFonts),
                      offsetof(ModelDescHeader, deviceFontCount)) &&
           CheckFonts(c, offsetof(ModelDescHeader, fontCartridges),
                      offsetof(ModelDescHeader, fontCartridgeCount));
}

// The fixed parts: size, total, version text, reserved word and stamp.
bool CheckFrame(const ModelDescription* block, std::uint32_t size) {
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
    return terminated && stamp.magic == kModelImageMagic && stamp.format == kModelImageFormat;
}

// Runs every check; on success the words to convert are marked in the state, whose tables the
// caller frees with FreeCheck.
bool RunCheck(ImageCheck& c, const ModelDescription* block, std::uint32_t size) {
    c = ImageCheck{};
    if (!block || !CheckFrame(block, size)) {
        return false;
    }
    std::uint32_t words = size / 8;
    auto* tables = static_cast<BYTE*>(AllocZeroed(words * 10));
    if (!tables) {
        return false;
    }
    c.bytes = reinterpret_cast<const BYTE*>(block);
    c.size = size;
    c.bodyEnd = size - sizeof(ModelImageStamp);
    c.owner = reinterpret_cast<std::uint32_t*>(tables);
    c.extent = c.owner + words;
    c.kind = tables + 8 * static_cast<std::size_t>(words);
    c.convert = c.kind + words;
    // The header and the stamp are pieces of their own: nothing may point into them.
    for (std::uint32_t w = 0; w < words; ++w) {
        bool header = w < kModelHeaderSize / 8;
        if (header || w >= c.bodyEnd / 8) {
            c.owner[w] = (header ? 0 : c.bodyEnd / 8) + 1;
            c.kind[w] = header ? kPieceHeader : kPieceStamp;
        }
    }
    return CheckRules(c) && CheckEntries(c) && CheckHeader(c) && !c.bad;
}

void FreeCheck(ImageCheck& c) {
    FreeGlobal(c.owner);
    c = ImageCheck{};
}

} // namespace

int DescCheckImage(const ModelDescription* block, std::uint32_t blockSize) {
    ImageCheck c{};
    bool ok = RunCheck(c, block, blockSize);
    FreeCheck(c);
    return ok ? 1 : 0;
}

int DescRelocate(ModelDescription* block, std::uint32_t blockSize) {
    ImageCheck c{};
    if (!RunCheck(c, block, blockSize)) {
        FreeCheck(c);
        return 0;
    }
    // Every marked word becomes an address: a plain offset is added to the block's address, a
    // tagged one first loses its tag.
    auto* bytes = reinterpret_cast<BYTE*>(block);
    auto base = reinterpret_cast<std::uintptr_t>(block);
    for (std::uint32_t w = 0; w < blockSize / 8; ++w) {
        if (c.convert[w] == 0) {
            continue;
        }
        std::uint64_t value = 0;
        std::memcpy(&value, bytes + 8 * static_cast<std::size_t>(w), sizeof value);
        value = c.convert[w] == kConvertTagged ? base + ((value & 0xFFFFFFFF) >> 4) : base + value;
        std::memcpy(bytes + 8 * static_cast<std::size_t>(w), &value, sizeof value);
    }
    FreeCheck(c);
    return 1;
}
