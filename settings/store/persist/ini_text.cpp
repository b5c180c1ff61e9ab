// The private editor of 8-bit INI text: reading a file whole, the section and key search with a
// cursor, building lines in an output buffer and the atomic rewrite of one section.
#include "settings/store/persist/ini_text.h"

#include "platform/winbase.h"
#include "platform/wincodepage.h"
#include "platform/winfile.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Characters of GetIniTextInt's read buffer.
constexpr std::uint16_t kIntChars = 11;
// The lowest lead byte of a double-byte character in any code page.
constexpr BYTE kFirstLeadByte = 0x81;

bool HasLineBreak(std::u16string_view text) {
    return HoldsAnyOf(text, u'\r', u'\n', u'\n');
}

// Whether 8-bit text holds a CR or LF byte.
bool HoldsLineBreakByte(std::string_view text) {
    return !text.empty() &&
           (std::memchr(text.data(), '\r', text.size()) || std::memchr(text.data(), '\n', text.size()));
}

// A UTF-16 name as 8-bit text within kIniNameBytes; false when it does not convert.
bool NameToAnsi(LPCWSTR name, char (&out)[kIniNameBytes]) {
    out[0] = 0;
    return name && WideToAnsi(out, name, kIniNameBytes) >= 0;
}

// A terminated UTF-16 text as 8-bit text of any length, with room for the widest code page (a
// text that still does not fit is refused by the conversion): short texts on the stack, longer
// ones in a block of their own.
class AnsiText {
  public:
    AnsiText() = default;
    AnsiText(const AnsiText&) = delete;
    AnsiText& operator=(const AnsiText&) = delete;
    // False when the text does not convert. The view must end at the text's terminator.
    bool Convert(std::u16string_view text) {
        size_ = 0;
        if (text.empty()) {
            return true;
        }
        const std::size_t room = text.size() * 4 + 1;
        char* out = small_;
        if (room > sizeof small_) {
            large_.assign(room, '\0');
            out = large_.data();
        }
        data_ = out;
        const int n = WideToAnsi(out, text.data(), static_cast<int>(room));
        if (n < 0) {
            return false;
        }
        size_ = static_cast<std::size_t>(n);
        return true;
    }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    char small_[256];
    std::string large_;
    const char* data_ = small_;
    std::size_t size_ = 0;
};

// Appends bytes at the buffer's offset when they fit in front of the terminating zero byte.
int AppendLine(IniTextBuffer* output, std::string_view line) {
    if (output->offset >= output->capacity || line.size() >= output->capacity - output->offset) {
        return 0;
    }
    std::memcpy(output->bytes + output->offset, line.data(), line.size());
    output->offset += static_cast<std::uint32_t>(line.size());
    output->bytes[output->offset] = 0;
    return 1;
}

// The default of GetIniTextString: the destination zero-filled, then at most capacity - 1
// characters of the fallback; its length.
int GiveDefault(LPCWSTR fallback, LPWSTR destination, std::uint16_t capacity) {
    std::memset(destination, 0, capacity * sizeof(WCHAR));
    std::u16string_view text = WView(fallback);
    if (text.size() > static_cast<std::size_t>(capacity - 1)) {
        text = text.substr(0, capacity - 1);
    }
    std::memcpy(destination, text.data(), text.size() * sizeof(WCHAR));
    return static_cast<int>(text.size());
}

bool WriteAll(HANDLE file, const char* bytes, std::size_t length) {
    if (length == 0) {
        return true;
    }
    DWORD written = 0;
    return WriteFile(file, bytes, static_cast<DWORD>(length), &written, nullptr) && written == length;
}

// A temporary file name in the folder of the file; empty when it does not fit a path.
std::u16string TemporaryNameBeside(LPCWSTR file) {
    const std::u16string_view path = WView(file);
    const std::size_t slash = path.find_last_of(u"\\/");
    const std::u16string_view folder =
        slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash + 1);
    char tag[48];
    const int length =
        std::snprintf(tag, sizeof tag, "~gryn%lu-%lu.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                      static_cast<unsigned long>(GetCurrentThreadId()));
    std::u16string name;
    name.reserve(folder.size() + static_cast<std::size_t>(length));
    name.append(folder);
    name.append(tag, tag + length);
    return name.size() < kPathChars ? name : std::u16string();
}

