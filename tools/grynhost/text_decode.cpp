// Reads, lists and checks the text records of a display list (text_decode.h).
#include "text_decode.h"

#include "gr64/text/glyph_pack.h"
#include "platform/utf.h"

#include <iconv.h>

#include <cstdio>

namespace host {

namespace {

// Turns text records, opcodes 0x50 to 0x57, into a readable listing, a verdict on one record's
// form, and a running model of the glyphs defined on a page. PrintTextRecord picks a printer by
// opcode, and the printers check lengths themselves so that a damaged record still lists.
// TextRecordProblem judges a record alone. GlyphCacheModel::Take judges it against earlier ones
// and reads at fixed offsets without length checks, so it needs records that TextRecordProblem has
// passed. ReadGlyphBitmap decodes bitmaps for all three. Numbers are assembled from little-endian
// bytes, so records need no alignment.
std::uint32_t Le32(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* b) {
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}
// Reinterprets the 32 bits as two's complement, so FF FF FF FF gives -1.
std::int32_t S32(const std::uint8_t* b) {
    return static_cast<std::int32_t>(Le32(b));
}
std::int16_t S16(const std::uint8_t* b) {
    return static_cast<std::int16_t>(Le16(b));
}
// Adding 3 and clearing the low two bits gives the next multiple of 4: 5 becomes 8, while 0 and 8
// stay as they are.
constexpr std::size_t RoundUp4(std::size_t value) {
    return (value + 3) & ~std::size_t{3};
}

// The mask keeps the text at two digits even when a caller passes a wider value, such as the
// complement of a flag mask.
std::string Hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}
std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

// Reads 16 bytes: left, top, right and bottom, each a signed 32-bit number.
std::string Rect(const std::uint8_t* b) {
    return "(" + std::to_string(S32(b)) + ", " + std::to_string(S32(b + 4)) + ")-(" +
           std::to_string(S32(b + 8)) + ", " + std::to_string(S32(b + 12)) + ")";
}
std::string Point(std::int32_t x, std::int32_t y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// The largest glyph bitmap taken: pixels a side and bytes of rows.
constexpr std::int32_t kLargestGlyphSide = 16384;
// Needed beside the limit on sides: 16384 x 16384 pixels would take 2048 bytes a row, 32 MB in
// all, while 16384 x 8192 just fits in 16 MB.
constexpr std::size_t kLargestGlyphBytes = 16u << 20;
// The most bytes of bitmaps the glyph cache of a page holds.
constexpr std::size_t kLargestCacheBytes = 256u << 20;

// Where the font records keep their face name.
constexpr std::size_t kFontNameAt = 24;
// The name of a 0x56 record starts 8 bytes later than that of a 0x50 record. TextRecordProblem
// requires the bytes between, 24 to 31, to be zero.
constexpr std::size_t kDownloadFontNameAt = 32;
// Counts the terminating zero, so the longest name accepted has 259 bytes.
constexpr std::size_t kFontNameBytes = 260;

std::size_t NameAt(std::uint8_t opcode) {
    return opcode == 0x56 ? kDownloadFontNameAt : kFontNameAt;
}

// The bytes of a font record's name: up to its first zero byte, inside the record.
std::string NameBytes(const std::uint8_t* record, std::size_t size) {
    std::string name;
    // A record that ends at or before the name's place gives an empty name, and a name without a
    // zero byte stops at the record's end.
    for (std::size_t i = NameAt(record[0]); i < size && record[i] != 0; ++i) {
        name += static_cast<char>(record[i]);
    }
    return name;
}

// A 16-bit code as it is shown in a quoted text: itself (UTF-8) when it is a printable character
// of the Basic Multilingual Plane, else \uXXXX; '"' and '\' escaped.
std::string CodeShown(std::uint16_t c) {
    if (c == '"' || c == '\\') {
        return std::string("\\") + static_cast<char>(c);
    }
    const bool printable =
        (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && !(c >= 0xD800 && c <= 0xF8FF) && c != 0xFFFE && c != 0xFFFF);
    if (!printable) {
        return "\\u" + Hex4(c);
    }
    std::string out;
    gryn::platform::AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

// The font flags by name.
std::string FontFlags(std::uint16_t flags) {
    static const std::pair<std::uint16_t, const char*> kNames[] = {
        {0x0001, "italic"},   {0x0002, "bold"},          {0x0004, "mode-1"},   {0x0008, "characters"},
        {0x0010, "indices"},  {0x0020, "bold-second"},   {0x0040, "reserved"}, {0x0080, "vertical"},
        {0x0200, "outlines"}, {0x2000, "not-characters"}};
    std::string out = " flags 0x" + Hex4(flags);
    std::uint16_t known = 0;
    for (const auto& [bit, name] : kNames) {
        // Collects the named bits from the table itself, so a name added there leaves the "other"
        // part by itself. Flags 0x0103 give "italic bold other 0x0100".
        known = static_cast<std::uint16_t>(known | bit);
        if (flags & bit) {
            out += std::string(" ") + name;
        }
    }
    if (flags & ~known) {
        out += " other 0x" + Hex4(flags & ~known);
    }
    return out;
}

// The glyph records' kind of code and cache flag.
std::string GlyphFlags(std::uint8_t flags) {
    std::string out;
    out += (flags & 0x04) ? " indices" : "";
    out += (flags & 0x08) ? " codes" : "";
    out += (flags & 0x40) ? " cached" : "";
    // 0x4C is the sum of the three flags named above. A value of 0x54 therefore shows as " indices
    // cached other 0x10".
    if (flags & ~0x4C) {
        out += " other 0x" + Hex2(flags & ~0x4Cu);
    }
    return out;
}

// A code of a glyph record: a glyph index, or a character code with the character.
std::string GlyphCode(std::uint8_t flags, std::uint16_t code) {
    // The index flag wins when both kinds are set. The listing still has to show such a record,
    // and GlyphFlagsProblem is what rejects it.
    if (flags & 0x04) {
        return " glyph " + std::to_string(code);
    }
    return " code 0x" + Hex4(code) + " \"" + CodeShown(code) + "\"";
}

// 32-bit FNV-1a of the bytes.
std::uint32_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t hash = 2166136261u;
    for (std::uint8_t b : bytes) {
        // The product wraps modulo 2^32, which the hash relies on. No bytes at all give the start
        // value, 0x811C9DC5.
        hash = (hash ^ b) * 16777619u;
    }
    return hash;
}

// Glyph data as it is listed: its form and length, then its bitmap, unpacked: rows of '#' (set)
// and '.' for a glyph of at most kRowsShown pixels a side, else a hash of its rows.
constexpr std::int32_t kRowsShown = 32;
void PrintGlyphData(const std::uint8_t* data, std::size_t length, std::uint8_t form, std::int32_t width,
                    std::int32_t height, std::ostream& out) {
    // Form and length go out before decoding, so they are listed even when the bitmap cannot be
    // read.
    out << " data "
        << (form == 0   ? "raw"
            : form == 2 ? "packed"
                        : "form " + std::to_string(form))
        << " " << length << " bytes";
    GlyphBitmap bitmap;
    std::string error;
    if (!ReadGlyphBitmap(data, length, form, width, height, &bitmap, &error)) {
        out << " (" << error << ")";
        return;
    }
    if (width > kRowsShown || height > kRowsShown) {
        char text[16];
        // Hashes whole row bytes, so the unused bits at the end of a row count too. Two glyphs
        // that look alike but differ in those bits get different hashes.
        std::snprintf(text, sizeof text, "%08X", Fnv1a(bitmap.rows));
        out << " rows hash " << text;
        return;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        out << "\n        ";
        for (std::int32_t x = 0; x < width; ++x) {
            out << (bitmap.At(x, y) ? '#' : '.');
        }
    }
}

// The subpaths of an outline's point buffer (word count at `at`, subpaths after it), up to the
// record's end; trailing zero bytes end them. *end is where they end; false when one is cut short
// or has a segment of an unknown type.
bool WalkOutline(const std::uint8_t* record, std::size_t size, std::size_t at, std::size_t* end,
                 std::ostream* out) {
    // Steps over the word count without using it; the walk is bounded by the record's size. The
    // caller must have checked that these 4 bytes are there.
    at += 4;
    while (at < size) {
        // Looks ahead to the record's end for a non-zero byte, because padding must not be read as
        // a subpath. A final subpath with no segments that starts at (0, 0) is all zero too, and
        // so counts as padding.
        bool rest = true;
        for (std::size_t i = at; i < size && rest; ++i) {
            rest = record[i] == 0;
        }
        if (rest) {
            break;
        }
        // A subpath opens with 12 bytes: its segment count and the x and y of its start.
        if (size - at < 12) {
            return false;
        }
        const std::uint32_t segments = Le32(record + at);
        if (out) {
            char text[64];
            // Coordinates are stored in sixteenths, so a raw 40 is shown as 2.5.
            std::snprintf(text, sizeof text, "\n        subpath from (%g, %g):", S32(record + at + 4) / 16.0,
                          S32(record + at + 8) / 16.0);
            *out << text;
        }
        at += 12;
        // The count comes from the record and may be huge, but each round either uses at least 12
        // bytes or returns, so the record's size limits the loop.
        for (std::uint32_t i = 0; i < segments; ++i) {
            const std::uint32_t type = size - at >= 4 ? Le32(record + at) : 2;
            // A type word and one point make 4 + 8 = 12 bytes for a line; a curve has three
            // points, 4 + 24 = 28.
            const std::size_t bytes = type == 0 ? 12 : type == 1 ? 28 : 0;
            if (bytes == 0 || size - at < bytes) {
                // Leaves *end unset, and whatever was printed so far stays in the listing.
                return false;
            }
            if (out) {
                // Four segments a line.
                *out << (i > 0 && i % 4 == 0 ? "\n         " : "") << (type == 0 ? " line" : " curve");
                // Starts behind the type word and takes one x and y pair of 8 bytes at a time.
                for (std::size_t p = at + 4; p < at + bytes; p += 8) {
                    char text[64];
                    std::snprintf(text, sizeof text, " (%g, %g)", S32(record + p) / 16.0,
                                  S32(record + p + 4) / 16.0);
                    *out << text;
                }
            }
            at += bytes;
        }
    }
    *end = at;
    return true;
}

// The bytes decoded from Shift-JIS (code page 932) into UTF-8; false when they do not decode or
// give control characters.
bool DecodeShiftJis(const std::string& bytes, std::string* decoded) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // iconv_open reports failure with -1 cast to its handle type, not with null. *decoded is left
    // as it was.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    // iconv takes a pointer to non-const input, so it works on a copy.
    std::string input = bytes;
    // One input byte becomes at most 3 bytes of UTF-8, as half-width katakana do, so four times
    // the size is enough. The extra 4 keep the buffer non-empty for an empty name.
    std::vector<char> output(bytes.size() * 4 + 4);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* outAt = output.data();
    std::size_t outLeft = output.size();
    // A character cut off at the end makes iconv fail, so a half double-byte character counts as
    // undecodable.
    bool ok = iconv(cd, &in, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    // Filled even when decoding failed, with the part converted so far, so callers must go by the
    // return value.
    decoded->assign(output.data(), outAt);
    for (char c : *decoded) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes of multi-byte UTF-8 sequences are 0x80 or above, so the test catches just the
        // ASCII controls and DEL.
        ok = ok && b >= 0x20 && b != 0x7F;
    }
    return ok;
}

// The face name shown: decoded from the printer code page (Shift-JIS) to UTF-8 when it decodes to
// printable characters, and its bytes when it is not plain printable ASCII.
std::string FontName(const std::string& bytes) {
    bool ascii = true;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // An empty name passes as plain ASCII and shows as a pair of quotes.
        ascii = ascii && b >= 0x20 && b < 0x7F;
    }
    if (ascii) {
        return " name \"" + bytes + "\"";
    }
    std::string decoded;
    const bool ok = DecodeShiftJis(bytes, &decoded);
    // The raw bytes are listed beside a decoded name as well, so the exact stored name can still
    // be read off.
    std::string shown = ok ? " name \"" + decoded + "\" bytes" : " name bytes";
    for (char c : bytes) {
        shown += " " + Hex2(static_cast<unsigned char>(c));
    }
    return shown;
}

