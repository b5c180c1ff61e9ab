// Text output with the engine's real fonts: the font record once per page, device characters as
// string or character records, outlines for the fonts the device cannot have, private-character
// fonts, downloaded glyphs through the glyph cache, the opaque and extra rectangles, the calls
// that write nothing or go to the engine, and write failures.
#include "gr64/entry_points.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"
#include "gr64/text/text_math.h"
#include "gr64/text/text_output.h"
#include "text_output_helpers.h"
#include "text_record_bytes.h"

#include "gdi/host.h"
#include "loaded_driver.h"
#include "machine_fixture.h"
#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace gryn::render;

namespace gryn::test {
namespace {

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
    // Makes the stream's next new block fail after `before` other allocations.
    void FailReservationAfter(DWORD before) {
        FailNextReservation();
        GrynFailGlobalAllocAt(before + 1);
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

// Font record flags of device characters and of outlines.
constexpr std::uint16_t kCharacterFlags = 0x0008;
constexpr std::uint16_t kOutlineFlags = 0x2200;

TEST_F(TextOutputTest, FontsTheDeviceCannotHaveGoAsOutlines) {
    machine.Set("System", "AnsiCodePage", "932");
    struct Case {
        const char* what;
        std::u16string family, face;
        LONG embedding;
        DWORD system; // the major version
        std::uint32_t hidden15, printMethod, apiUse, preview;
        bool glyphIndices;
        std::uint16_t flags; // of the font record
    };
    const Case cases[] = {
        {"plain", u"", u"", -1, 5, 0, 0, 0, 0, false, kCharacterFlags},
        {"preview-and-print embedding", u"", u"", 4, 5, 0, 0, 0, 0, false, kOutlineFlags},
        {"preview-and-print embedding, newer system", u"", u"", 4, 6, 0, 0, 0, 0, false, kOutlineFlags},
        {"editable embedding", u"", u"", 8, 5, 0, 0, 0, 0, false, kOutlineFlags},
        {"editable embedding, newer system", u"", u"", 8, 6, 0, 0, 0, 0, false, kCharacterFlags},
        {"temporary family", u"Font.tmp", u"", -1, 5, 0, 0, 0, 0, false, kOutlineFlags},
        {"temporary family upper case", u"FONT.TMP", u"", -1, 6, 0, 0, 0, 0, false, kOutlineFlags},
        {"underscores", u"a___b", u"", -1, 5, 0, 0, 0, 0, false, kCharacterFlags},
        {"underscores, newer system", u"a___b", u"", -1, 6, 0, 0, 0, 0, false, kOutlineFlags},
        {"digits, newer system", u"12345", u"", -1, 6, 0, 0, 0, 0, false, kOutlineFlags},
        {"digits and a letter, newer system", u"1234a", u"", -1, 6, 0, 0, 0, 0, false, kCharacterFlags},
        {"temporary face", u"", u"Face.tmp", -1, 6, 0, 0, 0, 0, false, kCharacterFlags},
        {"temporary face, two-step print", u"", u"Face.tmp", -1, 6, 0, 5, 0, 0, false, kOutlineFlags},
        {"temporary face, application job", u"", u"Face.tmp", -1, 6, 0, 0, 1, 0, false, kOutlineFlags},
        {"temporary face, preview job", u"", u"Face.tmp", -1, 6, 0, 0, 0, 1, false, kOutlineFlags},
        {"EUDC keeps characters", u"EUDC", u"", 4, 5, 0, 0, 0, 0, false, kCharacterFlags},
        {"DF family", u"\uFF24\uFF26\uFF27Mincho", u"", -1, 5, 0, 0, 0, 0, false, kOutlineFlags},
        {"external characters", u"\u5916\u5B57Font", u"", -1, 5, 0, 0, 0, 0, false, kCharacterFlags},
        {"external characters, private flag", u"\u5916\u5B57Font", u"", -1, 5, 1, 0, 0, 0, false,
         kOutlineFlags},
        {"glyph indices", u"", u"", -1, 5, 0, 0, 0, 0, true, kOutlineFlags | 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewPage();
        pdev->osVersion.dwMajorVersion = c.system;
        pdev->hiddenFunc15 = c.hidden15;
        pdev->printMethod = c.printMethod;
        pdev->apiUse = c.apiUse;
        pdev->preview = c.preview;
        FontDesc desc = Face(kLatin, 40);
        desc.familyName = c.family;
        desc.faceName = c.face;
        desc.embedding = c.embedding;
        FONTOBJ* font = Font(desc);
        StringDesc text = Text(c.glyphIndices ? u"\x24\x25" : u"Hi");
        text.glyphIndices = c.glyphIndices;
        const Bytes bytes = Drawn(font, text);
        const std::vector<Bytes> records = Of(bytes, kGrRecordFont);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(Le16(records[0], 4), c.flags);
        EXPECT_EQ(TextShape(bytes), c.flags == kCharacterFlags ? "50 52" : "50 51 51");
        if (c.flags != kCharacterFlags) {
            for (const Bytes& outline : Of(bytes, kGrRecordChar)) {
                EXPECT_EQ(outline[2], kGrCharFlagOutline);
            }
        }
    }
}

TEST_F(TextOutputTest, MirroredTextGoesAsOutlines) {
    FONTOBJ* font = Font(Face(kLatin, 40));
    STROBJ* string = String(font, Text(u"Hi"));
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    for (const XFORML& m : {XFORML{-0.02f, 0, 0, 0.02f, 0, 0}, XFORML{0.02f, 0, 0, -0.02f, 0, 0}}) {
        TextFont selected{};
        ASSERT_EQ(GrSelectFont(pdev.get(), string, font, nullptr, ifi, m, GrTextSize{40, 40}, &selected), 1);
        EXPECT_EQ(selected.textMode, kGrTextModeOutlines);
        EXPECT_STREQ(selected.familyName, "DejaVu Sans");
        pdev->fontKnown = 0;
    }
    TextFont selected{};
    ASSERT_EQ(GrSelectFont(pdev.get(), string, font, nullptr, ifi, XFORML{-0.02f, 0, 0, -0.02f, 0, 0},
                           GrTextSize{40, 40}, &selected),
              1);
    EXPECT_EQ(selected.textMode, kGrTextModeCharacters);
}

TEST_F(TextOutputTest, OutlinesArePlacedAtTheirGlyphs) {
    FontDesc desc = Face(kMono, 40);
    desc.familyName = u"Font.tmp";
    FONTOBJ* font = Font(desc);
    // The outline's bounds in 28.4, relative to the glyph position.
    HGLYPH handle = String(font, Text(u"L"))->pgp[0].hg;
    void* data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &handle, &data), 1u);
    RECTFX bounds{};
    PATHOBJ_vGetBounds(static_cast<GLYPHDATA*>(data)->gdf.ppo, &bounds);
    struct Case {
        const char* what;
        LONG pitch;
        bool reversed;
        ULONG batch;
        LONG x[3]; // of the glyph positions
    };
    for (const Case& c : {Case{"proportional", 0, false, 0, {100, 124, 148}},
                          Case{"fixed pitch in batches", 30, false, 2, {100, 130, 160}},
                          Case{"reversed fixed pitch", 30, true, 0, {100, 70, 40}}}) {
        SCOPED_TRACE(c.what);
        StringDesc text = Text(u"LLL");
        text.fixedPitch = c.pitch;
        text.reversed = c.reversed;
        text.batch = c.batch;
        STROBJ* string = String(font, text);
        ASSERT_EQ(Draw(string, font), TRUE);
        const std::vector<Bytes> outlines = Of(Take(), kGrRecordChar);
        ASSERT_EQ(outlines.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Bytes& record = outlines[i];
            const LONG left = c.x[i] + (bounds.xLeft >> 4);
            const LONG top = 200 + (bounds.yTop >> 4);
            EXPECT_EQ(record[2], kGrCharFlagOutline);
            EXPECT_EQ(Signed32(record, 8), left);
            EXPECT_EQ(Signed32(record, 12), top);
            EXPECT_EQ(Signed32(record, 16), left + ((bounds.xRight - bounds.xLeft) >> 4));
            EXPECT_EQ(Signed32(record, 20), top + ((bounds.yBottom - bounds.yTop) >> 4));
            EXPECT_EQ(Signed32(record, 24), left);
            EXPECT_EQ(Signed32(record, 28), top);
            EXPECT_EQ(Le16(record, 32), u'L');
            EXPECT_GT(Le32(record, 36), 0u); // the word count of the points
        }
    }
    // A space has an outline without points: nothing is written for it.
    EXPECT_EQ(TextShape(Drawn(font, Text(u"L L"))), "51 51");
}

TEST_F(TextOutputTest, PrivateCharactersGoAsOutlinesOfAFontOfTheirOwn) {
    FontDesc desc = Face(kLatin, 40);
    desc.uniq = 0x5A3;
    FONTOBJ* font = Font(desc);
    // Without the private-character flag the character is an ordinary one.
    EXPECT_EQ(TextShape(Drawn(font, Text(u"A\uE000"))), "50 52");
    NewPage();
    pdev->hiddenFunc15 = 1;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Bytes bytes = Drawn(font, Text(u"A\uE000"));
        EXPECT_EQ(TextShape(bytes), "50 51 51");
        const Bytes record = Of(bytes, kGrRecordFont).at(0);
        EXPECT_EQ(Le16(record, 4), kOutlineFlags);
        EXPECT_EQ(FontName(record), "DejaVu Sans_5a3");
    }
    // An ordinary string of the font writes its record again, once.
    const Bytes plain = Drawn(font, Text(u"AB"));
    EXPECT_EQ(TextShape(plain), "50 52");
    EXPECT_EQ(FontName(Of(plain, kGrRecordFont).at(0)), "DejaVu Sans");
    EXPECT_EQ(TextShape(Drawn(font, Text(u"AB"))), "52");
    // The end-user-defined font with the flag: outlines under its own name, every time.
    FontDesc eudc = Face(kLatin, 40);
    eudc.familyName = u"EUDC";
    eudc.uniq = 0xBEEF;
    FONTOBJ* eudcFont = Font(eudc);
    for (int i = 0; i < 2; ++i) {
        const Bytes bytes = Drawn(eudcFont, Text(u"AB"));
        EXPECT_EQ(TextShape(bytes), "50 51 51");
        EXPECT_EQ(Le16(Of(bytes, kGrRecordFont).at(0), 4), kOutlineFlags);
    }
}

TEST_F(TextOutputTest, APrivateFontNameIsShortenedToTakeItsIdWithinTheBuffer) {
    machine.Set("System", "AnsiCodePage", "932");
    pdev->hiddenFunc15 = 1;
    // 130 characters of two bytes each: the first 128 fill 256 bytes of the 260-byte buffer.
    const std::u16string longName(130, u'\u3042');
    std::string kept;
    for (int i = 0; i < 125; ++i) {
        kept += "\x82\xA0";
    }
    // Eight and seven hexadecimal digits: the name keeps 125 whole characters either way (the
    // odd room of the second is not cut into a character).
    for (ULONG uniq : {0xABCDEF12u, 0xABCDEF1u}) {
        SCOPED_TRACE(uniq);
        NewPage();
        FontDesc desc = Face(kLatin, 40);
        desc.familyName = longName;
        desc.faceName = longName;
        desc.uniq = uniq;
        FONTOBJ* font = Font(desc);
        STROBJ* string = String(font, Text(u"\uE000"));
        char hex[16];
        std::snprintf(hex, sizeof hex, "_%lx", static_cast<unsigned long>(uniq));
        TextFont selected{};
        ASSERT_EQ(GrSelectFont(pdev.get(), string, font, nullptr, FONTOBJ_pifi(font),
                               XFORML{0.02f, 0, 0, 0.02f, 0, 0}, GrTextSize{40, 40}, &selected),
                  1);
        EXPECT_EQ(std::string(selected.familyName), kept + hex);
        EXPECT_EQ(std::string(selected.faceName), kept + hex);
        for (std::size_t at = kept.size() + std::strlen(hex); at < kGrFontNameBytes; ++at) {
            ASSERT_EQ(selected.faceName[at], 0) << at;
        }
        const Bytes record = Of(Take(), kGrRecordFont).at(0);
        EXPECT_EQ(FontName(record), kept + hex);
        EXPECT_EQ(record.size(), uniq > 0xFFFFFFF ? 288u : 284u); // names of 259 and 258 bytes
    }
}

TEST_F(TextOutputTest, DownloadedGlyphsGoOncePerPage) {
    pdev->textAsBitmap = 1;
    FONTOBJ* font = Font(Face(kLatin, 40));
    STROBJ* string = String(font, Text(u"abca b"));
    ASSERT_EQ(Draw(string, font), TRUE);
    const Bytes first = Take();
    // The downloaded font, one download per glyph with ink (not the space), the string.
    EXPECT_EQ(TextShape(first), "56 54 54 54 55");
    const Bytes record = Of(first, kGrRecordDownloadFont).at(0);
    EXPECT_EQ(Le16(record, 4), 0x2000);
    EXPECT_EQ(FontName(record), "DejaVu Sans");
    const Bytes glyphs = Of(first, kGrRecordGlyphString).at(0);
    EXPECT_EQ(Le16(glyphs, 32), 6u);
    EXPECT_EQ(Signed32(glyphs, 8), string->rclBkGround.left);
    // The first glyph's bitmap origin is the glyph position plus the bitmap's own.
    HGLYPH handle = string->pgp[0].hg;
    void* data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &handle, &data), 1u);
    const GLYPHBITS* bits = static_cast<GLYPHDATA*>(data)->gdf.pgb;
    EXPECT_EQ(Signed32(glyphs, 24), 100 + bits->ptlOrigin.x);
    EXPECT_EQ(Signed32(glyphs, 28), 200 + bits->ptlOrigin.y);
    EXPECT_EQ(Le16(glyphs, 36 + 4), u'a');
    EXPECT_EQ(Le16(glyphs, 36 + 6 + 4), u'b');
    // Again on the page: the string alone.
    ASSERT_EQ(Draw(string, font), TRUE);
    EXPECT_EQ(TextShape(Take()), "55");
    // The next page downloads them again.
    GrResetGlyphDownload(pdev.get());
    NewPage();
    ASSERT_EQ(Draw(string, font), TRUE);
    EXPECT_EQ(TextShape(Take()), "56 54 54 54 55");
    // Turned text goes as glyph records, a repeated glyph without its data.
    FONTOBJ* turned = Font(Face(kLatin, 40, 300));
    ASSERT_EQ(Draw(String(turned, Text(u"xyx")), turned), TRUE);
    const std::vector<Bytes> turnedGlyphs = Of(Take(), kGrRecordGlyph);
    ASSERT_EQ(turnedGlyphs.size(), 3u);
    EXPECT_NE(Le32(turnedGlyphs[0], 52), 0u);
    EXPECT_EQ(Le32(turnedGlyphs[2], 52), 0u);
    EXPECT_EQ(turnedGlyphs[2][2] & kGrGlyphFlagCached, kGrGlyphFlagCached);
}

