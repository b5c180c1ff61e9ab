// The host's decode command: walks a job file frame by frame (8-byte header: type, three reserved
// bytes, little-endian payload length), prints the frames, the job and page texts with their
// control bytes shown, the records of the display list, and checks every header.
#include "decode_command.h"

#include "page_png.h"
#include "text_decode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderBytes = 8;
// The frame types that the job's order and the scans after passthrough bytes look for.
constexpr std::uint8_t kPageDataFrame = 0xF0;
constexpr std::uint8_t kPageEnd = 0xF1;
constexpr std::uint8_t kJobText = 0xF3;
constexpr std::uint8_t kPageStart = 0xF4;
constexpr std::uint8_t kRecordsFrame = 0xF5;
constexpr std::uint8_t kSettings = 0xF7;
// Payloads are read in pieces of this size, whatever length a header claims.
constexpr std::size_t kPieceBytes = 65536;

// The frame types a job holds: name, and whether the payload is job or page text.
struct FrameKind {
    std::uint8_t type;
    const char* name;
    bool text;
};
constexpr FrameKind kFrameKinds[] = {
    {0xF0, "page-data", false}, {0xF1, "page-end", true}, {0xF3, "job-text", true},
    {0xF4, "page-start", true}, {0xF5, "records", false}, {0xF7, "settings", false},
};

const FrameKind* FindFrameKind(std::uint8_t type) {
    for (const FrameKind& kind : kFrameKinds) {
        if (kind.type == type) {
            return &kind;
        }
    }
    return nullptr;
}

std::uint32_t Le32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint32_t Le16(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}

std::string Hex(std::uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

// The display-list records the decoder knows: opcode, name, the bytes of the record's head that
// give its length, the length, and the printer of the fields behind the opcode. A record of
// another opcode, or whose length is not a positive multiple of 4, ends the listing of its frame.
struct RecordKind {
    std::uint8_t opcode;
    const char* name;
    std::size_t head;
    std::size_t (*length)(const std::uint8_t* head);
    void (*print)(const std::uint8_t* record, std::size_t size, std::ostream& out);
};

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
    std::snprintf(text, sizeof text, "%g", value / 16.0);
    return text;
}

std::string Rect(const std::uint8_t* bytes) {
    return "(" + std::to_string(Signed32(bytes)) + ", " + std::to_string(Signed32(bytes + 4)) + ")-(" +
           std::to_string(Signed32(bytes + 8)) + ", " + std::to_string(Signed32(bytes + 12)) + ")";
}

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
std::size_t LengthAt4(const std::uint8_t* head) {
    return Le32(head + 4);
}
std::size_t BrushLength(const std::uint8_t* head) {
    return (Le16(head + 4) + 9) & ~std::size_t{3};
}

void PrintPageStart(const std::uint8_t* record, std::size_t, std::ostream& out) {
    out << " width " << Le32(record + 4) << " length " << Le32(record + 8) << " resolution "
        << Le16(record + 12) << " x " << Le16(record + 14);
}

void PrintNothing(const std::uint8_t*, std::size_t, std::ostream&) {}

void PrintRectRecord(const std::uint8_t* record, std::size_t size, std::ostream& out) {
    out << " mode " << int{record[2]} << " " << (size >= 24 ? Rect(record + 8) : "");
    if (size >= 40) {
        out << " and " << Rect(record + 24);
    }
}

// The subpaths of a path record, one line each with its segments; stops at a subpath the record
// cuts short.
void PrintSubpaths(const std::uint8_t* record, std::size_t size, std::ostream& out) {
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
            const std::uint32_t type = size - at >= 4 ? Le32(record + at) : 2;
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
    const std::size_t spanBytes = (flags & 0x10) ? 12 : 6;
    const std::size_t count = (size - 24) / spanBytes;
    out << " target " << Rect(record + 8) << " spans " << count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* span = record + 24 + i * spanBytes;
        std::int32_t v[3];
        for (int f = 0; f < 3; ++f) {
            v[f] = spanBytes == 12 ? Signed32(span + 4 * f) : static_cast<std::int16_t>(Le16(span + 2 * f));
        }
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
    std::snprintf(limit, sizeof limit, "%g", Le32(record + 4) / 256.0);
    out << (record[1] < 3 ? kJoins[record[1]] : " join " + std::to_string(record[1])) << " limit " << limit;
}

std::size_t FontLength(const std::uint8_t* head) {
    return host::FontRecordLength(head);
}

constexpr std::size_t kRecordHead = 16;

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
static_assert([] {
    for (const RecordKind& kind : kRecordKinds) {
        if (kind.head == 0 || kind.head > kRecordHead) {
            return false;
        }
    }
    return true;
}());

const RecordKind* FindRecordKind(std::uint8_t opcode) {
    for (const RecordKind& kind : kRecordKinds) {
        if (kind.opcode == opcode) {
            return &kind;
        }
    }
    return nullptr;
}