// Hands put the new section, then the old text around the old section (null: none), piece by
// piece in order; false at the first piece put refuses.
template <typename Put>
bool PutRewrite(Put put, const char* text, std::uint32_t length, const char* old, std::uint32_t oldLength,
                const char* section, std::size_t sectionLength) {
    bool ok = put(text, length);
    // The new section must end its last line, or the next header would join it.
    if (ok && length > 0 && text[length - 1] != '\n' && oldLength > sectionLength) {
        ok = put("\r\n", 2);
    }
    if (!section) {
        return ok && put(old, oldLength);
    }
    const std::size_t before = static_cast<std::size_t>(section - old);
    const std::size_t after = before + sectionLength;
    ok = ok && put(old, before);
    return ok && (after >= oldLength || put(old + after, oldLength - after));
}

// Writes the new section, then the old text around the old section, into the temporary file.
bool WriteRewrite(HANDLE file, const char* text, std::uint32_t length, const char* old,
                  std::uint32_t oldLength, const char* section, std::size_t sectionLength) {
    return PutRewrite([file](const char* bytes, std::size_t n) { return WriteAll(file, bytes, n); }, text,
                      length, old, oldLength, section, sectionLength);
}

// Puts a failed step's error into the context's preset-load flag.
void NoteError(SettingsContext* context, DWORD error) {
    if (context && context->work) {
        SetPresetLoadFlag(context, static_cast<std::int32_t>(error));
    }
}

} // namespace

ReadOutcome ReadWholeTextInto(LPCWSTR path, std::uint32_t maxBytes, TextBlockPlace place, void* state,
                              char** text, std::uint32_t* length) {
    *text = nullptr;
    *length = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? ReadOutcome::kMissing
                                                                                : ReadOutcome::kFailed;
    }
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    char* block = nullptr;
    bool read = false;
    if (high == 0 && size != INVALID_FILE_SIZE && size <= maxBytes) {
        // The read fills every byte but the terminator, so the block is not cleared first.
        block = place(size + 1, state);
        DWORD done = 0;
        read = block && (size == 0 || (ReadFile(file, block, size, &done, nullptr) && done == size));
        if (read) {
            block[size] = 0;
        }
    }
    CloseHandle(file);
    if (!read) {
        return ReadOutcome::kFailed;
    }
    *text = block;
    *length = size;
    return ReadOutcome::kRead;
}

ReadOutcome ReadWholeText(LPCWSTR path, std::uint32_t maxBytes, char** text, std::uint32_t* length) {
    char* block = nullptr;
    const auto place = [](std::uint32_t bytes, void* state) {
        char*& given = *static_cast<char**>(state);
        given = static_cast<char*>(GlobalAlloc(GMEM_FIXED, bytes));
        return given;
    };
    const ReadOutcome outcome = ReadWholeTextInto(path, maxBytes, place, &block, text, length);
    if (outcome != ReadOutcome::kRead) {
        FreeGlobal(block);
    }
    return outcome;
}

// --- Reading.

char* LoadIniText(LPCWSTR path, int largeOnly) {
    if (!path || path[0] == 0 || path[1] != u':') {
        return nullptr;
    }
    return ReadFileAsText(largeOnly, path);
}

char* ReadFileAsText(int largeOnly, LPCWSTR path) {
    if (!path || path[0] == 0) {
        return nullptr;
    }
    char* text = nullptr;
    std::uint32_t length = 0;
    switch (ReadWholeText(path, kIniTextMaxBytes, &text, &length)) {
    case ReadOutcome::kMissing:
        return largeOnly ? nullptr : static_cast<char*>(AllocZeroed(1));
    case ReadOutcome::kFailed:
        return nullptr;
    case ReadOutcome::kRead:
        break;
    }
    if (largeOnly && length < kIniTextLargeBytes) {
        FreeGlobal(text);
        return nullptr;
    }
    return text;
}

int FreeIniText(char* text) {
    FreeGlobal(text);
    return 1;
}