void PrintFont(const std::uint8_t* r, std::size_t size, std::ostream& out) {
    // The name's place lies behind the last fixed field, which ends at byte 24, so this one test
    // covers the reads below.
    if (size < NameAt(r[0])) {
        out << " cut short";
        return;
    }
    const bool download = r[0] == 0x56;
    // Charset and pitch sit one byte earlier in a 0x56 record, at 1 and 2 instead of 2 and 3. The
    // int conversion makes the charset print as a number, not as a character.
    out << " charset " << int{download ? r[1] : r[2]} << " pitch-family 0x" << Hex2(download ? r[2] : r[3])
        << FontFlags(Le16(r + 4)) << " weight " << Le16(r + 6) << " escapement " << Le16(r + 8) << " width "
        << Le16(r + 10) << " height " << Le16(r + 12) << " default 0x" << Hex4(Le16(r + 22))
        << FontName(NameBytes(r, size));
}

void PrintChar(const std::uint8_t* r, std::size_t size, std::ostream& out) {
    if (size < 36) {
        out << " cut short";
        return;
    }
    out << ((r[2] & 0x01) ? " outline" : "") << " box " << Rect(r + 8) << " at "
        << Point(S32(r + 24), S32(r + 28)) << " code 0x" << Hex4(Le16(r + 32)) << " \""
        << CodeShown(Le16(r + 32)) << "\"";
    // The word count is printed as stored and not compared with what follows. A flagged record too
    // short to hold it lists without an outline.
    if ((r[2] & 0x01) && size >= 40) {
        out << " words " << Le32(r + 36);
        std::size_t end = 0;
        if (!WalkOutline(r, size, 36, &end, &out)) {
            out << " (cut short or of an unknown segment type)";
        }
    }
}