// The end of a path record's points, from its word count; 0 when the subpaths pass the record.
std::size_t PathEnd(const std::uint8_t* record, std::size_t size) {
    const std::uint32_t words = Le32(record + 24);
    std::uint64_t counted = 0;
    std::size_t at = 28;
    int subpaths = 0;
    while (at + 12 <= size && counted + (subpaths > 0 ? 1 : 0) < words) {
        const std::uint32_t segments = Le32(record + at);
        at += 12;
        counted += 3;
        ++subpaths;
        for (std::uint32_t i = 0; i < segments; ++i) {
            if (at + 4 > size) {
                return 0;
            }
            const std::size_t bytes = Le32(record + at) == 1 ? 28 : 12;
            if (at + bytes > size) {
                return 0;
            }
            counted += bytes == 28 ? 7 : 3;
            at += bytes;
        }
    }
    return at;
}

// Where the meaningful bytes of a record end (its padding follows, up to its length): the
// colours of a colour record, the pattern of a brush record, the rows of an image record, the
// points of a path record; the record's length for the others. 0 when the fields pass the record.
std::size_t MeaningfulEnd(const std::uint8_t* record, std::size_t size) {
    switch (record[0]) {
    case 0x30:
        return 7 + ((record[2] & 0x08) ? 3 : 0) + ((record[2] & 0x10) ? 3 : 0);
    case 0x40:
        return 6 + Le16(record + 4);
    case 0x11:
    case 0x12:
        return size < 28 ? 0 : PathEnd(record, size);
    case 0x20: {
        if (size < 56) {
            return 0;
        }
        const int format = record[2] & 0x0F;
        const int bits = format == 0 ? 1 : format == 1 ? 4 : format == 2 ? 8 : 24;
        const std::uint64_t palette = (record[2] & 0x20) || bits == 24 ? 0 : 3u << bits;
        const std::uint64_t rowBytes = (static_cast<std::uint64_t>(Le32(record + 32)) * bits + 31) / 32 * 4;
        const std::uint64_t rows = Le32(record + 36);
        if (rowBytes != 0 && (rowBytes > size || rows > size)) {
            return 0;
        }
        const std::uint64_t end = 56 + palette + rowBytes * rows;
        return end <= size ? static_cast<std::size_t>(end) : 0;
    }
    default:
        return size;
    }
}

// The drawing kind of a drawing record as the colour state knows it (0 area, 1 line, 3 line and
// area, 4 image); -1 for a record that draws nothing.
int DrawingKind(const std::uint8_t* record, std::size_t size) {
    if ((record[0] == 0x11 || record[0] == 0x12) && size > 2) {
        const int mode = record[2] & 0x07;
        return mode == 0 ? 1 : mode <= 2 ? 0 : mode <= 4 ? 3 : -1;
    }
    if (record[0] == 0x10 && size > 2) {
        return record[2] == 5 || record[2] == 6 ? -1 : 0;
    }
    // The text records draw in the text's colour state (kind 2); font records draw nothing.
    if (host::IsTextRecord(record[0])) {
        return record[0] == 0x50 || record[0] == 0x56 ? -1 : 2;
    }
    return record[0] == 0x20 ? 4 : -1;
}