TEST_F(TextOutputTest, TheDevicesOwnFacesGoAsCharactersOnTheDownloadPath) {
    machine.Set("System", "AnsiCodePage", "932");
    pdev->textAsBitmap = 1;
    struct Case {
        std::u16string family;
        bool glyphIndices;
        const char* shape;
    };
    for (const Case& c :
         {Case{u"\u660E\u671D", false, "50 52"}, Case{u"@\uFF7A\uFF9E\uFF7C\uFF6F\uFF78", false, "50 52"},
          Case{u"\u660E\u671D", true, "50 52"}, Case{u"\u660E\u671DX", false, "56 54 54 55"}}) {
        SCOPED_TRACE(Utf8(c.family));
        NewPage();
        FontDesc desc = Face(kJapanese, 40);
        desc.familyName = c.family;
        FONTOBJ* font = Font(desc);
        StringDesc text = Text(c.glyphIndices ? u"\x24\x25" : u"AB");
        text.glyphIndices = c.glyphIndices;
        const Bytes bytes = Drawn(font, text);
        EXPECT_EQ(TextShape(bytes), c.shape);
        if (std::string(c.shape) == "50 52") {
            EXPECT_EQ(Le16(Of(bytes, kGrRecordFont).at(0), 4), kCharacterFlags | (c.glyphIndices ? 0x10 : 0));
            // A glyph-index string has no character codes for the device: it gets code 0.
            const Bytes string = Of(bytes, kGrRecordString).at(0);
            EXPECT_EQ(Hex(&string[40], 4), c.glyphIndices ? "00 00 00 00" : "41 00 42 00");
        }
    }
}

