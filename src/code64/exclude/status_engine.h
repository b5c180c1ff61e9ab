// The status engine between GRYNDrvSetStatus / GRYNDrvGetStatus and the status records: entry
// lookup, packet versions, the refusals of a set in their order, snapshots and rollback, the side
// effects of an accepted set, the changed-status report and the handle's constraint flags.
#pragma once

#include "api_handles.h"
#include "api_tables.h"

#include <cstdint>

namespace gryn::api {

// Which of the caller's and the entry's packet versions is newer, for a set: 2 for a null packet,
// or when the packet is newer in mode 2; 1 when it is newer in another mode; else 0.
int CheckPacketVersion(const BYTE* packet, std::uint32_t entryVersion, std::int32_t mode);
// For a get: 0 when the caller's version is 0 or equal to the entry's, 1 when lower, 2 when higher.
int DrvPacketVersionCompare(std::uint32_t entryVersion, std::uint32_t callerVersion);

// GRYNDrvSetStatus: 0 on success, the entry's packet version when the caller's packet was newer,
// -1 on refusal or failure (everything the set changed put back).
std::int32_t SetStatus(DrvHandle handle, std::uint32_t id, void* packet, BYTE* changed, std::int32_t mode);
// GRYNDrvGetStatus: the record's answer (the packet size), or -1.
std::int32_t GetStatus(DrvHandle handle, std::uint32_t id, void* packet, std::uint32_t version);

// Recomputes the handle's constraint flags with the version in force, within the ids its flags
// cover.
void RefreshStatusConstraintFlags(ApiHandle& handle);

// The packet's 32-bit word at the offset, when the record's layout for the packet's version holds
// it; else 0.
std::uint32_t PacketWord(const DrvStatusEntry& entry, const BYTE* packet, std::uint32_t offset);

} // namespace gryn::api
