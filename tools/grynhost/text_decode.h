// The text records of a display list as the host reads them: their listing, the check of their
// layout, their glyph bitmaps unpacked, and a model of the device's glyph cache on one page.
//
// Records: 0x50 font and 0x56 downloaded font (the face name in the printer code page), 0x51
// character (with an outline when flag 1 is set), 0x52 character string, 0x53 glyph (the cache
// on), 0x54 glyph download, 0x55 string of downloaded glyphs, 0x57 glyph (the cache off).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace host {

// Whether the opcode is one of the text records 0x50 to 0x57.
bool IsTextRecord(std::uint8_t opcode);
// The length of a font record (0x50, 0x56) from its first 16 bytes.
std::size_t FontRecordLength(const std::uint8_t* head);

// The face name of a font record (0x50, 0x56) in UTF-8: decoded from the printer code page
// (Shift-JIS); its bytes as they are when they do not decode.
std::string FontRecordName(const std::uint8_t* record, std::size_t size);

// Prints the fields of a text record behind its opcode and name (a record of size bytes whose
// layout TextRecordProblem may not have checked: fields past the record are not read).
void PrintTextRecord(const std::uint8_t* record, std::size_t size, std::ostream& out);

// What is wrong with the layout of a text record of size bytes (its length field already equal to
// size): the length for its variable part, data offsets inside the record, reserved fields, the
// data form and glyph data that does not unpack into its bitmap. Empty when it is good; *end is
// then where its meaningful bytes end (zero padding follows up to size).
std::string TextRecordProblem(const std::uint8_t* record, std::size_t size, std::size_t* end);

// A glyph bitmap: rows of (width + 7) / 8 bytes, the first pixel in the top bit.
struct GlyphBitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rows;
    bool At(std::int32_t x, std::int32_t y) const {
        const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
        return (rows[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8] >>
                (7 - x % 8)) &
               1;
    }
};

// The bitmap of glyph data of the form (0 raw rows, 2 packed); false with the reason when the
// data is not that bitmap's (raw rows of another length, packed data that does not unpack into
// it, a bitmap too large to be a glyph).
bool ReadGlyphBitmap(const std::uint8_t* data, std::size_t length, std::uint8_t form, std::int32_t width,
                     std::int32_t height, GlyphBitmap* bitmap, std::string* error);

// The device's glyph cache on one page, as the records build it. A glyph travels once a page
// under its font (the last downloaded-font record 0x56 before it), its kind of code (flag 0x04
// glyph index or 0x08 character code) and its code: a glyph download (0x54) or a glyph record
// with data (0x53) defines it, and glyph records without data (0x53) and strings of downloaded
// glyphs (0x55) draw glyphs defined earlier on the page. A glyph may be defined again (after the
// driver resets its own cache within a page, or by a second font object of the same record): the
// last definition counts. Glyphs of no bitmap (empty cells: spaces, zero-width and control
// characters, non-characters) cannot be downloaded, a download carries data: a glyph record of
// size 0 defines its code as empty, and a string may name a glyph the page never defines, which
// draws nothing. A string that names a glyph the page defines only later drew it before its
// download: that definition is refused.
class GlyphCacheModel {
  public:
    // Takes the next record of the page (of a layout TextRecordProblem passed); empty when the
    // record may stand there, else what it breaks (also when the page's glyphs pass 256 MB of
    // rows). Records other than text records are ignored.
    std::string Take(const std::uint8_t* record, std::size_t size);
    // The glyph of the code under the current font and the flags' kind of code; null when the page
    // has not defined it.
    const GlyphBitmap* Find(std::uint8_t flags, std::uint16_t code) const;

  private:
    using Key = std::tuple<std::size_t, int, std::uint16_t>; // font number, kind of code, code
    std::map<Key, GlyphBitmap> glyphs_;
    std::set<Key> undefinedInStrings_;         // glyphs strings named before any definition
    std::size_t bytes_ = 0;                    // of the glyphs' rows
    std::map<std::string, std::size_t> fonts_; // the page's 0x56 records and their numbers
    std::size_t font_ = 0;                     // the number of the last 0x56 record
    bool haveFont_ = false;
    bool haveCharacterFont_ = false; // a 0x50 record came before on the page
};

} // namespace host
