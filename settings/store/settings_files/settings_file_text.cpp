// The checked loader of a settings file's text and the small helpers the settings-file code shares.
#include "settings/store/settings_files/settings_file_internal.h"
#include "settings/store/persist/ini_text.h"
#include "settings/store/settings_files/settings_file_items.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

bool IsAllowedByte(unsigned char c) {
    return c >= 0x20 || c == '\t' || c == '\r' || c == '\n';
}

// A block of at least the bytes, whose room up to kMaxTextBlockBytes is rounded up to a power of
// two (at least kMinTextBlockBytes). Null (capacity 0) when memory is short.
constexpr std::uint32_t kMinTextBlockBytes = 4096;
constexpr std::uint32_t kMaxTextBlockBytes = 1u << 20;
char* AllocTextBlock(std::uint32_t bytes, std::uint32_t* capacity) {
    const std::uint32_t room =
        bytes <= kMaxTextBlockBytes ? std::bit_ceil(std::max(bytes, kMinTextBlockBytes)) : bytes;
    char* block = static_cast<char*>(GlobalAlloc(GMEM_FIXED, room));
    *capacity = block ? room : 0;
    return block;
}

// The block that a read takes, with its capacity.
struct TextBlock {
    char* bytes = nullptr;
    std::uint32_t capacity = 0;
};

char* PlaceText(std::uint32_t bytes, void* state) {
    auto& block = *static_cast<TextBlock*>(state);
    block.bytes = AllocTextBlock(bytes, &block.capacity);
    return block.bytes;
}

// The high bit of each byte of the word that is below 0x20, exactly (no carry crosses a byte).
std::uint64_t ControlBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    return ~(((word & kLow7) + 0x6060606060606060u) | word) & kHigh;
}

// The high bit of each byte of the word that equals c, exactly.
std::uint64_t BytesEqualTo(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const std::uint64_t x = word ^ (0x0101010101010101u * c);
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

// The high bit of each byte of the word that is below 0x20 and not tab, CR or LF.
std::uint64_t RefusedBytes(std::uint64_t word) {
    return ControlBytes(word) & ~BytesEqualTo(word, '\t') & ~BytesEqualTo(word, '\r') &
           ~BytesEqualTo(word, '\n');
}

// Whether the bytes hold none below 0x20 but tab, CR and LF, and the count of their line feeds.
// Eight bytes are tested at a time, each for being a control byte and not one of the three; the
// answers of eight words are gathered before they are looked at.
bool AreAllowedBytes(const char* p, std::size_t n, std::size_t* feeds) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    constexpr std::size_t kBlock = 8 * kWord;
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        std::uint64_t words[8];
        std::memcpy(words, p + i, sizeof words);
        std::uint64_t refused = 0;
        for (const std::uint64_t word : words) {
            refused |= RefusedBytes(word);
            count += static_cast<std::size_t>(std::popcount(BytesEqualTo(word, '\n')));
        }
        if (refused != 0) {
            return false;
        }
    }
    for (; i + kWord <= n; i += kWord) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, sizeof word);
        if (RefusedBytes(word) != 0) {
            return false;
        }
        count += static_cast<std::size_t>(std::popcount(BytesEqualTo(word, '\n')));
    }
    for (; i < n; ++i) {
        if (!IsAllowedByte(static_cast<unsigned char>(p[i]))) {
            return false;
        }
        count += p[i] == '\n' ? 1 : 0;
    }
    *feeds = count;
    return true;
}

// Whether the line at line (up to its line feed, or end) is longer than a line may be, its CRs not
// counted.
bool IsOverlongLine(const char* line, const char* end) {
    const auto* lf = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    const char* contentEnd = lf ? lf : end;
    const auto length = static_cast<std::size_t>(contentEnd - line);
    if (length <= kSettingsFileMaxLineBytes) {
        return false;
    }
    std::size_t returns = 0;
    for (const char* cr = line;
         (cr = static_cast<const char*>(std::memchr(cr, '\r', static_cast<std::size_t>(contentEnd - cr))));
         ++cr) {
        ++returns;
    }
    return length - returns > kSettingsFileMaxLineBytes;
}