namespace {

// The position after the name when the text at p begins with it (ASCII case ignored), else null.
// The terminating zero byte of the text matches no byte of the name, so the compare stops there.
const char* MatchFolded(const char* p, const char* name) {
    for (; *name; ++p, ++name) {
        if (UpperAscii(*p) != UpperAscii(*name)) {
            return nullptr;
        }
    }
    return p;
}

} // namespace

int MatchIniTextSection(const char* p, const char* name) {
    if (!p || !name) {
        return 0;
    }
    p = MatchFolded(p, name);
    return p && *p == ']' ? 1 : 0;
}

const char* MatchIniTextKey(const char* p, const char* key) {
    if (!p || !key) {
        return nullptr;
    }
    p = MatchFolded(p, key);
    return p && *p == '=' ? p + 1 : nullptr;
}

int CopyIniTextValue(const char* p, char* destination, std::uint32_t capacity) {
    if (!p || !destination || capacity == 0) {
        return 0;
    }
    std::uint32_t n = 0;
    while (p[n] && p[n] != '\r' && p[n] != '\n' && n + 1 < capacity) {
        // A double-byte character is copied whole or not at all. No code page has a lead byte
        // below 0x81, so the code page is asked only about the bytes from there.
        if (static_cast<BYTE>(p[n]) >= kFirstLeadByte && IsDBCSLeadByte(static_cast<BYTE>(p[n])) &&
            p[n + 1] && p[n + 1] != '\r' && p[n + 1] != '\n') {
            if (n + 2 >= capacity) {
                break;
            }
            destination[n] = p[n];
            ++n;
        }
        destination[n] = p[n];
        ++n;
    }
    destination[n] = 0;
    return static_cast<int>(n);
}

const char* NextIniTextLine(const char* p) {
    if (!p) {
        return nullptr;
    }
    // The C library's search, not a loop of our own: lines are scanned on every key of a section.
    const char* end = std::strchr(p, '\n');
    return end ? end + 1 : p + std::strlen(p);
}

const char* FindIniTextSection(LPCWSTR section, const char* text) {
    char name[kIniNameBytes];
    if (!text || !NameToAnsi(section, name)) {
        return nullptr;
    }
    for (const char* line = text; *line; line = NextIniTextLine(line)) {
        if (line[0] == '[' && MatchIniTextSection(line + 1, name)) {
            return NextIniTextLine(line);
        }
    }
    return nullptr;
}

namespace {

// The innermost live index of this thread (IniTextIndex): indexes live in nested scopes of the
// thread that made them, and only that thread's reads use them.
thread_local const IniTextIndex* g_activeIndex = nullptr;

// A key that the index answers for: one whose match cannot run past its line's first '='.
bool IndexedKey(const char* name) {
    return std::strpbrk(name, "=\r\n") == nullptr;
}

// Bytes of GiveValue's copy kept on the stack (room for a value of any text field of the
// dictionary); longer values take a block.
constexpr std::uint16_t kValueStackBytes = 1024;

// The found value at p copied into the destination as GetIniTextString answers it.
int GiveValue(const char* value, LPWSTR destination, std::uint16_t capacity) {
    char small[kValueStackBytes];
    std::string large;
    char* bytes = small;
    if (capacity > kValueStackBytes) {
        large.assign(capacity, '\0');
        bytes = large.data();
    }
    const int n = CopyIniTextValue(value, bytes, capacity);
    std::memset(destination, 0, capacity * sizeof(WCHAR));
    AnsiToWide(destination, bytes, capacity);
    return n;
}

// The cursor after a search of the index that found no line: at the section's end, the scan would
// have wrapped round to the end again and set the cursor to 0.
void MoveCursorAfterMiss(const IniTextIndex& index, std::uint32_t* cursor) {
    if (*cursor >= index.end()) {
        *cursor = 0;
    }
}

// GetIniTextString's search answered from an index: the first line of the key at or after the
// cursor, else the first one before it.
int GetIndexedString(const IniTextIndex& index, const IniKeyName& name, LPCWSTR fallback, LPWSTR destination,
                     std::uint16_t capacity, std::uint32_t* cursor) {
    const std::span<const IniTextIndex::Line> lines =
        index.Find(std::string_view(name.text, name.length), name.hash);
    if (lines.empty()) {
        MoveCursorAfterMiss(index, cursor);
        return GiveDefault(fallback, destination, capacity);
    }
    auto line = std::lower_bound(lines.begin(), lines.end(), *cursor,
                                 [](const IniTextIndex::Line& l, std::uint32_t at) { return l.start < at; });
    if (line == lines.end()) {
        line = lines.begin();
    }
    const char* value = index.body() + line->value;
    *cursor = static_cast<std::uint32_t>(NextIniTextLine(value) - index.body());
    return GiveValue(value, destination, capacity);
}

} // namespace