TEST_F(TextOutputTest, TheJobDecidesBetweenDownloadsAndCharacters) {
    struct Case {
        std::uint32_t textAsBitmap, printMethod, apiUse, preview;
        const char* shape;
    };
    FONTOBJ* font = Font(Face(kLatin, 40));
    for (const Case& c : {Case{1, 0, 0, 0, "56 54 54 55"}, Case{0, 0, 0, 0, "50 52"},
                          Case{1, 5, 0, 0, "50 52"}, Case{1, 0, 1, 0, "50 52"}, Case{1, 0, 0, 1, "50 52"}}) {
        SCOPED_TRACE(testing::Message() << c.textAsBitmap << c.printMethod << c.apiUse << c.preview);
        GrResetGlyphDownload(pdev.get());
        NewPage();
        pdev->textAsBitmap = c.textAsBitmap;
        pdev->printMethod = c.printMethod;
        pdev->apiUse = c.apiUse;
        pdev->preview = c.preview;
        EXPECT_EQ(TextShape(Drawn(font, Text(u"AB"))), c.shape);
    }
}

TEST_F(TextOutputTest, OpaqueAndExtraRectangles) {
    FONTOBJ* font = Font(Face(kLatin, 40));
    STROBJ* string = String(font, Text(u"A"));
    RECTL opaque{10, 20, 30, 40};
    RECTL extra[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 10}, {11, 12, 13, 14}};
    BRUSHOBJ* red = Brush(gdi::CreateSolidBrush(0x0000FF));
    ASSERT_EQ(Draw(string, font, &opaque, red, extra), TRUE);
    const Bytes bytes = Take();
    // The opaque rectangle in its colour (transparent, text), then the text's brush and colour,
    // the text, and the extra rectangles up to the empty one.
    EXPECT_EQ(Shape(bytes), "30 32 31 10 40 30 50 52 10 10");
    const std::vector<Bytes> records = AllRecords(bytes);
    EXPECT_EQ(Hex(records[0]), "30 08 41 00 00 00 FF 00");
    EXPECT_EQ(Hex(&records[3][0], 8), "10 00 01 00 28 00 00 00");
    EXPECT_EQ(Hex(&records[3][8], 32),
              Hex(std::vector<BYTE>{10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0,
                                    10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0}));
    EXPECT_EQ(Hex(records[5]), "30 08 41 00 00 00 00 00");
    EXPECT_EQ(Signed32(records[8], 8), 1);
    EXPECT_EQ(Signed32(records[9], 8), 5);
    // An empty opaque rectangle writes nothing; a pattern brush the engine cannot realise for
    // this device paints it opaque in white.
    RECTL empty{10, 20, 10, 40};
    ASSERT_EQ(Draw(string, font, &empty, red), TRUE);
    EXPECT_EQ(Shape(Take()), "52");
    BRUSHOBJ* hatch = Brush(gdi::CreateHatchBrush(bitmap, HS_HORIZONTAL, 0, 0xFFFFFF));
    ASSERT_EQ(Draw(string, font, &opaque, hatch), TRUE);
    const std::vector<Bytes> patterned = AllRecords(Take());
    ASSERT_GE(patterned.size(), 4u);
    EXPECT_EQ(Hex(patterned[0]), "30 0C 49 00 FF FF FF FF FF FF 00 00");
    EXPECT_EQ(Hex(patterned[1]), "32 02 00 00");
    // The clip comes before everything the call draws.
    CLIPOBJ* clip = gdi::CreateRectClip({RECTL{0, 0, 50, 60}});
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(
        DrvTextOut(surface, string, font, clip, nullptr, &opaque, black, red, nullptr, kCopyTransparent),
        TRUE);
    const std::vector<Bytes> clipped = AllRecords(Take());
    gdi::DeleteClip(clip);
    ASSERT_GE(clipped.size(), 2u);
    EXPECT_EQ(Hex(&clipped[0][0], 4), "10 00 05 00");
    EXPECT_EQ(clipped.back()[0], kGrRecordString);
}

