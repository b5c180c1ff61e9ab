// The checked loader of a settings file's text and the small helpers the settings-file code shares.
#include "settings/store/settings_files/settings_file_internal.h"
#include "settings/store/persist/ini_text.h"
#include "settings/store/settings_files/settings_file_items.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/environment.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool IsAllowedByte(unsigned char c) {
    return c >= 0x20 || c == '\t' || c == '\r' || c == '\n';
}

// Opens and reads the whole file into a new zero-terminated block, refusing a file above the
// limit before reading it. A missing file or folder gives an empty text.
char* ReadBounded(LPCWSTR path, std::uint32_t* length) {
    char* text = nullptr;
    switch (ReadWholeText(path, kSettingsFileMaxBytes, &text, length)) {
    case ReadOutcome::kRead:
        return text;
    case ReadOutcome::kMissing:
        return static_cast<char*>(AllocZeroed(1));
    case ReadOutcome::kFailed:
        break;
    }
    return nullptr;
}

// Whether the bytes hold none below 0x20 but tab, CR and LF. Eight bytes are tested at a time for
// a byte below 0x20 at all; only a word that holds one is looked at byte by byte.
bool AreAllowedBytes(const char* p, std::size_t n) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, sizeof word);
        if (((word - kOnes * 0x20) & ~word & kHigh) == 0) {
            continue;
        }
        for (std::size_t j = i; j < i + 8; ++j) {
            if (!IsAllowedByte(static_cast<unsigned char>(p[j]))) {
                return false;
            }
        }
    }
    for (; i < n; ++i) {
        if (!IsAllowedByte(static_cast<unsigned char>(p[i]))) {
            return false;
        }
    }
    return true;
}

// The checks of a section body up to the next section header: bytes, line lengths (CR not
// counted) and lines.
bool IsAcceptableSection(const char* body) {
    const char* const textEnd = body + std::strlen(body);
    std::uint32_t lines = 0;
    for (const char* line = body; line < textEnd && *line != '[';) {
        if (++lines > kSettingsFileMaxSectionLines) {
            return false;
        }
        const auto* lf =
            static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(textEnd - line)));
        const char* contentEnd = lf ? lf : textEnd;
        const auto length = static_cast<std::size_t>(contentEnd - line);
        if (!AreAllowedBytes(line, length)) {
            return false;
        }
        if (length > kSettingsFileMaxLineBytes) {
            std::size_t returns = 0;
            for (const char* cr = line; (cr = static_cast<const char*>(std::memchr(
                                             cr, '\r', static_cast<std::size_t>(contentEnd - cr))));
                 ++cr) {
                ++returns;
            }
            if (length - returns > kSettingsFileMaxLineBytes) {
                return false;
            }
        }
        line = lf ? lf + 1 : textEnd;
    }
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The key of an 8-bit key line, up to its '=' without surrounding blanks; empty for a line
// without one or a comment.
std::string_view LineKey(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || line.front() == ';') {
        return {};
    }
    return TrimBlanks(line.substr(0, equals));
}

// ASCII lower case, as the written keys are matched.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Orders keys by their bytes in ASCII lower case.
int CompareLower(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// FNV-1a of a key in ASCII lower case, so that keys that match hash alike.
std::uint64_t HashLower(std::string_view key) {
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (char c : key) {
        hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 0x100000001B3u;
    }
    return hash;
}

// The keys of the written lines (ASCII case ignored), each found at its first line.
class WrittenKeys {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    explicit WrittenKeys(const std::vector<std::string_view>& lines) {
        keys_.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string_view key = LineKey(lines[i]);
            keys_.push_back(Key{HashLower(key), key, i});
        }
        std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) {
            if (a.hash != b.hash) {
                return a.hash < b.hash;
            }
            const int order = CompareLower(a.key, b.key);
            return order != 0 ? order < 0 : a.line < b.line;
        });
    }
    // The first written line of the key; kNone when none was written.
    std::size_t Find(std::string_view key) const {
        const std::uint64_t hash = HashLower(key);
        const auto it =
            std::lower_bound(keys_.begin(), keys_.end(), key, [hash](const Key& k, std::string_view want) {
                return k.hash != hash ? k.hash < hash : CompareLower(k.key, want) < 0;
            });
        return it != keys_.end() && it->hash == hash && CompareLower(it->key, key) == 0 ? it->line : kNone;
    }

  private:
    struct Key {
        std::uint64_t hash;
        std::string_view key;
        std::size_t line;
    };
    std::vector<Key> keys_;
};

// A line of the merged section: an old line as it stands, or an old key joined by "=" to its
// written value.
struct MergedLine {
    std::string_view text;
    std::string_view value;
    bool joined;
};