IniTextIndex::IniTextIndex(const char* body) : body_(body), outer_(g_activeIndex) {
    // The section ends at the first line that begins with '[', or at the end of the text.
    const char* textEnd = body_ ? body_ + std::strlen(body_) : nullptr;
    const char* end = body_;
    while (end && end < textEnd && *end != '[') {
        const auto* lf =
            static_cast<const char*>(std::memchr(end, '\n', static_cast<std::size_t>(textEnd - end)));
        end = lf ? lf + 1 : textEnd;
    }
    end_ = end ? static_cast<std::uint32_t>(end - body_) : 0;
    // The key lines in the order of the body.
    std::vector<Line> lines;
    for (const char* line = body_; line && line < end;) {
        const auto* lf =
            static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        const char* next = lf ? lf + 1 : end;
        const char* eq =
            static_cast<const char*>(std::memchr(line, '=', static_cast<std::size_t>(next - line)));
        if (eq) {
            const std::string_view key(line, static_cast<std::size_t>(eq - line));
            lines.push_back(Line{static_cast<std::uint32_t>(line - body_),
                                 static_cast<std::uint32_t>(eq + 1 - body_),
                                 static_cast<std::uint32_t>(eq - body_), HashAsciiNoCase(key)});
        }
        line = next;
    }
    if (lines.empty()) {
        g_activeIndex = this;
        return;
    }
    // Each line's key gets a slot (at most half the slots are taken); a slot first counts its
    // lines and holds the first of them, then their place in lines_.
    std::size_t slots = 2;
    while (slots < lines.size() * 2) {
        slots *= 2;
    }
    slots_.assign(slots, Slot{0, 0});
    std::vector<std::uint32_t> slotOfLine(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t at = SlotOf(lines[i].hash, KeyOf(lines[i]), lines);
        if (slots_[at].count++ == 0) {
            slots_[at].first = static_cast<std::uint32_t>(i);
        }
        slotOfLine[i] = static_cast<std::uint32_t>(at);
    }
    std::uint32_t next = 0;
    for (Slot& slot : slots_) {
        slot.first = next;
        next += slot.count;
        // Counted again while the lines are put in place.
        slot.count = 0;
    }
    lines_.resize(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Slot& slot = slots_[slotOfLine[i]];
        lines_[slot.first + slot.count++] = lines[i];
    }
    g_activeIndex = this;
}

IniTextIndex::~IniTextIndex() {
    // Indexes live in nested scopes, so the innermost one ends first.
    g_activeIndex = outer_;
}

std::string_view IniTextIndex::KeyOf(const Line& line) const {
    return std::string_view(body_ + line.start, line.keyEnd - line.start);
}

std::size_t IniTextIndex::SlotOf(std::uint64_t hash, std::string_view key,
                                 const std::vector<Line>& lines) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.count == 0) {
            return at;
        }
        const Line& line = lines[slot.first];
        if (line.hash == hash && EqualsAsciiNoCase(KeyOf(line), key)) {
            return at;
        }
    }
}

std::span<const IniTextIndex::Line> IniTextIndex::Find(std::string_view key) const {
    return Find(key, HashAsciiNoCase(key));
}

std::span<const IniTextIndex::Line> IniTextIndex::Find(std::string_view key, std::uint64_t hash) const {
    if (slots_.empty()) {
        return {};
    }
    const Slot& slot = slots_[SlotOf(hash, key, lines_)];
    return std::span<const Line>(lines_.data() + slot.first, slot.count);
}

