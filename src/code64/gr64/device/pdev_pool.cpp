// The device state's memory pool: fixed global blocks chained through a link word in front of
// the caller's bytes.
#include "gr64/device/pdev_pool.h"

#include "platform/winbase.h"

#include <cstdint>

namespace gryn::render {

namespace {

// A block: the link to the block allocated before it, then the caller's bytes.
struct PoolBlock {
    PoolBlock* next;
    alignas(std::max_align_t) unsigned char bytes[1];
};
constexpr std::size_t kBlockHeader = offsetof(PoolBlock, bytes);

} // namespace

struct GrPool {
    PoolBlock* head;
};

GrPool* GrCreatePool() {
    auto* pool = static_cast<GrPool*>(GlobalAlloc(GMEM_FIXED, sizeof(GrPool)));
    if (pool) {
        pool->head = nullptr;
    }
    return pool;
}

void* GrAlloc(GrPool* pool, std::size_t size) {
    if (!pool || size > SIZE_MAX - kBlockHeader) {
        return nullptr;
    }
    auto* block = static_cast<PoolBlock*>(GlobalAlloc(GMEM_FIXED, kBlockHeader + size));
    if (!block) {
        return nullptr;
    }
    block->next = pool->head;
    pool->head = block;
    return block->bytes;
}

void GrFree(GrPool* pool, void* pointer) {
    if (!pool || !pointer) {
        return;
    }
    // The chain is searched for the block; a foreign pointer is never dereferenced.
    for (PoolBlock** link = &pool->head; *link; link = &(*link)->next) {
        if ((*link)->bytes == pointer) {
            PoolBlock* block = *link;
            *link = block->next;
            GlobalFree(block);
            return;
        }
    }
}

void GrDestroyPool(GrPool* pool) {
    if (!pool) {
        return;
    }
    for (PoolBlock* block = pool->head; block;) {
        PoolBlock* next = block->next;
        GlobalFree(block);
        block = next;
    }
    GlobalFree(pool);
}

} // namespace gryn::render
