// Text output with the engine's real fonts: the font record once per page, device characters as
// string or character records, outlines for the fonts the device cannot have, private-character
// fonts, downloaded glyphs through the glyph cache, the opaque and extra rectangles, the calls
// that write nothing or go to the engine, write failures, the settings that choose the path and
// the font queries of the loaded library.
#include "entry_points.h"
#include "glyph_cache.h"
#include "page_drawing.h"
#include "render_pdev.h"
#include "text_math.h"
#include "text_output.h"
#include "text_record_bytes.h"

#include "gdi/host.h"
#include "loaded_driver.h"
#include "machine_fixture.h"
#include "names/field_dictionary.h"
#include "names/field_names_unlisted.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

using gdi::FontDesc;
using gdi::StringDesc;

constexpr char16_t kLatin[] = u"DejaVu Sans";
constexpr char16_t kMono[] = u"DejaVu Sans Mono";
constexpr char16_t kJapanese[] = u"VL Gothic";
// R2_COPYPEN over a transparent background.
constexpr MIX kCopyTransparent = 0x0B0D;

// The state, rectangle and text records in bytes, each as its own bytes.
std::vector<Bytes> AllRecords(const Bytes& bytes) {
    std::vector<Bytes> records;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = TextRecordLength(bytes, at);
        if (length == 0) {
            length = RecordLength(bytes, at);
        }
        if (length == 0 || length > bytes.size() - at) {
            ADD_FAILURE() << "record " << Hex(&bytes[at], 1) << " of length " << length << " at " << at;
            break;
        }
        records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return records;
}

// The opcodes of the records, as hexadecimal pairs.
std::string Shape(const Bytes& bytes) {
    std::string shape;
    for (const Bytes& record : AllRecords(bytes)) {
        shape += (shape.empty() ? "" : " ") + Hex(record.data(), 1);
    }
    return shape;
}

// The opcodes of the text records alone.
std::string TextShape(const Bytes& bytes) {
    std::string shape;
    for (const Bytes& record : AllRecords(bytes)) {
        if (record[0] >= kGrRecordFont && record[0] <= kGrRecordGlyphUncached) {
            shape += (shape.empty() ? "" : " ") + Hex(record.data(), 1);
        }
    }
    return shape;
}

// The records of one opcode.
std::vector<Bytes> Of(const Bytes& bytes, BYTE opcode) {
    std::vector<Bytes> found;
    for (Bytes& record : AllRecords(bytes)) {
        if (record[0] == opcode) {
            found.push_back(std::move(record));
        }
    }
    return found;
}

// The name of a font record (0x50 at 24, 0x56 at 32) up to its first zero byte.
std::string FontName(const Bytes& record) {
    const std::size_t at = record[0] == kGrRecordFont ? 24 : 32;
    return std::string(reinterpret_cast<const char*>(&record[at]),
                       strnlen(reinterpret_cast<const char*>(&record[at]), record.size() - at));
}

FontDesc Face(const char16_t* face, LONG em, LONG escapement = 0) {
    FontDesc desc;
    desc.face = face;
    desc.emPixels = em;
    desc.escapement = escapement;
    return desc;
}

StringDesc Text(std::u16string text, POINTL origin = {100, 200}) {
    StringDesc desc;
    desc.text = std::move(text);
    desc.origin = origin;
    return desc;
}

