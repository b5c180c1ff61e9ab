// Downloaded-glyph text: the glyph cache's buckets, generations and failures; strings through the
// cache (downloads once per page, strings of downloaded glyphs), glyph records when the cache may
// not be used or the text is rotated, the glyph data forms, and the failures that must neither
// leave a glyph in the cache that the device never received nor pass as success.
#include "gr64/text/glyph_cache.h"
#include "gr64/text/glyph_pack.h"
#include "gr64/text/glyph_text.h"
#include "gr64/drawing/page_drawing.h"
#include "text_record_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace gryn::render;

namespace gryn::test {
namespace {

constexpr std::int32_t kAscent = 30;
constexpr std::uint32_t kFontId = 77;

class GlyphTextTest : public RenderRecordsTest {
  protected:
    void SetUp() override {
        RenderRecordsTest::SetUp();
        font.textMode = kGrTextModeDownloaded;
        font.glyphIndexMarker = kGrMarkerCodes;
        std::strcpy(font.faceName, "Face");
        std::strcpy(font.familyName, "Family");
        // Each letter a bitmap of 10 x 4 pixels (two bytes a row) whose rows pack; a space an
        // empty bitmap.
        for (int c = 'a'; c <= 'z'; ++c) {
            rows[c] = {static_cast<BYTE>(c), 0, 0, 0, 0, 0, 0xFF, 0xFF};
            bitmaps[c] = GrGlyphBitmap{rows[c].data(), rows[c].size(), 10, 4, POINTL{1, -3}};
        }
        bitmaps[' '] = GrGlyphBitmap{nullptr, 0, 0, 0, POINTL{1, -3}};
    }

    // The glyphs of the text from x, pitch apart on the line y = 100; '#' is a glyph without a
    // bitmap.
    std::vector<GrTextGlyph> Glyphs(const std::string& text, std::int32_t x = 10, std::int32_t pitch = 12) {
        std::vector<GrTextGlyph> glyphs;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            glyphs.push_back(GrTextGlyph{POINTL{x + static_cast<std::int32_t>(i) * pitch, 100}, c,
                                         static_cast<std::uint32_t>(i), c == '#' ? nullptr : &bitmaps[c]});
        }
        return glyphs;
    }
    GrGlyphRun Run(const std::vector<GrTextGlyph>& glyphs, std::uint32_t fontId = kFontId) {
        return GrGlyphRun{glyphs.data(), glyphs.size(), RECTL{5, 60, 400, 110}, fontId, 0, false,
                          true,          false};
    }
    int Write(const std::string& text) {
        const std::vector<GrTextGlyph> glyphs = Glyphs(text);
        return GrTextDownloadedGlyphs(pdev.get(), Run(glyphs), identity, kAscent, font);
    }
    // The text's records: opcodes (and for glyph records, whether they carry data).
    std::string Shape(const Bytes& bytes) {
        std::string shape;
        for (const Bytes& record : TextRecords(bytes)) {
            shape += (shape.empty() ? "" : " ") + Hex(record.data(), 1);
            if ((record[0] == kGrRecordGlyph || record[0] == kGrRecordGlyphUncached) &&
                Le32(record, 52) == 0) {
                shape += "-";
            }
        }
        return shape;
    }
    // Makes the stream's next new block fail after `before` other allocations.
    void FailReservationAfter(DWORD before) {
        FailNextReservation();
        GrynFailGlobalAllocAt(before + 1);
    }