// Checks the display list of one page: every record known, of a length that is a positive
// multiple of 4, the records tiling the list to its end, padding bytes zero, and no state record
// that repeats the value written last on the page (clips and pattern brushes are written again
// by design); text records laid out as their kind needs and drawing glyphs as the device's glyph
// cache has them (host::GlyphCacheModel). Empty when the list is good, else what is wrong, with
// the record's offset.
std::string CheckPageList(const std::vector<std::uint8_t>& list) {
    std::map<std::uint8_t, std::vector<std::uint8_t>> last; // the last state record of each kind
    // A colour record's bytes do not tell the drawing kind (fill, line, image), which also makes
    // the driver write the colour again: a colour record equal to the last one repeats it only
    // when the drawing after it is of the kind that followed the last one.
    int colourKind = -1;      // the kind of the first drawing after the last colour record
    std::string sameColour;   // where an equal colour record was written, waiting for its drawing
    bool colourWaits = false; // the last colour record has not been followed by a drawing yet
    host::GlyphCacheModel glyphs;
    for (std::size_t at = 0; at < list.size();) {
        const std::uint8_t* record = list.data() + at;
        const std::string where = "record at " + std::to_string(at) + " (0x" + Hex(record[0]) + "): ";
        const RecordKind* kind = FindRecordKind(record[0]);
        if (!kind) {
            return where + "unknown record";
        }
        const std::size_t left = list.size() - at;
        if (left < kind->head) {
            return where + "cut short by the end of the page's display list";
        }
        const std::size_t size = kind->length(record);
        if (size == 0 || size % 4 != 0) {
            return where + "length " + std::to_string(size) + " is not a positive multiple of 4";
        }
        if (size > left) {
            return where + "length " + std::to_string(size) + " passes the end of the page's display list (" +
                   std::to_string(left) + " bytes left)";
        }
        std::size_t end = 0;
        if (host::IsTextRecord(record[0])) {
            // The text records' own layout, then the glyphs they use against the device's cache.
            std::string problem = host::TextRecordProblem(record, size, &end);
            if (problem.empty()) {
                problem = glyphs.Take(record, size);
            }
            if (!problem.empty()) {
                return where + problem;
            }
        } else {
            end = MeaningfulEnd(record, size);
        }
        if (end == 0 || end > size) {
            return where + "its fields pass its length " + std::to_string(size);
        }
        for (std::size_t i = end; i < size; ++i) {
            if (record[i] != 0) {
                return where + "padding byte " + std::to_string(i) + " is 0x" + Hex(record[i]) + ", not 0";
            }
        }
        const int drawing = DrawingKind(record, size);
        if (drawing >= 0 && colourWaits) {
            if (!sameColour.empty() && drawing == colourKind) {
                return sameColour + "repeats the value last written on the page";
            }
            colourKind = drawing;
            colourWaits = false;
            sameColour.clear();
        }
        if (record[0] == 0x30) {
            auto found = last.find(record[0]);
            const bool same =
                found != last.end() && found->second == std::vector<std::uint8_t>(record, record + size);
            if (same && colourWaits) {
                return where + "repeats the value last written on the page";
            }
            sameColour = same ? where : std::string();
            colourWaits = true;
        }
        const bool state =
            (record[0] >= 0x31 && record[0] <= 0x36) || (record[0] == 0x40 && !(record[1] & 0x80));
        if (state || record[0] == 0x40 || record[0] == 0x30) {
            std::vector<std::uint8_t> bytes(record, record + size);
            auto found = last.find(record[0]);
            if (state && found != last.end() && found->second == bytes) {
                return where + "repeats the value last written on the page";
            }
            last[record[0]] = std::move(bytes);
        }
        at += size;
    }
    return "";
}

// Shows text bytes readably, one display line per line of the text, each indented: ESC as
// <ESC>, a line break as \r\n or \n ending the display line, other control bytes and bytes
// from 0x7F up as <xx>. Fed in pieces; a CR at the end of one piece pairs with an LF at the start
// of the next.
class TextPrinter {
  public:
    explicit TextPrinter(std::ostream& out) : out_(out) {}
    void Feed(const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            Put(bytes[i]);
        }
    }
    // Ends the text: a CR left alone is shown, an open display line is ended.
    void Finish() {
        if (pendingCr_) {
            pendingCr_ = false;
            Emit("<0D>");
        }
        if (!lineStart_) {
            out_ << "\n";
            lineStart_ = true;
        }
    }

  private:
    void Put(std::uint8_t c) {
        if (c == '\n') {
            Emit(pendingCr_ ? "\\r\\n" : "\\n");
            pendingCr_ = false;
            out_ << "\n";
            lineStart_ = true;
            return;
        }
        if (pendingCr_) {
            pendingCr_ = false;
            Emit("<0D>");
        }
        if (c == '\r') {
            pendingCr_ = true;
        } else if (c == 0x1B) {
            Emit("<ESC>");
        } else if (c < 0x20 || c >= 0x7F) {
            Emit("<" + Hex(c) + ">");
        } else {
            Emit(std::string(1, static_cast<char>(c)));
        }
    }
    void Emit(const std::string& shown) {
        if (lineStart_) {
            out_ << "    ";
            lineStart_ = false;
        }
        out_ << shown;
    }

    std::ostream& out_;
    bool pendingCr_ = false;
    bool lineStart_ = true;
};

// One frame header as read, with the offset of the frame in the file.
struct Frame {
    std::uint64_t offset = 0;
    std::uint8_t type = 0;
    std::array<std::uint8_t, 3> reserved{};
    std::uint32_t length = 0;
};

// What is wrong with a header that lies whole inside the file; empty when nothing is.
std::string HeaderProblem(const Frame& frame) {
    if (frame.reserved[0] != 0 || frame.reserved[1] != 0 || frame.reserved[2] != 0) {
        return "reserved bytes not zero (" + Hex(frame.reserved[0]) + " " + Hex(frame.reserved[1]) + " " +
               Hex(frame.reserved[2]) + ")";
    }
    if (!FindFrameKind(frame.type)) {
        return "unknown type 0x" + Hex(frame.type);
    }
    if (frame.type == kPageDataFrame && frame.length != 0) {
        return "page-data frame with length " + std::to_string(frame.length) + " (must be 0)";
    }
    return "";
}

