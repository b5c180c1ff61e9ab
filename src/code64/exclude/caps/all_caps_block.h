// The all-capabilities block: every capability that describes a supported status record asked at
// once, gathered in one block whose address fits the 32-bit answer, and given back by the caller.
#pragma once

#include "api_tables.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace gryn::api {

inline constexpr std::uint32_t kBuildAllCapsBlock = 0x80000001u;
inline constexpr std::uint32_t kFreeAllCapsBlock = 0x80000002u;
inline constexpr std::size_t kAllCapsBlockBytes = 1144;

// One field of the block: the capability it holds, how, at which offset, the status whose bit
// gates it, the lowest interface version that has it, and a capability that must answer non-zero
// before it is asked (0: none).
struct AllCapsField {
    enum Kind { kValue, kValues, kNames24, kNames64, kNames260, kExtents, kPair16, kPair32 };
    std::uint32_t capability;
    Kind kind;
    std::uint32_t offset;
    std::uint32_t status;
    std::int32_t version;
    std::uint32_t gate;
};
// The fields in the order the build asks them.
std::span<const AllCapsField> AllCapsFields();

// Builds the block with the handle's queries; its address (below 2 GiB) as the answer, or 0: with
// no last error when no memory below 2 GiB is left, with last error 100 when a query failed.
std::int32_t BuildAllCapsBlock(DrvHandle handle);
// Frees a block that BuildAllCapsBlock issued and nobody has freed yet: 1 (also for null). Any
// other pointer answers 0 with last error 100 and frees nothing.
std::int32_t FreeAllCapsBlock(DrvHandle handle, void* block);
// The number of blocks issued and not yet freed.
std::size_t IssuedAllCapsBlocks();

} // namespace gryn::api
