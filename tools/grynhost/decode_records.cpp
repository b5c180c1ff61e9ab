// The display-list records the job decoder knows: the fields each record's listing shows, and the
// table of kinds with the lengths the records give (decode_records.h).
#include "decode_records.h"

#include "decode_bytes.h"
#include "text_decode.h"

#include <cstdio>
#include <string>

namespace host::decode {

namespace {

// Turns raw display-list records into listing text and tells how long each one is. A table ties an
// opcode to a name, the count of head bytes its length needs, a length function and a printer.
// RecordLength looks the opcode up there and calls the length function only when enough of the
// head is present. The printers read little-endian fields at fixed offsets counted from the opcode
// byte, and take the size as that of the whole record, so the record's bytes must be together in
// memory before one is called.
std::int32_t Signed32(const std::uint8_t* bytes) {
    return static_cast<std::int32_t>(Le32(bytes));
}

std::string Hex32(std::uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// A colour of the colour record (red, green, blue: the driver exchanges red and blue of the
// engine's 0x00RRGGBB before it writes the value lowest byte first) as RRGGBB.
std::string Color(const std::uint8_t* bytes) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", bytes[0], bytes[1], bytes[2]);
    return text;
}

// A 28.4 fixed-point coordinate in pixels.
std::string Fixed(std::int32_t value) {
    char text[24];
    // Six significant digits at most: 24 gives 1.5, while 16001 (1000.0625 pixels) is listed as
    // 1000.06.
    std::snprintf(text, sizeof text, "%g", value / 16.0);
    return text;
}

// Takes 16 bytes, two corners of two signed 32-bit values each, and lists them as whole numbers,
// unlike the path points, which go through Fixed.
std::string Rect(const std::uint8_t* bytes) {
    return "(" + std::to_string(Signed32(bytes)) + ", " + std::to_string(Signed32(bytes + 4)) + ")-(" +
           std::to_string(Signed32(bytes + 8)) + ", " + std::to_string(Signed32(bytes + 12)) + ")";
}

// The fixed lengths ignore their argument; it is there so that they fit the length pointer of
// RecordKind.
std::size_t Length4(const std::uint8_t*) {
    return 4;
}
std::size_t Length8(const std::uint8_t*) {
    return 8;
}
std::size_t Length16(const std::uint8_t*) {
    return 16;
}
std::size_t LengthInByte1(const std::uint8_t* head) {
    return head[1];
}
// Needs 8 bytes of head, as the field fills bytes 4 to 7. The value comes back as the record gives
// it, not checked against the bytes left or for a multiple of 4.
std::size_t LengthAt4(const std::uint8_t* head) {
    return Le32(head + 4);
}
std::size_t BrushLength(const std::uint8_t* head) {
    // Six bytes of head plus the data, rounded up to a multiple of 4, hence 6 + 3 = 9: 8 data
    // bytes give 17, masked to 16; none give 9, masked to 8.
    return (Le16(head + 4) + 9) & ~std::size_t{3};
}

void PrintPageStart(const std::uint8_t* record, std::size_t, std::ostream& out) {
    out << " width " << Le32(record + 4) << " length " << Le32(record + 8) << " resolution "
        << Le16(record + 12) << " x " << Le16(record + 14);
}

// Gives records without listed fields a printer that can be called, so their table rows need no
// null pointer.
void PrintNothing(const std::uint8_t*, std::size_t, std::ostream&) {}

void PrintRectRecord(const std::uint8_t* record, std::size_t size, std::ostream& out) {
    // One rectangle ends at byte 24 and a second at byte 40, so the record's size alone decides
    // how many are listed.
    out << " mode " << int{record[2]} << " " << (size >= 24 ? Rect(record + 8) : "");
    if (size >= 40) {
        out << " and " << Rect(record + 24);
    }
}

// The subpaths of a path record, one line each with its segments; stops at a subpath the record
// cuts short.
void PrintSubpaths(const std::uint8_t* record, std::size_t size, std::ostream& out) {
    // Subpaths follow the 28 bytes of fixed fields. Each has a 12-byte head (segment count, start
    // x, start y), and at never passes size, which keeps the unsigned size - at from wrapping.
    for (std::size_t at = 28; at < size;) {
        if (size - at < 12) {
            out << "\n        subpath cut short";
            return;
        }
        const std::uint32_t segments = Le32(record + at);
        out << "\n        subpath from (" << Fixed(Signed32(record + at + 4)) << ", "
            << Fixed(Signed32(record + at + 8)) << "):";
        at += 12;
        for (std::uint32_t i = 0; i < segments; ++i) {
            // With fewer than 4 bytes left the type cannot be read; 2 stands in for it, a type
            // with no length below, so the listing stops there.
            const std::uint32_t type = size - at >= 4 ? Le32(record + at) : 2;
            // A line is its type and one point (4 + 8 = 12 bytes), a curve its type and three
            // points (4 + 24 = 28). Since each accepted segment uses up bytes, a huge segment
            // count still ends with the record.
            const std::size_t bytes = type == 0 ? 12 : type == 1 ? 28 : 0;
            if (bytes == 0 || size - at < bytes) {
                out << " segment cut short or of unknown type";
                return;
            }
            out << (type == 0 ? " line" : " curve");
            for (std::size_t p = at + 4; p < at + bytes; p += 8) {
                out << " (" << Fixed(Signed32(record + p)) << ", " << Fixed(Signed32(record + p + 4)) << ")";
            }
            at += bytes;
        }
    }
}

void PrintPath(const std::uint8_t* record, std::size_t size, std::ostream& out) {
    if (size < 28) {
        out << " cut short";
        return;
    }
    // The low three bits are the mode; the bits for closed and subpaths lie above them in the same
    // byte and are masked off.
    out << " mode " << (record[2] & 0x07);
    if (record[2] & 0x08) {
        out << " closed";
    }
    if (record[2] & 0x10) {
        out << " subpaths";
    }
    out << " bounds " << Rect(record + 8) << " words " << Le32(record + 24);
    PrintSubpaths(record, size, out);
}

void PrintSpans(const std::uint8_t* record, std::size_t size, std::ostream& out) {
    if (size < 24) {
        out << " cut short";
        return;
    }
    const std::uint8_t flags = record[2];
    for (const auto& [bit, name] :
         {std::pair{0x02, " first"}, {0x04, " more"}, {0x08, " last"}, {0x10, " wide"}}) {
        if (flags & bit) {
            out << name;
        }
    }
    // A span is three numbers, of 32 bits each when the wide flag is set, else of 16.
    const std::size_t spanBytes = (flags & 0x10) ? 12 : 6;
    // Bytes that do not fill a whole span are left out: a narrow record of 44 bytes has 20 after
    // its head, which makes 3 spans with 2 bytes over.
    const std::size_t count = (size - 24) / spanBytes;
    out << " target " << Rect(record + 8) << " spans " << count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* span = record + 24 + i * spanBytes;
        std::int32_t v[3];
        for (int f = 0; f < 3; ++f) {
            // The 16-bit values go through int16_t so that their sign is kept: FFFF is listed as
            // -1, not 65535.
            v[f] = spanBytes == 12 ? Signed32(span + 4 * f) : static_cast<std::int16_t>(Le16(span + 2 * f));
        }
        // A new line starts before every eighth span, the first included.
        out << (i % 8 == 0 ? "\n       " : "") << " " << v[0] << ":" << v[1] << "-" << v[2];
    }
}

void PrintColor(const std::uint8_t* record, std::size_t size, std::ostream& out) {
    const std::uint8_t flags = record[2];
    std::size_t at = 4;
    out << " first " << Color(record + at);
    at += 3;
    if ((flags & 0x08) && at + 3 <= size) {
        out << " second " << Color(record + at);
        at += 3;
    }
    // Colours are packed without gaps: the third lies at byte 10 after a second one, but at byte 7
    // when the second is absent.
    if ((flags & 0x10) && at + 3 <= size) {
        out << " third " << Color(record + at);
    }
    if (flags & 0x40) {
        out << " text";
    }
    if (flags & 0x80) {
        out << " host-managed";
    }
}

void PrintRop(const std::uint8_t* record, std::size_t, std::ostream& out) {
    out << " " << Hex(record[1]);
}

void PrintBackground(const std::uint8_t* record, std::size_t, std::ostream& out) {
    out << (record[1] == 1   ? " transparent"
            : record[1] == 2 ? " opaque"
                             : " mode " + std::to_string(record[1]));
}

void PrintBrush(const std::uint8_t* record, std::size_t, std::ostream& out) {
    out << ((record[1] & 0x80) ? " pattern" : " solid");
    if (record[1] & 0x01) {
        out << " 24-bit";
    }
    if (record[1] & 0x40) {
        out << " host-managed";
    }
    out << " edge " << int{record[2]} << " data " << Le16(record + 4);
}

// The fields of an image record: format, flags, destination, source, size and palette.
void PrintImage(const std::uint8_t* record, std::size_t size, std::ostream& out) {
    if (size < 56) {
        out << " cut short";
        return;
    }
    const std::uint8_t flags1 = record[2];
    static const char* const kFormats[] = {" 1-bit", " 4-bit", " 8-bit", " format 3", " 24-bit"};
    const int format = flags1 & 0x0F;
    out << (format < 5 ? kFormats[format] : " format " + std::to_string(format));
    // Only the 1-, 4- and 8-bit formats can have a palette, and flag 0x20 rules it out for them
    // too. The size listed below is two to the bits per pixel: 2, 16 or 256, or 0 without one.
    const bool palette = !(flags1 & 0x20) && format < 3;
    for (const auto& [flag, name] : {std::pair{(flags1 & 0x10) != 0, " grey"},
                                     {(flags1 & 0x80) != 0, " blt"},
                                     {(record[1] & 0x02) != 0, " reduced"},
                                     {(record[3] & 0x08) != 0, " host-colour"},
                                     {(record[3] & 0x04) != 0, " raster"}}) {
        if (flag) {
            out << name;
        }
    }
    out << " " << Rect(record + 8) << " source (" << Signed32(record + 24) << ", " << Signed32(record + 28)
        << ") width " << Le32(record + 32) << " rows " << Le32(record + 36) << " palette "
        << (palette ? 1u << (format == 0   ? 1
                             : format == 1 ? 4
                                           : 8)
                    : 0u);
    // The second position and size are listed only when they differ from the destination. For
    // (100, 50)-(300, 150) the values 100, 50, 200, 100 add nothing. The differences are taken in
    // 64 bits, as two signed 32-bit corners can lie further apart than 32 bits hold.
    if (Signed32(record + 40) != Signed32(record + 8) || Signed32(record + 44) != Signed32(record + 12) ||
        Signed32(record + 48) != std::int64_t{Signed32(record + 16)} - Signed32(record + 8) ||
        Signed32(record + 52) != std::int64_t{Signed32(record + 20)} - Signed32(record + 12)) {
        out << " at (" << Signed32(record + 40) << ", " << Signed32(record + 44) << ") size "
            << Signed32(record + 48) << " x " << Signed32(record + 52);
    }
}

void PrintLineWidth(const std::uint8_t* record, std::size_t, std::ostream& out) {
    out << " width " << Le16(record + 2) << " scale " << int{record[1]} << " mask "
        << Hex32(Le32(record + 4));
}

void PrintDashOffset(const std::uint8_t* record, std::size_t, std::ostream& out) {
    out << " " << int{record[1]};
}

void PrintEndCap(const std::uint8_t* record, std::size_t, std::ostream& out) {
    static const char* const kCaps[] = {" round", " butt", " square"};
    out << (record[1] < 3 ? kCaps[record[1]] : " cap " + std::to_string(record[1]));
}

void PrintJoin(const std::uint8_t* record, std::size_t, std::ostream& out) {
    static const char* const kJoins[] = {" round", " bevel", " miter"};
    char limit[24];
    // The limit is fixed point with 8 fraction bits: 2560 is listed as 10.
    std::snprintf(limit, sizeof limit, "%g", Le32(record + 4) / 256.0);
    out << (record[1] < 3 ? kJoins[record[1]] : " join " + std::to_string(record[1])) << " limit " << limit;
}

std::size_t FontLength(const std::uint8_t* head) {
    return host::FontRecordLength(head);
}

// Opcodes must be unique, as the search takes the first match; the order of rows does not matter
// otherwise. The head count of a row must cover every byte its length function reads: 2 for
// LengthInByte1, 6 for BrushLength, 8 for LengthAt4.
constexpr RecordKind kRecordKinds[] = {
    {0x10, "rectangle", 8, LengthAt4, PrintRectRecord},
    {0x11, "path", 8, LengthAt4, PrintPath},
    {0x12, "path", 8, LengthAt4, PrintPath},
    {0x13, "spans", 8, LengthAt4, PrintSpans},
    {0x30, "colour", 2, LengthInByte1, PrintColor},
    {0x31, "rop", 1, Length4, PrintRop},
    {0x32, "background", 1, Length4, PrintBackground},
    {0x33, "line-width", 1, Length8, PrintLineWidth},
    {0x34, "dash-offset", 1, Length4, PrintDashOffset},
    {0x35, "end-cap", 1, Length4, PrintEndCap},
    {0x36, "join", 1, Length8, PrintJoin},
    {0x20, "image", 8, LengthAt4, PrintImage},
    {0x37, "clip-reset", 1, Length4, PrintNothing},
    {0x40, "brush", 6, BrushLength, PrintBrush},
    {0x50, "font", 16, FontLength, host::PrintTextRecord},
    {0x51, "character", 8, LengthAt4, host::PrintTextRecord},
    {0x52, "string", 8, LengthAt4, host::PrintTextRecord},
    {0x53, "glyph", 8, LengthAt4, host::PrintTextRecord},
    {0x54, "glyph-download", 8, LengthAt4, host::PrintTextRecord},
    {0x55, "glyph-string", 8, LengthAt4, host::PrintTextRecord},
    {0x56, "download-font", 16, FontLength, host::PrintTextRecord},
    {0x57, "glyph-uncached", 8, LengthAt4, host::PrintTextRecord},
    {0x60, "page-start", 1, Length16, PrintPageStart},
    {0x61, "page-end", 1, Length4, PrintNothing},
};
// Stops the build when a row asks for no head bytes or more than kRecordHead. It cannot see what a
// length function reads, so that match is kept by hand.
static_assert([] {
    for (const RecordKind& kind : kRecordKinds) {
        if (kind.head == 0 || kind.head > kRecordHead) {
            return false;
        }
    }
    return true;
}());

} // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and is not to be
// freed.
const RecordKind* FindRecordKind(std::uint8_t opcode) {
    for (const RecordKind& kind : kRecordKinds) {
        if (kind.opcode == opcode) {
            return &kind;
        }
    }
    return nullptr;
}

// Reads the opcode before it looks at left, so at least one byte must be there. The result can be
// larger than left, or no multiple of 4; that is for the caller to test.
std::size_t RecordLength(const std::uint8_t* record, std::size_t left) {
    const RecordKind* kind = FindRecordKind(record[0]);
    return kind && left >= kind->head ? kind->length(record) : 0;
}

} // namespace host::decode
