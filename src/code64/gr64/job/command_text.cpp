// The command template interpreter: the walk over a command group's items, the value formatters,
// the two device-font lines, and the sink that counts or writes the text.
#include "gr64/job/command_text.h"

#include "platform/wincodepage.h"
#include "settings/engine/render.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace gryn::render {

// --- The sink.

bool JobTextSink::Reserve(std::size_t length) {
    // A refused piece marks the sink as failed for good, so a later, shorter piece cannot slip in
    // after a gap.
    if (failed_) {
        return false;
    }
    // The text position is a signed 32-bit count; a writing sink holds exactly its capacity.
    const std::size_t limit =
        Counting() ? static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) : capacity_;
    // Testing length against limit first keeps limit - length from wrapping. With a limit of 10
    // and position 8, a length of 3 is refused because 8 > 7, and a length of 2 still fits.
    if (length > limit || position_ > limit - length) {
        failed_ = true;
        return false;
    }
    return true;
}

bool JobTextSink::Put(const char* bytes, std::size_t length) {
    if (length == 0) {
        return !failed_;
    }
    if (!bytes || !Reserve(length)) {
        return false;
    }
    if (!Counting()) {
        std::memcpy(buffer_ + position_, bytes, length);
    }
    // The position advances in both modes, so the count pass ends at the very length that the
    // write pass needs.
    position_ += length;
    return true;
}

bool JobTextSink::Put(const char* text) {
    return text ? Put(text, std::strlen(text)) : !failed_;
}

bool JobTextSink::PutOutside(const char* bytes, std::size_t length) {
    if (length == 0) {
        return !failed_;
    }
    if (!bytes || !Reserve(length)) {
        return false;
    }
    // Sanitizing replaces one byte with one byte, so counting needs the length alone and never
    // looks at the content.
    if (!Counting()) {
        for (std::size_t i = 0; i < length; ++i) {
            buffer_[position_ + i] = SanitizeJobTextByte(bytes[i]);
        }
    }
    position_ += length;
    return true;
}

bool JobTextSink::PutOutside(const char* text) {
    return text ? PutOutside(text, std::strlen(text)) : !failed_;
}

bool JobTextSink::PutUnsigned(std::uint32_t value) {
    // Ten digits hold the largest 32-bit value, 4294967295; no terminator is needed because Put
    // takes the length.
    char digits[10];
    std::size_t n = 0;
    // Digits are filled in from the end of the array. For 407 they land at indexes 7 to 9, n
    // becomes 3 and Put starts at index 7. The test at the bottom lets 0 come out as "0".
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return Put(digits + sizeof digits - n, n);
}

bool JobTextSink::PutSigned(std::int32_t value) {
    if (value >= 0) {
        return PutUnsigned(static_cast<std::uint32_t>(value));
    }
    // Subtracting in unsigned arithmetic gives the magnitude even for -2147483648, whose negation
    // does not fit a signed 32-bit number.
    return Put("-", 1) && PutUnsigned(0u - static_cast<std::uint32_t>(value));
}

void JobTextSink::Terminate(std::size_t bufferBytes) {
    // bufferBytes is the full buffer size, terminator included; without a spare byte the text
    // stays unterminated.
    if (!Counting() && position_ < bufferBytes) {
        buffer_[position_] = 0;
    }
}

// Keeps foreign text inside its quoted PJL value: a line end would finish the command and a double
// quote would finish the value. Bytes from 0x80 up pass unchanged, so multi-byte characters
// survive.
char SanitizeJobTextByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
        return ' ';
    }
    return c == '"' ? '\'' : c;
}

// --- Texts of the settings.

