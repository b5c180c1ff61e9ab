// The engine's XXH3: the hashes stored in model caches, whole and in pieces, in every build of
// the hash that the processor can run.
#include "settings/model/xxh3.h"
#include "settings/model/xxh3_variants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Bytes i * 131 + 7, and their XXH3-64 hashes as the xxHash library gives them: the sizes cross
// the algorithm's short, middle and long paths.
struct KnownHash {
    std::size_t size;
    std::uint64_t hash;
};
constexpr KnownHash kKnown[] = {
    {0, 0x2d06800538d394c2ull},    {1, 0x4c5cca45d0f4811full},    {3, 0x6e3e2670e61106acull},
    {16, 0x86abf6baccea0858ull},   {17, 0xb58bf5dc5022d071ull},   {128, 0x10d17f72c0ccba41ull},
    {129, 0x1648bdc3db49d1a2ull},  {240, 0xb6cfaf343fab81e6ull},  {241, 0x956cae592c67279eull},
    {1024, 0x70bd377d9574f4bbull}, {4096, 0x9ddd66c14af0daffull},
};

std::vector<unsigned char> Bytes() {
    std::vector<unsigned char> bytes(4096);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 131u + 7u);
    }
    return bytes;
}

TEST(Xxh3, HashesAsTheLibraryWholeAndInPieces) {
    const std::vector<unsigned char> bytes = Bytes();
    for (const KnownHash& known : kKnown) {
        SCOPED_TRACE(known.size);
        EXPECT_EQ(Xxh3Of(bytes.data(), known.size), known.hash);
        // Pieces of 7 bytes, then one piece after a digest in between.
        Xxh3State* state = Xxh3CreateState();
        ASSERT_NE(state, nullptr);
        for (std::size_t at = 0; at < known.size; at += 7) {
            ASSERT_TRUE(Xxh3Update(state, bytes.data() + at, std::min<std::size_t>(7, known.size - at)));
            if (at == 14) {
                Xxh3Digest(state);
            }
        }
        EXPECT_EQ(Xxh3Digest(state), known.hash);
        Xxh3FreeState(state);
    }
    EXPECT_EQ(Xxh3Of(nullptr, 0), kKnown[0].hash);
    EXPECT_FALSE(Xxh3Update(nullptr, bytes.data(), 1));
    Xxh3State* state = Xxh3CreateState();
    EXPECT_FALSE(Xxh3Update(state, nullptr, 1));
    EXPECT_TRUE(Xxh3Update(state, nullptr, 0));
    EXPECT_EQ(Xxh3Digest(state), kKnown[0].hash);
    Xxh3FreeState(state);
    Xxh3FreeState(nullptr);
}

TEST(Xxh3, EveryBuildTheProcessorRunsGivesTheSameHashes) {
    std::vector<const Xxh3Variant*> builds{&kXxh3Baseline};
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
        builds.push_back(&kXxh3Avx2);
    }
    if (__builtin_cpu_supports("avx512f")) {
        builds.push_back(&kXxh3Avx512);
    }
#endif
    const std::vector<unsigned char> bytes = Bytes();
    for (const Xxh3Variant* build : builds) {
        for (const KnownHash& known : kKnown) {
            SCOPED_TRACE(known.size);
            EXPECT_EQ(build->hash(bytes.data(), known.size), known.hash);
            Xxh3State state{};
            XXH3_64bits_reset(&state.state);
            ASSERT_TRUE(build->update(&state.state, bytes.data(), known.size));
            EXPECT_EQ(build->digest(&state.state), known.hash);
        }
    }
}

} // namespace