void PrintString(const std::uint8_t* r, std::size_t size, std::ostream& out) {
    if (size < 36) {
        out << " cut short";
        return;
    }
    const std::size_t count = Le16(r + 32);
    // Without the 0x80 flag a single advance serves the whole string, and the text starts right
    // behind it.
    const std::size_t advances = (r[2] & 0x80) ? count : 1;
    out << ((r[2] & 0x80) ? " per-character" : " fixed") << " box " << Rect(r + 8) << " at "
        << Point(S32(r + 24), S32(r + 28)) << " count " << count;
    // Three characters need 36 + 2 + 6 = 44 bytes with a fixed advance and 36 + 6 + 6 = 48 with
    // one for each character.
    if (36 + 2 * advances + 2 * count > size) {
        out << " (passes the record)";
        return;
    }
    out << " advances";
    for (std::size_t i = 0; i < advances; ++i) {
        out << " " << S16(r + 36 + 2 * i);
    }
    out << " text \"";
    for (std::size_t i = 0; i < count; ++i) {
        out << CodeShown(Le16(r + 36 + 2 * advances + 2 * i));
    }
    out << "\"";
}

void PrintGlyph(const std::uint8_t* r, std::size_t size, std::ostream& out) {
    if (size < 64) {
        out << " cut short";
        return;
    }
    const std::uint32_t length = Le32(r + 52);
    out << GlyphFlags(r[2]) << GlyphCode(r[2], Le16(r + 60)) << " at " << Point(S32(r + 24), S32(r + 28))
        << " origin " << Point(S32(r + 36), S32(r + 40)) << " size " << S32(r + 44) << " x " << S32(r + 48);
    if (length == 0) {
        out << " no data";
    } else if (Le32(r + 32) != 64 || length > size - 64) {
        out << " data at " << Le32(r + 32) << " of " << length << " bytes (outside the record)";
    } else {
        PrintGlyphData(r + 64, length, r[62], S32(r + 44), S32(r + 48), out);
    }
}