std::size_t GrAnsiText(LPCWSTR text, char* out, std::size_t maxBytes) {
    // out must have room for maxBytes + 1 bytes, since the terminator is written beyond the limit.
    // Every failure below leaves an empty, terminated text and returns 0.
    if (!out) {
        return 0;
    }
    out[0] = 0;
    if (!text || text[0] == 0) {
        return 0;
    }
    // With a length of -1 the count includes the terminator, so 1 means an empty result and 0 a
    // failed conversion.
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1) {
        return 0;
    }
    // The whole text is converted first and cut afterwards, because WideCharToMultiByte fails on a
    // short buffer instead of stopping at a character boundary.
    std::unique_ptr<char[]> full(new (std::nothrow) char[static_cast<std::size_t>(needed)]);
    if (!full || WideCharToMultiByte(CP_ACP, 0, text, -1, full.get(), needed, nullptr, nullptr) != needed) {
        return 0;
    }
    // Cut at a character boundary: a double-byte character (or a UTF-8 sequence) that would
    // cross the limit is left out whole.
    const std::size_t length = static_cast<std::size_t>(needed) - 1;
    const UINT codePage = GetACP();
    std::size_t cut = 0;
    while (cut < length) {
        std::size_t step = 1;
        const auto lead = static_cast<unsigned char>(full[cut]);
        // IsDBCSLeadByteEx knows only double-byte code pages, so UTF-8 has its own branch, which
        // takes the lead byte and the 10xxxxxx bytes after it as one step.
        if (IsDBCSLeadByteEx(codePage, lead) && cut + 1 < length) {
            step = 2;
        } else if (codePage == CP_UTF8 && lead >= 0xC0) {
            while (cut + step < length && (static_cast<unsigned char>(full[cut + step]) & 0xC0) == 0x80) {
                ++step;
            }
        }
        // With maxBytes 32 and cut at 31, a double-byte character would reach 33, so the text ends
        // at 31 bytes.
        if (cut + step > maxBytes) {
            break;
        }
        cut += step;
    }
    std::memcpy(out, full.get(), cut);
    out[cut] = 0;
    return cut;
}

namespace {

// The longest font name of the device-font lines, in bytes.
constexpr std::size_t kFontNameBytes = 32;

// --- Formatters.

using Formatter = int (*)(SettingsContext* context, const CommandOptionView& option, JobTextSink& sink);

// The formatters return 0 even when they write nothing; -1 is kept for errors, because it ends the
// whole expansion in ExpandItems.
int FormatOption(SettingsContext*, const CommandOptionView& option, JobTextSink& sink) {
    if (option.hasOption && option.optionText) {
        GrAppendText(option, option.optionText, false, sink);
    }
    return 0;
}

int FormatBoolean(SettingsContext*, const CommandOptionView& option, JobTextSink& sink) {
    if (option.hasBooleanRecord) {
        const char* text = option.value != 0 ? option.trueText : option.falseText;
        if (text) {
            GrAppendText(option, text, false, sink);
        }
    }
    return 0;
}

int FormatNumeric(SettingsContext*, const CommandOptionView& option, JobTextSink& sink) {
    // A factor without a divisor gives no number, so the item writes nothing.
    if (!option.hasNumericRecord || option.divisor == 0) {
        return 0;
    }
    // The product is formed before the division, which drops the fraction: 25 x 10 / 4 gives 62.
    // The low 32 bits are then printed as signed, so 4294967295 comes out as -1.
    const std::uint64_t n = option.value * option.multiplier / option.divisor;
    char terminated[16];
    std::snprintf(terminated, sizeof terminated, "%d",
                  static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
    GrAppendText(option, terminated, false, sink);
    return 0;
}

// Here the option's value is the address of the text, not a number. A zero address is an error
// that stops the walk, while an empty text merely writes nothing, not even its affixes.
int FormatString(SettingsContext*, const CommandOptionView& option, JobTextSink& sink) {
    if (option.value == 0) {
        return -1;
    }
    if (option.wideText) {
        // The text ends at its terminator or at the end of its place, whichever comes first.
        auto place = reinterpret_cast<LPCWSTR>(option.value);
        const std::size_t limit = option.placeBytes / sizeof(WCHAR);
        std::size_t units = 0;
        while (units < limit && place[units] != 0) {
            ++units;
        }
        // Any conversion fits in four bytes a unit; without the memory the item writes nothing.
        std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[units + 1]);
        // GrAnsiText gets a limit of 4 * units + 1 bytes, and the last byte is for its terminator.
        std::unique_ptr<char[]> ansi(new (std::nothrow) char[4 * units + 2]);
        if (text && ansi) {
            std::memcpy(text.get(), place, units * sizeof(WCHAR));
            text[units] = 0;
            if (GrAnsiText(text.get(), ansi.get(), 4 * units + 1) != 0) {
                GrAppendText(option, ansi.get(), true, sink);
            }
        }
        return 0;
    }
    auto place = reinterpret_cast<const char*>(option.value);
    // The text may fill its place with no terminator, so the search stops at placeBytes and a
    // terminated copy is handed on.
    const std::size_t length = strnlen(place, option.placeBytes);
    std::unique_ptr<char[]> text(new (std::nothrow) char[length + 1]);
    if (text && length != 0) {
        std::memcpy(text.get(), place, length);
        text[length] = 0;
        GrAppendText(option, text.get(), true, sink);
    }
    return 0;
}

struct ValueFormatRow {
    std::uint16_t uiType;
    Formatter formatter;
};
// Matched against the whole uiType value, not bit by bit. The row with a null formatter ends the
// search and must stay last; a type without a row writes nothing and counts as success.
constexpr ValueFormatRow kValueFormatTable[] = {
    {0x001, FormatOption}, {0x004, FormatBoolean}, {0x008, FormatNumeric}, {0x010, FormatString},
    {0x101, FormatOption}, {0x201, FormatOption},  {0x401, FormatOption},  {0, nullptr},
};

constexpr std::uint16_t kUiTypeFontTable = 0x401;
constexpr std::uint16_t kUiTypeNoText = 0x2000;
constexpr std::uint32_t kNoFontId = 0xFFFF;

// --- Device-font lines.

// "@PJL SET DEVFONTID" with id+name pairs of the settings' device fonts. Entries whose id is the
// no-font mark are passed over; with none left no line is written at all, in either pass.
void DeviceFontIdLine(SettingsContext* context, JobTextSink& sink) {
    // The fonts are walked twice, because the opening of the line may only be written once a
    // usable entry is known to exist.
    const std::int32_t count = SettingsDeviceFontCount(context);
    std::int32_t valid = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t id = 0;
        if (SettingsDeviceFont(context, i, &id, nullptr) && (id & 0xFFFF) != kNoFontId) {
            ++valid;
        }
    }
    if (valid == 0) {
        return;
    }
    sink.Put("@PJL SET DEVFONTID = \"");
    bool first = true;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t id = 0;
        LPCWSTR name = nullptr;
        if (!SettingsDeviceFont(context, i, &id, &name) || (id & 0xFFFF) == kNoFontId) {
            continue;
        }
        char ansi[kFontNameBytes + 1];
        const std::size_t bytes = GrAnsiText(name, ansi, kFontNameBytes);
        // The separator depends on what was written, not on the index, so skipped entries leave no
        // trace: ids 5, 0xFFFF and 7 give "5+name/7+name".
        if (!first) {
            sink.Put("/", 1);
        }
        first = false;
        sink.PutUnsigned(id & 0xFFFF);
        sink.Put("+", 1);
        sink.PutOutside(ansi, bytes);
    }
    sink.Put("\" \r\n");
}