// The checks of a section body up to the next section header: lines, line lengths (CR not
// counted) and bytes.
bool IsAcceptableSection(const char* body) {
    const char* const textEnd = body + std::strlen(body);
    const char* const end = FirstHeaderLine(body, textEnd);
    // A line longer than the limit has no line feed among its first limit + 1 bytes: the section is
    // looked at that many bytes at a time, from after the last line feed among them. Only a line
    // without one is measured.
    constexpr std::size_t kWindow = kSettingsFileMaxLineBytes + 1;
    for (const char* line = body; static_cast<std::size_t>(end - line) > kSettingsFileMaxLineBytes;) {
        if (const auto* lf = static_cast<const char*>(memrchr(line, '\n', kWindow))) {
            line = lf + 1;
            continue;
        }
        if (IsOverlongLine(line, end)) {
            return false;
        }
        const auto* lf =
            static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        line = lf ? lf + 1 : end;
    }
    // The bytes of all the lines in one pass, which counts their line feeds: each starts the next
    // line but the last one's.
    std::size_t feeds = 0;
    if (!AreAllowedBytes(body, static_cast<std::size_t>(end - body), &feeds)) {
        return false;
    }
    const std::size_t lines = end == body ? 0 : feeds + (end[-1] == '\n' ? 0 : 1);
    return lines <= kSettingsFileMaxSectionLines;
}

// Whether the byte is a blank (space or tab); most bytes are told apart by one comparison.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t');
}

// The bytes from begin to end without the blanks at either end.
std::string_view TrimBlanks(const char* begin, const char* end) {
    while (begin != end && IsBlank(*begin)) {
        ++begin;
    }
    while (end != begin && IsBlank(end[-1])) {
        --end;
    }
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

std::string_view TrimBlanks(std::string_view text) {
    return TrimBlanks(text.data(), text.data() + text.size());
}

// The key of an 8-bit key line, up to its '=' without surrounding blanks; empty for a line
// without one or a comment. Every line of a merge is asked, so the line is walked by pointers.
std::string_view LineKey(std::string_view line) {
    const auto* equals = static_cast<const char*>(std::memchr(line.data(), '=', line.size()));
    if (!equals || line.front() == ';') {
        return {};
    }
    return TrimBlanks(line.data(), equals);
}

// The lines of a text up to the next section header (or its end), without their line ends.
void SectionLines(const char* body, std::vector<std::string_view>& lines);

// Whether the lines split from the text are all of it, each ended by exactly CR LF.
bool LinesAreTheWholeText(const std::vector<std::string_view>& lines, std::string_view text) {
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::string_view line : lines) {
        const char* const lineEnd = line.data() + line.size();
        if (line.data() != at || end - lineEnd < 2 || lineEnd[0] != '\r' || lineEnd[1] != '\n') {
            return false;
        }
        at = lineEnd + 2;
    }
    return at == end;
}

// The blocks of one merge. The tables of the written lines are kept with a copy of the text they
// were made of (their views point into it).
struct MergeBlocks {
    bool tablesMade = false;
    std::string written;
    std::vector<std::string_view> news;
    std::vector<std::uint64_t> hashes;
    std::vector<std::string_view> keys;
    std::vector<std::uint32_t> slots;
    std::size_t mask = 0;
    // Whether the written text is whole lines ended by CR LF, each "key=value" with a key of its
    // own (no blanks around it, no other line of it): merged into a section that holds exactly
    // them, such lines give themselves back.
    bool mergesIntoItself = false;
    std::vector<std::string_view> olds;
    std::vector<char> used;
};

// The keys of the written lines (ASCII case ignored), each found at its first line: an open
// hash table of line numbers, in the blocks of the merge.
class WrittenKeys {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Makes the tables of the written text, unless the blocks hold those of the same text.
    WrittenKeys(MergeBlocks& blocks, std::string_view written) : blocks_(blocks) {
        if (blocks.tablesMade && blocks.written == written) {
            return;
        }
        blocks.tablesMade = false;
        blocks.written.assign(written);
        SectionLines(blocks.written.c_str(), blocks.news);
        const std::vector<std::string_view>& lines = blocks.news;
        std::size_t slots = 16;
        while (slots < lines.size() * 2) {
            slots *= 2;
        }
        blocks.mask = slots - 1;
        // A slot holds its line's number plus one, 0 when empty.
        blocks.slots.assign(slots, 0);
        blocks.hashes.clear();
        blocks.keys.clear();
        bool ownKeys = true;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string_view key = LineKey(lines[i]);
            blocks.hashes.push_back(HashAsciiNoCase(key));
            blocks.keys.push_back(key);
            // A line without a key is never looked for; a later line of a key keeps the first.
            if (key.empty()) {
                ownKeys = false;
                continue;
            }
            if (key.data() != lines[i].data() || lines[i][key.size()] != '=') {
                ownKeys = false;
            }
            std::uint32_t& slot = blocks.slots[Probe(blocks.hashes[i], key)];
            if (slot == 0) {
                slot = static_cast<std::uint32_t>(i + 1);
            } else {
                ownKeys = false;
            }
        }
        blocks.mergesIntoItself = ownKeys && LinesAreTheWholeText(lines, blocks.written);
        blocks.tablesMade = true;
    }
    // The first written line of the key; kNone when none was written.
    std::size_t Find(std::string_view key) const {
        const std::uint32_t slot = blocks_.slots[Probe(HashAsciiNoCase(key), key)];
        return slot == 0 ? kNone : slot - 1;
    }

  private:
    // The slot of the key: the one holding its first line, or the empty one where it would go.
    std::size_t Probe(std::uint64_t hash, std::string_view key) const {
        for (std::size_t slot = hash & blocks_.mask;; slot = (slot + 1) & blocks_.mask) {
            const std::uint32_t line = blocks_.slots[slot];
            if (line == 0 ||
                (blocks_.hashes[line - 1] == hash && EqualsAsciiNoCase(blocks_.keys[line - 1], key))) {
                return slot;
            }
        }
    }
    const MergeBlocks& blocks_;
};