    TextFont font{};
    std::array<Bytes, 128> rows;
    std::array<GrGlyphBitmap, 128> bitmaps{};
    XFORML identity{1, 0, 0, 1, 0, 0};
};

TEST_F(GlyphTextTest, CacheBucketsAndGenerations) {
    RenderPdev* p = pdev.get();
    EXPECT_EQ(GrGlyphCacheKey(p, 1000, 20, 5), 1u);
    EXPECT_EQ(GrGlyphCacheKey(p, 0xFFFFFFFF, 1, 0), 0u);
    // Two glyphs in one bucket, found by all four values.
    ASSERT_NE(GrGlyphCacheAdd(p, 0, 0, 0, 0, 2), nullptr);
    ASSERT_NE(GrGlyphCacheAdd(p, 0, 0, 0, 1024, 2), nullptr);
    EXPECT_TRUE(GrGlyphCacheFind(p, 0, 0, 0, 0, 2));
    EXPECT_TRUE(GrGlyphCacheFind(p, 0, 0, 0, 1024, 2));
    EXPECT_FALSE(GrGlyphCacheFind(p, 0, 0, 0, 1024, 3));
    EXPECT_FALSE(GrGlyphCacheFind(p, 0, 1, 0, 0, 2));
    EXPECT_FALSE(GrGlyphCacheFind(p, 0, 0, 1, 0, 2));
    EXPECT_FALSE(GrGlyphCacheFind(p, 1, 0, 0, 0, 2));
    EXPECT_FALSE(GrGlyphCacheFind(p, 1024, 0, 0, 0, 2));
    EXPECT_EQ(GrGlyphCacheAdd(p, 1024, 0, 0, 0, 2), nullptr);
    GrynFailGlobalAllocAt(1);
    EXPECT_EQ(GrGlyphCacheAdd(p, 3, 0, 0, 3, 2), nullptr);
    EXPECT_FALSE(GrGlyphCacheFind(p, 3, 0, 0, 3, 2));
    // A reset empties every bucket and moves to the next generation, wrapping at 16 bits.
    p->glyphCacheState = 0xFFFF;
    EXPECT_EQ(GrGlyphCacheReset(p), 1);
    EXPECT_EQ(p->glyphCacheState, 0);
    EXPECT_FALSE(GrGlyphCacheFind(p, 0, 0, 0, 0, 2));
    EXPECT_FALSE(GrGlyphCacheFind(p, 0, 0, 0, 1024, 2));
    for (const GrGlyphCacheEntry* head : p->glyphCache) {
        EXPECT_EQ(head, nullptr);
    }
    EXPECT_FALSE(GrGlyphCacheFind(nullptr, 0, 0, 0, 0, 2));
    EXPECT_EQ(GrGlyphCacheReset(nullptr), 1);
}

TEST_F(GlyphTextTest, StringDownloadsEachGlyphOncePerPage) {
    ASSERT_EQ(Write("abca"), 1);
    EXPECT_EQ(Shape(Take()), "54 54 54 55");
    ASSERT_EQ(Write("abca"), 1);
    const Bytes again = Take();
    ASSERT_EQ(Shape(again), "55");
    // The first glyph's bitmap origin, then each glyph's step from the one before.
    const Bytes record = TextRecords(again)[0];
    EXPECT_EQ(Hex(&record[8], 28), "05 00 00 00 3C 00 00 00 90 01 00 00 6E 00 00 00 "
                                   "0B 00 00 00 61 00 00 00 04 00 00 00");
    EXPECT_EQ(Hex(&record[36], 24),
              "00 00 00 00 61 00 0C 00 00 00 62 00 0C 00 00 00 63 00 0C 00 00 00 61 00");
    EXPECT_EQ(record.size(), 60u);
    // Only "d" is new.
    ASSERT_EQ(Write("bad"), 1);
    EXPECT_EQ(Shape(Take()), "54 55");
    // The next page has a new generation: every glyph goes again.
    GrResetGlyphDownload(pdev.get());
    NewPage();
    ASSERT_EQ(Write("abca"), 1);
    EXPECT_EQ(Shape(Take()), "54 54 54 55");
}

TEST_F(GlyphTextTest, GlyphsAreCachedPerFontAndMarker) {
    ASSERT_EQ(Write("ab"), 1);
    EXPECT_EQ(Shape(Take()), "54 54 55");
    const std::vector<GrTextGlyph> glyphs = Glyphs("ab");
    ASSERT_EQ(GrTextDownloadedGlyphs(pdev.get(), Run(glyphs, kFontId + 1), identity, kAscent, font), 1);
    EXPECT_EQ(Shape(Take()), "54 54 55");
    font.glyphIndexMarker = kGrMarkerGlyphIndices;
    GrGlyphRun indices = Run(glyphs);
    indices.glyphIndices = true;
    ASSERT_EQ(GrTextDownloadedGlyphs(pdev.get(), indices, identity, kAscent, font), 1);
    const std::vector<Bytes> records = TextRecords(Take());
    ASSERT_EQ(records.size(), 3u);
    for (const Bytes& record : records) {
        EXPECT_EQ(record[2], kGrGlyphFlagIndices);
    }
}

TEST_F(GlyphTextTest, DownloadRecordCarriesTheDataForm) {
    // The letters' rows pack; four different bytes do not pack within their own size.
    ASSERT_EQ(Write("q"), 1);
    const std::vector<Bytes> records = TextRecords(Take());
    ASSERT_EQ(records.size(), 2u);
    const Bytes& download = records[0];
    EXPECT_EQ(Hex(&download[8], 20), "05 00 00 00 0A 00 00 00 04 00 00 00 00 00 00 00 71 00 02 00");
    Bytes unpacked(rows['q'].size());
    ASSERT_TRUE(GrUnpackGlyph(&download[28], Le32(download, 8), unpacked.data(), unpacked.size()));
    EXPECT_EQ(unpacked, rows['q']);

    const Bytes raw = {1, 2, 3, 4};
    const GrGlyphBitmap plain{raw.data(), raw.size(), 16, 2, POINTL{0, 0}};
    const GrTextGlyph glyph{POINTL{0, 0}, 'Q', 0, &plain};
    const GrGlyphRun run{&glyph, 1, RECTL{}, kFontId, 0, false, true, false};
    ASSERT_EQ(GrTextGlyphString(pdev.get(), run, kAscent, font), 1);
    const std::vector<Bytes> rawRecords = TextRecords(Take());
    ASSERT_EQ(rawRecords.size(), 2u);
    EXPECT_EQ(Hex(&rawRecords[0][8], 24),
              "04 00 00 00 10 00 00 00 02 00 00 00 00 00 00 00 51 00 00 00 01 02 03 04");
}

TEST_F(GlyphTextTest, RotatedTextSendsGlyphRecordsThroughTheCache) {
    font.escapement = 90;
    ASSERT_EQ(Write("abac"), 1);
    const Bytes bytes = Take();
    EXPECT_EQ(Shape(bytes), "53 53 53- 53");
    const std::vector<Bytes> records = TextRecords(bytes);
    ASSERT_EQ(records.size(), 4u);
    // The cached flag from the first glyph found on.
    EXPECT_EQ(records[0][2], kGrGlyphFlagCodes);
    EXPECT_EQ(records[1][2], kGrGlyphFlagCodes);
    EXPECT_EQ(records[2][2], kGrGlyphFlagCodes | kGrGlyphFlagCached);
    EXPECT_EQ(records[3][2], kGrGlyphFlagCodes | kGrGlyphFlagCached);
    // The third glyph: at (34, 100), bitmap origin (1, -3); turned by 90 degrees the ascent moves
    // the reference point along x.
    EXPECT_EQ(Hex(&records[2][8], 48), "23 00 00 00 61 00 00 00 2D 00 00 00 65 00 00 00 "
                                       "04 00 00 00 64 00 00 00 00 00 00 00 23 00 00 00 "
                                       "61 00 00 00 0A 00 00 00 04 00 00 00 00 00 00 00");
    EXPECT_EQ(records[2].size(), 64u);
    // The glyphs are on the device now: the same text unrotated needs no download.
    font.escapement = 0;
    ASSERT_EQ(Write("abc"), 1);
    EXPECT_EQ(Shape(Take()), "55");
}

TEST_F(GlyphTextTest, CacheIsNotUsedForMirroredOrEudcText) {
    struct Case {
        const char* name;
        XFORML matrix;
        const char* face;
        const char* family;
        std::string shape;
    };
    const Case cases[] = {
        {"mirrored", XFORML{-1, 0, 0, 1, 0, 0}, "Face", "Family", "57 57 57"},
        {"upside down", XFORML{1, 0, 0, -1, 0, 0}, "Face", "Family", "57 57 57"},
        {"EUDC face", XFORML{1, 0, 0, 1, 0, 0}, "EUDC", "Family", "57 57 57"},
        {"EUDC family", XFORML{1, 0, 0, 1, 0, 0}, "Face", "EUDC", "57 57 57"},
        {"turned half round", XFORML{-1, 0, 0, -1, 0, 0}, "Face", "Family", "54 54 55"},
        {"vertical", XFORML{1, 0, 0, 1, 0, 0}, "Face", "Family", "53 53 53-"},
    };
    for (const Case& c : cases) {
        GrResetGlyphDownload(pdev.get());
        std::strcpy(font.faceName, c.face);
        std::strcpy(font.familyName, c.family);
        const std::vector<GrTextGlyph> glyphs = Glyphs("aba");
        GrGlyphRun run = Run(glyphs);
        run.vertical = std::string(c.name) == "vertical";
        ASSERT_EQ(GrTextDownloadedGlyphs(pdev.get(), run, c.matrix, kAscent, font), 1) << c.name;
        EXPECT_EQ(Shape(Take()), c.shape) << c.name;
    }
}

TEST_F(GlyphTextTest, EmptyBitmapsAndGlyphsWithoutBitmaps) {
    // A space has no download; a glyph without a bitmap is an entry of (0, 0) that moves nothing.
    ASSERT_EQ(Write("a #b"), 1);
    const std::vector<Bytes> records = TextRecords(Take());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0][0], kGrRecordGlyphDownload);
    EXPECT_EQ(records[1][0], kGrRecordGlyphDownload);
    EXPECT_EQ(Hex(&records[2][24], 36), "0B 00 00 00 61 00 00 00 04 00 00 00 00 00 00 00 61 00 0C 00 00 00 "
                                        "20 00 00 00 00 00 23 00 18 00 00 00 62 00");
    // The space is cached nonetheless.
    ASSERT_EQ(Write(" "), 1);
    EXPECT_EQ(Shape(Take()), "55");
    // A string that starts without a bitmap starts at the background's top-left.
    ASSERT_EQ(Write("#a"), 1);
    const std::vector<Bytes> second = TextRecords(Take());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(Hex(&second[0][24], 24),
              "05 00 00 00 3C 00 00 00 02 00 00 00 00 00 00 00 23 00 12 00 25 00 61 00");
    // As a glyph record, the space goes without data (and needs no memory for it).
    GrResetGlyphDownload(pdev.get());
    font.escapement = 180;
    ASSERT_EQ(Write(" "), 1);
    EXPECT_EQ(Shape(Take()), "53-");
}