// "@PJL SET SUBFONTTABLE" with the settings' substitution pairs, after a FontTbl item whose
// selected option has pairs of its own.
void SubstFontTableLine(SettingsContext* context, const CommandOptionView& option, JobTextSink& sink) {
    if (!option.hasOption || option.optionFontPairs == 0) {
        return;
    }
    const std::int32_t count = SettingsFontSubstCount(context);
    if (count <= 0) {
        return;
    }
    sink.Put("@PJL SET SUBFONTTABLE = \"");
    for (std::int32_t i = 0; i < count; ++i) {
        LPCWSTR trueType = nullptr;
        LPCWSTR printerFont = nullptr;
        if (!SettingsFontSubst(context, i, &trueType, &printerFont)) {
            continue;
        }
        char ansi[kFontNameBytes + 1];
        if (i != 0) {
            sink.Put("/", 1);
        }
        // One buffer serves both names, since PutOutside has finished with the first before the
        // second is converted.
        sink.PutOutside(ansi, GrAnsiText(trueType, ansi, kFontNameBytes));
        sink.Put("+", 1);
        sink.PutOutside(ansi, GrAnsiText(printerFont, ansi, kFontNameBytes));
    }
    sink.Put("\" \r\n");
}

// --- The walk.

int ExpandBlock(SettingsContext* context, const CommandBlock* block, JobTextSink& sink, int depth);

// Special kinds come first, even for types marked as having no text. When GrSpecialCommandItem
// answers 0 it has written nothing, and the item goes on to the table of formatters.
int ExpandOptionItem(SettingsContext* context, const CommandItemView& item, JobTextSink& sink) {
    CommandOptionView option{};
    if (!ResolveCommandOption(context, item.key, item.alternative, &option)) {
        return -1;
    }
    if (option.specialKind != 0 && GrSpecialCommandItem(context, option, sink) != 0) {
        return 0;
    }
    if ((option.uiType & kUiTypeNoText) != 0) {
        return 0;
    }
    int result = 0;
    for (const ValueFormatRow* row = kValueFormatTable; row->formatter; ++row) {
        if (row->uiType == option.uiType) {
            result = row->formatter(context, option, sink);
            break;
        }
    }
    // The font table type also has a row in the table above, so the selected option's own text
    // precedes the substitution line.
    if (option.uiType == kUiTypeFontTable) {
        SubstFontTableLine(context, option, sink);
    }
    return result;
}

// Nested blocks go no deeper than the compiled model allows; this only guards the stack.
constexpr int kMaxBlockDepth = 64;