// The lines of a text from body to textEnd up to the next section header (or textEnd), without
// their line ends, after those already in the vector.
void AppendSectionLines(const char* body, const char* textEnd, std::vector<std::string_view>& lines) {
    // The C library finds the line ends; the thread's vectors keep their room from one merge to the
    // next.
    for (const char* p = body; p < textEnd && *p != '[';) {
        const auto* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(textEnd - p)));
        // The line's only LF is its last byte; the CRs before it go with it.
        const char* lineEnd = lf ? lf : textEnd;
        while (lineEnd != p && lineEnd[-1] == '\r') {
            --lineEnd;
        }
        lines.emplace_back(p, static_cast<std::size_t>(lineEnd - p));
        p = lf ? lf + 1 : textEnd;
    }
}

// The lines of a zero-terminated text up to the next section header (or its end); none for null.
void SectionLines(const char* body, std::vector<std::string_view>& lines) {
    lines.clear();
    if (body) {
        AppendSectionLines(body, body + std::strlen(body), lines);
    }
}

} // namespace

SettingsFileText::SettingsFileText(LPCWSTR path) {
    if (!path || path[0] == 0 || path[1] != u':') {
        return;
    }
    // The whole file into a zero-terminated block, a file above the limit refused before it is
    // read; a missing file or folder gives an empty text.
    TextBlock block;
    char* text = nullptr;
    std::uint32_t length = 0;
    switch (ReadWholeTextInto(path, kSettingsFileMaxBytes, PlaceText, &block, &text, &length)) {
    case ReadOutcome::kRead:
        break;
    case ReadOutcome::kMissing:
        missing_ = true;
        text = PlaceText(1, &block);
        if (text) {
            text[0] = 0;
        }
        break;
    case ReadOutcome::kFailed:
        break;
    }
    Keep(text, length, block.bytes, block.capacity);
}

SettingsFileText::SettingsFileText(std::string_view bytes) {
    if (bytes.size() > kSettingsFileMaxBytes) {
        return;
    }
    TextBlock block;
    const auto length = static_cast<std::uint32_t>(bytes.size());
    char* text = PlaceText(length + 1, &block);
    if (text) {
        if (length > 0) {
            std::memcpy(text, bytes.data(), length);
        }
        text[length] = 0;
    }
    Keep(text, length, block.bytes, block.capacity);
}

void SettingsFileText::Keep(char* text, std::uint32_t length, char* block, std::uint32_t capacity) {
    // A zero byte inside the file ends the text early: not a text file.
    if (text && std::strlen(text) == length) {
        text_ = text;
        length_ = length;
        capacity_ = capacity;
        return;
    }
    FreeGlobal(block);
}

SettingsFileText::~SettingsFileText() {
    FreeGlobal(text_);
}

const char* SettingsFileText::Section(LPCWSTR name, bool* damaged) const {
    // The text does not change, so the same name finds the same section.
    const std::u16string_view asked = name ? std::u16string_view(name) : std::u16string_view();
    if (!name || lastName_.empty() || asked != lastName_) {
        const char* body = text_ ? FindIniTextSection(name, text_) : nullptr;
        lastDamaged_ = body && !IsAcceptableSection(body);
        lastBody_ = lastDamaged_ ? nullptr : body;
        lastName_.assign(asked);
    }
    if (damaged) {
        *damaged = lastDamaged_;
    }
    return lastBody_;
}