// A device state on an open page with a bitmap surface the engine can draw on, fonts of the
// machine and the strings of a test.
class TextOutputTest : public RenderRecordsTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        RenderRecordsTest::SetUp();
        bitmap =
            reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{64, 64}, 64 * 3, BMF_24BPP, BMF_TOPDOWN, nullptr));
        ASSERT_NE(bitmap, nullptr);
        surface = EngLockSurface(bitmap);
        ASSERT_NE(surface, nullptr);
        surface->dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
        black = gdi::CreateSolidBrush(0x000000);
        ASSERT_NE(black, nullptr);
    }
    void TearDown() override {
        gdi::ResetControls();
        for (STROBJ* string : strings) {
            EXPECT_TRUE(gdi::DeleteString(string));
        }
        for (FONTOBJ* font : fonts) {
            EXPECT_TRUE(gdi::DeleteFont(font));
        }
        for (BRUSHOBJ* brush : brushes) {
            gdi::DeleteBrush(brush);
        }
        gdi::DeleteBrush(black);
        EngUnlockSurface(surface);
        EngDeleteSurface(bitmap);
        GrGlyphCacheReset(pdev.get());
        RenderRecordsTest::TearDown();
    }

    FONTOBJ* Font(const FontDesc& desc) {
        fonts.push_back(gdi::CreateFont(desc));
        EXPECT_NE(fonts.back(), nullptr);
        return fonts.back();
    }
    STROBJ* String(FONTOBJ* font, const StringDesc& desc) {
        STROBJ* string = gdi::CreateString(font, desc);
        EXPECT_NE(string, nullptr);
        if (string) {
            strings.push_back(string);
        }
        return string;
    }
    BRUSHOBJ* Brush(BRUSHOBJ* brush) {
        EXPECT_NE(brush, nullptr);
        brushes.push_back(brush);
        return brush;
    }
    BOOL Draw(STROBJ* string, FONTOBJ* font, RECTL* opaque = nullptr, BRUSHOBJ* opaqueBrush = nullptr,
              RECTL* extra = nullptr) {
        return DrvTextOut(surface, string, font, nullptr, extra, opaque, black, opaqueBrush, nullptr,
                          kCopyTransparent);
    }
    // Draws the text in the font and takes the records written.
    Bytes Drawn(FONTOBJ* font, const StringDesc& desc) {
        STROBJ* string = String(font, desc);
        EXPECT_EQ(Draw(string, font), TRUE);
        return Take();
    }
    // The font's ascent in device pixels as the text output measures it.
    static std::int32_t Ascent(FONTOBJ* font) {
        const IFIMETRICS* ifi = FONTOBJ_pifi(font);
        XFORML m{};
        XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m);
        const auto scaled = [](FLOATL e, std::int32_t v) {
            return (static_cast<std::int32_t>(e * static_cast<float>(v * 10)) + 5) / 10;
        };
        return static_cast<std::int32_t>(
            GrHypot(scaled(m.eM21, ifi->fwdWinAscender), scaled(m.eM22, ifi->fwdWinAscender)));
    }

    TempMachine machine;
    HSURF bitmap = nullptr;
    SURFOBJ* surface = nullptr;
    BRUSHOBJ* black = nullptr;
    std::vector<FONTOBJ*> fonts;
    std::vector<STROBJ*> strings;
    std::vector<BRUSHOBJ*> brushes;
};

TEST_F(TextOutputTest, TheFontRecordIsWrittenOncePerPage) {
    FONTOBJ* font = Font(Face(kLatin, 100));
    const Bytes first = Drawn(font, Text(u"Hello"));
    EXPECT_EQ(Shape(first), "40 30 32 31 50 52");
    const Bytes record = Of(first, kGrRecordFont).at(0);
    // Character set 0, variable pitch, device characters, weight 400, no escapement, 100 x 100.
    EXPECT_EQ(Hex(&record[0], 16), "50 00 00 22 08 00 90 01 00 00 64 00 64 00 28 00");
    EXPECT_EQ(FontName(record), "DejaVu Sans");
    // The same font again: only the string.
    EXPECT_EQ(Shape(Drawn(font, Text(u"World"))), "52");
    // Another font, then the first again.
    FONTOBJ* other = Font(Face(kLatin, 50));
    EXPECT_EQ(Shape(Drawn(other, Text(u"x"))), "50 52");
    EXPECT_EQ(Shape(Drawn(font, Text(u"x"))), "50 52");
    // The next page writes it again.
    NewPage();
    EXPECT_EQ(Shape(Drawn(font, Text(u"Hello"))), "40 30 32 31 50 52");
}

