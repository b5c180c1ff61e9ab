// Line attributes: the engine's cosmetic and geometric lines converted into the device's width,
// join, end cap, miter limit and dash mask (or refused, for the engine to draw), the transform
// scale, and the records 0x33 to 0x36 written once per change and again on a new page.
#include "gr64/drawing/graphics_state.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"

#include "gdi/host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace gryn::render;

namespace gryn::test {
namespace {

using gdi::LineAttrs;

class LineAttributesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pdev = std::make_unique<RenderPdev>();
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        pdev->pool = GrCreatePool();
        ASSERT_NE(pdev->pool, nullptr);
        pdev->stream.owner = pdev.get();
        pdev->resolution = 600;
        GrStreamReset(&pdev->stream);
        ASSERT_TRUE(GrAllocClipCache(pdev.get()));
        GrResetPageGraphicsState(pdev.get());
        identity = gdi::CreateXform(XFORML{1, 0, 0, 1, 0, 0});
        unequal = gdi::CreateXform(XFORML{1, 0, 0, 2, 0, 0});
        double2 = gdi::CreateXform(XFORML{2, 0, 0, 2, 0, 0});
        ASSERT_TRUE(identity && unequal && double2);
    }
    void TearDown() override {
        for (XFORMOBJ* x : {identity, unequal, double2}) {
            gdi::DeleteXform(x);
        }
        GrDestroyPool(pdev->pool);
    }
    // The records reserved since the last call, as hexadecimal bytes.
    std::string Take() {
        std::string text;
        const BYTE* start = pdev->stream.firstData;
        for (const BYTE* at = start + taken; at < pdev->stream.firstBlock.position; ++at) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", *at);
            text += (text.empty() ? "" : " ") + std::string(hex);
        }
        taken = static_cast<std::size_t>(pdev->stream.firstBlock.position - start);
        return text;
    }

  public:
    std::unique_ptr<RenderPdev> pdev;
    XFORMOBJ* identity = nullptr;
    XFORMOBJ* unequal = nullptr;
    XFORMOBJ* double2 = nullptr;
    std::size_t taken = 0;
};

TEST_F(LineAttributesTest, TransformScale) {
    EXPECT_EQ(GrXformScale(identity), -1);
    EXPECT_EQ(GrXformScale(unequal), 0);
    EXPECT_EQ(GrXformScale(double2), 512);
}