void PrintDownload(const std::uint8_t* r, std::size_t size, std::ostream& out) {
    if (size < 28) {
        out << " cut short";
        return;
    }
    const std::uint32_t length = Le32(r + 8);
    out << GlyphFlags(r[2]) << GlyphCode(r[2], Le16(r + 24)) << " size " << S32(r + 12) << " x "
        << S32(r + 16);
    // Compares with what is left behind the 28-byte head instead of adding to length, so a huge
    // length cannot overflow the sum.
    if (length > size - 28) {
        out << " data of " << length << " bytes (passes the record)";
    } else {
        PrintGlyphData(r + 28, length, r[26], S32(r + 12), S32(r + 16), out);
    }
}

void PrintGlyphString(const std::uint8_t* r, std::size_t size, std::ostream& out) {
    if (size < 36) {
        out << " cut short";
        return;
    }
    const std::size_t count = Le16(r + 32);
    out << GlyphFlags(r[2]) << " box " << Rect(r + 8) << " at " << Point(S32(r + 24), S32(r + 28))
        << " count " << count;
    // Each glyph takes 6 bytes, two signed 16-bit numbers and then its code, so 3 glyphs need 54
    // bytes.
    if (36 + 6 * count > size) {
        out << " (passes the record)";
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* step = r + 36 + 6 * i;
        // A glyph index in decimal, a character code in hexadecimal with its character.
        const std::uint16_t code = Le16(step + 4);
        // Starts a new line before every sixth entry, the first included.
        out << (i % 6 == 0 ? "\n       " : "") << " "
            << ((r[2] & 0x04) ? std::to_string(code) : "0x" + Hex4(code) + " \"" + CodeShown(code) + "\"")
            << " (" << S16(step) << ", " << S16(step + 2) << ")";
    }
}

// The first non-zero byte of the range, as a problem; empty when all are zero.
std::string Reserved(const std::uint8_t* r, std::size_t from, std::size_t to) {
    // The range excludes `to`, and the caller must have checked that the record reaches that far.
    // Callers chain these tests so that the first problem found is the one reported.
    for (std::size_t i = from; i < to; ++i) {
        if (r[i] != 0) {
            return "reserved byte " + std::to_string(i) + " is 0x" + Hex2(r[i]) + ", not 0";
        }
    }
    return "";
}

