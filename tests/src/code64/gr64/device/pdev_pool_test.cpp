// The device state's memory pool: blocks chained newest first, single frees, foreign pointers
// ignored, everything released with the pool (the leak check of the sanitizer build sees a block
// that is not).
#include "gr64/device/pdev_pool.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gryn::render;

namespace {

TEST(PdevPoolTest, FreesSingleBlocksAndEverythingLeftWithThePool) {
    GrPool* pool = GrCreatePool();
    ASSERT_NE(pool, nullptr);
    void* blocks[5] = {};
    for (int i = 0; i < 5; ++i) {
        blocks[i] = GrAlloc(pool, 16 + i * 100);
        ASSERT_NE(blocks[i], nullptr);
        std::memset(blocks[i], 0xA5, 16 + i * 100); // the caller's bytes are wholly usable
    }
    GrFree(pool, blocks[2]); // from the middle of the chain
    GrFree(pool, blocks[4]); // the head
    GrFree(pool, blocks[0]); // the tail
    void* again = GrAlloc(pool, 8);
    ASSERT_NE(again, nullptr);
    // Blocks 1, 3 and the new one are freed with the pool.
    GrDestroyPool(pool);
}

TEST(PdevPoolTest, IgnoresPointersItDidNotHandOut) {
    GrPool* pool = GrCreatePool();
    GrPool* other = GrCreatePool();
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(other, nullptr);
    auto* mine = static_cast<char*>(GrAlloc(pool, 32));
    void* theirs = GrAlloc(other, 32);
    int onStack = 0;
    ASSERT_NE(mine, nullptr);
    GrFree(pool, &onStack);
    GrFree(pool, theirs);
    GrFree(pool, mine + 1); // inside a block, not its start
    GrFree(pool, nullptr);
    GrFree(nullptr, mine);
    // The pool's own block is still there, and freeing it twice frees it once.
    std::memset(mine, 0, 32);
    GrFree(pool, mine);
    GrFree(pool, mine);
    GrDestroyPool(pool);
    GrDestroyPool(other); // still holds its block
    GrDestroyPool(nullptr);
    EXPECT_EQ(GrAlloc(nullptr, 8), nullptr);
}

} // namespace