// The lines of a text up to the next section header (or its end), without their line ends.
std::vector<std::string_view> SectionLines(const char* body) {
    std::vector<std::string_view> lines;
    // The line ends of the rest of the text bound the section's lines (a section read as a settings
    // file has at most kSettingsFileMaxSectionLines): one block holds them all.
    std::size_t ends = 1;
    for (const char* p = body;
         p && ends <= kSettingsFileMaxSectionLines && (p = std::strchr(p, '\n')) != nullptr; ++p) {
        ++ends;
    }
    lines.reserve(body ? ends : 0);
    for (const char* p = body; p && *p && *p != '[';) {
        const char* next = NextIniTextLine(p);
        std::string_view line(p, static_cast<std::size_t>(next - p));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        p = next;
    }
    return lines;
}

} // namespace

SettingsFileText::SettingsFileText(LPCWSTR path) {
    if (!path || path[0] == 0 || path[1] != u':') {
        return;
    }
    std::uint32_t length = 0;
    char* text = ReadBounded(path, &length);
    // A zero byte inside the file ends the text early: not a text file.
    if (text && std::strlen(text) == length) {
        text_ = text;
        return;
    }
    FreeGlobal(text);
}

SettingsFileText::~SettingsFileText() {
    FreeGlobal(text_);
}

const char* SettingsFileText::Section(LPCWSTR name, bool* damaged) const {
    const char* body = text_ ? FindIniTextSection(name, text_) : nullptr;
    const bool refused = body && !IsAcceptableSection(body);
    if (damaged) {
        *damaged = refused;
    }
    return refused ? nullptr : body;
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
    row->flags = (row->flags & ~kFieldChangeMask) | kFieldChanged;
    context->work->modified = 1;
}

bool HoldsLineBreak(SettingsContext* context, const FieldDescriptor* row) {
    if (!IsTextType(FieldTypeCode(row))) {
        return false;
    }
    // Most texts fit a buffer on the stack; a longer one takes a block of its own.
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
    return std::u16string_view(text).find_first_of(u"\r\n") != std::u16string_view::npos;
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

SettingsFileSectionBuffer::SettingsFileSectionBuffer()
    : out_{static_cast<char*>(AllocZeroed(kSettingsFileBufferBytes)), kSettingsFileBufferBytes, 0} {
    if (!out_.bytes) {
        out_.capacity = 0;
    }
}

SettingsFileSectionBuffer::~SettingsFileSectionBuffer() {
    FreeGlobal(out_.bytes);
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
    char* bytes = static_cast<char*>(AllocZeroed(capacity));
    if (!bytes) {
        return false;
    }
    std::memcpy(bytes, out_.bytes, out_.offset + 1);
    FreeGlobal(out_.bytes);
    out_.bytes = bytes;
    out_.capacity = capacity;
    return true;
}

std::string MergeSettingsFileSection(std::string_view header, const char* oldBody, const char* written) {
    const std::vector<std::string_view> news = SectionLines(written);
    const WrittenKeys byKey(news);
    std::vector<bool> used(news.size(), false);
    const std::vector<std::string_view> olds = SectionLines(oldBody);
    std::vector<MergedLine> lines;
    lines.reserve(olds.size());
    for (std::string_view line : olds) {
        const std::string_view key = LineKey(line);
        const std::size_t found = key.empty() ? WrittenKeys::kNone : byKey.Find(key);
        if (found == WrittenKeys::kNone || used[found]) {
            lines.push_back(MergedLine{line, {}, false});
            continue;
        }
        const std::string_view fresh = news[found];
        used[found] = true;
        lines.push_back(MergedLine{key, fresh.substr(fresh.find('=') + 1), true});
    }
    std::size_t at = lines.size();
    while (at > 0 && !lines[at - 1].joined && TrimBlanks(lines[at - 1].text).empty()) {
        --at;
    }
    std::size_t bytes = header.size();
    for (const MergedLine& line : lines) {
        bytes += line.text.size() + line.value.size() + 3;
    }
    for (std::string_view line : news) {
        bytes += line.size() + 2;
    }
    std::string text;
    text.reserve(bytes);
    text.append(header);
    const auto append = [&text](const MergedLine& line) {
        text.append(line.text);
        if (line.joined) {
            text.append("=").append(line.value);
        }
        text.append("\r\n");
    };
    for (std::size_t i = 0; i < at; ++i) {
        append(lines[i]);
    }
    for (std::size_t i = 0; i < news.size(); ++i) {
        if (!used[i]) {
            append(MergedLine{news[i], {}, false});
        }
    }
    for (std::size_t i = at; i < lines.size(); ++i) {
        append(lines[i]);
    }
    return text;
}