// The kind of code of a glyph record's flags: exactly one of 0x04 and 0x08, and cachedAllowed
// tells whether 0x40 may be set.
std::string GlyphFlagsProblem(std::uint8_t flags, bool cachedAllowed) {
    const std::uint8_t allowed = cachedAllowed ? 0x4C : 0x0C;
    // The comparison is true when both kind bits are set and when neither is, so it rejects both
    // cases. 0x44 passes only where the cached flag is allowed.
    if ((flags & ~allowed) != 0 || ((flags & 0x04) != 0) == ((flags & 0x08) != 0)) {
        return "flags 0x" + Hex2(flags) + " are not one of glyph indices (0x04) and character codes (0x08)" +
               (cachedAllowed ? " with the cached flag (0x40)" : "");
    }
    return "";
}

std::string LengthProblem(std::size_t size, std::size_t expected, const std::string& what) {
    if (size != expected) {
        return "length " + std::to_string(size) + " is not " + std::to_string(expected) + " (" + what + ")";
    }
    return "";
}

// A glyph's data inside its record: the form, and the bitmap it gives.
std::string GlyphDataProblem(const std::uint8_t* data, std::size_t length, std::uint8_t form,
                             std::int32_t width, std::int32_t height) {
    // Decodes into a bitmap that is then dropped, since success or failure is all that matters
    // here.
    GlyphBitmap bitmap;
    std::string error;
    if (!ReadGlyphBitmap(data, length, form, width, height, &bitmap, &error)) {
        return "glyph data: " + error;
    }
    return "";
}

} // namespace

std::string FontRecordName(const std::uint8_t* record, std::size_t size) {
    const std::string bytes = NameBytes(record, size);
    std::string decoded;
    // Falls back to the raw bytes when they do not decode, so the result is not UTF-8 in every
    // case.
    return DecodeShiftJis(bytes, &decoded) ? decoded : bytes;
}

bool IsTextRecord(std::uint8_t opcode) {
    return opcode >= 0x50 && opcode <= 0x57;
}

std::size_t FontRecordLength(const std::uint8_t* head) {
    // Bytes 14 and 15 of the head give the length, so the head must have 16 bytes and a font
    // record has at most 65535.
    return Le16(head + 14);
}

void PrintTextRecord(const std::uint8_t* record, std::size_t size, std::ostream& out) {
    // Reads the opcode before any length check, so the record must have at least one byte. Opcodes
    // sharing a printer share a layout, and other opcodes print nothing.
    switch (record[0]) {
    case 0x50:
    case 0x56:
        PrintFont(record, size, out);
        return;
    case 0x51:
        PrintChar(record, size, out);
        return;
    case 0x52:
        PrintString(record, size, out);
        return;
    case 0x53:
    case 0x57:
        PrintGlyph(record, size, out);
        return;
    case 0x54:
        PrintDownload(record, size, out);
        return;
    case 0x55:
        PrintGlyphString(record, size, out);
        return;
    default:
        return;
    }
}

bool ReadGlyphBitmap(const std::uint8_t* data, std::size_t length, std::uint8_t form, std::int32_t width,
                     std::int32_t height, GlyphBitmap* bitmap, std::string* error) {
    // Comes before the size is computed, because a negative side would become a huge unsigned
    // number in it.
    if (width < 0 || height < 0 || width > kLargestGlyphSide || height > kLargestGlyphSide) {
        *error = "a bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " is no glyph's";
        return false;
    }
    // Rows are one bit a pixel, padded to whole bytes: 9 pixels take 2 bytes, so a 9 x 5 glyph
    // takes 10.
    const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8 * static_cast<std::size_t>(height);
    if (bytes > kLargestGlyphBytes) {
        *error = "a bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " is no glyph's";
        return false;
    }
    // From here on the bitmap is changed even if the data turn out bad, so callers may use it only
    // after true.
    bitmap->width = width;
    bitmap->height = height;
    bitmap->rows.assign(bytes, 0);
    if (form == 0) {
        // Raw data must match exactly, which also keeps the copy below inside the rows.
        if (length != bytes) {
            *error =
                "raw rows of " + std::to_string(length) + " bytes for a bitmap of " + std::to_string(bytes);
            return false;
        }
        std::copy(data, data + length, bitmap->rows.begin());
        return true;
    }
    if (form != 2) {
        *error = "unknown data form " + std::to_string(form);
        return false;
    }
    // Packed data for a bitmap with an empty side are refused. The output size is passed along
    // because the unpacked length has to fit the bitmap.
    if (bytes == 0 || !gryn::render::GrUnpackGlyph(data, length, bitmap->rows.data(), bytes)) {
        *error = "the packed data does not unpack into the bitmap's " + std::to_string(bytes) + " bytes";
        return false;
    }
    return true;
}

