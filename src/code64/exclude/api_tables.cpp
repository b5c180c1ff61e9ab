// The driver API's tables: version limits, registered status and capability rows, the model's
// supported ids and the process-wide bitmaps.
#include "api_globals.h"
#include "api_tables.h"
#include "status/status_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace gryn::api {

namespace {

// The row index is the interface version and the columns follow VersionLimits: last status id of
// tables A and B, then last capability id of A and B. Row 0 holds zeros, so no table id is found
// at version 0. In rows 1 to 5 the B limits (35, 55 and so on) lie below 257, which leaves table B
// empty there; from version 6 on it has ids, such as statuses 257 to 264.
constexpr std::array<VersionLimits, kMaxApiVersion + 1> kLimits{{
    {0, 0, 0, 0},
    {35, 35, 55, 55},
    {35, 35, 56, 56},
    {35, 35, 56, 56},
    {36, 36, 57, 57},
    {36, 36, 57, 57},
    {45, 264, 69, 275},
    {46, 264, 70, 275},
    {47, 264, 71, 275},
    {47, 264, 71, 275},
    {54, 269, 83, 282},
    {56, 269, 86, 282},
    {60, 269, 92, 282},
    {67, 269, 100, 282},
    {72, 269, 117, 282},
    {78, 269, 123, 282},
    {126, 269, 127, 282},
}};

// Both ends count: 269 - 257 + 1 gives 13 status rows, and the same sum below gives 26 capability
// rows.
constexpr std::uint32_t kStatusRowsB = kStatusTableBLast - kTableBFirstId + 1;
constexpr std::uint32_t kCapabilityRowsB = kCapabilityTableBLast - kTableBFirstId + 1;

// The registered rows by id (null: no row).
std::array<const DrvStatusEntry*, kStatusTableALast> g_statusA{};
// These tables keep pointers to the rows, not copies, so registered rows must stay in place for as
// long as they can be looked up.
std::array<const DrvStatusEntry*, kStatusRowsB> g_statusB{};
std::array<const DrvCapabilityEntry*, kCapabilityTableALast> g_capabilityA{};
std::array<const DrvCapabilityEntry*, kCapabilityRowsB> g_capabilityB{};
const DrvCapabilityEntry* g_alwaysAllowed = nullptr;

// The status rows that exist without operations: 36 and 258 to 261 (enabled; status 262 covers the
// items of 258 to 261), 37 and 44 (disabled). The records' own rows join as they are built.
constexpr DrvStatusEntry kRowsWithoutRecords[] = {
    {36, 1, 1, 0, nullptr, nullptr, nullptr, {}, nullptr},
    {37, 0, 1, 0, nullptr, nullptr, nullptr, {}, nullptr},
    {44, 0, 1, 0, nullptr, nullptr, nullptr, {}, nullptr},
    {258, 1, 1, 0, nullptr, nullptr, nullptr, {}, nullptr},
    {259, 1, 1, 0, nullptr, nullptr, nullptr, {}, nullptr},
    {260, 1, 1, 0, nullptr, nullptr, nullptr, {}, nullptr},
    {261, 1, 1, 0, nullptr, nullptr, nullptr, {}, nullptr},
};

// The always-allowed capability; its record joins with the capability records.
constexpr DrvCapabilityEntry kAlwaysAllowedRow{kAlwaysAllowedCapability, 1, 0, nullptr};

// A constant bitmap of id ranges.
struct IdRange {
    // Both ends belong to the range.
    std::uint32_t first, last;
};
// The ids must run from 1 to 512, as id 0 would wrap in id - 1. Id 10, for example, sets 0x40 in
// byte 1.
template <std::size_t N> constexpr std::array<BYTE, kIdBitmapBytes> BitmapOf(const IdRange (&ranges)[N]) {
    std::array<BYTE, kIdBitmapBytes> bits{};
    for (const IdRange& range : ranges) {
        for (std::uint32_t id = range.first; id <= range.last; ++id) {
            bits[(id - 1) / 8] = static_cast<BYTE>(bits[(id - 1) / 8] | (0x80 >> ((id - 1) % 8)));
        }
    }
    return bits;
}
// The gaps are deliberate parts of the sets: capabilities 58, 59, 68 and 273 and statuses 37, 44
// and 263 fail the model test even when a row is registered for them.
constexpr IdRange kModelCapabilities[] = {{1, 57}, {60, 67}, {69, 127}, {257, 272}, {274, 282}};
constexpr IdRange kModelStatuses[] = {{1, 36}, {38, 43}, {45, 79}, {257, 262}, {264, 269}};
constexpr auto kModelCapabilityBits = BitmapOf(kModelCapabilities);
constexpr auto kModelStatusBits = BitmapOf(kModelStatuses);

} // namespace

const VersionLimits& LimitsOf(std::int32_t version) {
    return kLimits[static_cast<std::size_t>(VersionRow(version))];
}