// The job's bytes, from a file or from memory; every read is checked against the job's size. A
// file is read through a window of kWindowBytes, so that scans and the small reads of headers and
// record heads do not go to the file byte by byte.
class JobReader {
  public:
    bool Open(const std::string& path, std::string& error) {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            error = path + " is not a readable file";
            return false;
        }
        size_ = fs::file_size(path, ec);
        in_.open(path, std::ios::binary);
        if (ec || !in_) {
            error = "cannot read " + path;
            return false;
        }
        return true;
    }
    void OpenMemory(const std::uint8_t* bytes, std::size_t size) {
        memory_ = bytes;
        size_ = size;
    }
    std::uint64_t Size() const { return size_; }
    // count bytes at offset; false when they are not all in the job or cannot be read.
    bool Read(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
        if (offset > size_ || count > size_ - offset) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        if (count > kWindowBytes && !memory_) {
            return ReadFile(offset, bytes, count);
        }
        std::size_t available = 0;
        const std::uint8_t* piece = Piece(offset, &available);
        if (!piece || available < count) {
            return false;
        }
        std::memcpy(bytes, piece, count);
        return true;
    }
    // The bytes from offset on, as many as are at hand (up to kWindowBytes from a file, at least
    // one when offset is inside the job); null when they cannot be read.
    const std::uint8_t* Piece(std::uint64_t offset, std::size_t* count) {
        *count = 0;
        if (offset >= size_) {
            return nullptr;
        }
        if (memory_) {
            *count = static_cast<std::size_t>(size_ - offset);
            return memory_ + offset;
        }
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(size_ - offset, kWindowBytes));
        if (offset < windowAt_ || offset - windowAt_ + wanted > window_.size()) {
            window_.resize(wanted);
            windowAt_ = offset;
            if (!ReadFile(offset, window_.data(), wanted)) {
                window_.clear();
                return nullptr;
            }
        }
        *count = static_cast<std::size_t>(window_.size() - (offset - windowAt_));
        return window_.data() + (offset - windowAt_);
    }
    // The first offset from `from` on that holds one of the bytes; Size() when none does or the
    // job cannot be read.
    std::uint64_t Find(std::uint64_t from, std::initializer_list<std::uint8_t> wanted) {
        for (std::uint64_t at = from; at < size_;) {
            std::size_t count = 0;
            const std::uint8_t* piece = Piece(at, &count);
            if (!piece) {
                return size_;
            }
            std::size_t first = count;
            for (std::uint8_t byte : wanted) {
                if (const void* found = std::memchr(piece, byte, first)) {
                    first = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - piece);
                }
            }
            if (first < count) {
                return at + first;
            }
            at += count;
        }
        return size_;
    }

  private:
    static constexpr std::size_t kWindowBytes = 65536;
    bool ReadFile(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in_.gcount()) == count;
    }

    std::ifstream in_;
    const std::uint8_t* memory_ = nullptr;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowAt_ = 0;
};

// Prints the text payload of a frame, read in pieces.
bool PrintText(JobReader& job, const Frame& frame, std::ostream& out) {
    TextPrinter printer(out);
    std::vector<std::uint8_t> piece(std::min<std::size_t>(frame.length, kPieceBytes));
    for (std::uint64_t done = 0; done < frame.length;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(frame.length - done, kPieceBytes));
        if (!job.Read(frame.offset + kHeaderBytes + done, piece.data(), n)) {
            return false;
        }
        printer.Feed(piece.data(), n);
        done += n;
    }
    printer.Finish();
    return true;
}

// Reads count bytes of a page's display list from the payload offset at of the records frame at
// frameOffset on, through the records frames that follow it directly (a record may go on in the
// next frame); false when those frames end first.
bool ReadList(JobReader& job, std::uint64_t frameOffset, std::uint64_t at, std::uint8_t* bytes,
              std::size_t count) {
    std::uint64_t frame = frameOffset;
    for (;;) {
        std::array<std::uint8_t, kHeaderBytes> header{};
        if (!job.Read(frame, header.data(), kHeaderBytes) || header[0] != kRecordsFrame || header[1] != 0 ||
            header[2] != 0 || header[3] != 0) {
            return false;
        }
        const std::uint64_t length = Le32(header.data() + 4);
        if (at < length) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length - at, count));
            if (!job.Read(frame + kHeaderBytes + at, bytes, n)) {
                return false;
            }
            bytes += n;
            count -= n;
            at = 0;
            if (count == 0) {
                return true;
            }
        } else {
            at -= length;
        }
        frame += kHeaderBytes + length;
    }
}

