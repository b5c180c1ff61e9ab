// The check of a page's display list (decode_check.h): records known and tiling the list, padding
// zero, no repeated state records, text records as their kind needs.
#include "decode_check.h"

#include "decode_bytes.h"
#include "decode_records.h"
#include "text_decode.h"

#include <map>

namespace host::decode {

namespace {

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

} // namespace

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

} // namespace host::decode