const IniTextIndex* IniTextIndex::Active(const char* body) {
    for (const IniTextIndex* index = g_activeIndex; index; index = index->outer_) {
        if (index->body_ == body) {
            return index;
        }
    }
    return nullptr;
}

int GetIniTextString(LPCWSTR key, LPCWSTR fallback, LPWSTR destination, std::uint16_t capacity,
                     const char* body, std::uint32_t* cursor) {
    // The key is converted only for a search that takes place.
    char name[kIniNameBytes];
    const bool converts = destination && capacity != 0 && body && cursor && NameToAnsi(key, name);
    return GetIniTextStringOfName(converts ? name : nullptr, fallback, destination, capacity, body, cursor);
}

namespace {

// The search of GetIniTextStringOfName for a name that converted, of the given length. Without
// the key's facts, they are worked out only for an index.
int FindIniTextString(const char* name, std::size_t length, const IniKeyName* known, LPCWSTR fallback,
                      LPWSTR destination, std::uint16_t capacity, const char* body, std::uint32_t* cursor) {
    if (const IniTextIndex* index = IniTextIndex::Active(body);
        index && (known ? known->plain : IndexedKey(name))) {
        const IniKeyName key =
            known ? *known : IniKeyName{name, length, HashAsciiNoCase(std::string_view(name, length)), true};
        return GetIndexedString(*index, key, fallback, destination, capacity, cursor);
    }
    // From the cursor to the section's end, then from the body's start back to the cursor.
    const char* start = body + *cursor;
    const char* line = start;
    bool secondPass = false;
    for (;;) {
        if (*line == '[' || *line == 0) {
            if (secondPass) {
                *cursor = 0;
                return GiveDefault(fallback, destination, capacity);
            }
            secondPass = true;
            line = body;
        }
        if (secondPass && line == start) {
            return GiveDefault(fallback, destination, capacity);
        }
        if (const char* value = MatchIniTextKey(line, name)) {
            *cursor = static_cast<std::uint32_t>(NextIniTextLine(value) - body);
            return GiveValue(value, destination, capacity);
        }
        line = NextIniTextLine(line);
    }
}

// FindIniTextString after the checks both entry points make: no room answers 0, no body or cursor,
// or a name that would not fit the room of a converted key (so does not convert), the default.
int FindCheckedIniTextString(const char* name, std::size_t length, const IniKeyName* key, LPCWSTR fallback,
                             LPWSTR destination, std::uint16_t capacity, const char* body,
                             std::uint32_t* cursor) {
    if (!destination || capacity == 0) {
        return 0;
    }
    if (!body) {
        if (cursor) {
            *cursor = 0;
        }
        return GiveDefault(fallback, destination, capacity);
    }
    if (!cursor || !name || length >= static_cast<std::size_t>(kIniNameBytes)) {
        return GiveDefault(fallback, destination, capacity);
    }
    return FindIniTextString(name, length, key, fallback, destination, capacity, body, cursor);
}

} // namespace

int GetIniTextStringOfName(const char* name, LPCWSTR fallback, LPWSTR destination, std::uint16_t capacity,
                           const char* body, std::uint32_t* cursor) {
    return FindCheckedIniTextString(name, name ? std::strlen(name) : 0, nullptr, fallback, destination,
                                    capacity, body, cursor);
}

bool IniTextIndexLacksKey(std::string_view key, std::uint64_t hash, bool plain, const char* body,
                          std::uint32_t* cursor) {
    // The conditions under which GetIniTextStringOfKey searches the index (FindCheckedIniTextString
    // and FindIniTextString).
    if (!body || !cursor || !key.data() || key.size() >= static_cast<std::size_t>(kIniNameBytes) || !plain) {
        return false;
    }
    const IniTextIndex* index = IniTextIndex::Active(body);
    if (!index || !index->Find(key, hash).empty()) {
        return false;
    }
    MoveCursorAfterMiss(*index, cursor);
    return true;
}