// Lists the records of a display-list frame, one line each, with its offset in the payload,
// from skip on (the bytes before belong to a record of an earlier frame); a record that goes on
// in the next records frame is read from there, and *carry tells how many of its bytes lie past
// this frame. Stops at a record it does not know, whose length is not a positive multiple of 4,
// or that the frames cut short.
bool PrintRecords(JobReader& job, const Frame& frame, std::uint64_t skip, std::uint64_t* carry,
                  std::ostream& out) {
    std::array<std::uint8_t, kRecordHead> head{};
    std::vector<std::uint8_t> record;
    *carry = 0;
    if (skip > 0) {
        out << "    " << std::min<std::uint64_t>(skip, frame.length) << " bytes of the record before\n";
        if (skip >= frame.length) {
            *carry = skip - frame.length;
            return true;
        }
    }
    for (std::uint64_t at = skip; at < frame.length;) {
        const std::uint64_t left = frame.length - at;
        if (!job.Read(frame.offset + kHeaderBytes + at, head.data(), 1)) {
            return false;
        }
        const RecordKind* kind = FindRecordKind(head[0]);
        out << "    record at " << at << ": 0x" << Hex(head[0]);
        if (!kind) {
            out << " not decoded; the rest of the frame (" << left << " bytes) is not listed\n";
            return true;
        }
        out << " " << kind->name;
        if (!ReadList(job, frame.offset, at, head.data(), kind->head)) {
            out << " cut short (" << left << " of at least " << kind->head << " bytes)\n";
            return true;
        }
        const std::size_t size = kind->length(head.data());
        if (size == 0 || size % 4 != 0) {
            out << " of length " << size << "; the rest of the frame (" << left << " bytes) is not listed\n";
            return true;
        }
        // The record lies in the file: a length past its end is refused before anything is read.
        if (size > job.Size() - (frame.offset + kHeaderBytes + at)) {
            out << " of length " << size << " passes the end of the file; the rest of the frame (" << left
                << " bytes) is not listed\n";
            return true;
        }
        record.resize(size);
        if (!ReadList(job, frame.offset, at, record.data(), size)) {
            out << " cut short (" << left << " of " << size << " bytes)\n";
            return true;
        }
        kind->print(record.data(), size, out);
        if (size > left) {
            out << " (goes on in the next frame)";
            *carry = size - left;
        }
        out << "\n";
        at += size;
    }
    return true;
}

// Where passthrough bytes (the application's own bytes, unframed) stand in a job: in place of the
// first page's frames after its job text, between pages, and inside a page between its
// display-list frames (the library writes the page's records collected so far before the bytes).
enum class PassthroughPlace { None, BeforePage, InPage };

// The order of frames in a job. Page 1: job text (the job-start commands, then the job-name and
// notification lines as frames of their own), at most one settings block, the page-start text,
// the empty page-data frame, the page's display-list frames and the page-end text. Each further
// page: page-start text, page data, records, page-end text. After a reset of the device state the
// next page starts with job text again. In passthrough mode the application's bytes, unframed,
// take the place of the first page's frames after its job text, and may stand wherever else the
// library writes them (PassthroughPlace).
class JobGrammar {
  public:
    // The frame's type in its turn; empty when it may stand there, else what is wrong.
    std::string Next(std::uint8_t type) {
        switch (state_) {
        case State::Start:
        case State::PageEnded:
        case State::Passthrough:
            if (type == kJobText) {
                state_ = State::JobText;
                ++jobTexts_;
                return "";
            }
            if (type == kPageStart && state_ != State::Start) {
                state_ = State::PageStarted;
                return "";
            }
            if (state_ == State::Passthrough) {
                return "passthrough bytes are followed by a page start (0xF4) or job text (0xF3)";
            }
            return state_ == State::Start ? "a job starts with job text (0xF3)"
                                          : "after a page end comes a page start (0xF4) or job text (0xF3)";
        case State::JobText:
        case State::Settings:
            if (type == kJobText && state_ == State::JobText) {
                return "";
            }
            if (type == kSettings && state_ == State::JobText) {
                state_ = State::Settings;
                return "";
            }
            if (type == kPageStart) {
                state_ = State::PageStarted;
                return "";
            }
            return state_ == State::JobText
                       ? "job text is followed by job text, a settings block or a page start"
                       : "a settings block is followed by a page start";
        case State::PageStarted:
            if (type == kPageDataFrame) {
                state_ = State::InPage;
                ++pages_;
                return "";
            }
            return "a page start is followed by the page-data frame (0xF0)";
        case State::InPage:
        case State::PagePassthrough:
            if (type == kRecordsFrame) {
                state_ = State::InPage;
                return "";
            }
            if (type == kPageEnd && state_ == State::InPage) {
                state_ = State::PageEnded;
                return "";
            }
            return state_ == State::InPage
                       ? "inside a page come display-list frames (0xF5) and the page end (0xF1)"
                       : "passthrough bytes inside a page are followed by a display-list frame (0xF5)";
        }
        return "";
    }
    // Where unframed bytes may stand now; None where they may not.
    PassthroughPlace Place() const {
        switch (state_) {
        case State::PageEnded:
            return PassthroughPlace::BeforePage;
        case State::JobText:
        case State::Settings:
            return pages_ == 0 ? PassthroughPlace::BeforePage : PassthroughPlace::None;
        case State::InPage:
            return PassthroughPlace::InPage;
        case State::Start:
        case State::PageStarted:
        case State::Passthrough:
        case State::PagePassthrough:
            return PassthroughPlace::None;
        }
        return PassthroughPlace::None;
    }
    // Passthrough bytes at the place Place() answered. In place of the first page's frames they
    // are that page.
    void Passthrough() {
        if (state_ == State::InPage) {
            state_ = State::PagePassthrough;
            return;
        }
        if ((state_ == State::JobText || state_ == State::Settings) && pages_ == 0) {
            ++pages_;
        }
        state_ = State::Passthrough;
    }
    // Empty when the job may end here.
    std::string End() const {
        if (state_ == State::PageEnded || state_ == State::Passthrough) {
            return "";
        }
        if (state_ == State::Start) {
            return "no frames";
        }
        return state_ == State::JobText || state_ == State::Settings ? "the job ends before its first page"
                                                                     : "the job ends inside a page";
    }
    int Pages() const { return pages_; }
    int JobTexts() const { return jobTexts_; }

