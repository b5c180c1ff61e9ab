// Internals of the settings context shared by its source files and its tests: the cache slots and
// their per-cache steps, the destruction of a context, the page-vector copy and the test hooks.
#pragma once

#include "settings/core/context.h"
#include "settings/core/context_policy.h"
#include "settings/core/pages.h"

#include <cstdint>

// One slot of a context cache: the parked context (null for a free slot) and the tick count of
// its parking.
struct ContextCacheSlot {
    SettingsContext* context;
    std::uint32_t tick;
};
constexpr int kContextCacheSlots = 2;
struct ContextCache {
    ContextCacheSlot slots[kContextCacheSlots];
};

// The process's cache n (1 or 2); null for another number. Guarded by library lock n.
ContextCache* GetContextCache(int which);

// Takes out of the cache every parked context that is older than kContextMaxAgeMs at now (the
// age is now - tick in 32-bit unsigned arithmetic, so the wrap of the counter does no harm), or
// every one when all is 1, into out (room for kContextCacheSlots); answers how many. The caller
// holds the cache's lock and destroys them after leaving it.
int CollectExpiredContexts(ContextCache* cache, std::uint32_t now, int all, SettingsContext** out);
// Takes the first parked context matching the arguments (see TakeCachedContext) out of the cache;
// null when none. The caller holds the cache's lock.
SettingsContext* FindCachedContext(ContextCache* cache, HANDLE printer, CreateFlags flags, ContextKind kind,
                                   std::uint32_t extra, LPCWSTR printerName, const ContextPolicy* policy);
// Parks the context with the tick count: the first free slot takes it and null is answered;
// with both slots full the oldest (greatest now - tick, the first of equal ones) is replaced and
// its context answered. The caller holds the cache's lock.
SettingsContext* ParkContext(ContextCache* cache, SettingsContext* context, std::uint32_t tick);

// Destroys the context at once, whatever it has (every member may be missing); with
// freeFontBuffers the font buffers of its image are freed first. Null is ignored.
void DestroyContextNow(SettingsContext* context, bool freeFontBuffers);

// A copy of the page vector with its own page array and, for every page, its own control array;
// null when memory is short (nothing left behind) or for a null source.
PageVector* CopyPageVector(const PageVector* source);
// Frees a vector from CopyPageVector; null is ignored.
void FreePageVector(PageVector* pages);

// An allocation made while a context is built: AllocZeroed, failing on request of the test hook.
void* AllocForContext(std::uint32_t bytes);
// A zero-filled block for an undo level's image (a whole SettingsImage at least, as every image
// of a context); null when memory is short.
SettingsImage* AllocUndoImage();
// True when the test hook makes this step fail (it counts down one step per call).
bool ContextStepFails();
// Test hook: the nth allocation step of the next creations fails (1 the first); 0 turns it off.
// Answers how many steps are still to come before the failure (0 when it happened or is off).
void FailContextAllocation(int nth);
int PendingContextAllocationFailure();

// Number of context blocks alive in the process (created and not yet destroyed, parked ones
// included).
int LiveContextCount();
void NoteContextCreated();
void NoteContextDestroyed();
