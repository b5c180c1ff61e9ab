// UTF-16 text into the printer code page: single bytes, the printer's two-byte rows, and the
// system's Shift-JIS conversion for the characters only it knows.
#include "gdi/gdi.h"
#include "gr64/job/output_path.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace gryn::render {

namespace {

// The single-byte codes of the characters above 0x7F, sorted by character.
struct SingleByte {
    std::uint16_t character;
    BYTE code;
};
constexpr SingleByte kSingleBytes[] = {
    {0x0080, 0x80}, {0x0081, 0x81}, {0x008D, 0x8D}, {0x008E, 0x8E}, {0x008F, 0x8F}, {0x0090, 0x90},
    {0x009D, 0x9D}, {0x009E, 0x9E}, {0x0152, 0x8C}, {0x0153, 0x9C}, {0x0160, 0x8A}, {0x0161, 0x9A},
    {0x0178, 0x9F}, {0x0192, 0x83}, {0x02C6, 0x88}, {0x02DC, 0x98}, {0x2013, 0x96}, {0x2014, 0x97},
    {0x2018, 0x91}, {0x2019, 0x92}, {0x201A, 0x82}, {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84},
    {0x2020, 0x86}, {0x2021, 0x87}, {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B},
    {0x203A, 0x9B}, {0x2122, 0x99},
};
static_assert(sizeof(kSingleBytes) / sizeof(kSingleBytes[0]) == 32);

// Row entries by the character's high byte: the lead byte in the high byte; bit 7 every character
// of the row maps, bit 6 only those whose low byte is below 0x50.
constexpr std::uint16_t kRowAll = 0x80;
constexpr std::uint16_t kRowLow = 0x40;
constexpr std::array<std::uint16_t, 256> MakeRows() {
    std::array<std::uint16_t, 256> rows{};
    auto span = [&rows](int first, int last, int lead) {
        for (int row = first; row <= last; ++row) {
            rows[row] = static_cast<std::uint16_t>(((lead + row - first) << 8) | kRowAll);
        }
    };
    span(0x00, 0x06, 0x81);
    span(0x09, 0x0E, 0x88);
    span(0x10, 0x10, 0x8E);
    span(0x1E, 0x27, 0x8F);
    span(0x30, 0x33, 0x99);
    rows[0xFA] = static_cast<std::uint16_t>((0x9D << 8) | kRowLow);
    span(0xFF, 0xFF, 0x9E);
    return rows;
}
constexpr std::array<std::uint16_t, 256> kRows = MakeRows();

bool IsShiftJisLead(BYTE b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

const SingleByte* FindSingleByte(std::uint16_t c) {
    const auto* end = std::end(kSingleBytes);
    const auto* it =
        std::lower_bound(std::begin(kSingleBytes), end, c,
                         [](const SingleByte& row, std::uint16_t key) { return row.character < key; });
    return it != end && it->character == c ? it : nullptr;
}

// The two-byte row form of the character, or the one byte 0x80 when its row does not map it.
std::size_t RowForm(std::uint16_t c, BYTE* out) {
    const std::uint16_t entry = kRows[c >> 8];
    const bool maps = (entry & kRowAll) != 0 || ((entry & kRowLow) != 0 && (c & 0xFF) < 0x50);
    if (!maps) {
        out[0] = 0x80;
        return 1;
    }
    out[0] = static_cast<BYTE>(entry >> 8);
    out[1] = static_cast<BYTE>(c & 0xFF);
    return 2;
}

// The system's conversion of one character (at most two bytes).
std::size_t SystemForm(WCHAR c, BYTE* out) {
    ULONG written = 0;
    WCHAR text[1] = {c};
    EngUnicodeToMultiByteN(reinterpret_cast<char*>(out), 2, &written, text, sizeof(WCHAR));
    return std::min<ULONG>(written, 2);
}

} // namespace

std::size_t GrUnicodeToPrinterCodePage(BYTE* out, LPCWSTR in, std::size_t inputBytes, std::uint32_t charset) {
    if (!out || !in) {
        return 0;
    }
    std::size_t written = 0;
    for (std::size_t i = 0; i < inputBytes / sizeof(WCHAR); ++i) {
        const std::uint16_t c = in[i];
        BYTE* at = out + written;
        if (charset == kGrCharsetPrinterTwoByte) {
            if (c < 0x100) {
                at[0] = 0x9F;
                at[1] = static_cast<BYTE>(c);
                written += 2;
            } else {
                written += RowForm(c, at);
            }
            continue;
        }
        const bool shiftJis = charset == kGrCharsetShiftJis;
        if (c >= 0x100 || (c >= 0x80 && c <= 0x9F)) {
            const SingleByte* single = FindSingleByte(c);
            if (single && (!shiftJis || !IsShiftJisLead(single->code))) {
                at[0] = single->code;
                written += 1;
            } else if (!shiftJis) {
                written += RowForm(c, at);
            } else {
                written += SystemForm(static_cast<WCHAR>(c), at);
            }
            continue;
        }
        if (shiftJis && c >= 0xA0) {
            written += SystemForm(static_cast<WCHAR>(c), at);
            continue;
        }
        at[0] = static_cast<BYTE>(c);
        written += 1;
    }
    return written;
}

} // namespace gryn::render