  private:
    enum class State {
        Start,
        JobText,
        Settings,
        PageStarted,
        InPage,
        PageEnded,
        Passthrough,
        PagePassthrough
    };
    State state_ = State::Start;
    int pages_ = 0;
    int jobTexts_ = 0;
};

// The length of a good frame header of one of the types at offset (reserved bytes zero, the
// payload inside the job); false when there is none.
bool GoodHeader(JobReader& job, std::uint64_t at, std::initializer_list<std::uint8_t> types,
                std::uint32_t* length) {
    std::array<std::uint8_t, kHeaderBytes> header{};
    if (!job.Read(at, header.data(), kHeaderBytes) || header[1] != 0 || header[2] != 0 || header[3] != 0 ||
        std::find(types.begin(), types.end(), header[0]) == types.end()) {
        return false;
    }
    *length = Le32(header.data() + 4);
    return *length <= job.Size() - at - kHeaderBytes;
}

// Whether framed data start again at offset after passthrough bytes before a page: a page-start
// header directly followed by an empty page-data frame, or a job-text header followed by a good
// header of job text, settings or page start (after a reset of the device state).
bool FramesBeforePageResume(JobReader& job, std::uint64_t at) {
    std::uint32_t length = 0;
    if (GoodHeader(job, at, {kPageStart}, &length)) {
        std::uint32_t empty = 1;
        return GoodHeader(job, at + kHeaderBytes + length, {kPageDataFrame}, &empty) && empty == 0;
    }
    std::uint32_t next = 0;
    return GoodHeader(job, at, {kJobText}, &length) &&
           GoodHeader(job, at + kHeaderBytes + length, {kJobText, kPageStart, kSettings}, &next);
}

// Whether display-list frames start again at offset after passthrough bytes inside a page (the
// library writes the page's records before the bytes, so its next records start a frame): a
// records-frame header whose payload is a multiple of 4 bytes and starts with a record of a known
// opcode and a length that is a positive multiple of 4; an empty one followed by another good
// records-frame header.
bool RecordsResume(JobReader& job, std::uint64_t at) {
    std::uint32_t length = 0;
    if (!GoodHeader(job, at, {kRecordsFrame}, &length) || length % 4 != 0) {
        return false;
    }
    if (length == 0) {
        std::uint32_t next = 0;
        return GoodHeader(job, at + kHeaderBytes, {kRecordsFrame}, &next);
    }
    std::array<std::uint8_t, kRecordHead> head{};
    std::uint8_t opcode = 0;
    if (!job.Read(at + kHeaderBytes, &opcode, 1)) {
        return false;
    }
    const RecordKind* kind = FindRecordKind(opcode);
    if (!kind || kind->head > length || !job.Read(at + kHeaderBytes, head.data(), kind->head)) {
        return false;
    }
    const std::size_t size = kind->length(head.data());
    return size != 0 && size % 4 == 0;
}

// Where framed data start again after passthrough bytes from offset on, at the place they stand
// (a byte of a frame type starts each candidate, so the scan looks at candidates only); the job's
// end when they do not.
std::uint64_t FramesAfterPassthrough(JobReader& job, std::uint64_t offset, PassthroughPlace place) {
    for (std::uint64_t at = offset; at < job.Size(); ++at) {
        if (place == PassthroughPlace::InPage) {
            at = job.Find(at, {kRecordsFrame});
            if (at < job.Size() && RecordsResume(job, at)) {
                return at;
            }
        } else {
            at = job.Find(at, {kJobText, kPageStart});
            if (at < job.Size() && FramesBeforePageResume(job, at)) {
                return at;
            }
        }
    }
    return job.Size();
}

// A failure's reason on err, as the host prints its errors; the exit status 1.
int Refuse(std::ostream& err, const std::string& message) {
    err << "grynhost: " << message << "\n";
    return 1;
}