// 32 bytes reach id 256 exactly, which is enough below version 6 because no table B id is within
// the limits there.
std::size_t StatusBitmapBytes(std::int32_t version) {
    return version < 6 ? kShortBitmapBytes : kIdBitmapBytes;
}

void SetIdBit(BYTE* bitmap, std::size_t bytes, std::uint32_t id) {
    // The test for id 1 comes first because id - 1 is unsigned and would wrap for 0. In a 32-byte
    // bitmap id 257 falls on byte 32 and is dropped.
    if (bitmap && id >= 1 && (id - 1) / 8 < bytes) {
        bitmap[(id - 1) / 8] = static_cast<BYTE>(bitmap[(id - 1) / 8] | (0x80 >> ((id - 1) % 8)));
    }
}

bool TestIdBit(const BYTE* bitmap, std::size_t bytes, std::uint32_t id) {
    return bitmap && id >= 1 && (id - 1) / 8 < bytes &&
           (bitmap[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) != 0;
}

const PacketVersionRow* PacketRowOf(const DrvStatusEntry& entry, std::uint32_t version) {
    if (!entry.packetRows) {
        return nullptr;
    }
    // The index goes up to packetVersion, so a record needs packetVersion + 1 rows. With
    // packetVersion 2, version 1 takes row 1 and version 5 takes row 2.
    return &entry.packetRows[version < entry.packetVersion ? version : entry.packetVersion];
}

// --- Status rows.

void RegisterStatusRows(std::span<const DrvStatusEntry> rows) {
    // Only the lookup tables change here; the supported-id bitmaps keep their old bits until
    // BuildSupportedIdBitmaps runs again.
    for (const DrvStatusEntry& row : rows) {
        if (row.id >= 1 && row.id <= kStatusTableALast) {
            g_statusA[row.id - 1] = &row;
        } else if (row.id >= kTableBFirstId && row.id <= kStatusTableBLast) {
            g_statusB[row.id - kTableBFirstId] = &row;
        }
    }
}

// The list is built once, at the first call, and not changed afterwards, so the pointers that
// RegisterStatusRows takes into it stay valid.
std::span<const DrvStatusEntry> LibraryStatusRows() {
    // The rows without operations, each replaced by a record's own row of the same id.
    static const std::vector<DrvStatusEntry> rows = [] {
        std::vector<DrvStatusEntry> all(std::begin(kRowsWithoutRecords), std::end(kRowsWithoutRecords));
        for (std::span<const DrvStatusEntry> records :
             {StatusRecords1To17(), StatusRecords18To35(), StatusRecords38To54(), StatusRecords55To67(),
              StatusRecords68To79And257To269()}) {
            for (const DrvStatusEntry& record : records) {
                auto same = std::find_if(all.begin(), all.end(),
                                         [&](const DrvStatusEntry& row) { return row.id == record.id; });
                // Replacing in place keeps one row per id; a later record with the same id wins
                // over an earlier one.
                if (same != all.end()) {
                    *same = record;
                } else {
                    all.push_back(record);
                }
            }
        }
        return all;
    }();
    return rows;
}

void ResetStatusRows() {
    // Clearing first removes rows whose ids the library's own list does not contain, which
    // registering alone would leave behind.
    g_statusA.fill(nullptr);
    g_statusB.fill(nullptr);
    RegisterStatusRows(LibraryStatusRows());
}

std::uint32_t GetStatusIdLimit(int which) {
    const VersionLimits& limits = LimitsOf(GetDrvApiVersion());
    return which == 0 ? limits.statusA : limits.statusB;
}

const DrvStatusEntry* FindStatusEntry(std::uint32_t id) {
    if (id == 0) {
        return nullptr;
    }
    // The version limit decides what is visible, and the table size keeps the index inside the
    // array even where the limit is larger, as at version 16 (126 against 79 rows).
    if (id <= GetStatusIdLimit(0) && id <= kStatusTableALast) {
        return g_statusA[id - 1];
    }
    if (id >= kTableBFirstId && id <= GetStatusIdLimit(1) && id <= kStatusTableBLast) {
        return g_statusB[id - kTableBFirstId];
    }
    return nullptr;
}

// --- Capability rows.

void RegisterCapabilityRows(std::span<const DrvCapabilityEntry> rows) {
    for (const DrvCapabilityEntry& row : rows) {
        if (row.id >= 1 && row.id <= kCapabilityTableALast) {
            g_capabilityA[row.id - 1] = &row;
        } else if (row.id >= kTableBFirstId && row.id <= kCapabilityTableBLast) {
            // The index starts at 0 for id 257.
            g_capabilityB[row.id - kTableBFirstId] = &row;
        } else if (row.id == kAlwaysAllowedCapability) {
            g_alwaysAllowed = &row;
        }
    }
}

void ResetCapabilityRows() {
    // Both tables stay empty after this until RegisterCapabilityRows is called; only the
    // always-allowed row is put back, and it has no handler.
    g_capabilityA.fill(nullptr);
    g_capabilityB.fill(nullptr);
    g_alwaysAllowed = &kAlwaysAllowedRow;
}

std::uint32_t GetCapabilityIdLimit(int which) {
    const VersionLimits& limits = LimitsOf(GetDrvApiVersion());
    return which == 0 ? limits.capabilityA : which == 1 ? limits.capabilityB : 1;
}

const DrvCapabilityEntry* FindAlwaysAllowedCapability(std::uint32_t id) {
    return id != 0 && id == kAlwaysAllowedCapability ? g_alwaysAllowed : nullptr;
}

const DrvCapabilityEntry* FindCapabilityEntry(std::uint32_t id) {
    if (id == 0) {
        return nullptr;
    }
    if (id <= GetCapabilityIdLimit(0) && id <= kCapabilityTableALast) {
        return g_capabilityA[id - 1];
    }
    if (id >= kTableBFirstId && id <= GetCapabilityIdLimit(1) && id <= kCapabilityTableBLast) {
        return g_capabilityB[id - kTableBFirstId];
    }
    // Id 196608 lies above both limits at every version, so it gets here and is found whatever
    // version is in force.
    return FindAlwaysAllowedCapability(id);
}

// --- Supported ids.

bool ModelSupportsStatus(std::uint32_t id) {
    return TestIdBit(kModelStatusBits.data(), kIdBitmapBytes, id);
}

bool ModelSupportsCapability(std::uint32_t id) {
    return TestIdBit(kModelCapabilityBits.data(), kIdBitmapBytes, id);
}

// The bitmaps are a snapshot: the version in force must be set and the rows registered before this
// runs, and a later change of either needs another run. A bit is set only when the row is within
// the version's limits, enabled and in the model's set. At version 3, status 45 stays clear
// because the limit is 35.
void BuildSupportedIdBitmaps() {
    DrvApiGlobals& globals = ApiGlobals();
    std::memset(globals.capabilityBits, 0, sizeof globals.capabilityBits);
    std::memset(globals.statusBits, 0, sizeof globals.statusBits);
    // Ids between the tables need no special case, as the lookup answers null for them.
    for (std::uint32_t id = 1; id <= kCapabilityTableBLast; ++id) {
        const DrvCapabilityEntry* entry = FindCapabilityEntry(id);
        if (entry && entry->enabled && ModelSupportsCapability(id)) {
            SetIdBit(globals.capabilityBits, kIdBitmapBytes, id);
        }
    }
    for (std::uint32_t id = 1; id <= kStatusTableBLast; ++id) {
        const DrvStatusEntry* entry = FindStatusEntry(id);
        if (entry && entry->enabled && ModelSupportsStatus(id)) {
            SetIdBit(globals.statusBits, kIdBitmapBytes, id);
        }
    }
}

bool IsIdSupported(IdKind kind, std::uint32_t id) {
    // This must come before the range test, since 196608 is above 512 and has no bit.
    if (kind == IdKind::kCapability && FindAlwaysAllowedCapability(id)) {
        return true;
    }
    if (id < 1 || id > 512) {
        return false;
    }
    const DrvApiGlobals& globals = ApiGlobals();
    return TestIdBit(kind == IdKind::kCapability ? globals.capabilityBits : globals.statusBits,
                     kIdBitmapBytes, id);
}

std::size_t GetSupportedStatusBitmap(BYTE* buffer) {
    const std::size_t bytes = StatusBitmapBytes(GetDrvApiVersion());
    // A null buffer asks for the size only; otherwise the buffer must hold that many bytes.
    if (!buffer) {
        return bytes;
    }
    std::memset(buffer, 0, bytes);
    const std::uint32_t lastA = GetStatusIdLimit(0);
    const std::uint32_t lastB = GetStatusIdLimit(1);
    // The limits are applied again on top of the bitmap, so ids beyond the present version's
    // limits are left out even if their bits were set earlier.
    for (std::uint32_t id = 1; id <= lastA && id < kTableBFirstId; ++id) {
        if (IsIdSupported(IdKind::kStatus, id)) {
            SetIdBit(buffer, bytes, id);
        }
    }
    // Below version 6 lastB is under 257 and the loop does not run. At version 6 id 264 sets 0x01
    // in byte 32, which is why the longer bitmap is needed.
    for (std::uint32_t id = kTableBFirstId; id <= lastB; ++id) {
        if (IsIdSupported(IdKind::kStatus, id)) {
            SetIdBit(buffer, bytes, id);
        }
    }
    return bytes;
}

// --- Process-wide state.

namespace {
DrvApiGlobals g_globals;
} // namespace

DrvApiGlobals& ApiGlobals() {
    return g_globals;
}

void ResetApiGlobals() {
    // The versions and both bitmaps go back to their initial state together, while the registered
    // rows stay; the bitmaps must then be built again.
    g_globals = DrvApiGlobals{};
}

std::int32_t GetDrvApiVersion() {
    return g_globals.versionInForce;
}

std::int32_t GetDrvApiVersionAsked() {
    // This is a separate field from the version in force, and the id limits do not depend on it.
    return g_globals.modelVersion;
}

} // namespace gryn::api
