// The glyph bitmap packer: its units on the edge cases of zero counts, runs and literals, its
// capacity limit, the round trip through the unpacker on edge shapes, and the unpacker on damaged
// packed data.
#include "gr64/text/glyph_pack.h"
#include "render_records_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace gryn::render;

namespace gryn::test {
namespace {

// Packs into a buffer of exactly the given capacity and returns only the bytes written. A returned
// length of 0 stands both for no room and for nothing to pack, so either gives an empty vector.
Bytes Pack(const Bytes& input, std::size_t capacity) {
    // The extra byte also keeps out.data() non-null at capacity 0, so that case tests the limit
    // rather than the null output.
    Bytes out(capacity + 1, 0xEE); // one guard byte
    const std::size_t length = GrPackGlyph(input.data(), input.size(), out.data(), capacity);
    EXPECT_EQ(out[capacity], 0xEE) << "written past the capacity";
    out.resize(length);
    return out;
}

// Ample room, so an empty result here means that there was nothing to pack.
Bytes Pack(const Bytes& input) {
    return Pack(input, 4 * input.size() + 64);
}

Bytes Repeat(BYTE value, std::size_t count) {
    return Bytes(count, value);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A unit opens with a control byte: the top bit marks a run, the next four bits count the zeros
// before it, the low three bits hold a literal's length less 1 or a run's less 2. A field at its
// maximum, 15 or 7, is continued by extension bytes that add up, where FF means that another
// follows.
TEST(GlyphPackTest, Units) {
    struct Case {
        const char* name;
        Bytes input;
        std::string packed;
    };
    // In the first case 92 is a run after 2 zeros with count 2, so 4 bytes of FF; 00 01 is a
    // one-byte literal, and the trailing zero is not stored. For 264 equal bytes, 87 FF 00 gives 7
    // + 2 + 255 + 0. A sum that ends exactly on 255 still needs the closing 00.
    const Case cases[] = {
        {"run after zeros, literal, trailing zero", {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0}, "92 FF 00 01"},
        {"20 zeros then a byte", Concat({Repeat(0, 20), {0x05}}), "78 05 05"},
        {"three equal bytes before a non-zero stay literal", {1, 2, 2, 2, 3}, "04 01 02 02 02 03"},
        {"three equal bytes before a zero end the literal", {1, 7, 7, 7, 0, 5}, "00 01 81 07 08 05"},
        {"three equal bytes at the end stay literal", {1, 7, 7, 7}, "03 01 07 07 07"},
        {"four equal bytes end the literal", {1, 7, 7, 7, 7}, "00 01 82 07"},
        {"two equal bytes are a literal", {5, 5}, "01 05 05"},
        {"three equal bytes are a run", {5, 5, 5}, "81 05"},
        {"run of 8", Repeat(0x33, 8), "86 33"},
        {"run of 9 takes a count extension", Repeat(0x33, 9), "87 00 33"},
        {"run of 9 + 255", Repeat(0x33, 264), "87 FF 00 33"},
        {"literal of 7", {1, 2, 3, 4, 5, 6, 7}, "06 01 02 03 04 05 06 07"},
        {"literal of 8 takes a count extension", {1, 2, 3, 4, 5, 6, 7, 8}, "07 00 01 02 03 04 05 06 07 08"},
        {"14 zeros", Concat({Repeat(0, 14), {9}}), "70 09"},
        {"15 zeros take a zero extension", Concat({Repeat(0, 15), {9}}), "78 00 09"},
        {"15 + 255 zeros", Concat({Repeat(0, 270), {9}}), "78 FF 00 09"},
        {"15 + 254 zeros", Concat({Repeat(0, 269), {9}}), "78 FE 09"},
        {"zeros and count both extended", Concat({Repeat(0, 16), Repeat(4, 10)}), "FF 01 01 04"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(Pack(c.input)), c.packed) << c.name;
    }
}

TEST(GlyphPackTest, NothingToPack) {
    EXPECT_TRUE(Pack(Repeat(0, 40)).empty());
    EXPECT_TRUE(Pack(Bytes{}).empty());
    BYTE out[4];
    EXPECT_EQ(GrPackGlyph(nullptr, 4, out, sizeof out), 0u);
    const BYTE in[2] = {1, 2};
    EXPECT_EQ(GrPackGlyph(in, 2, nullptr, 8), 0u);
}

TEST(GlyphPackTest, FailsWhenTheNextByteWouldNotFit) {
    const Bytes input = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0};
    EXPECT_EQ(Hex(Pack(input, 4)), "92 FF 00 01");
    // The packed form takes 4 bytes, so each smaller capacity must give nothing at all, not a
    // truncated prefix.
    for (std::size_t capacity = 0; capacity < 4; ++capacity) {
        EXPECT_TRUE(Pack(input, capacity).empty()) << capacity;
    }
    // A literal that outgrows its input: raw rows are the better form.
    EXPECT_TRUE(Pack(Bytes{1, 2, 3, 4}, 4).empty());
}

TEST(GlyphPackTest, RoundTripOnEdgeShapes) {
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(7);
    auto noise = [&](std::size_t count, int zeroEvery) {
        Bytes bytes(count);
        for (BYTE& b : bytes) {
            // Only four non-zero values, so that short repeats turn up often beside the zeros.
            b = (random() % zeroEvery == 0) ? 0 : static_cast<BYTE>(random() % 4 + 1);
        }
        return bytes;
    };
    const std::vector<Bytes> shapes = {
        {0x80},
        Repeat(0xFF, 1000),
        Concat({Repeat(0, 5000), {1}}),
        Concat({{1}, Repeat(0, 5000)}),
        noise(4096, 3),
        noise(4096, 50),
        [] {
            // No zeros and no equal neighbours, so this is one literal of 700 bytes, whose count
            // needs several extension bytes: 1 + 7 + 255 + 255 + 182.
            Bytes literal(700);
            for (std::size_t i = 0; i < literal.size(); ++i) {
                literal[i] = static_cast<BYTE>(i % 255 + 1);
            }
            return literal;
        }(),
        Concat({Repeat(7, 3), {0}, Repeat(7, 4), {0}, Repeat(7, 3), {8}, Repeat(7, 2)}),
    };
    for (const Bytes& shape : shapes) {
        const Bytes packed = Pack(shape);
        ASSERT_FALSE(packed.empty());
        // The filler shows whether the unpacker itself writes the zeros, including trailing ones
        // that the packed data leaves out.
        Bytes back(shape.size(), 0xEE);
        ASSERT_TRUE(GrUnpackGlyph(packed.data(), packed.size(), back.data(), back.size()));
        EXPECT_EQ(back, shape);
    }
}

TEST(GlyphPackTest, UnpackerRefusesDamagedData) {
    struct Case {
        const char* name;
        Bytes packed;
        std::size_t outputLength;
    };
    // The first four end too early with output to spare. The others overrun it: 14 zeros fill all
    // 14 bytes and leave none for the 9, and the last run is 7 + 2 + 255 + 255 = 519 bytes against
    // 500.
    const Case cases[] = {
        {"zero extension cut short", {0x78, 0xFF}, 400},
        {"count extension cut short", {0x07}, 64},
        {"literal bytes cut short", {0x03, 1, 2}, 64},
        {"run byte missing", {0x81}, 64},
        {"zeros past the output", {0x70, 9}, 14},
        {"literal past the output", {0x03, 1, 2, 3, 4}, 3},
        {"run past the output", {0x87, 0xFF, 0xFF, 0x00, 5}, 500},
    };
    for (const Case& c : cases) {
        Bytes out(c.outputLength, 0xEE);
        EXPECT_FALSE(GrUnpackGlyph(c.packed.data(), c.packed.size(), out.data(), out.size())) << c.name;
    }
    Bytes out(4, 0xEE);
    // Empty packed data is valid: it is what an all-zero glyph packs to, and it unpacks to zeros.
    EXPECT_TRUE(GrUnpackGlyph(nullptr, 0, out.data(), out.size()));
    EXPECT_EQ(Hex(out), "00 00 00 00");
    EXPECT_FALSE(GrUnpackGlyph(out.data(), 1, nullptr, 4));
}

} // namespace
} // namespace gryn::test