int Decode(JobReader& job, const std::string& path, const host::DecodeOptions& options, std::ostream& out,
           std::ostream& err) {
    if (job.Size() == 0) {
        return Refuse(err, "decode: " + path + " is empty: no frames");
    }
    const std::string where = "decode: " + path + ": frame at offset ";
    std::uint64_t frames = 0;
    std::uint64_t offset = 0;
    JobGrammar grammar;
    std::uint64_t carry = 0; // bytes of the last listed record that lie in the next records frame
    // The display list of the page being read (its records frames back to back), for the check
    // and the pictures; pages counted from 1.
    const bool draw = options.draw || !options.png.empty();
    const bool wholePages = options.check || draw;
    std::vector<std::uint8_t> pageList;
    bool pageOpen = false;
    int pageNumber = 0;
    auto endPage = [&]() {
        if (!pageOpen) {
            return true;
        }
        pageOpen = false;
        ++pageNumber;
        if (options.check) {
            const std::string problem = CheckPageList(pageList);
            if (!problem.empty()) {
                Refuse(err, "decode: " + path + ": page " + std::to_string(pageNumber) + ": " + problem);
                return false;
            }
        }
        if (draw) {
            const std::string png =
                options.png.empty()
                    ? std::string()
                    : (fs::path(options.png) / ("page-" + std::to_string(pageNumber) + ".png")).string();
            std::string error;
            if (!host::PaintPage(pageList, png, &error, options.limits)) {
                Refuse(err, "decode: " + path + ": page " + std::to_string(pageNumber) + ": " + error);
                return false;
            }
        }
        pageList.clear();
        return true;
    };
    while (offset < job.Size()) {
        // Passthrough bytes: where the grammar allows them, a byte that starts no frame (frame
        // types are 0xF0 and up) starts the application's own bytes.
        const PassthroughPlace place = grammar.Place();
        if (place != PassthroughPlace::None) {
            std::uint8_t first = 0;
            if (!job.Read(offset, &first, 1)) {
                return Refuse(err, "decode: cannot read " + path);
            }
            if (first < kPageDataFrame) {
                const std::uint64_t end = FramesAfterPassthrough(job, offset, place);
                if (options.frames) {
                    out << "passthrough offset " << offset << " length " << end - offset << "\n";
                }
                // Passthrough bytes in place of the first page's frames are that page.
                const int pages = grammar.Pages();
                grammar.Passthrough();
                pageNumber += grammar.Pages() - pages;
                carry = 0;
                offset = end;
                continue;
            }
        }
        // The header, whole, and a payload that ends inside the file.
        Frame frame;
        frame.offset = offset;
        std::array<std::uint8_t, kHeaderBytes> header{};
        const std::uint64_t left = job.Size() - offset;
        if (left < kHeaderBytes) {
            return Refuse(err, where + std::to_string(offset) + ": header cut short (" +
                                   std::to_string(left) + " of 8 bytes)");
        }
        if (!job.Read(offset, header.data(), kHeaderBytes)) {
            return Refuse(err, "decode: cannot read " + path);
        }
        frame.type = header[0];
        frame.reserved = {header[1], header[2], header[3]};
        frame.length = Le32(header.data() + 4);
        if (frame.length > left - kHeaderBytes) {
            return Refuse(err, where + std::to_string(offset) + ": length " + std::to_string(frame.length) +
                                   " passes the end of the file (" + std::to_string(left - kHeaderBytes) +
                                   " bytes follow the header)");
        }
        // The order is followed in every mode (passthrough bytes are found by it) and checked with
        // --check only.
        const std::string problem = HeaderProblem(frame);
        const std::string order = problem.empty() ? grammar.Next(frame.type) : std::string();
        if (options.check && (!problem.empty() || !order.empty())) {
            return Refuse(err, where + std::to_string(offset) + ": " + (problem.empty() ? order : problem));
        }

        // The frame's line, its text or its records.
        const FrameKind* kind = FindFrameKind(frame.type);
        const bool text = options.text && kind && kind->text;
        const bool records = options.records && frame.type == kRecordsFrame;
        if (options.frames || text || records) {
            out << "frame " << frames << " offset " << offset << " type 0x" << Hex(frame.type) << " "
                << (kind ? kind->name : "unknown") << " length " << frame.length;
            if (!problem.empty()) {
                out << " (" << problem << ")";
            }
            out << "\n";
        }
        const std::uint64_t skip = frame.type == kRecordsFrame ? carry : 0;
        if (frame.type == kRecordsFrame) {
            carry = carry > frame.length ? carry - frame.length : 0;
        }
        if ((text && !PrintText(job, frame, out)) ||
            (records && !PrintRecords(job, frame, skip, &carry, out))) {
            return Refuse(err, "decode: cannot read " + path);
        }
        if (wholePages) {
            if (frame.type == kPageDataFrame || frame.type == kPageEnd) {
                if (!endPage()) {
                    return 1;
                }
                pageOpen = frame.type == kPageDataFrame;
            } else if (frame.type == kRecordsFrame) {
                // The page's frames lie in the file one after the other: the list is never larger
                // than the file.
                pageOpen = true;
                const std::size_t before = pageList.size();
                pageList.resize(before + frame.length);
                if (!job.Read(frame.offset + kHeaderBytes, pageList.data() + before, frame.length)) {
                    return Refuse(err, "decode: cannot read " + path);
                }
            }
        }
        offset += kHeaderBytes + frame.length;
        ++frames;
    }
    if (wholePages && !endPage()) {
        return 1;
    }
    if (options.check) {
        const std::string end = grammar.End();
        if (!end.empty()) {
            return Refuse(err, "decode: " + path + ": " + end);
        }
        out << "check: " << frames << " frames in " << job.Size() << " bytes, every header good; "
            << grammar.Pages() << (grammar.Pages() == 1 ? " page, " : " pages, ") << grammar.JobTexts()
            << (grammar.JobTexts() == 1 ? " job start\n" : " job starts\n");
    }
    return 0;
}

} // namespace