TEST_F(TextOutputTest, CallsThatWriteNothing) {
    FONTOBJ* font = Font(Face(kLatin, 40));
    STROBJ* string = String(font, Text(u"A"));
    // Missing objects, an unknown font.
    FONTOBJ unknown{};
    struct Args {
        SURFOBJ* surface;
        STROBJ* string;
        FONTOBJ* font;
    };
    for (const Args& a :
         {Args{nullptr, string, font}, Args{surface, nullptr, font}, Args{surface, string, nullptr}}) {
        SetLastError(0);
        EXPECT_EQ(
            DrvTextOut(a.surface, a.string, a.font, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0),
            FALSE);
        EXPECT_EQ(GetLastError(), 87u);
    }
    SetLastError(0);
    EXPECT_EQ(Draw(string, &unknown), FALSE);
    EXPECT_EQ(GetLastError(), 87u);
    // No foreground brush.
    EXPECT_EQ(DrvTextOut(surface, string, font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         kCopyTransparent),
              FALSE);
    Take();
    // A device state that draws no text answers done; a failed job not done.
    pdev->hiddenFunc18 = 1;
    EXPECT_EQ(Draw(string, font), TRUE);
    EXPECT_EQ(Take().size(), 0u);
    pdev->hiddenFunc18 = 0;
    pdev->stateFlags |= kPdevJobFailed;
    EXPECT_EQ(Draw(string, font), FALSE);
    EXPECT_EQ(Take().size(), 0u);
    pdev->stateFlags &= ~kPdevJobFailed;
    // A raster page: the engine draws the text on the surface.
    pdev->rasterMode = 1;
    gdi::EnableCallLog(true);
    EXPECT_EQ(Draw(string, font), TRUE);
    EXPECT_EQ(Take().size(), 0u);
    const std::vector<std::string> log = gdi::CallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("EngTextOut ", 0), 0u);
    EXPECT_NE(log[0].find("result=1"), std::string::npos);
}