TEST_F(GlyphTextTest, JumpsBeyondSixteenBitsStartANewStringRecord) {
    std::vector<GrTextGlyph> glyphs = Glyphs("abc");
    glyphs[1].position.x = glyphs[0].position.x + 32767; // still fits
    glyphs[2].position.x = glyphs[1].position.x + 32768; // does not
    ASSERT_EQ(GrTextGlyphString(pdev.get(), Run(glyphs), kAscent, font), 1);
    const std::vector<Bytes> records = TextRecords(Take());
    ASSERT_EQ(records.size(), 5u);
    const Bytes& first = records[3];
    const Bytes& second = records[4];
    ASSERT_EQ(first[0], kGrRecordGlyphString);
    EXPECT_EQ(Le16(first, 32), 2);
    EXPECT_EQ(Hex(&first[36], 12), "00 00 00 00 61 00 FF 7F 00 00 62 00");
    ASSERT_EQ(second[0], kGrRecordGlyphString);
    EXPECT_EQ(Signed32(second, 24), glyphs[2].position.x + 1);
    EXPECT_EQ(Signed32(second, 28), 97);
    EXPECT_EQ(Hex(&second[32], 10), "01 00 00 00 00 00 00 00 63 00");
    // Backwards as well, and along y.
    glyphs[1].position = POINTL{glyphs[0].position.x - 32769, 100};
    glyphs[2].position = POINTL{glyphs[1].position.x, 100 + 40000};
    ASSERT_EQ(GrTextGlyphString(pdev.get(), Run(glyphs), kAscent, font), 1);
    EXPECT_EQ(Shape(Take()), "55 55 55");
}