int GetIniTextStringOfKey(const IniKeyName& key, LPCWSTR fallback, LPWSTR destination, std::uint16_t capacity,
                          const char* body, std::uint32_t* cursor) {
    return FindCheckedIniTextString(key.text, key.length, &key, fallback, destination, capacity, body,
                                    cursor);
}

std::int32_t GetIniTextInt(LPCWSTR key, std::int32_t fallback, const char* body, std::uint32_t* cursor) {
    WCHAR text[kIntChars] = {};
    GetIniTextString(key, u"", text, kIntChars, body, cursor);
    return text[0] ? static_cast<std::int32_t>(ParseIniDecimal(text)) : fallback;
}

std::uint32_t ParseIniDecimal(LPCWSTR text) {
    if (!text) {
        return 0;
    }
    while (*text == u' ' || *text == u'\t') {
        ++text;
    }
    const bool negative = *text == u'-';
    if (*text == u'-' || *text == u'+') {
        ++text;
    }
    const std::uint64_t limit = negative ? 0x80000000u : 0xFFFFFFFFu;
    std::uint64_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + static_cast<std::uint64_t>(*text - u'0');
        if (value > limit) {
            value = limit;
        }
    }
    return static_cast<std::uint32_t>(negative ? 0 - value : value);
}

// --- Writing.

int InsertIniTextKey(IniTextBuffer* output, LPCWSTR section) {
    if (!output || !output->bytes || !section) {
        return 0;
    }
    std::u16string_view name = WView(section);
    if (name.empty()) {
        return 1;
    }
    AnsiText bytes;
    if (HasLineBreak(name) || name.find(u']') != std::u16string_view::npos || !bytes.Convert(name) ||
        bytes.size() >= kIniNameBytes) {
        return 0;
    }
    char line[kIniNameBytes + 4];
    line[0] = '[';
    std::memcpy(line + 1, bytes.data(), bytes.size());
    std::memcpy(line + 1 + bytes.size(), "]\r\n", 3);
    return AppendLine(output, std::string_view(line, bytes.size() + 4));
}

int ReplaceIniTextKey(IniTextBuffer* output, LPCWSTR key, LPCWSTR value, const char* keyAnsi) {
    if (!output || !output->bytes || !key || !value) {
        return 0;
    }
    if (key[0] == 0) {
        return 1;
    }
    AnsiText keyBytes;
    if (!keyAnsi && !keyBytes.Convert(WView(key))) {
        return 0;
    }
    AnsiText valueBytes;
    if (!valueBytes.Convert(WView(value))) {
        return 0;
    }
    // The 8-bit texts hold CR, LF, '=' or a leading '[' exactly where the UTF-16 texts do: every
    // code page keeps those ASCII bytes for those characters alone (a double-byte character's
    // bytes are 0x40 and above, and its first byte 0x81 and above), so the checks are made there.
    const std::string_view keyText =
        keyAnsi ? std::string_view(keyAnsi) : std::string_view(keyBytes.data(), keyBytes.size());
    return ReplaceIniTextKeyAnsi(output, keyText, std::string_view(valueBytes.data(), valueBytes.size()));
}

int ReplaceIniTextKeyAnsi(IniTextBuffer* output, std::string_view key, std::string_view value) {
    if (!output || !output->bytes) {
        return 0;
    }
    if (key.empty()) {
        return 1;
    }
    // A line break would end the line early and make the rest a key or section of its own.
    if (key.front() == '[' || key.size() >= kIniNameBytes || HoldsLineBreakByte(key) ||
        std::memchr(key.data(), '=', key.size()) || HoldsLineBreakByte(value)) {
        return 0;
    }
    return AppendIniKeyLine(output, key, value);
}

int AppendIniKeyLine(IniTextBuffer* output, std::string_view key, std::string_view value) {
    if (!output || !output->bytes || key.size() >= kIniNameBytes) {
        return 0;
    }
    // The line goes in whole, in front of the terminating zero byte, or not at all.
    const std::size_t length = key.size() + 1 + value.size() + 2;
    if (output->offset >= output->capacity || length >= output->capacity - output->offset) {
        return 0;
    }
    char* at = output->bytes + output->offset;
    std::memcpy(at, key.data(), key.size());
    at += key.size();
    *at++ = '=';
    if (!value.empty()) {
        std::memcpy(at, value.data(), value.size());
    }
    at += value.size();
    at[0] = '\r';
    at[1] = '\n';
    output->offset += static_cast<std::uint32_t>(length);
    output->bytes[output->offset] = 0;
    return 1;
}