// Text whose record cannot be written fails the call: the device would otherwise miss text that
// the engine believes drawn.
TEST_F(TextOutputTest, ARecordThatCannotBeWrittenFailsTheCall) {
    FontDesc outlines = Face(kLatin, 40);
    outlines.familyName = u"Font.tmp";
    StringDesc fixed = Text(u"AB");
    fixed.fixedPitch = 30;
    struct Case {
        const char* what;
        FontDesc font;
        StringDesc text;
        std::uint32_t textAsBitmap;
        DWORD allocations;   // the call's own before its record's block
        const char* written; // by the call that succeeds
    };
    const Case cases[] = {
        {"string record", Face(kLatin, 40), Text(u"AB"), 0, 3, "52"},
        {"fixed-pitch string record", Face(kMono, 40), fixed, 0, 2, "52"},
        {"character records", Face(kLatin, 40, 900), Text(u"AB"), 0, 1, "51 51"},
        {"outline record", outlines, Text(u"A"), 0, 2, "51"},
        {"string of downloaded glyphs", Face(kLatin, 40), Text(u"AB"), 1, 3, "55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrResetGlyphDownload(pdev.get());
        NewPage();
        pdev->textAsBitmap = c.textAsBitmap;
        FONTOBJ* font = Font(c.font);
        STROBJ* string = String(font, c.text);
        ASSERT_EQ(Draw(string, font), TRUE);
        Take();
        // The call makes no more allocations than counted ...
        GrynFailGlobalAllocAt(c.allocations + 1);
        ASSERT_EQ(Draw(string, font), TRUE);
        GrynFailGlobalAllocAt(0);
        EXPECT_EQ(TextShape(Take()), c.written);
        // ... so the one after them is the stream block its record needs.
        FailReservationAfter(c.allocations);
        EXPECT_EQ(Draw(string, font), FALSE);
        GrynFailGlobalAllocAt(0);
        ASSERT_EQ(Draw(string, font), TRUE);
        EXPECT_EQ(TextShape(Take()), c.written);
    }
    // A font record that cannot be written fails the call and is written by the next one.
    pdev->textAsBitmap = 0;
    FONTOBJ* font = Font(Face(kLatin, 30));
    STROBJ* string = String(font, Text(u"AB"));
    FailReservationAfter(0);
    EXPECT_EQ(Draw(string, font), FALSE);
    GrynFailGlobalAllocAt(0);
    ASSERT_EQ(Draw(string, font), TRUE);
    EXPECT_EQ(TextShape(Take()), "50 52");
}
} // namespace
} // namespace gryn::test
