// The text records byte by byte: font and downloaded-font records with their name lengths and
// flags, character, outline and string records, the glyph records; refused arguments and failed
// reservations leave nothing in the stream; the advances of a string record.
#include "gr64/text/glyph_pack.h"
#include "text_record_bytes.h"
#include "gr64/text/text_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace gryn::render;

namespace gryn::test {
namespace {

// The tests here call one record writer on the fixture's stream, then compare what Take returns
// with expected bytes. Multi-byte fields appear in the expected strings low byte first, so weight
// 700 (0x02BC) reads "BC 02". Font supplies one fully filled font, which lets a misplaced field
// show up as a wrong byte.
class TextRecordsTest : public RenderRecordsTest {
  protected:
    // Gives nearly every field a distinct nonzero value. The braces zero the whole struct first,
    // and strncpy copies at most one byte less than the buffer, so both names always end in a zero
    // byte.
    static TextFont Font(const char* face, std::uint8_t mode, std::uint8_t marker) {
        TextFont font{};
        font.italic = 1;
        // The two bold fields together account for 0x22 of the flags: the 0x2B expected in
        // FontRecords is 0x08 for the text mode, 0x22 for bold and 0x01 for italic.
        font.bold = font.boldSecond = 1;
        font.textMode = mode;
        font.charSet = 0x80;
        font.pitchAndFamily = 0x31;
        font.weight = 700;
        font.escapement = 90;
        font.width = 20;
        font.height = 40;
        std::strncpy(font.faceName, face, sizeof font.faceName - 1);
        std::strncpy(font.familyName, "Family", sizeof font.familyName - 1);
        font.defaultChar = 0x20;
        font.glyphIndexMarker = marker;
        return font;
    }
    OutputStream* Stream() { return &pdev->stream; }
};

// Both records carry the same values in a different layout. Record 0x50 has its name at 24, record
// 0x56 at 32, and both keep their length at 14. "Arial" ends at 29 in the first; two zero bytes
// make 31, rounded up to 32 (0x20). The second is 8 longer, 40 (0x28).
TEST_F(TextRecordsTest, FontRecords) {
    ASSERT_NE(GrWriteFontRecord(Stream(), Font("Arial", kGrTextModeCharacters, kGrMarkerCodes)), nullptr);
    EXPECT_EQ(Hex(Take()), "50 00 80 31 2B 00 BC 02 5A 00 14 00 28 00 20 00 00 00 00 00 00 00 20 00 "
                           "41 72 69 61 6C 00 00 00");
    ASSERT_NE(
        GrWriteDownloadFontRecord(Stream(), Font("Arial", kGrTextModeDownloaded, kGrMarkerGlyphIndices)),
        nullptr);
    EXPECT_EQ(Hex(Take()), "56 80 31 00 33 20 BC 02 5A 00 14 00 28 00 28 00 00 00 00 00 00 00 20 00 "
                           "00 00 00 00 00 00 00 00 41 72 69 61 6C 00 00 00");
}

TEST_F(TextRecordsTest, FontRecordLengthFollowsTheNameInWholeUnits) {
    struct Case {
        std::string face;
        // Computed as 24 bytes of fields, the name and two zero bytes, rounded up to a multiple of
        // 4. "Ab" gives exactly 28, "Abc" gives 29 and so 32, "Abcdefg" gives 33 and so 36.
        std::size_t length; // of record 0x50; 0x56 is 8 longer
    };
    const Case cases[] = {{"", 28},     {"A", 28},     {"Ab", 28},     {"Abc", 32},
                          {"Abcd", 32}, {"Abcde", 32}, {"Abcdefg", 36}};
    for (const Case& c : cases) {
        const TextFont font = Font(c.face.c_str(), kGrTextModeCharacters, kGrMarkerCodes);
        ASSERT_NE(GrWriteFontRecord(Stream(), font), nullptr);
        ASSERT_NE(GrWriteDownloadFontRecord(Stream(), font), nullptr);
        // Both records come from a single Take, so splitting them also checks that the length
        // stored in the first leads exactly to the start of the second.
        const std::vector<Bytes> records = TextRecords(Take());
        // Must be an ASSERT: the lines below index both records and would read outside the vector
        // if one were absent.
        ASSERT_EQ(records.size(), 2u) << c.face;
        EXPECT_EQ(records[0].size(), c.length) << c.face;
        EXPECT_EQ(records[1].size(), c.length + 8) << c.face;
        // The name, then at least two zero bytes.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&records[0][24])), c.face);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&records[1][32])), c.face);
    }
    // A name buffer without a zero unit is taken no further than the buffer.
    TextFont full = Font("", kGrTextModeCharacters, kGrMarkerCodes);
    // Fills the last byte too, which Font leaves zero, so no terminator remains anywhere in the
    // buffer.
    std::memset(full.faceName, 'x', sizeof full.faceName);
    ASSERT_NE(GrWriteFontRecord(Stream(), full), nullptr);
    const std::vector<Bytes> records = TextRecords(Take());
    ASSERT_EQ(records.size(), 1u);
    // A name of 260 bytes gives 24 + 260 + 2 = 286, rounded up to 288. The four bytes from 284 on
    // are then the terminator and the padding.
    ASSERT_EQ(records[0].size(), 288u);
    EXPECT_EQ(Hex(&records[0][284], 4), "00 00 00 00");
    // Bytes left behind a name's terminator in its buffer never reach the record.
    for (const char* name : {"Abc", "Abcd"}) {
        TextFont stale = Font("", kGrTextModeCharacters, kGrMarkerCodes);
        std::memset(stale.faceName, 'x', sizeof stale.faceName);
        // Copies the terminator as well, leaving 'x' right behind it. The two names differ in
        // parity: after "Abc" the zero completes a byte pair, after "Abcd" it starts one whose
        // second byte is 'x'. Both must come out as zeros up to the record's end.
        std::memcpy(stale.faceName, name, std::strlen(name) + 1);
        ASSERT_NE(GrWriteFontRecord(Stream(), stale), nullptr);
        const std::vector<Bytes> staleRecords = TextRecords(Take());
        ASSERT_EQ(staleRecords.size(), 1u);
        EXPECT_EQ(Hex(&staleRecords[0][24], 8),
                  std::strlen(name) == 3 ? "41 62 63 00 00 00 00 00" : "41 62 63 64 00 00 00 00");
    }
}

// Each row changes little from the first, so a flag can be read off as a difference: marker 3 adds
// 0x10, italic 0x01, both bolds 0x22 (0x08 becomes 0x2A), vertical 0x80. Mode 3 yields 0x10 even
// with marker 2.
TEST_F(TextRecordsTest, FontRecordFlags) {
    struct Case {
        std::uint8_t mode, marker, italic, bold, vertical;
        std::uint16_t flags;
    };
    const Case cases[] = {
        {2, 2, 0, 0, 0, 0x0008}, {2, 3, 0, 0, 0, 0x0018}, {4, 2, 0, 0, 0, 0x2200}, {5, 2, 0, 0, 0, 0x2000},
        {5, 3, 0, 0, 0, 0x2010}, {2, 2, 1, 0, 0, 0x0009}, {2, 2, 0, 1, 0, 0x002A}, {2, 2, 0, 0, 1, 0x0088},
        {1, 2, 0, 0, 0, 0x2004}, {3, 2, 0, 0, 0, 0x2010},
    };
    for (const Case& c : cases) {
        TextFont font{};
        font.textMode = c.mode;
        font.glyphIndexMarker = c.marker;
        font.italic = c.italic;
        font.bold = font.boldSecond = c.bold;
        font.vertical = c.vertical;
        EXPECT_EQ(GrFontRecordFlags(font), c.flags) << int(c.mode) << " " << int(c.marker);
    }
}

// An outline record is a character record with opcode 0x51 too, but with byte 2 set to 1 and the
// points appended at 36. Six bytes of points make 42, padded with two zeros to 44 (0x2C).
TEST_F(TextRecordsTest, CharacterAndOutlineRecords) {
    const RECTL box{1, 2, 30, 40};
    ASSERT_NE(GrWriteCharRecord(Stream(), box, -5, 7, 0x3042), nullptr);
    EXPECT_EQ(Hex(Take()), "51 00 00 00 24 00 00 00 01 00 00 00 02 00 00 00 1E 00 00 00 28 00 00 00 "
                           "FB FF FF FF 07 00 00 00 42 30 00 00");
    const BYTE points[] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16};
    ASSERT_NE(GrWriteOutlineRecord(Stream(), box, -5, 7, 0x3042, points, sizeof points), nullptr);
    EXPECT_EQ(Hex(Take()), "51 00 01 00 2C 00 00 00 01 00 00 00 02 00 00 00 1E 00 00 00 28 00 00 00 "
                           "FB FF FF FF 07 00 00 00 42 30 00 00 11 12 13 14 15 16 00 00");
}

// The advances start at 36 and the codes follow them directly, without padding between: three of
// each give 36 + 6 + 6 = 48 (0x30). With one advance and two codes the sum is 42, and zeros fill
// it up to 44.
TEST_F(TextRecordsTest, StringRecords) {
    const RECTL box{0, 0, 100, 20};
    const std::uint16_t codes[] = {0x41, 0x42, 0x43};
    const std::int16_t perCharacter[] = {12, -3, 0};
    ASSERT_NE(GrWriteStringRecord(Stream(), box, 10, 15, perCharacter, 3, codes, 3), nullptr);
    EXPECT_EQ(Hex(Take()), "52 00 80 00 30 00 00 00 00 00 00 00 00 00 00 00 64 00 00 00 14 00 00 00 "
                           "0A 00 00 00 0F 00 00 00 03 00 00 00 0C 00 FD FF 00 00 41 00 42 00 43 00");
    // Fixed pitch: one advance; the per-character flag only when that is one per character.
    const std::int16_t pitch[] = {20};
    ASSERT_NE(GrWriteStringRecord(Stream(), box, 10, 15, pitch, 1, codes, 2), nullptr);
    EXPECT_EQ(Hex(Take()), "52 00 00 00 2C 00 00 00 00 00 00 00 00 00 00 00 64 00 00 00 14 00 00 00 "
                           "0A 00 00 00 0F 00 00 00 02 00 00 00 14 00 41 00 42 00 00 00");
    ASSERT_NE(GrWriteStringRecord(Stream(), box, 10, 15, pitch, 1, codes, 1), nullptr);
    const std::vector<Bytes> one = TextRecords(Take());
    ASSERT_EQ(one.size(), 1u);
    // One advance for one character counts as per-character, although the same pitch array left
    // the flag clear for two characters.
    EXPECT_EQ(one[0][2], kGrStringFlagPerCharacter);
    EXPECT_EQ(one[0].size(), 40u);
}

// The glyph's box is derived from its position and size: 10,20 with 9 by 2 gives the corners 10,20
// and 19,22. Data begins at 64 (0x40), the offset stored at 32, and five bytes make 69, padded to
// 72 (0x48).
TEST_F(TextRecordsTest, GlyphRecords) {
    const BYTE data[] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    const GrGlyphData packed{data, sizeof data, kGrGlyphDataPacked};
    ASSERT_NE(GrWriteGlyphRecord(Stream(), kGrRecordGlyph, kGrGlyphFlagCodes, POINTL{3, -4}, POINTL{10, 20},
                                 9, 2, 0x61, packed),
              nullptr);
    EXPECT_EQ(Hex(Take()), "53 00 08 00 48 00 00 00 0A 00 00 00 14 00 00 00 13 00 00 00 16 00 00 00 "
                           "03 00 00 00 FC FF FF FF 40 00 00 00 0A 00 00 00 14 00 00 00 09 00 00 00 "
                           "02 00 00 00 05 00 00 00 00 00 00 00 61 00 02 00 AA BB CC DD EE 00 00 00");
    // Without data: no data offset, length or form.
    ASSERT_NE(GrWriteGlyphRecord(Stream(), kGrRecordGlyphUncached, kGrGlyphFlagIndices, POINTL{3, -4},
                                 POINTL{10, 20}, 9, 2, 0x61, GrGlyphData{nullptr, 0, kGrGlyphDataPacked}),
              nullptr);
    EXPECT_EQ(Hex(Take()), "57 00 04 00 40 00 00 00 0A 00 00 00 14 00 00 00 13 00 00 00 16 00 00 00 "
                           "03 00 00 00 FC FF FF FF 00 00 00 00 0A 00 00 00 14 00 00 00 09 00 00 00 "
                           "02 00 00 00 00 00 00 00 00 00 00 00 61 00 00 00");
    // The download form has no box or position, so its data already starts at 28: 28 + 5 = 33,
    // padded to 36 (0x24).
    ASSERT_NE(GrWriteGlyphDownload(Stream(), kGrGlyphFlagIndices, 9, 2, 0x61, packed), nullptr);
    EXPECT_EQ(Hex(Take()), "54 00 04 00 24 00 00 00 05 00 00 00 09 00 00 00 02 00 00 00 00 00 00 00 "
                           "61 00 02 00 AA BB CC DD EE 00 00 00");
    // Each step takes 6 bytes, two 16-bit advances and then the code, packed from 36 on: 36 + 18 =
    // 54, padded to 56 (0x38).
    const GrGlyphStep steps[] = {{0, 0, 0x41}, {12, -1, 0x42}, {7, 0, 0x43}};
    ASSERT_NE(GrWriteGlyphString(Stream(), kGrGlyphFlagCodes, RECTL{0, 0, 200, 50}, POINTL{10, 40}, steps, 3),
              nullptr);
    EXPECT_EQ(Hex(Take()), "55 00 08 00 38 00 00 00 00 00 00 00 00 00 00 00 C8 00 00 00 32 00 00 00 "
                           "0A 00 00 00 28 00 00 00 03 00 00 00 00 00 00 00 41 00 0C 00 FF FF 42 00 "
                           "07 00 00 00 43 00 00 00");
}

// Every writer with arguments it refuses, and with a reservation that fails: null, and nothing
// left in the stream.
TEST_F(TextRecordsTest, RefusedAndFailedWritesLeaveNothing) {
    const RECTL box{0, 0, 10, 10};
    const BYTE data[] = {1, 2, 3};
    const GrGlyphData some{data, sizeof data, kGrGlyphDataRaw};
    const std::uint16_t codes[] = {1, 2, 3};
    const std::int16_t advances[] = {1, 2, 0};
    const GrGlyphStep steps[] = {{0, 0, 1}};
    const TextFont font = Font("Arial", kGrTextModeCharacters, kGrMarkerCodes);
    struct Case {
        const char* name;
        std::function<BYTE*()> refused; // null when the writer refuses nothing
        std::function<BYTE*()> valid;
    };
    const Case cases[] = {
        {"font", nullptr, [&] { return GrWriteFontRecord(Stream(), font); }},
        {"download font", nullptr, [&] { return GrWriteDownloadFontRecord(Stream(), font); }},
        {"character", nullptr, [&] { return GrWriteCharRecord(Stream(), box, 0, 0, 1); }},
        {"outline", [&] { return GrWriteOutlineRecord(Stream(), box, 0, 0, 1, data, 0); },
         [&] { return GrWriteOutlineRecord(Stream(), box, 0, 0, 1, data, sizeof data); }},
        {"string", [&] { return GrWriteStringRecord(Stream(), box, 0, 0, advances, 2, codes, 3); },
         [&] { return GrWriteStringRecord(Stream(), box, 0, 0, advances, 3, codes, 3); }},
        {"glyph", [&] { return GrWriteGlyphRecord(Stream(), 0x52, 0, {}, {}, 1, 1, 1, some); },
         [&] { return GrWriteGlyphRecord(Stream(), kGrRecordGlyph, 0, {}, {}, 1, 1, 1, some); }},
        {"download",
         [&] {
             return GrWriteGlyphDownload(Stream(), 0, 1, 1, 1, GrGlyphData{data, 0, 0});
         },
         [&] { return GrWriteGlyphDownload(Stream(), 0, 1, 1, 1, some); }},
        {"glyph string", [&] { return GrWriteGlyphString(Stream(), 0, box, {}, steps, 0); },
         [&] { return GrWriteGlyphString(Stream(), 0, box, {}, steps, 1); }},
    };
    for (const Case& c : cases) {
        if (c.refused) {
            EXPECT_EQ(c.refused(), nullptr) << c.name;
            EXPECT_TRUE(Take().empty()) << c.name;
        }
        // Armed only after the refused call, directly before the valid one, so that it is the
        // valid write that meets the failure. It covers a single reservation: the same call has to
        // succeed further down.
        FailNextReservation();
        EXPECT_EQ(c.valid(), nullptr) << c.name;
        EXPECT_TRUE(Take().empty()) << c.name;
        ASSERT_NE(c.valid(), nullptr) << c.name;
        EXPECT_EQ(TextRecords(Take()).size(), 1u) << c.name;
    }
    // The table refuses a download with a pointer but no length; this is the reverse, a length
    // without a pointer.
    EXPECT_EQ(GrWriteGlyphDownload(Stream(), 0, 1, 1, 1, GrGlyphData{nullptr, 3, 0}), nullptr);
    EXPECT_EQ(GrWriteStringRecord(Stream(), box, 0, 0, advances, 1, codes, 0), nullptr);
    EXPECT_TRUE(Take().empty());
}

// An advance is the distance to the next position along the line, and the last character gets 0: x
// values 10, 22, 19 give 12, -3, 0. A position off the line, or a distance outside -32768 to
// 32767, makes the call return false. In the last row the distance is 4294967295, which 32-bit
// arithmetic would wrap to -1 and wrongly accept.
TEST(StringAdvancesTest, AdvancesAlongTheStringFitSixteenBits) {
    struct Case {
        const char* name;
        std::vector<POINTL> positions;
        bool vertical;
        bool fits;
        std::vector<std::int16_t> advances;
    };
    const Case cases[] = {
        {"horizontal", {{10, 5}, {22, 5}, {19, 5}}, false, true, {12, -3, 0}},
        {"one character", {{10, 5}}, false, true, {0}},
        {"off the line", {{10, 5}, {22, 6}}, false, false, {}},
        {"vertical", {{10, 5}, {10, 45}, {10, 40}}, true, true, {40, -5, 0}},
        {"vertical off the column", {{10, 5}, {11, 45}}, true, false, {}},
        {"largest forward advance", {{0, 0}, {32767, 0}}, false, true, {32767, 0}},
        {"32768 does not fit", {{0, 0}, {32768, 0}}, false, false, {}},
        {"largest backward advance", {{32768, 0}, {0, 0}}, false, true, {-32768, 0}},
        {"-32769 does not fit", {{32769, 0}, {0, 0}}, false, false, {}},
        {"65536 does not fit either", {{0, 0}, {0, 65536}}, true, false, {}},
        {"no wrap in the difference", {{INT32_MIN, 0}, {INT32_MAX, 0}}, false, false, {}},
    };
    for (const Case& c : cases) {
        // Starts from 99, a value no row expects, so an entry that was never written is noticed,
        // above all the final 0.
        std::vector<std::int16_t> advances(c.positions.size(), 99);
        EXPECT_EQ(GrStringAdvances(c.positions.data(), c.positions.size(), c.vertical, advances.data()),
                  c.fits)
            << c.name;
        // After a refusal the contents of the array are left unchecked; only the return value
        // counts.
        if (c.fits) {
            EXPECT_EQ(advances, c.advances) << c.name;
        }
    }
    std::int16_t advance = 0;
    EXPECT_FALSE(GrStringAdvances(nullptr, 1, false, &advance));
}

} // namespace
} // namespace gryn::test