namespace host {

int DecodeJob(const std::uint8_t* bytes, std::size_t size, const std::string& name,
              const DecodeOptions& options, std::ostream& out, std::ostream& err) {
    JobReader job;
    job.OpenMemory(bytes, size);
    return Decode(job, name, options, out, err);
}

} // namespace host

std::string DecodeUsage() {
    const host::PageLimits limits;
    return "  decode JOB [--frames] [--text] [--records] [--check] [--png DIR]\n"
           "                                 decode the job file JOB (as the spool library writes it):\n"
           "                                 --frames prints one line per frame (offset, type, length)\n"
           "                                 and of passthrough bytes;\n"
           "                                 --text prints the job and page texts under their frames,\n"
           "                                 ESC as <ESC>, line breaks as \\r\\n or \\n ending the line,\n"
           "                                 other control bytes as <xx>; --records lists the\n"
           "                                 records of the display-list frames (page, state, line,\n"
           "                                 clip, image and text records; glyph bitmaps unpacked,\n"
           "                                 as rows of # and . up to 32 x 32 pixels, else a hash);\n"
           "                                 --check checks every\n"
           "                                 frame header (reserved bytes zero, known type, length\n"
           "                                 inside the file, page-data frames empty) and the order of\n"
           "                                 the frames (job text, settings, page start, page data,\n"
           "                                 records, page end; job text again after a reset;\n"
           "                                 passthrough bytes for the first page, between pages and\n"
           "                                 between a page's display-list frames) and fails at the\n"
           "                                 first bad frame, naming its offset; it also checks each\n"
           "                                 page's records (lengths multiples of 4 tiling the page's\n"
           "                                 display list, zero padding, no state record repeating\n"
           "                                 the last one of its kind on the page; text records' own\n"
           "                                 layout, glyph records drawing only glyphs downloaded\n"
           "                                 earlier on the page, and no glyph downloaded after a\n"
           "                                 glyph string drew it). --png DIR draws each page's\n"
           "                                 display list into DIR/page-N.png (N from 1), pages of at\n"
           "                                 most " +
           std::to_string(limits.side) + " pixels a side and " + std::to_string(limits.area) +
           " in all.\n"
           "                                 No option: --frames --text --records --check\n";
}

int DecodeCommand(std::vector<std::string> args) {
    const auto Fail = [](const std::string& message) { return Refuse(std::cerr, message); };
    host::DecodeOptions options;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--frames") {
            options.frames = true;
        } else if (a == "--text") {
            options.text = true;
        } else if (a == "--records") {
            options.records = true;
        } else if (a == "--check") {
            options.check = true;
        } else if (a == "--png") {
            if (++i == args.size()) {
                return Fail("decode: --png needs a folder");
            }
            options.png = args[i];
        } else if (!a.empty() && a[0] == '-') {
            return Fail("decode: unknown option " + a);
        } else if (file.empty()) {
            file = a;
        } else {
            return Fail("decode: more than one job file");
        }
    }
    if (file.empty()) {
        return Fail("decode: no job file given");
    }
    if (!options.frames && !options.text && !options.records && !options.check) {
        options.frames = options.text = options.records = options.png.empty();
        options.check = options.png.empty();
    }
    if (!options.png.empty()) {
        std::error_code ec;
        fs::create_directories(options.png, ec);
        if (!fs::is_directory(options.png, ec)) {
            return Fail("decode: cannot make the folder " + options.png);
        }
    }
    JobReader job;
    std::string error;
    if (!job.Open(file, error)) {
        return Fail("decode: " + error);
    }
    return Decode(job, file, options, std::cout, std::cerr);
}