bool SettingsFileText::AllSectionsAcceptable() const {
    if (!text_) {
        return false;
    }
    // The text before the first header, then the body after each header line, up to the next one.
    for (const char* p = text_; *p;) {
        if (!IsAcceptableSection(p)) {
            return false;
        }
        while (*p && *p != '[') {
            p = NextIniTextLine(p);
        }
        if (!*p) {
            break;
        }
        const char* header = p;
        p = NextIniTextLine(p);
        for (const char* c = header; c < p; ++c) {
            if (!IsAllowedByte(static_cast<unsigned char>(*c))) {
                return false;
            }
        }
        if (p - header > static_cast<std::ptrdiff_t>(kSettingsFileMaxLineBytes) + 2) {
            return false;
        }
    }
    return true;
}

std::uint32_t SettingsFileDriverSlot(const SettingsContext* context, int slot) {
    const DriverRecord* record =
        context && context->driverRecord ? context->driverRecord : GetTemplateDriverRecord();
    return static_cast<std::uint32_t>(record->slot[slot]);
}

std::u16string SettingsFileDecimal(std::int64_t value) {
    char text[24] = {};
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return std::u16string(text, text + std::strlen(text));
}

void MarkSettingsFileRowChanged(SettingsContext* context, FieldDescriptor* row) {
    SetRowFlags(context, row, (row->flags & ~kFieldChangeMask) | kFieldChanged);
    context->work->modified = 1;
}

std::uint64_t SettingsFileLineRoom(const FieldDescriptor* row) {
    // Bytes a UTF-16 character may take in the system's code page, and room for "=", CR LF and
    // the terminating zero.
    constexpr std::uint64_t kBytesPerChar = 4;
    constexpr std::uint64_t kLineRoom = 16;
    return kIniNameBytes + std::uint64_t{FieldSize(row)} * kBytesPerChar + kLineRoom;
}

bool HoldsLineBreak(SettingsContext* context, const FieldDescriptor* row) {
    if (!IsTextType(FieldTypeCode(row))) {
        return false;
    }
    // Most texts fit a buffer on the stack; a longer one takes a block.
    constexpr std::size_t kStackChars = 512;
    WCHAR small[kStackChars];
    std::u16string large;
    const std::size_t chars = FieldSize(row) + 1;
    WCHAR* text = small;
    if (chars > kStackChars) {
        large.assign(chars, u'\0');
        text = large.data();
    }
    text[0] = 0;
    GetFieldText(context, row, text, chars);
    return HoldsAnyOf(std::u16string_view(text), u'\r', u'\n', u'\n');
}

PrinterNameSlotHolds::PrinterNameSlotHolds(SettingsContext* context, std::u16string_view name)
    : slot_(context->work->printerName) {
    std::copy_n(slot_, kNameChars, kept_);
    if (name.size() < kNameChars) {
        std::fill_n(slot_, kNameChars, u'\0');
        name.copy(slot_, kNameChars - 1);
        held_ = true;
    }
}

PrinterNameSlotHolds::~PrinterNameSlotHolds() {
    std::copy_n(kept_, kNameChars, slot_);
}

// The block is not zero-filled: the lines written keep a zero byte after the last one, and only
// the bytes up to it are read or copied.
SettingsFileSectionBuffer::SettingsFileSectionBuffer() : out_{nullptr, 0, 0} {
    out_.bytes = AllocTextBlock(kSettingsFileBufferBytes, &out_.capacity);
    if (out_.bytes) {
        out_.bytes[0] = 0;
    }
}

SettingsFileSectionBuffer::~SettingsFileSectionBuffer() {
    ReleaseBlock();
}

void SettingsFileSectionBuffer::ReleaseBlock() {
    FreeGlobal(out_.bytes);
    out_.bytes = nullptr;
}

bool SettingsFileSectionBuffer::Reserve(std::uint64_t more) {
    if (!out_.bytes) {
        return false;
    }
    const std::uint64_t needed = std::uint64_t{out_.offset} + more + 1;
    if (needed <= out_.capacity) {
        return true;
    }
    if (needed > kSettingsFileMaxBytes) {
        return false;
    }
    const std::uint64_t doubled = std::max<std::uint64_t>(needed, 2ull * out_.capacity);
    const auto capacity = static_cast<std::uint32_t>(std::min<std::uint64_t>(doubled, kSettingsFileMaxBytes));
    char* bytes = static_cast<char*>(GlobalAlloc(GMEM_FIXED, capacity));
    if (!bytes) {
        return false;
    }
    std::memcpy(bytes, out_.bytes, out_.offset + 1);
    ReleaseBlock();
    out_.bytes = bytes;
    out_.capacity = capacity;
    return true;
}

