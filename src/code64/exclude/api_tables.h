// The driver API's tables: the per-version limits of the record ids, the status and capability
// rows that the records register, the model's supported ids, and the process-wide bitmaps of
// the supported ids that every capability and status call passes first.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct SettingsContext;

namespace gryn::api {

// A handle of the driver API as programs hold it; 0 is no handle.
using DrvHandle = std::uint32_t;

// The highest interface version the tables have a row for; versions run from 0 to it.
inline constexpr std::int32_t kMaxApiVersion = 16;
// The version in force when the library is loaded.
inline constexpr std::int32_t kDefaultApiVersion = 3;

// The last ids of the record tables at one interface version.
struct VersionLimits {
    std::uint32_t statusA;     // last status id of table A (1 to 79)
    std::uint32_t statusB;     // last status id of table B (257 to 269); below 257: none
    std::uint32_t capabilityA; // last capability id of table A (1 to 127)
    std::uint32_t capabilityB; // last capability id of table B (257 to 282); below 257: none
};
// The version clamped to the rows of the tables (0 to kMaxApiVersion).
constexpr std::int32_t VersionRow(std::int32_t version) {
    return version < 0 ? 0 : version > kMaxApiVersion ? kMaxApiVersion : version;
}
// The limits of the version (clamped to the rows first).
const VersionLimits& LimitsOf(std::int32_t version);

// The ids of table A start at 1, those of table B at 257.
inline constexpr std::uint32_t kTableBFirstId = 257;
inline constexpr std::uint32_t kStatusTableALast = 79;
inline constexpr std::uint32_t kStatusTableBLast = 269;
inline constexpr std::uint32_t kCapabilityTableALast = 127;
inline constexpr std::uint32_t kCapabilityTableBLast = 282;
// The capability that every version supports, with no bit in any bitmap.
inline constexpr std::uint32_t kAlwaysAllowedCapability = 196608;

// Bitmaps of ids: id n at bit 0x80 >> ((n - 1) % 8) of byte (n - 1) / 8; 512 ids.
inline constexpr std::size_t kIdBitmapBytes = 64;
// The bitmap of supported status ids a caller gets: 32 bytes below version 6, else 64.
inline constexpr std::size_t kShortBitmapBytes = 32;
std::size_t StatusBitmapBytes(std::int32_t version);
// Sets or tests the id's bit in a bitmap of `bytes` bytes; ids outside it are ignored (false).
void SetIdBit(BYTE* bitmap, std::size_t bytes, std::uint32_t id);
bool TestIdBit(const BYTE* bitmap, std::size_t bytes, std::uint32_t id);

// --- Status rows.

// One layout of a record's packet: its size in bytes and the lowest interface version that may
// use it. Row 0 of a record's table is {0, 0}.
struct PacketVersionRow {
    std::uint32_t size;
    std::uint32_t lowestVersion;
};

struct DrvStatusEntry;

// One call of a status record's operation, as the status engine makes it. The packet is the
// caller's (null only for a get of the size); a record reads and writes only the bytes of the
// packet version it uses (PacketRowOf).
struct StatusCall {
    DrvHandle handle;
    SettingsContext* context;
    const DrvStatusEntry* entry;
    std::uint32_t id;
    BYTE* packet;
    BYTE* changed;         // the changed-status bitmap of a set, or null
    std::int32_t mode;     // the mode of a set
    std::uint32_t version; // the packet version a get asks for (0: the driver's own)
};
// A set or verify operation answers 1 to accept; a get answers the packet size, or -1.
using StatusOperation = std::int32_t (*)(const StatusCall& call);

inline constexpr int kRelatedItems = 8;

// One status record's row: what the engine knows of it.
struct DrvStatusEntry {
    std::uint32_t id;
    std::uint32_t enabled;       // 0 or 1
    std::uint32_t packetVersion; // the newest packet layout of the record (1 to 3)
    std::uint16_t mainItem;      // the field the status stands for; 0 for none
    StatusOperation set;
    StatusOperation verify;
    StatusOperation get;
    std::uint16_t related[kRelatedItems]; // the list ends at the first 0
    // The record's packet layouts by packet version (rows 0 to packetVersion), or null for a
    // record without a packet of its own.
    const PacketVersionRow* packetRows;
};

// The packet layout of a version for the entry: the version clamped to the entry's rows (an older
// caller's version stays, a newer one becomes the entry's own). Null without rows.
const PacketVersionRow* PacketRowOf(const DrvStatusEntry& entry, std::uint32_t version);

// The status rows of the library: those given replace every row of the same id; a row whose id
// lies in neither table is ignored. The library registers its records once at attach; a test
// registers rows of its own and ResetStatusRows puts the library's back.
void RegisterStatusRows(std::span<const DrvStatusEntry> rows);
// Forgets every registered row and registers the library's own (LibraryStatusRows).
void ResetStatusRows();
// The library's status rows (the records built so far and the rows without operations).
std::span<const DrvStatusEntry> LibraryStatusRows();

// The entry of the id with the version in force: ids 1 to the last table-A id, 257 to the last
// table-B id; null for any other id and for an id whose row is not registered.
const DrvStatusEntry* FindStatusEntry(std::uint32_t id);
// The last status id of table A (which 0) or B (which 1) at the version in force.
std::uint32_t GetStatusIdLimit(int which);

// --- Capability rows.

struct CapabilityCall {
    DrvHandle handle;
    SettingsContext* context;
    std::uint32_t id;
    void* buffer; // the caller's, or null
};
// A capability record: its answer for the call (per record; -1 on failure).
using CapabilityHandler = std::int32_t (*)(const CapabilityCall& call);

struct DrvCapabilityEntry {
    std::uint32_t id;
    std::uint32_t enabled;
    std::uint16_t mainItem;
    CapabilityHandler handler;
};

void RegisterCapabilityRows(std::span<const DrvCapabilityEntry> rows);
void ResetCapabilityRows();
// The entry of the capability id with the version in force: table A, table B or the
// always-allowed list; null for 0, for ids beyond the limits and for unregistered rows.
const DrvCapabilityEntry* FindCapabilityEntry(std::uint32_t id);
// The always-allowed row of the id, or null (also for 0).
const DrvCapabilityEntry* FindAlwaysAllowedCapability(std::uint32_t id);
// The last capability id of table A (0), table B (1), or the length of the always-allowed list (2).
std::uint32_t GetCapabilityIdLimit(int which);

// --- Supported ids.

// Whether the model supports the status or capability id (the model's constant sets).
bool ModelSupportsStatus(std::uint32_t id);
bool ModelSupportsCapability(std::uint32_t id);
// Rebuilds both process-wide bitmaps with the version in force.
void BuildSupportedIdBitmaps();
enum class IdKind { kCapability = 0, kStatus = 1 };
// Whether the id passes the bitmap test (or, for capabilities, is always allowed); ids outside
// 1 to 512 are not supported.
bool IsIdSupported(IdKind kind, std::uint32_t id);
// The bitmap of supported status ids at the version in force into buffer (when given); answers
// its length in bytes.
std::size_t GetSupportedStatusBitmap(BYTE* buffer);

// --- Small value tables of single records.

inline constexpr std::int32_t kMethodValues[] = {1, 2, 3, 128};
struct WatermarkColour {
    std::uint8_t index, red, green, blue;
};
inline constexpr WatermarkColour kWatermarkColours[] = {{0, 0, 0, 0},    {1, 255, 0, 0},   {2, 0, 255, 0},
                                                        {3, 0, 0, 255},  {4, 0, 255, 255}, {5, 255, 0, 255},
                                                        {6, 255, 255, 0}};
inline constexpr std::int32_t kTraySlots[32] = {1, 3, 2,   256, 261, 262, 263, 0,   0,   0, 0,
                                                0, 0, 298, 295, 296, 287, 288, 289, 290, 0, 0,
                                                0, 0, 0,   11,  0,   4,   4,   286, 0,   0};

} // namespace gryn::api