// Returns an empty string for a well-formed record. *end then marks where the meaningful bytes
// stop, before any padding, and it should not be used after a problem, since many of the early
// returns leave it unset.
std::string TextRecordProblem(const std::uint8_t* r, std::size_t size, std::size_t* end) {
    std::string problem;
    switch (r[0]) {
    case 0x50:
    case 0x56: {
        const std::size_t nameAt = NameAt(r[0]);
        // Must come first, as the reserved bytes tested next lie below the name's place.
        if (size < nameAt + 2) {
            return "length " + std::to_string(size) + " leaves no room for a name";
        }
        // The reserved byte is the one each layout leaves free beside charset and pitch: 1 in a
        // 0x50 record, 3 in a 0x56 record.
        problem = r[0] == 0x50 ? Reserved(r, 1, 2) : Reserved(r, 3, 4);
        problem = problem.empty() ? Reserved(r, 16, 22) : problem;
        problem = problem.empty() && r[0] == 0x56 ? Reserved(r, 24, 32) : problem;
        if (!problem.empty()) {
            return problem;
        }
        // The name's length fixes the record's length. In a 0x50 record, 5 bytes round up to 6,
        // and 6 + 24 + 4 = 34 is cut down to 32; a name of 7 bytes gives 36.
        const std::size_t name = NameBytes(r, size).size();
        if (name >= kFontNameBytes) {
            return "its name has " + std::to_string(name) + " bytes, more than a name holds";
        }
        // The name goes in 16-bit units, the record ends at least two bytes behind them.
        problem = LengthProblem(size, (2 * ((name + 1) / 2) + nameAt + 4) & ~std::size_t{3},
                                "for a name of " + std::to_string(name) + " bytes");
        *end = nameAt + name;
        return problem;
    }
    case 0x51: {
        if (size < 36) {
            return "length " + std::to_string(size) + " is short of the record's 36 bytes";
        }
        if (r[2] & ~0x01) {
            return "flags 0x" + Hex2(r[2]) + " are not the outline flag (0x01)";
        }
        problem = Reserved(r, 1, 2);
        problem = problem.empty() ? Reserved(r, 3, 4) : problem;
        problem = problem.empty() ? Reserved(r, 34, 36) : problem;
        if (!problem.empty()) {
            return problem;
        }
        // Without an outline the record is its head and nothing more, so not even padding is
        // accepted.
        if (!(r[2] & 0x01)) {
            *end = 36;
            return LengthProblem(size, 36, "a character without an outline");
        }
        // WalkOutline steps over the word count unchecked, so its presence has to be settled here.
        if (size < 40) {
            return "an outline record without its word count";
        }
        if (!WalkOutline(r, size, 36, end, nullptr)) {
            return "its outline is cut short or holds a segment of an unknown type";
        }
        // 40 is the place right behind the word count, so the walk met nothing there or only zero
        // bytes.
        return *end == 40 ? "its outline has no subpath" : "";
    }
    case 0x52: {
        if (size < 36) {
            return "length " + std::to_string(size) + " is short of the record's 36 bytes";
        }
        if (r[2] & ~0x80) {
            return "flags 0x" + Hex2(r[2]) + " are not the per-character flag (0x80)";
        }
        problem = Reserved(r, 1, 2);
        problem = problem.empty() ? Reserved(r, 3, 4) : problem;
        problem = problem.empty() ? Reserved(r, 34, 36) : problem;
        if (!problem.empty()) {
            return problem;
        }
        const std::size_t count = Le16(r + 32);
        if (count == 0) {
            return "a string of no characters";
        }
        // Advances and characters are padded together, not separately. Two characters with a fixed
        // advance take 2 + 4 = 6 bytes, so *end is 42 and the length must be 44.
        const std::size_t advances = (r[2] & 0x80) ? count : 1;
        *end = 36 + 2 * advances + 2 * count;
        return LengthProblem(size, 36 + RoundUp4(2 * advances + 2 * count),
                             std::to_string(advances) + " advances and " + std::to_string(count) +
                                 " characters");
    }
    case 0x53:
    case 0x57: {
        if (size < 64) {
            return "length " + std::to_string(size) + " is short of the record's 64 bytes";
        }
        // Only 0x53 may carry the cached flag; 0x57 has the same layout but stands outside the
        // cache.
        problem = GlyphFlagsProblem(r[2], r[0] == 0x53);
        problem = problem.empty() ? Reserved(r, 1, 2) : problem;
        problem = problem.empty() ? Reserved(r, 3, 4) : problem;
        problem = problem.empty() ? Reserved(r, 56, 60) : problem;
        problem = problem.empty() ? Reserved(r, 63, 64) : problem;
        if (!problem.empty()) {
            return problem;
        }
        const std::int32_t width = S32(r + 44);
        const std::int32_t height = S32(r + 48);
        const std::uint32_t length = Le32(r + 52);
        const std::uint32_t offset = Le32(r + 32);
        // Held in 64 bits so that adding width or height to a coordinate near the 32-bit limit
        // cannot overflow.
        const std::int64_t left = S32(r + 36);
        const std::int64_t top = S32(r + 40);
        // The box repeats the origin and size, and its right and bottom edges are exclusive: a
        // left of 10 and a width of 8 need a right of 18.
        if (S32(r + 8) != left || S32(r + 12) != top || S32(r + 16) != left + width ||
            S32(r + 20) != top + height) {
            return "its box " + Rect(r + 8) + " is not its bitmap's at " + Point(S32(r + 36), S32(r + 40)) +
                   " of " + std::to_string(width) + " x " + std::to_string(height);
        }
        if (length == 0) {
            if (offset != 0 || r[62] != 0) {
                return "a glyph without data has data offset " + std::to_string(offset) + " and form " +
                       std::to_string(r[62]) + ", not 0 and 0";
            }
            // A 0x57 record cannot lean on a glyph defined earlier, so it may omit data only when
            // a side is empty. For 0x53, Take checks that such a glyph is already defined.
            if (r[0] == 0x57 && width > 0 && height > 0) {
                return "a glyph record of the cache off without its bitmap's data";
            }
            *end = 64;
            return LengthProblem(size, 64, "a glyph without data");
        }
        if (offset != 64) {
            return "data offset " + std::to_string(offset) +
                   " is not 64, where the data follow the record's head";
        }
        // Must precede the decoding below, which reads length bytes behind the head.
        if (length > size - 64) {
            return "its data of " + std::to_string(length) + " bytes pass its length " + std::to_string(size);
        }
        problem =
            LengthProblem(size, 64 + RoundUp4(length), "64 and " + std::to_string(length) + " bytes of data");
        // The bitmap is decoded only once the length fits, so a wrong length is the problem named
        // first. Data of 10 bytes need 64 + 12 = 76.
        if (problem.empty()) {
            problem = GlyphDataProblem(r + 64, length, r[62], width, height);
        }
        *end = 64 + length;
        return problem;
    }
    case 0x54: {
        if (size < 28) {
            return "length " + std::to_string(size) + " is short of the record's 28 bytes";
        }
        // A download defines a glyph and does not draw it, and the cached flag is refused in it.
        problem = GlyphFlagsProblem(r[2], false);
        problem = problem.empty() ? Reserved(r, 1, 2) : problem;
        problem = problem.empty() ? Reserved(r, 3, 4) : problem;
        problem = problem.empty() ? Reserved(r, 20, 24) : problem;
        problem = problem.empty() ? Reserved(r, 27, 28) : problem;
        if (!problem.empty()) {
            return problem;
        }
        const std::uint32_t length = Le32(r + 8);
        // A download must carry data, unlike a 0x53 record, which may refer to an earlier glyph.
        if (length == 0) {
            return "a glyph download without data";
        }
        if (length > size - 28) {
            return "its data of " + std::to_string(length) + " bytes pass its length " + std::to_string(size);
        }
        // With 5 bytes of data, *end is 33 and the padded length 28 + 8 = 36.
        problem =
            LengthProblem(size, 28 + RoundUp4(length), "28 and " + std::to_string(length) + " bytes of data");
        if (problem.empty()) {
            problem = GlyphDataProblem(r + 28, length, r[26], S32(r + 12), S32(r + 16));
        }
        *end = 28 + length;
        return problem;
    }
    case 0x55: {
        if (size < 36) {
            return "length " + std::to_string(size) + " is short of the record's 36 bytes";
        }
        problem = GlyphFlagsProblem(r[2], false);
        problem = problem.empty() ? Reserved(r, 1, 2) : problem;
        problem = problem.empty() ? Reserved(r, 3, 4) : problem;
        problem = problem.empty() ? Reserved(r, 34, 36) : problem;
        if (!problem.empty()) {
            return problem;
        }
        const std::size_t count = Le16(r + 32);
        if (count == 0) {
            return "a string of no glyphs";
        }
        *end = 36 + 6 * count;
        // Three glyphs take 18 bytes, padded to 20, so the length must be 56 while *end is 54.
        return LengthProblem(size, 36 + RoundUp4(6 * count), std::to_string(count) + " glyphs");
    }
    default:
        return "not a text record";
    }
}