TEST_F(LineAttributesTest, ConvertsCosmeticAndGeometricLines) {
    FLOAT_LONG integerWidth;
    integerWidth.l = 3; // a geometric width given as an integer: its float reading is denormal
    struct Case {
        const char* name;
        LineAttrs attrs;
        XFORMOBJ* LineAttributesTest::*transform;
        std::uint16_t resolution;
        int result;
        std::uint16_t geometric, width, join, endCap, dashScale, dashOffset;
        std::uint32_t miter, mask;
    };
    const auto T = &LineAttributesTest::identity;
    const std::vector<Case> cases = {
        {"cosmetic solid", LineAttrs::Cosmetic(), T, 600, 1, 0, 1, 0, 0, 1, 0, 2560, 0xFFFFFFFF},
        // unit 12: lengths 12 and 12 of 24 bits; the remaining 8 give one more bit to the dash and
        // the gap, and the last 6 repeat the last bit.
        {"cosmetic 1 1", LineAttrs::Cosmetic({1, 1}), T, 600, 1, 0, 1, 0, 0, 1, 0, 2560, 0xFFF80000},
        {"cosmetic start gap", LineAttrs::Cosmetic({2, 1, 1}, LA_STARTGAP), T, 600, 1, 0, 1, 0, 0, 1, 2, 2560,
         0xFFF80000},
        // unit 2: lengths 20 and 20 add up to 40: scale 1, each 16 bits.
        {"cosmetic of 40", LineAttrs::Cosmetic({10, 10}), T, 100, 1, 0, 1, 0, 0, 1, 0, 2560, 0xFFFF0000},
        // lengths 12000 and 12000: 750 pixels a bit is cut to 255 for a cosmetic line.
        {"cosmetic long", LineAttrs::Cosmetic({1000, 1000}), T, 600, 1, 0, 1, 0, 0, 255, 0, 2560, 0xFFFF0000},
        {"cosmetic single entry", LineAttrs::Cosmetic({5}), T, 600, 1, 0, 1, 0, 0, 1, 0, 2560, 0xFFFFFFFF},
        {"geometric bevel butt", LineAttrs::Geometric(5, JOIN_BEVEL, ENDCAP_BUTT, 3.0f), T, 600, 1, 1, 5, 1,
         1, 1, 0, 768, 0xFFFFFFFF},
        {"geometric miter square scaled", LineAttrs::Geometric(2, JOIN_MITER, ENDCAP_SQUARE, 4.0f),
         &LineAttributesTest::double2, 600, 1, 1, 4, 2, 2, 1, 0, 1024, 0xFFFFFFFF},
        {"geometric huge miter", LineAttrs::Geometric(1, JOIN_ROUND, ENDCAP_ROUND, 1e9f), T, 600, 1, 1, 1, 0,
         0, 1, 0, 32767 * 256, 0xFFFFFFFF},
        {"geometric below one pixel", LineAttrs::Geometric(0.5f, JOIN_ROUND, ENDCAP_ROUND, 0.5f), T, 600, 1,
         1, 1, 0, 0, 1, 0, 256, 0xFFFFFFFF},
        // 3 on, 1 off, repeated to fill the 32 bits.
        {"geometric styled", LineAttrs::Geometric(1, JOIN_ROUND, ENDCAP_ROUND, 10.0f, {3.0f, 1.0f}), T, 600,
         1, 1, 1, 0, 0, 1, 0, 2560, 0xEEEEEEEE},
        {"geometric styled wide", LineAttrs::Geometric(3, JOIN_ROUND, ENDCAP_ROUND, 10.0f, {2.0f, 2.0f}), T,
         600, 0, 1, 3, 0, 0, 1, 0, 2560, 0xFFFFFFFF},
        {"geometric styled long",
         LineAttrs::Geometric(1, JOIN_ROUND, ENDCAP_ROUND, 10.0f, {10000.0f, 10000.0f}), T, 600, 0, 1, 1, 0,
         0, 1, 0, 2560, 0xFFFFFFFF},
        {"geometric unequal scaling", LineAttrs::Geometric(2, JOIN_ROUND, ENDCAP_ROUND, 10.0f),
         &LineAttributesTest::unequal, 600, 0, 1, 0, 0, 0, 1, 0, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pdev->resolution = c.resolution;
        LineAttrs attrs = c.attrs;
        LineState line{};
        std::uint16_t geometric = 7;
        const int result =
            GrConvertLineAttrs(pdev.get(), attrs.get(), 0x123456, this->*c.transform, &line, &geometric);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(geometric, c.geometric);
        if (result == 0) {
            continue;
        }
        EXPECT_EQ(line.width, c.width);
        EXPECT_EQ(line.join, c.join);
        EXPECT_EQ(line.endCap, c.endCap);
        EXPECT_EQ(line.dashScale, c.dashScale);
        EXPECT_EQ(line.dashOffset, c.dashOffset);
        EXPECT_EQ(line.miterLimit, c.miter);
        EXPECT_EQ(line.dashMask, c.mask) << std::hex << line.dashMask;
        EXPECT_EQ(line.color, 0x123456u);
        EXPECT_EQ(line.reserved, 0);
    }
    // A geometric width held as an integer.
    LineAttrs attrs = LineAttrs::Geometric(0, JOIN_ROUND, ENDCAP_ROUND, 10.0f);
    attrs.get()->elWidth = integerWidth;
    LineState line{};
    EXPECT_EQ(GrConvertLineAttrs(pdev.get(), attrs.get(), 0, identity, &line, nullptr), 1);
    EXPECT_EQ(line.width, 3);
}

TEST_F(LineAttributesTest, RecordsAreWrittenOncePerChangeAndAgainOnANewPage) {
    LineAttrs attrs = LineAttrs::Cosmetic();
    LineState line{};
    ASSERT_EQ(GrConvertLineAttrs(pdev.get(), attrs.get(), 0, nullptr, &line, nullptr), 1);
    ASSERT_EQ(GrSetLineAttrs(pdev.get(), &line), 1);
    EXPECT_EQ(Take(), "33 01 01 00 FF FF FF FF 34 00 00 00 35 00 00 00 36 00 00 00 00 0A 00 00");
    ASSERT_EQ(GrSetLineAttrs(pdev.get(), &line), 1);
    EXPECT_EQ(Take(), "");
    // Only the end cap: one record.
    line.endCap = 2;
    ASSERT_EQ(GrSetLineAttrs(pdev.get(), &line), 1);
    EXPECT_EQ(Take(), "35 02 00 00");
    struct Step {
        const char* name;
        void (*change)(LineState*);
        const char* bytes;
    };
    for (const Step& s : {
             Step{"width", [](LineState* l) { l->width = 0x102; }, "33 01 02 01 FF FF FF FF"},
             Step{"scale and mask", [](LineState* l) { l->dashScale = 3, l->dashMask = 0xF0F0F0F0; },
                  "33 03 02 01 F0 F0 F0 F0"},
             Step{"offset", [](LineState* l) { l->dashOffset = 5; }, "34 05 00 00"},
             // The offset's byte is what the record carries: 0x105 writes nothing more.
             Step{"offset of the same byte", [](LineState* l) { l->dashOffset = 0x105; }, ""},
             Step{"join", [](LineState* l) { l->join = 2; }, "36 02 00 00 00 0A 00 00"},
             Step{"miter", [](LineState* l) { l->miterLimit = 0x300; }, "36 02 00 00 00 03 00 00"},
         }) {
        SCOPED_TRACE(s.name);
        s.change(&line);
        ASSERT_EQ(GrSetLineAttrs(pdev.get(), &line), 1);
        EXPECT_EQ(Take(), s.bytes);
    }
    GrResetPageGraphicsState(pdev.get());
    ASSERT_EQ(GrSetLineAttrs(pdev.get(), &line), 1);
    EXPECT_EQ(Take(), "33 03 02 01 F0 F0 F0 F0 34 05 00 00 35 02 00 00 36 02 00 00 00 03 00 00");
}

} // namespace
} // namespace gryn::test