// Walks the linked elements in order and stops at the first error. A null first element is an
// empty list and succeeds.
int ExpandItems(SettingsContext* context, const CommandElement* first, JobTextSink& sink, int depth) {
    int result = 0;
    CommandItemView item{};
    for (const CommandElement* at = first; at && ReadCommandItem(at, &item); at = item.next) {
        switch (item.kind) {
        case CommandItemKind::kOption:
            result = ExpandOptionItem(context, item, sink);
            break;
        case CommandItemKind::kLiteral:
            // The stored length is one more than the bytes written: 6 writes 5 bytes, and 1 or
            // less writes nothing.
            if (item.text && item.length > 1) {
                sink.Put(item.text, static_cast<std::size_t>(item.length - 1));
            }
            break;
        case CommandItemKind::kBlock:
            result = ExpandBlock(context, item.block, sink, depth + 1);
            break;
        case CommandItemKind::kDeviceFonts:
            DeviceFontIdLine(context, sink);
            result = 0;
            break;
        default:
            result = -1;
            break;
        }
        // The formatters ignore the results of Put, so this check is where a full sink ends the
        // walk.
        if (result == -1 || sink.Failed()) {
            return -1;
        }
    }
    return result;
}

int ExpandBlock(SettingsContext* context, const CommandBlock* block, JobTextSink& sink, int depth) {
    if (!block) {
        return 0;
    }
    // The outermost block has depth 0; depth 64 is still expanded, and 65 fails the whole group.
    if (depth > kMaxBlockDepth) {
        return -1;
    }
    return ExpandItems(context, SelectCommandBlockItems(context, block), sink, depth);
}

int ExpandGroup(SettingsContext* context, CommandGroup group, int write, char* buffer, std::int32_t* length) {
    return GrExpandCommandGroup(context, GetCommandGroup(context, group), write, buffer, length);
}

} // namespace

// The affixes are written as they are, even around a null text; only the middle part can be
// sanitized. Single results need no check because a failure sticks in the sink.
bool GrAppendText(const CommandOptionView& option, const char* text, bool outside, JobTextSink& sink) {
    if (option.hasAffixes) {
        sink.Put(option.prefix);
    }
    if (text) {
        outside ? sink.PutOutside(text) : sink.Put(text);
    }
    if (option.hasAffixes) {
        sink.Put(option.suffix);
    }
    return !sink.Failed();
}

// Meant to be called twice: first to count, then to write with the counted length in write. A
// count of 120 returns 1 and sets *length to 120; the second call passes 120 and a buffer of 121
// bytes, the last for the terminator. A null buffer or a write of 0 means counting.
int GrExpandCommandGroup(SettingsContext* context, const CommandBlock* block, int write, char* buffer,
                         std::int32_t* length) {
    const bool writing = write != 0 && buffer != nullptr;
    if (writing && write < 0) {
        if (length) {
            *length = 0;
        }
        return -1;
    }
    JobTextSink sink = writing ? JobTextSink(buffer, static_cast<std::size_t>(write)) : JobTextSink();
    // Must precede the walk, as items may read the pass's localized texts. Counting takes a fresh
    // copy that stays held for the write pass on the same thread, and GrEndJobTextPass drops it
    // after writing, also when the walk failed.
    GrBeginJobTextPass(!writing);
    int result = ExpandBlock(context, block, sink, 0);
    GrEndJobTextPass(!writing);
    if (sink.Failed()) {
        result = -1;
    }
    sink.Terminate(writing ? static_cast<std::size_t>(write) + 1 : 0);
    // Set on failure too, to the position reached, so callers must go by the return value.
    if (length) {
        *length = static_cast<std::int32_t>(sink.Position());
    }
    if (result == -1) {
        return -1;
    }
    // 1 tells the caller that a write pass is worthwhile; an empty group and a successful write
    // both return 0.
    return !writing && sink.Position() > 0 ? 1 : 0;
}

// This and the two functions below differ only in the group they expand; write, buffer, length and
// the result follow GrExpandCommandGroup.
int GrExpandJobStartCommands(SettingsContext* context, int write, char* buffer, std::int32_t* length) {
    return ExpandGroup(context, CommandGroup::kJobStart, write, buffer, length);
}

int GrExpandPageStartCommands(SettingsContext* context, int write, char* buffer, std::int32_t* length) {
    return ExpandGroup(context, CommandGroup::kPageStart, write, buffer, length);
}

int GrExpandPageEndCommands(SettingsContext* context, int write, char* buffer, std::int32_t* length) {
    return ExpandGroup(context, CommandGroup::kPageEnd, write, buffer, length);
}

} // namespace gryn::render