// Feeds one record into the page's state and returns a problem or an empty string. Records must
// come in page order, as each is judged by the fonts and glyphs before it. Nothing here clears the
// state, so glyphs of one page would carry into the next if a model were shared.
std::string GlyphCacheModel::Take(const std::uint8_t* r, std::size_t size) {
    // A glyph as the messages name it: by its index or its character code.
    auto named = [](int flags, std::uint16_t code) {
        return (flags & 0x04) ? "glyph " + std::to_string(code) : "code 0x" + Hex4(code);
    };
    auto undefined = [&](std::uint8_t flags, std::uint16_t code) {
        return "refers to " + named(flags, code) +
               ", which no glyph download (0x54) or glyph record with data (0x53) defined earlier "
               "on the page for its font";
    };
    switch (r[0]) {
    case 0x50:
        // Character records and glyph records depend on different font records, so each kind has a
        // flag of its own.
        haveCharacterFont_ = true;
        return "";
    case 0x56:
        // Glyphs are keyed by the font's number: each font record's bytes are kept once.
        font_ =
            fonts_.emplace(std::string(reinterpret_cast<const char*>(r), size), fonts_.size()).first->second;
        // emplace leaves an existing entry alone, so fonts A, B, A are numbered 0, 1, 0, and the
        // glyphs defined under A are found again when it returns.
        haveFont_ = true;
        return "";
    case 0x51:
    case 0x52:
        return haveCharacterFont_ ? ""
                                  : "a character record without a font record (0x50) before it on the page";
    case 0x53:
    case 0x54:
    case 0x55:
    case 0x57: {
        if (!haveFont_) {
            return "a glyph record without a downloaded-font record (0x56) before it on the page";
        }
        // Drops the cached flag, so a glyph defined with 0x44 is found by a string with 0x04. An
        // index and a character code of the same number remain separate glyphs.
        const int kind = r[2] & 0x0C;
        if (r[0] == 0x55) {
            // A glyph the page has not defined is an empty one, unless the page defines it later.
            const std::size_t count = Le16(r + 32);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint16_t code = Le16(r + 36 + 6 * i + 4);
                if (!Find(r[2], code)) {
                    // Remembered under the font in force now, so that a later definition of this
                    // glyph can be reported as coming too late.
                    undefinedInStrings_.insert(Key{font_, kind, code});
                }
            }
            return "";
        }
        // A 0x57 record brings its own bitmap and neither reads nor fills the cache; it needs only
        // the font checked above.
        if (r[0] == 0x57) {
            return "";
        }
        // 0x53 and 0x54 hold the same fields at different places, so one path below serves both.
        const bool download = r[0] == 0x54;
        const std::uint16_t code = Le16(r + (download ? 24 : 60));
        const std::uint32_t length = Le32(r + (download ? 8 : 52));
        const std::int32_t width = S32(r + (download ? 12 : 44));
        const std::int32_t height = S32(r + (download ? 16 : 48));
        GlyphBitmap bitmap;
        std::string error;
        if (length > 0) {
            if (!ReadGlyphBitmap(r + (download ? 28 : 64), length, r[download ? 26 : 62], width, height,
                                 &bitmap, &error)) {
                return "glyph data: " + error;
            }
        } else if (width > 0 && height > 0) {
            // A glyph with area but no data is a reference to an earlier definition. One with an
            // empty side goes on below and is stored as an empty bitmap.
            return Find(r[2], code) ? "" : undefined(r[2], code);
        }
        // A late definition without pixels is let through, since the string drew the undefined
        // glyph as empty anyway.
        if (!bitmap.rows.empty() && undefinedInStrings_.count(Key{font_, kind, code}) != 0) {
            return "defines " + named(kind, code) +
                   ", which a glyph string (0x55) earlier on the page drew before its download";
        }
        // Packed data of a few bytes can stand for a large bitmap: the page's glyphs are bounded.
        // A glyph past the bound is not kept.
        GlyphBitmap& entry = glyphs_[Key{font_, kind, code}];
        // A redefinition replaces the old rows, so their size is taken off first: a total of 1000
        // with 200 old and 300 new bytes becomes 1100. It is computed before the move below, which
        // takes the rows away.
        const std::size_t bytes = bytes_ - entry.rows.size() + bitmap.rows.size();
        // Returning before the total is stored keeps bytes_ in step with the rows really held.
        if (bytes > kLargestCacheBytes) {
            return "the glyphs defined on the page pass " + std::to_string(kLargestCacheBytes >> 20) + " MB";
        }
        bytes_ = bytes;
        entry = std::move(bitmap);
        return "";
    }
    default:
        return "";
    }
}

const GlyphBitmap* GlyphCacheModel::Find(std::uint8_t flags, std::uint16_t code) const {
    // Searches only under the font selected last. The result points into the model's own store, so
    // a later Take that redefines the glyph changes what it shows.
    auto found = glyphs_.find(Key{font_, flags & 0x0C, code});
    return found == glyphs_.end() ? nullptr : &found->second;
}

} // namespace host
