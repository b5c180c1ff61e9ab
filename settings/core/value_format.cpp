// Number texts of the value texts: fixed-point numbers, the decimal comma, and the filling of the
// size-range formats that come from the resource library.
#include "settings/core/resource_strings.h"

#include "settings/core/locale.h"
#include "settings/core/text_util.h"
#include "settings/core/value_text_internal.h"

#include <algorithm>
#include <array>

namespace {

// Turns integers into decimal text and writes text into buffers owned by the caller. Values pass
// through Magnitude and Digits into DecimalText or FixedPointText, which use '.'; FormatFixedPoint
// copies the result out and then switches to the comma for listed languages. FillTextPlaceholders
// builds its result in a local string before it touches the buffer. Text reaches a buffer through
// CopyTextCut, which cuts and terminates it.
constexpr int kMaxFixedDigits = 4;
constexpr int kMaxPlaceholders = 2;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// The digits of a non-negative number.
std::u16string Digits(std::uint64_t magnitude) {
    // Digits come out lowest first and are reversed at the end; the do-while makes 0 give "0"
    // instead of an empty string.
    std::u16string out;
    do {
        out.push_back(static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    std::reverse(out.begin(), out.end());
    return out;
}

// Negates in unsigned arithmetic, because the lowest 64-bit value has no positive signed
// counterpart and negating it as signed would overflow.
std::uint64_t Magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The placeholder at text[i] ('%' there): its length and whether it takes a value; 0 for a '%'
// sequence that is not one of ours.
std::size_t PlaceholderAt(std::u16string_view text, std::size_t i, bool* takesValue) {
    const std::u16string_view rest = text.substr(i);
    if (rest.starts_with(u"%%")) {
        *takesValue = false;
        return 2;
    }
    *takesValue = true;
    if (rest.starts_with(u"%s")) {
        return 2;
    }
    if (rest.starts_with(u"%ls")) {
        return 3;
    }
    return 0;
}

} // namespace

std::size_t CopyTextCut(LPWSTR buffer, std::size_t capacity, std::u16string_view text) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    std::size_t length = std::min(text.size(), capacity - 1);
    // A high surrogate in the last kept place would lose its second half to the cut, so it is
    // dropped too.
    if (length < text.size() && length > 0 && IsHighSurrogate(text[length - 1])) {
        --length;
    }
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
    return length;
}

std::u16string DecimalText(std::int64_t value) {
    return (value < 0 ? u"-" : u"") + Digits(Magnitude(value));
}

std::u16string FixedPointText(std::int64_t value, int digits) {
    if (digits <= 0) {
        return DecimalText(value);
    }
    // The scale fits 64 bits for up to 19 digits; FormatFixedPoint asks for at most
    // kMaxFixedDigits.
    std::uint64_t scale = 1;
    for (int i = 0; i < digits; ++i) {
        scale *= 10;
    }
    const std::uint64_t magnitude = Magnitude(value);
    std::u16string fraction = Digits(magnitude % scale);
    // Restores the leading zeros the remainder lost: -5 with 2 digits gives "5", then "05", and
    // finally "-0.05". The sign comes from the value because the whole part may be 0.
    fraction.insert(0, static_cast<std::size_t>(digits) - fraction.size(), u'0');
    return (value < 0 ? u"-" : u"") + Digits(magnitude / scale) + u"." + fraction;
}

int FormatFixedPoint(LPWSTR buffer, std::size_t capacity, std::int32_t divisor, std::int32_t value,
                     const SettingsContext* context) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    int n = 0;
    // Counts the decimals from a power of ten: 100 gives 2, so 1234 becomes "12.34". A divisor of
    // 1 or less leaves n at 0 and the plain integer.
    while (divisor > 1) {
        ++n;
        divisor /= 10;
    }
    const std::u16string text =
        n >= 1 && n <= kMaxFixedDigits ? FixedPointText(value, n) : DecimalText(value);
    const std::size_t length = CopyTextCut(buffer, capacity, text);
    // Swapping one character for another keeps the length computed above valid.
    if (IsListedLanguage(context)) {
        UseDecimalComma(buffer);
    }
    return static_cast<int>(length);
}

void UseDecimalComma(LPWSTR text) {
    if (!text) {
        return;
    }
    std::u16string_view view(text);
    // Starts after the last '(' so that a name before the dimensions keeps its dots: "A.b (21.0"
    // becomes "A.b (21,0". Without a '(' the whole text is converted.
    const std::size_t open = view.rfind(u'(');
    for (std::size_t i = open == std::u16string_view::npos ? 0 : open + 1; i < view.size(); ++i) {
        if (text[i] == u'.') {
            text[i] = u',';
        }
    }
}

int FillTextPlaceholders(LPWSTR buffer, std::size_t capacity, std::u16string_view format,
                         std::u16string_view first, std::u16string_view second) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    const std::array<std::u16string_view, kMaxPlaceholders> values{first, second};
    std::u16string out;
    int used = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != u'%') {
            out.push_back(format[i++]);
            continue;
        }
        bool takesValue = false;
        const std::size_t length = PlaceholderAt(format, i, &takesValue);
        // Checking the count here keeps values[used] in bounds; a third value placeholder rejects
        // the whole format.
        if (length == 0 || (takesValue && used == kMaxPlaceholders)) {
            // Not a format of ours: shown as it stands.
            CopyTextCut(buffer, capacity, format);
            return 0;
        }
        if (takesValue) {
            // Inserted values are not scanned again, so a '%' inside one stays literal.
            out += values[used++];
        } else {
            out.push_back(u'%');
        }
        i += length;
    }
    CopyTextCut(buffer, capacity, out);
    return 1;
}
