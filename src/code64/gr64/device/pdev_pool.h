// The memory pool of a device state: what the device state keeps is allocated from it, and
// destroying the pool releases whatever is still allocated.
#pragma once

#include <cstddef>

namespace gryn::render {

// A pool: the head of a chain of blocks, newest first.
struct GrPool;

// A new, empty pool; null when its head cannot be allocated. Destroyed with GrDestroyPool.
GrPool* GrCreatePool();
// A block of size bytes owned by the pool (not zero-filled: whoever needs zeros clears them);
// null for a null pool or when memory is short.
void* GrAlloc(GrPool* pool, std::size_t size);
// Frees a block of the pool; a pointer the pool did not hand out (or null) is ignored.
void GrFree(GrPool* pool, void* pointer);
// Frees every block still in the pool and the pool itself; null is ignored.
void GrDestroyPool(GrPool* pool);

} // namespace gryn::render
