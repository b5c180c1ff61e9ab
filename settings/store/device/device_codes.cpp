// Device codes of the device query turned into settings: tray fields and driver tray values of
// device tray codes, paper sizes, media types, and the preferred default tray.
#include "settings/store/device/device_query.h"
#include "settings/store/device/device_query_internal.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace {

// Device tray codes in the order they are preferred as default trays.
constexpr std::array<std::int32_t, 19> kDefaultTrayPriority = {3,  4,  5,  6,  7,  8,  9,  11, 2,  1,
                                                               10, 12, 51, 52, 53, 54, 60, 61, 101};

// Paper and media values that stand for no paper or medium.
constexpr std::int32_t kNoPaper = 2048;
constexpr std::int32_t kNoPaperRotated = 2049;
constexpr std::int32_t kNoMedia = 2048;

bool IsZeroRow(const DeviceCodeRow* row) {
    return row->value == 0 && row->code == 0;
}

// The override map of a family when its first row is not zero, and the regular map.
struct FamilyMaps {
    const DeviceCodeRow* overrideMap;
    const DeviceCodeRow* regular;
};

FamilyMaps MapsOf(TrayFamily family) {
    switch (family) {
    case TrayFamily::kPresent:
        return {GetTrayFieldCodeMapOverride(), GetTrayFieldCodeMap()};
    case TrayFamily::kOrient:
        return {GetTrayOrientCodeMapOverride(), GetTrayOrientCodeMap()};
    case TrayFamily::kPaper:
        return {GetTrayPaperCodeMapOverride(), GetTrayPaperCodeMap()};
    case TrayFamily::kMedia:
        return {GetTrayMediaCodeMapOverride(), GetTrayMediaCodeMap()};
    case TrayFamily::kLock:
        return {GetTrayLockCodeMapOverride(), GetTrayLockCodeMap()};
    }
    return {nullptr, nullptr};
}

// The override map stands for the whole regular map unless it is empty: the two describe the
// trays of different model kinds (the regular map puts device codes 4 and 12 on the same tray
// slot, for one), so a code the override map does not bear names no tray of this driver.
bool LookupWithOverride(const DeviceCodeRow* overrideMap, const DeviceCodeRow* regular, std::int32_t code,
                        std::int32_t* value) {
    if (overrideMap && !IsZeroRow(overrideMap)) {
        return LookupDeviceCode(overrideMap, code, value);
    }
    return LookupDeviceCode(regular, code, value);
}

// A static code map with its rows (up to the first of value 0) ordered by code, the rows of one
// code in map order: a device answer looks its codes up in several maps for every tray it reports.
struct SortedMap {
    const DeviceCodeRow* map;
    std::vector<DeviceCodeRow> rows;
};

const std::vector<SortedMap>& SortedMaps() {
    static const std::vector<SortedMap> maps = [] {
        std::vector<SortedMap> made;
        for (const DeviceCodeRow* map :
             {GetOptionCodeMap(), GetTrayFieldCodeMap(), GetTrayOrientCodeMap(), GetTrayPaperCodeMap(),
              GetTrayMediaCodeMap(), GetTrayLockCodeMap(), GetTrayBinCodeMap(), GetTrayFieldCodeMapOverride(),
              GetTrayOrientCodeMapOverride(), GetTrayPaperCodeMapOverride(), GetTrayMediaCodeMapOverride(),
              GetTrayLockCodeMapOverride(), GetTrayBinCodeMapOverride(), GetPaperCodeMap(),
              GetPaperCodeMapRotated(), GetMediaCodeMap()}) {
            SortedMap sorted{map, {}};
            for (const DeviceCodeRow* row = map; row->value != 0; ++row) {
                sorted.rows.push_back(*row);
            }
            std::stable_sort(sorted.rows.begin(), sorted.rows.end(),
                             [](const DeviceCodeRow& a, const DeviceCodeRow& b) { return a.code < b.code; });
            made.push_back(std::move(sorted));
        }
        return made;
    }();
    return maps;
}

} // namespace

bool LookupDeviceCode(const DeviceCodeRow* map, std::int32_t code, std::int32_t* value) {
    if (!map || !value) {
        return false;
    }
    // A static map is searched in its sorted rows: the first row of the code, as the scan finds.
    for (const SortedMap& sorted : SortedMaps()) {
        if (sorted.map != map) {
            continue;
        }
        const auto at =
            std::lower_bound(sorted.rows.begin(), sorted.rows.end(), code,
                             [](const DeviceCodeRow& row, std::int32_t c) { return row.code < c; });
        if (at == sorted.rows.end() || at->code != code) {
            return false;
        }
        *value = at->value;
        return true;
    }
    for (const DeviceCodeRow* row = map; row->value != 0; ++row) {
        if (row->code == code) {
            *value = row->value;
            return true;
        }
    }
    return false;
}

std::uint16_t TrayFieldOfCode(TrayFamily family, std::int32_t code) {
    const FamilyMaps maps = MapsOf(family);
    std::int32_t field = 0;
    if (!LookupWithOverride(maps.overrideMap, maps.regular, code, &field) || field <= 0 || field > 0xFFFF) {
        return 0;
    }
    return static_cast<std::uint16_t>(field);
}

std::int32_t PaperOfCode(std::int32_t code, int* rotated) {
    std::int32_t paper = 0;
    int other = 0;
    if (!LookupDeviceCode(GetPaperCodeMap(), code, &paper)) {
        other = 1;
        if (!LookupDeviceCode(GetPaperCodeMapRotated(), code, &paper)) {
            paper = 0;
        }
    }
    if (rotated) {
        *rotated = other;
    }
    return paper == kNoPaper || paper == kNoPaperRotated ? 0 : paper;
}

std::int32_t MediaOfCode(std::int32_t code) {
    std::int32_t media = 0;
    if (!LookupDeviceCode(GetMediaCodeMap(), code, &media) || media == kNoMedia) {
        return 0;
    }
    return media;
}

std::int32_t MapTrayCode(std::int32_t deviceTrayCode) {
    std::int32_t tray = 0;
    return LookupWithOverride(GetTrayBinCodeMapOverride(), GetTrayBinCodeMap(), deviceTrayCode, &tray) ? tray
                                                                                                       : 0;
}

std::int32_t SelectDefaultTrayCode(const std::int32_t* codes, std::size_t count) {
    if (!codes) {
        return 0;
    }
    std::size_t best = kDefaultTrayPriority.size();
    std::int32_t chosen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (codes[i] == 0) {
            continue;
        }
        for (std::size_t rank = 0; rank < best; ++rank) {
            if (kDefaultTrayPriority[rank] == codes[i]) {
                best = rank;
                chosen = codes[i];
                break;
            }
        }
    }
    return chosen;
}

DWORD MapBidiError(DWORD code) {
    switch (code) {
    case 102:
        return 0;
    case 14:
    case 56:
        return 201;
    case 10:
        return 202;
    default:
        return 200;
    }
}
