// The text record writers: each record reserved whole, zero-filled and then filled, so that no
// write passes its reservation and every padding byte is 0.
#include "gr64/text/text_records.h"

#include "gr64/text/glyph_pack.h"
#include "gr64/stream/output_stream.h"

#include <cstring>

namespace gryn::render {

namespace {

// Turns fonts, single glyphs and strings of glyphs into binary display-list records in an output
// stream. The public writers that take counts or data check them first, work out a length padded
// to 4 bytes, obtain cleared space through Reserve and then store fields at fixed little-endian
// offsets. The two font writers share WriteFont, and the character, outline and string writers
// share PutCell for the box and point. GrStringAdvances writes no record: it decides whether glyph
// positions can be reduced to the advances that GrWriteStringRecord takes. Counts are stored in 16
// bits, hence the limit here.
constexpr std::size_t kMaxCount = 0xFFFF;

// Font record flags.
constexpr std::uint16_t kFontItalic = 0x0001;
constexpr std::uint16_t kFontBold = 0x0002;
constexpr std::uint16_t kFontMode1 = 0x0004;
constexpr std::uint16_t kFontMode2 = 0x0008;
// Shared by two conditions: text mode 3, or a font in another mode whose string holds glyph
// indices.
constexpr std::uint16_t kFontMode3OrIndices = 0x0010;
constexpr std::uint16_t kFontBoldSecond = 0x0020;
constexpr std::uint16_t kFontVertical = 0x0080;
constexpr std::uint16_t kFontMode4 = 0x0200;
// The complement of the mode 2 bit, so a flags word carries exactly one of 0x0008 and 0x2000.
constexpr std::uint16_t kFontNotMode2 = 0x2000;

// Stores the low 16 bits, low byte first, and drops the rest; PutLe32 relies on that when it
// passes its whole value for the lower half. Writing single bytes keeps the record independent of
// the host's byte order and of the alignment of the address.
void PutLe16(BYTE* at, std::uint32_t value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

void PutLe32(BYTE* at, std::uint32_t value) {
    PutLe16(at, value);
    PutLe16(at + 2, value >> 16);
}

void PutRect(BYTE* at, const RECTL& rect) {
    PutLe32(at, static_cast<std::uint32_t>(rect.left));
    PutLe32(at + 4, static_cast<std::uint32_t>(rect.top));
    PutLe32(at + 8, static_cast<std::uint32_t>(rect.right));
    PutLe32(at + 12, static_cast<std::uint32_t>(rect.bottom));
}

// 5 gives 8 and 8 stays 8. The addition wraps for values near the top of size_t, so callers bound
// their sizes before rounding.
constexpr std::size_t RoundUp4(std::size_t value) {
    return (value + 3) & ~std::size_t{3};
}

// size bytes reserved and zero-filled, the opcode in the first; null when they cannot be had.
BYTE* Reserve(OutputStream* stream, std::size_t size, BYTE opcode) {
    if (!stream) {
        return nullptr;
    }
    BYTE* record = GrStreamReserve(stream, size);
    if (record) {
        // The clear must come before the opcode and before any field, as it would wipe them. The
        // writers depend on it for the reserved fields they never store.
        std::memset(record, 0, size);
        record[0] = opcode;
    }
    return record;
}

// The 16-bit units that the name takes up to its terminator: the name's bytes rounded up to whole
// units (as many as a scan for the first zero unit counts in a zero-filled buffer), at most the
// buffer's. Only the name's bytes and its terminator are taken, so that bytes left behind the
// terminator in the buffer never reach the record.
std::size_t NameUnits(const char* name) {
    // "Arial" has 5 bytes and gives 3 units, so its terminator is copied too; a 4-byte name gives
    // 2 units and no terminator, which the zero bytes after the name then supply. A full buffer
    // without a terminator gives 130 units, exactly its 260 bytes.
    return (strnlen(name, kGrFontNameBytes) + 1) / 2;
}

// The common part of the two font records from offset 4, and the name at nameAt; the record
// length is (2 x name units + nameAt + 4) rounded down to 4, which leaves at least two zero bytes
// after the name.
BYTE* WriteFont(OutputStream* stream, const TextFont& font, BYTE opcode, std::size_t nameAt) {
    const std::size_t units = NameUnits(font.faceName);
    // For "Arial" at offset 24 this is 6 + 24 + 4 = 34, rounded down to 32: the name ends at 30
    // and two zero bytes follow. An empty name still gets four.
    const std::size_t length = (2 * units + nameAt + 4) & ~std::size_t{3};
    BYTE* record = Reserve(stream, length, opcode);
    if (!record) {
        return nullptr;
    }
    // Bytes 1 to 3 are left to the callers, because the two font records place the character set
    // and pitch at different offsets there.
    PutLe16(record + 4, GrFontRecordFlags(font));
    PutLe16(record + 6, font.weight);
    PutLe16(record + 8, font.escapement);
    PutLe16(record + 10, font.width);
    PutLe16(record + 12, font.height);
    // This length field has only 16 bits, unlike the 32-bit one at offset 4 of the other records.
    // The longest case, a 260-byte name at offset 32, gives 296 and fits.
    PutLe16(record + 14, static_cast<std::uint32_t>(length));
    PutLe16(record + 20, font.reservedWord);
    PutLe16(record + 22, font.defaultChar);
    std::memcpy(record + nameAt, font.faceName, 2 * units);
    return record;
}

// The box, the point and the code of the character and glyph-string records.
void PutCell(BYTE* record, const RECTL& box, LONG x, LONG y) {
    // Fills offsets 8 to 31 only. Offset 32 belongs to the caller: the character and outline
    // records put a code there, the string records their count.
    PutRect(record + 8, box);
    PutLe32(record + 24, static_cast<std::uint32_t>(x));
    PutLe32(record + 28, static_cast<std::uint32_t>(y));
}

// A null pointer is acceptable as long as the length is 0, which lets a glyph record go out
// without a bitmap.
bool UsableData(const GrGlyphData& data) {
    return data.length == 0 || data.bytes;
}

} // namespace

// Builds the word from independent bits. A plain mode 2 font with character codes gives 0x0008, a
// mode 5 font with glyph indices 0x2010, and an italic mode 4 font with character codes 0x2201.
std::uint16_t GrFontRecordFlags(const TextFont& font) {
    std::uint16_t flags = 0;
    flags |= font.italic ? kFontItalic : 0;
    flags |= font.bold ? kFontBold : 0;
    flags |= font.textMode == 1 ? kFontMode1 : 0;
    flags |= font.textMode == kGrTextModeCharacters ? kFontMode2 : 0;
    flags |= font.textMode == 3 || font.glyphIndexMarker == kGrMarkerGlyphIndices ? kFontMode3OrIndices : 0;
    flags |= font.boldSecond ? kFontBoldSecond : 0;
    flags |= font.vertical ? kFontVertical : 0;
    flags |= font.textMode == kGrTextModeOutlines ? kFontMode4 : 0;
    flags |= font.textMode != kGrTextModeCharacters ? kFontNotMode2 : 0;
    return flags;
}

BYTE* GrWriteFontRecord(OutputStream* stream, const TextFont& font) {
    BYTE* record = WriteFont(stream, font, kGrRecordFont, kGrFontRecordBytes);
    if (record) {
        // Character set and pitch sit at offsets 2 and 3 here, but at 1 and 2 in the
        // downloaded-font record.
        record[2] = font.charSet;
        record[3] = font.pitchAndFamily;
    }
    return record;
}

BYTE* GrWriteDownloadFontRecord(OutputStream* stream, const TextFont& font) {
    BYTE* record = WriteFont(stream, font, kGrRecordDownloadFont, kGrDownloadFontRecordBytes);
    if (record) {
        record[1] = font.charSet;
        record[2] = font.pitchAndFamily;
    }
    return record;
}

BYTE* GrWriteCharRecord(OutputStream* stream, const RECTL& box, LONG x, LONG y, std::uint16_t code) {
    BYTE* record = Reserve(stream, kGrCharRecordBytes, kGrRecordChar);
    if (record) {
        PutLe32(record + 4, kGrCharRecordBytes);
        PutCell(record, box, x, y);
        PutLe16(record + 32, code);
    }
    return record;
}

BYTE* GrWriteOutlineRecord(OutputStream* stream, const RECTL& box, LONG x, LONG y, std::uint16_t code,
                           const BYTE* points, std::size_t pointBytes) {
    // The size is tested before RoundUp4 sees it, and before anything is reserved, so a refused
    // outline leaves the stream untouched.
    if (!points || pointBytes == 0 || pointBytes > kGrMaxReservation) {
        return nullptr;
    }
    const std::size_t length = kGrCharRecordBytes + RoundUp4(pointBytes);
    BYTE* record = Reserve(stream, length, kGrRecordChar);
    if (record) {
        // The opcode is the same as for a plain character record; this flag and the longer length
        // tell the two apart.
        record[2] = kGrCharFlagOutline;
        PutLe32(record + 4, static_cast<std::uint32_t>(length));
        PutCell(record, box, x, y);
        PutLe16(record + 32, code);
        std::memcpy(record + kGrCharRecordBytes, points, pointBytes);
    }
    return record;
}

BYTE* GrWriteStringRecord(OutputStream* stream, const RECTL& box, LONG x, LONG y,
                          const std::int16_t* advances, std::size_t advanceCount, const std::uint16_t* codes,
                          std::size_t count) {
    if (!advances || !codes || count == 0 || count > kMaxCount ||
        (advanceCount != 1 && advanceCount != count)) {
        return nullptr;
    }
    // Advances and codes are padded once, together. Three characters with their own advances take
    // 6 + 6 = 12 bytes, a record of 48; at fixed pitch they take 2 + 6 = 8, a record of 44.
    const std::size_t length = kGrStringRecordBytes + RoundUp4(2 * advanceCount + 2 * count);
    BYTE* record = Reserve(stream, length, kGrRecordString);
    if (!record) {
        return nullptr;
    }
    // A single character has one advance either way, so its record is flagged as per character.
    record[2] = advanceCount == count ? kGrStringFlagPerCharacter : 0;
    PutLe32(record + 4, static_cast<std::uint32_t>(length));
    PutCell(record, box, x, y);
    PutLe16(record + 32, static_cast<std::uint32_t>(count));
    BYTE* at = record + kGrStringRecordBytes;
    for (std::size_t i = 0; i < advanceCount; ++i, at += 2) {
        PutLe16(at, static_cast<std::uint16_t>(advances[i]));
    }
    // The pointer carries on from the advances, so the codes start right behind the last one with
    // no gap. The count and the flag together tell where that is.
    for (std::size_t i = 0; i < count; ++i, at += 2) {
        PutLe16(at, codes[i]);
    }
    return record;
}

BYTE* GrWriteGlyphRecord(OutputStream* stream, BYTE opcode, BYTE flags, const POINTL& reference,
                         const POINTL& origin, std::int32_t width, std::int32_t height, std::uint16_t code,
                         const GrGlyphData& data) {
    if ((opcode != kGrRecordGlyph && opcode != kGrRecordGlyphUncached) || !UsableData(data) ||
        data.length > kGrMaxReservation) {
        return nullptr;
    }
    // With 10 bytes of data the record is 64 + 12 = 76 bytes long, while offset 52 keeps the
    // unpadded 10.
    const std::size_t length = kGrGlyphRecordBytes + RoundUp4(data.length);
    BYTE* record = Reserve(stream, length, opcode);
    if (!record) {
        return nullptr;
    }
    const auto left = static_cast<std::uint32_t>(origin.x);
    const auto top = static_cast<std::uint32_t>(origin.y);
    record[2] = flags;
    PutLe32(record + 4, static_cast<std::uint32_t>(length));
    PutLe32(record + 8, left);
    PutLe32(record + 12, top);
    // The sums are made unsigned so that extreme values wrap instead of overflowing a signed type;
    // an origin of -5 with width 12 still gives 7.
    PutLe32(record + 16, left + static_cast<std::uint32_t>(width));
    PutLe32(record + 20, top + static_cast<std::uint32_t>(height));
    PutLe32(record + 24, static_cast<std::uint32_t>(reference.x));
    PutLe32(record + 28, static_cast<std::uint32_t>(reference.y));
    PutLe32(record + 32, data.length ? kGrGlyphRecordBytes : 0);
    PutLe32(record + 36, left);
    PutLe32(record + 40, top);
    PutLe32(record + 44, static_cast<std::uint32_t>(width));
    PutLe32(record + 48, static_cast<std::uint32_t>(height));
    PutLe32(record + 52, data.length);
    PutLe16(record + 60, code);
    // Without data the caller's form is ignored and raw is stored; the copy below is skipped too,
    // since the data pointer may then be null.
    record[62] = data.length ? data.form : kGrGlyphDataRaw;
    if (data.length) {
        std::memcpy(record + kGrGlyphRecordBytes, data.bytes, data.length);
    }
    return record;
}

BYTE* GrWriteGlyphDownload(OutputStream* stream, BYTE flags, std::int32_t width, std::int32_t height,
                           std::uint16_t code, const GrGlyphData& data) {
    // Stricter than the glyph record, which accepts empty data: a download without a bitmap is
    // refused before any space is taken.
    if (!data.bytes || data.length == 0 || data.length > kGrMaxReservation) {
        return nullptr;
    }
    const std::size_t length = kGrGlyphDownloadBytes + RoundUp4(data.length);
    BYTE* record = Reserve(stream, length, kGrRecordGlyphDownload);
    if (!record) {
        return nullptr;
    }
    record[2] = flags;
    PutLe32(record + 4, static_cast<std::uint32_t>(length));
    PutLe32(record + 8, data.length);
    PutLe32(record + 12, static_cast<std::uint32_t>(width));
    PutLe32(record + 16, static_cast<std::uint32_t>(height));
    PutLe16(record + 24, code);
    record[26] = data.form;
    std::memcpy(record + kGrGlyphDownloadBytes, data.bytes, data.length);
    return record;
}

BYTE* GrWriteGlyphString(OutputStream* stream, BYTE flags, const RECTL& background, const POINTL& start,
                         const GrGlyphStep* steps, std::size_t count) {
    if (!steps || count == 0 || count > kMaxCount) {
        return nullptr;
    }
    // Entries take 6 bytes, so an odd count leaves two padding bytes: three entries make 18,
    // padded to 20, a record of 56.
    const std::size_t length = kGrGlyphStringBytes + RoundUp4(kGrGlyphStepBytes * count);
    BYTE* record = Reserve(stream, length, kGrRecordGlyphString);
    if (!record) {
        return nullptr;
    }
    record[2] = flags;
    PutLe32(record + 4, static_cast<std::uint32_t>(length));
    PutCell(record, background, start.x, start.y);
    PutLe16(record + 32, static_cast<std::uint32_t>(count));
    BYTE* at = record + kGrGlyphStringBytes;
    for (std::size_t i = 0; i < count; ++i, at += kGrGlyphStepBytes) {
        PutLe16(at, static_cast<std::uint16_t>(steps[i].dx));
        PutLe16(at + 2, static_cast<std::uint16_t>(steps[i].dy));
        PutLe16(at + 4, steps[i].code);
    }
    return record;
}

// Positions 100, 160 and 210 on one line give advances 60, 50 and 0. The caller provides room for
// count values; after false some of them may already be written and must not be used.
bool GrStringAdvances(const POINTL* positions, std::size_t count, bool vertical, std::int16_t* advances) {
    if (!positions || !advances || count == 0) {
        return false;
    }
    // Comparing i + 1 with count leaves out the last glyph, which has no successor. A single glyph
    // skips the loop and succeeds with the advance 0.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const POINTL& here = positions[i];
        const POINTL& next = positions[i + 1];
        if (vertical ? here.x != next.x : here.y != next.y) {
            return false;
        }
        // The difference is taken in 64 bits because two 32-bit coordinates far apart could
        // overflow before the range test sees the result.
        const std::int64_t advance = vertical ? std::int64_t{next.y} - here.y : std::int64_t{next.x} - here.x;
        if (advance < INT16_MIN || advance > INT16_MAX) {
            return false;
        }
        advances[i] = static_cast<std::int16_t>(advance);
    }
    advances[count - 1] = 0;
    return true;
}

} // namespace gryn::render