int WriteIniTextValue(SettingsContext* context, LPCWSTR file, LPCWSTR section, const char* text,
                      std::uint32_t length) {
    if (!file || file[0] == 0 || !section || !text) {
        return 0;
    }
    char* old = nullptr;
    std::uint32_t oldLength = 0;
    if (ReadWholeText(file, kIniTextMaxBytes, &old, &oldLength) == ReadOutcome::kFailed) {
        return 0;
    }
    const int answer = ReplaceIniTextSection(context, file, section, text, length, old, oldLength);
    FreeGlobal(old);
    return answer;
}

bool IniRewriteKeepsText(LPCWSTR section, const char* text, std::uint32_t length, const char* old,
                         std::uint32_t oldLength) {
    char name[kIniNameBytes];
    if (!section || !text || !old || length > oldLength || !NameToAnsi(section, name)) {
        return false;
    }
    // The rewrite writes the text, then the old bytes before the section and those after it: with
    // the section first and equal to the text, that is the old text again, as long as no line end
    // is added after the text (it is only added to a text without one that other bytes follow).
    std::size_t sectionLength = 0;
    return FindIniSection(name, old, oldLength, &sectionLength) == old && sectionLength == length &&
           (length == oldLength || (length > 0 && text[length - 1] == '\n')) &&
           std::memcmp(old, text, length) == 0;
}

int ReplaceIniTextSectionInBytes(LPCWSTR section, const char* text, std::uint32_t length,
                                 std::string& bytes) {
    char name[kIniNameBytes];
    // A file above the limit is not read for a rewrite, nor are bytes above it.
    if (!section || !text || !NameToAnsi(section, name) || bytes.size() > kIniTextMaxBytes) {
        return 0;
    }
    const auto oldLength = static_cast<std::uint32_t>(bytes.size());
    std::size_t sectionLength = 0;
    const char* found = FindIniSection(name, bytes.data(), oldLength, &sectionLength);
    std::string rewritten;
    rewritten.reserve(std::size_t{length} + 2 + oldLength);
    PutRewrite(
        [&rewritten](const char* piece, std::size_t n) {
            rewritten.append(piece, n);
            return true;
        },
        text, length, bytes.data(), oldLength, found, sectionLength);
    // The old bytes may hold what the file held (a secret among it): wiped before they go.
    std::fill(bytes.begin(), bytes.end(), '\0');
    bytes.swap(rewritten);
    return 1;
}

int ReplaceIniTextSection(SettingsContext* context, LPCWSTR file, LPCWSTR section, const char* text,
                          std::uint32_t length, const char* old, std::uint32_t oldLength) {
    char name[kIniNameBytes];
    if (!file || file[0] == 0 || !section || !text || !NameToAnsi(section, name)) {
        return 0;
    }
    if (!old) {
        oldLength = 0;
    }
    std::size_t sectionLength = 0;
    const char* found = old ? FindIniSection(name, old, oldLength, &sectionLength) : nullptr;
    const std::u16string temporary = TemporaryNameBeside(file);
    HANDLE out = temporary.empty() ? INVALID_HANDLE_VALUE
                                   : CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                 CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        NoteError(context, temporary.empty() ? ERROR_FILENAME_EXCED_RANGE : GetLastError());
        return 0;
    }
    bool ok = WriteRewrite(out, text, length, old ? old : "", oldLength, found, sectionLength);
    ok = FlushFileBuffers(out) && ok;
    CloseHandle(out);
    // Only a whole new file replaces the old one.
    if (ok && !MoveFileExW(temporary.c_str(), file, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        NoteError(context, GetLastError());
        ok = false;
    }
    if (!ok) {
        DeleteFileW(temporary.c_str());
    }
    return ok ? 1 : 0;
}