TEST_F(TextOutputTest, LevelTextIsOneStringRecordAndTurnedTextOneRecordPerCharacter) {
    FONTOBJ* font = Font(Face(kLatin, 100));
    STROBJ* string = String(font, Text(u"Wave"));
    ASSERT_EQ(Draw(string, font), TRUE);
    const std::vector<Bytes> level = Of(Take(), kGrRecordString);
    ASSERT_EQ(level.size(), 1u);
    const Bytes& record = level[0];
    // One advance per character (the last 0), the first glyph's cell top-left, the characters.
    EXPECT_EQ(record[2], kGrStringFlagPerCharacter);
    EXPECT_EQ(Le32(record, 4), 36u + 16u);
    EXPECT_EQ(Signed32(record, 8), string->rclBkGround.left);
    EXPECT_EQ(Signed32(record, 20), string->rclBkGround.bottom);
    EXPECT_EQ(Signed32(record, 24), 100);
    EXPECT_EQ(Signed32(record, 28), 200 - Ascent(font));
    EXPECT_EQ(Le16(record, 32), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<std::int16_t>(Le16(record, 36 + 2 * i)),
                  string->pgp[i + 1].ptl.x - string->pgp[i].ptl.x);
    }
    EXPECT_EQ(Hex(&record[42], 10), "00 00 57 00 61 00 76 00 65 00");

    // A vertical string advances along y.
    STROBJ* vertical = [&] {
        StringDesc desc = Text(u"\u3042\u3044");
        desc.vertical = true;
        return String(Font(Face(kJapanese, 80)), desc);
    }();
    ASSERT_EQ(Draw(vertical, fonts.back()), TRUE);
    const Bytes down = Take();
    EXPECT_EQ(Of(down, kGrRecordFont).at(0)[4] & 0x80, 0x80); // the vertical flag
    const Bytes downString = Of(down, kGrRecordString).at(0);
    EXPECT_EQ(static_cast<std::int16_t>(Le16(downString, 36)),
              vertical->pgp[1].ptl.y - vertical->pgp[0].ptl.y);
    EXPECT_GT(static_cast<std::int16_t>(Le16(downString, 36)), 0);

    // Turned by 90 degrees: a character record per glyph, its cell left of the baseline.
    FONTOBJ* turned = Font(Face(kLatin, 100, 900));
    STROBJ* up = String(turned, Text(u"Wave"));
    ASSERT_EQ(Draw(up, turned), TRUE);
    const Bytes bytes = Take();
    EXPECT_EQ(Le16(Of(bytes, kGrRecordFont).at(0), 8), 90u);
    const std::vector<Bytes> cells = Of(bytes, kGrRecordChar);
    ASSERT_EQ(cells.size(), 4u);
    const std::int32_t ascent = Ascent(turned);
    // The cell is the em square (measured through the turned transform, within a pixel).
    const std::int32_t width = Signed32(cells[0], 16) - Signed32(cells[0], 8);
    const std::int32_t height = Signed32(cells[0], 20) - Signed32(cells[0], 12);
    EXPECT_NEAR(width, 100, 1);
    EXPECT_NEAR(height, 100, 1);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        const POINTL p = up->pgp[i].ptl;
        EXPECT_EQ(cells[i][2], 0);
        EXPECT_EQ(Le32(cells[i], 4), 36u);
        EXPECT_EQ(Signed32(cells[i], 8), p.x - ascent);
        EXPECT_EQ(Signed32(cells[i], 12), p.y);
        EXPECT_EQ(Signed32(cells[i], 16), p.x - ascent + width);
        EXPECT_EQ(Signed32(cells[i], 20), p.y + height);
        EXPECT_EQ(Signed32(cells[i], 24), p.x - ascent);
        EXPECT_EQ(Signed32(cells[i], 28), p.y);
        EXPECT_EQ(Le16(cells[i], 32), u"Wave"[i]);
    }
}

TEST_F(TextOutputTest, FixedPitchTextHasOneAdvance) {
    FONTOBJ* font = Font(Face(kMono, 60));
    struct Case {
        std::u16string text;
        bool reversed;
        BYTE flags;
        std::int16_t advance;
    };
    for (const Case& c : {Case{u"A", false, kGrStringFlagPerCharacter, 36}, Case{u"ABC", false, 0, 36},
                          Case{u"ABC", true, 0, -36}}) {
        SCOPED_TRACE(Hex(reinterpret_cast<const BYTE*>(c.text.data()), 2) + (c.reversed ? " reversed" : ""));
        StringDesc desc = Text(c.text);
        desc.fixedPitch = 36;
        desc.reversed = c.reversed;
        desc.batch = 2; // the positions only through the enumeration
        STROBJ* string = String(font, desc);
        ASSERT_EQ(Draw(string, font), TRUE);
        const Bytes record = Of(Take(), kGrRecordString).at(0);
        EXPECT_EQ(record[2], c.flags);
        EXPECT_EQ(Signed32(record, 24), string->rclBkGround.left);
        EXPECT_EQ(Signed32(record, 28), string->rclBkGround.top);
        EXPECT_EQ(Le16(record, 32), c.text.size());
        EXPECT_EQ(static_cast<std::int16_t>(Le16(record, 36)), c.advance);
        EXPECT_EQ(Le16(record, 38), c.text[0]);
        EXPECT_EQ(Le32(record, 4), 36u + ((2 + 2 * c.text.size() + 3) & ~3u));
    }
}

TEST_F(TextOutputTest, AdvancesBeyondSixteenBitsGoAsCharacterRecords) {
    FONTOBJ* font = Font(Face(kMono, 60));
    struct Case {
        LONG pitch;   // fixed pitch, or
        LONG secondX; // the second glyph's x
        const char* records;
    };
    ASSERT_EQ(TextShape(Drawn(font, Text(u"A"))), "50 52");
    for (const Case& c :
         {Case{32767, 0, "52"}, Case{32768, 0, "51 51"}, Case{0, 100 + 32767, "52"},
          Case{0, 100 + 32768, "51 51"}, Case{0, 100 - 32768, "52"}, Case{0, 100 - 32769, "51 51"}}) {
        SCOPED_TRACE(testing::Message() << c.pitch << " " << c.secondX);
        StringDesc desc = Text(u"AB");
        if (c.pitch != 0) {
            desc.fixedPitch = c.pitch;
        } else {
            desc.positions = {POINTL{100, 200}, POINTL{c.secondX, 200}};
        }
        STROBJ* string = String(font, desc);
        ASSERT_EQ(Draw(string, font), TRUE);
        EXPECT_EQ(TextShape(Take()), c.records);
    }
}

} // namespace
} // namespace gryn::test