namespace {

// The merge of the written lines (their tables in the blocks) into the old lines in the blocks,
// with the plain lines (ended by CR LF, none blank and none with a written key) copied as they
// stand in front of old line plainAt.
void MergeLines(MergeBlocks& blocks, const WrittenKeys& byKey, std::string_view header,
                std::string_view plain, std::size_t plainAt, std::string& text) {
    const std::vector<std::string_view>& news = blocks.news;
    const std::vector<std::string_view>& olds = blocks.olds;
    std::vector<char>& used = blocks.used;
    used.assign(news.size(), 0);
    // The old section's trailing blank lines stay at its end, after the written lines that
    // replace no old key. A blank line has no key, so it is never replaced. The trailing blank
    // lines end at the plain lines.
    const std::size_t floor = plain.empty() ? 0 : plainAt;
    std::size_t at = olds.size();
    while (at > floor && TrimBlanks(olds[at - 1]).empty()) {
        --at;
    }
    // Room for every line whole, and for an old key joined to a written value.
    std::size_t bytes = header.size() + plain.size();
    for (std::string_view line : olds) {
        bytes += line.size() + 2;
    }
    for (std::string_view line : news) {
        bytes += line.size() + 3;
    }
    // The lines are copied into the block sized for them, which is cut to what they took.
    text.resize(bytes);
    char* out = text.data();
    const auto put = [&out](std::string_view part) {
        if (!part.empty()) {
            std::memcpy(out, part.data(), part.size());
            out += part.size();
        }
    };
    // A line and its CR LF, which is stored byte by byte (most lines are short).
    const auto putLine = [&out, &put](std::string_view line) {
        put(line);
        out[0] = '\r';
        out[1] = '\n';
        out += 2;
    };
    put(header);
    for (std::size_t i = 0; i < at; ++i) {
        if (i == plainAt) {
            put(plain);
        }
        const std::string_view line = olds[i];
        const std::string_view key = LineKey(line);
        const std::size_t found = key.empty() ? WrittenKeys::kNone : byKey.Find(key);
        if (found == WrittenKeys::kNone || used[found]) {
            putLine(line);
            continue;
        }
        const std::string_view fresh = news[found];
        used[found] = 1;
        put(key);
        *out++ = '=';
        putLine(fresh.substr(fresh.find('=') + 1));
    }
    if (at <= plainAt) {
        put(plain);
    }
    for (std::size_t i = 0; i < news.size(); ++i) {
        if (!used[i]) {
            putLine(news[i]);
        }
    }
    for (std::size_t i = at; i < olds.size(); ++i) {
        putLine(olds[i]);
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

} // namespace

void MergeSettingsFileSection(std::string_view header, const char* oldBody, const char* written,
                              std::string& text) {
    MergeBlocks blocks;
    const std::string_view writtenText(written ? written : "");
    const WrittenKeys byKey(blocks, writtenText);
    // A section that already holds exactly the written lines, each with a key of its own, merges
    // into those lines again: the section is the header and the written text. The old text is
    // measured first (up to the written length), so that the comparison reads only its bytes.
    if (oldBody && blocks.mergesIntoItself && strnlen(oldBody, writtenText.size()) == writtenText.size() &&
        std::memcmp(oldBody, writtenText.data(), writtenText.size()) == 0 &&
        (oldBody[writtenText.size()] == 0 || oldBody[writtenText.size()] == '[')) {
        text.assign(header);
        text.append(writtenText);
        return;
    }
    SectionLines(oldBody, blocks.olds);
    MergeLines(blocks, byKey, header, {}, 0, text);
}

void MergeSettingsFileSectionWithPlainLines(std::string_view header, std::string_view head,
                                            std::string_view plain, std::string_view rest,
                                            const char* written, std::string& text) {
    MergeBlocks blocks;
    const WrittenKeys byKey(blocks, std::string_view(written ? written : ""));
    blocks.olds.clear();
    AppendSectionLines(head.data(), head.data() + head.size(), blocks.olds);
    const std::size_t plainAt = blocks.olds.size();
    AppendSectionLines(rest.data(), rest.data() + rest.size(), blocks.olds);
    MergeLines(blocks, byKey, header, plain, plainAt, text);
}

std::string MergeSettingsFileSection(std::string_view header, const char* oldBody, const char* written) {
    std::string text;
    MergeSettingsFileSection(header, oldBody, written, text);
    return text;
}
