// The text records of the display list: the font records of device characters and downloaded
// glyphs, character and outline records, character strings, and the glyph records (a glyph with
// its bitmap, a glyph download, a string of downloaded glyphs).
#pragma once

#include "gdi/gdi.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

namespace gryn::render {

struct OutputStream;

// Record opcodes.
inline constexpr BYTE kGrRecordFont = 0x50;
inline constexpr BYTE kGrRecordChar = 0x51;
inline constexpr BYTE kGrRecordString = 0x52;
inline constexpr BYTE kGrRecordGlyph = 0x53;
inline constexpr BYTE kGrRecordGlyphDownload = 0x54;
inline constexpr BYTE kGrRecordGlyphString = 0x55;
inline constexpr BYTE kGrRecordDownloadFont = 0x56;
inline constexpr BYTE kGrRecordGlyphUncached = 0x57;

// Record sizes without their variable parts.
inline constexpr std::size_t kGrFontRecordBytes = 24;
inline constexpr std::size_t kGrDownloadFontRecordBytes = 32;
inline constexpr std::size_t kGrCharRecordBytes = 36;
inline constexpr std::size_t kGrStringRecordBytes = 36;
inline constexpr std::size_t kGrGlyphRecordBytes = 64;
inline constexpr std::size_t kGrGlyphDownloadBytes = 28;
inline constexpr std::size_t kGrGlyphStringBytes = 36;
inline constexpr std::size_t kGrGlyphStepBytes = 6;

// Flags of the character record, the string record and the glyph records.
inline constexpr BYTE kGrCharFlagOutline = 0x01;
inline constexpr BYTE kGrStringFlagPerCharacter = 0x80;
inline constexpr BYTE kGrGlyphFlagIndices = 0x04; // the string holds glyph indices
inline constexpr BYTE kGrGlyphFlagCodes = 0x08;   // the string holds character codes
inline constexpr BYTE kGrGlyphFlagCached = 0x40;  // a glyph of the call was already on the device

// Text modes and glyph-index markers of a font.
inline constexpr std::uint8_t kGrTextModeCharacters = 2;
inline constexpr std::uint8_t kGrTextModeOutlines = 4;
inline constexpr std::uint8_t kGrTextModeDownloaded = 5;
inline constexpr std::uint8_t kGrMarkerCodes = 2;
inline constexpr std::uint8_t kGrMarkerGlyphIndices = 3;

// The bytes of a font name buffer (printer code page, zero-terminated).
inline constexpr std::size_t kGrFontNameBytes = 260;

// A font as the text calls select it, built on the stack for each call.
struct TextFont {
    std::uint8_t italic;   // the font object simulates italic
    std::uint8_t bold;     // the font object simulates bold
    std::uint8_t textMode; // kGrTextMode*
    std::uint8_t vertical; // the string is vertical
    std::uint8_t reserved; // 0
    std::uint8_t charSet;  // of the font's metrics
    std::uint8_t pitchAndFamily;
    std::uint8_t boldSecond; // the same value as bold
    std::uint16_t weight;
    std::uint16_t escapement; // degrees, 0 to 359
    std::uint16_t height;     // em height in device pixels
    std::uint16_t width;      // em width in device pixels
    char familyName[kGrFontNameBytes];
    char faceName[kGrFontNameBytes];
    std::uint16_t reservedWord; // 0
    std::uint16_t defaultChar;
    std::uint8_t glyphIndexMarker; // kGrMarker*
};

// A glyph's data as the glyph records carry it.
struct GrGlyphData {
    const BYTE* bytes;    // null when length is 0
    std::uint32_t length; // unpadded
    BYTE form;            // kGrGlyphDataRaw or kGrGlyphDataPacked
};

// The entry of one glyph in a string of downloaded glyphs.
struct GrGlyphStep {
    std::int16_t dx, dy; // its bitmap origin minus the previous glyph's
    std::uint16_t code;
};

// The flags word of the font records for the font.
std::uint16_t GrFontRecordFlags(const TextFont& font);

// Each writer below reserves its whole record in the stream (4-byte aligned, padding 0), fills it
// and returns it; null when the record cannot be reserved or its arguments are unusable (as each
// says). The record belongs to the stream.

// The font record (0x50) of device characters with the font's face name.
BYTE* GrWriteFontRecord(OutputStream* stream, const TextFont& font);
// The downloaded-font record (0x56) of downloaded glyphs with the font's face name.
BYTE* GrWriteDownloadFontRecord(OutputStream* stream, const TextFont& font);
// A character record (0x51): the character cell's box, the reference point and the code.
BYTE* GrWriteCharRecord(OutputStream* stream, const RECTL& box, LONG x, LONG y, std::uint16_t code);
// An outline record (0x51 with the outline flag): box, point and code as above, then the outline's
// point buffer (pointBytes bytes, as GrWritePathPoints writes it). Null also for no points.
BYTE* GrWriteOutlineRecord(OutputStream* stream, const RECTL& box, LONG x, LONG y, std::uint16_t code,
                           const BYTE* points, std::size_t pointBytes);
// A character string record (0x52): the background box, the first character's point, the
// advances (one for fixed pitch, or one per character: the record is then flagged so) and the
// codes. Null also for no characters, more than 65535, or an advance count of neither 1 nor count.
BYTE* GrWriteStringRecord(OutputStream* stream, const RECTL& box, LONG x, LONG y,
                          const std::int16_t* advances, std::size_t advanceCount, const std::uint16_t* codes,
                          std::size_t count);
// A glyph record: opcode 0x53 (cache on) or 0x57 (cache off); the reference point x, y; the
// bitmap's origin on the page and its size (the record's box spans them); the code; the data (none
// when its length is 0: the data offset is then 0). Null also for another opcode.
BYTE* GrWriteGlyphRecord(OutputStream* stream, BYTE opcode, BYTE flags, const POINTL& reference,
                         const POINTL& origin, std::int32_t width, std::int32_t height, std::uint16_t code,
                         const GrGlyphData& data);
// A glyph download record (0x54) of a bitmap's size, code and data. Writes nothing and gives null
// when the data is missing or empty.
BYTE* GrWriteGlyphDownload(OutputStream* stream, BYTE flags, std::int32_t width, std::int32_t height,
                           std::uint16_t code, const GrGlyphData& data);
// A string of downloaded glyphs (0x55): the background box, the first glyph's bitmap origin and
// one entry per glyph. Null also for no glyphs or more than 65535.
BYTE* GrWriteGlyphString(OutputStream* stream, BYTE flags, const RECTL& background, const POINTL& start,
                         const GrGlyphStep* steps, std::size_t count);

// The advances of a string record from the glyphs' positions: along x (the y values must be
// equal) or, for a vertical string, along y (the x values must be equal); the last advance 0.
// false when the positions do not line up or an advance does not fit a signed 16-bit value (the
// string then goes as one character record per glyph).
bool GrStringAdvances(const POINTL* positions, std::size_t count, bool vertical, std::int16_t* advances);

} // namespace gryn::render