TEST_F(GlyphTextTest, FixedPitchPlacesGlyphsFromTheFirstOfTheirBatch) {
    std::vector<GrTextGlyph> glyphs = Glyphs("abcde");
    for (std::size_t i = 1; i < glyphs.size(); ++i) {
        glyphs[i].position = POINTL{-999, -999}; // not given for default placement
    }
    glyphs[3].position = POINTL{200, 100}; // the second batch's first glyph
    glyphs[3].batchIndex = 0;
    glyphs[4].batchIndex = 1;
    GrGlyphRun run = Run(glyphs);
    run.charIncrement = 30;
    ASSERT_EQ(GrTextGlyphString(pdev.get(), run, kAscent, font), 1);
    const std::vector<Bytes> records = TextRecords(Take());
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(Hex(&records[5][36], 30), "00 00 00 00 61 00 1E 00 00 00 62 00 1E 00 00 00 63 00 "
                                        "82 00 00 00 64 00 1E 00 00 00 65 00");
    // Along y, each coordinate cut to 16 bits: the second glyph lands 65536 back and starts a
    // record of its own.
    run.horizontal = false;
    glyphs[0].position = POINTL{10, 32760};
    ASSERT_EQ(GrTextGlyphString(pdev.get(), run, kAscent, font), 1);
    const std::vector<Bytes> cut = TextRecords(Take());
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(Signed32(cut[1], 28), 32790 - 65536 - 3);
}

TEST_F(GlyphTextTest, UnusableBitmapsFail) {
    const Bytes two = {1, 2};
    const GrGlyphBitmap shortRows{two.data(), two.size(), 9, 2, POINTL{0, 0}};
    const GrGlyphBitmap negative{two.data(), two.size(), -8, 2, POINTL{0, 0}};
    const GrGlyphBitmap noBits{nullptr, 4, 8, 2, POINTL{0, 0}};
    for (const GrGlyphBitmap* bitmap : {&shortRows, &negative, &noBits}) {
        const GrTextGlyph glyph{POINTL{0, 0}, 'x', 0, bitmap};
        const GrGlyphRun run{&glyph, 1, RECTL{}, kFontId, 0, false, true, false};
        EXPECT_EQ(GrTextGlyphString(pdev.get(), run, kAscent, font), 0);
        EXPECT_EQ(GrTextGlyphRecords(pdev.get(), run, kAscent, font, true), 0);
        EXPECT_EQ(GrTextGlyphRecords(pdev.get(), run, kAscent, font, false), 0);
    }
    const GrGlyphRun noGlyphs{nullptr, 2, RECTL{}, kFontId, 0, false, true, false};
    EXPECT_EQ(GrTextGlyphString(pdev.get(), noGlyphs, kAscent, font), 0);
    const GrGlyphRun empty{nullptr, 0, RECTL{}, kFontId, 0, false, true, false};
    EXPECT_EQ(GrTextGlyphString(pdev.get(), empty, kAscent, font), 1);
    EXPECT_TRUE(Take().empty());
}

// A download that cannot be made (its data's memory, its record's reservation) sends the string
// as self-contained glyph records, and leaves the glyph out of the cache.
TEST_F(GlyphTextTest, FailedDownloadsFallBackToSelfContainedGlyphs) {
    struct Case {
        const char* name;
        DWORD failingAllocation; // 1 the data buffer, 2 the record's block
        bool fillStream;
    };
    const Case cases[] = {{"no memory for the data", 1, false}, {"download record not reserved", 2, true}};
    for (const Case& c : cases) {
        GrResetGlyphDownload(pdev.get());
        Take();
        const std::uint16_t generation = pdev->glyphCacheState;
        if (c.fillStream) {
            FailReservationAfter(c.failingAllocation - 1);
        } else {
            GrynFailGlobalAllocAt(c.failingAllocation);
        }
        ASSERT_EQ(Write("ab"), 1) << c.name;
        EXPECT_EQ(Shape(Take()), "57 57") << c.name;
        EXPECT_EQ(pdev->glyphCacheState, generation + 1) << c.name;
        ASSERT_EQ(Write("ab"), 1) << c.name;
        EXPECT_EQ(Shape(Take()), "54 54 55") << c.name;
    }
}

TEST_F(GlyphTextTest, FailedRecordsAreReported) {
    ASSERT_EQ(Write("ab"), 1);
    Take();
    // The string record of glyphs on the device (allocations: its entries, then the block).
    FailReservationAfter(1);
    EXPECT_EQ(Write("ab"), 0);
    ASSERT_EQ(Write("ab"), 1);
    EXPECT_EQ(Shape(Take()), "55");
    // A glyph record with data: the glyph is not cached, the next record brings its data again.
    font.escapement = 90;
    FailReservationAfter(1);
    EXPECT_EQ(Write("z"), 0);
    ASSERT_EQ(Write("z"), 1);
    EXPECT_EQ(Shape(Take()), "53");
    // A glyph record without data.
    FailNextReservation();
    EXPECT_EQ(Write("z"), 0);
    ASSERT_EQ(Write("z"), 1);
    EXPECT_EQ(Shape(Take()), "53-");
    // An uncached glyph record.
    FailReservationAfter(1);
    EXPECT_EQ(GrTextGlyphRecords(pdev.get(), Run(Glyphs("z")), kAscent, font, false), 0);
}

TEST_F(GlyphTextTest, GlyphRecordsRetryOnceAfterGivingBackTheCache) {
    font.escapement = 90;
    ASSERT_EQ(Write("a"), 1);
    Take();
    const std::uint16_t generation = pdev->glyphCacheState;
    GrynFailGlobalAllocAt(1);
    ASSERT_EQ(Write("b"), 1);
    EXPECT_EQ(Shape(Take()), "53");
    EXPECT_EQ(pdev->glyphCacheState, generation + 1);
    // The reset forgot "a"; "b" entered the new generation.
    ASSERT_EQ(Write("ab"), 1);
    EXPECT_EQ(Shape(Take()), "53 53-");
}

} // namespace
} // namespace gryn::test
