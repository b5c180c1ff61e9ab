// The status records' rows, each range built in its own source: the status engine finds them
// through LibraryStatusRows, which lays them over the rows that exist without operations.
#pragma once

#include "api_tables.h"

#include <span>

namespace gryn::api {

// Records 1 to 17: settings file, paper, trays, colour, orientation, finishing, print method with
// job codes, watermark definition, margins and the records up to 17.
std::span<const DrvStatusEntry> StatusRecords1To17();
// Records 18 to 35: sorting, stapling, output options, user id, rotation, actions, resolution,
// colour planes and the records up to 35.
std::span<const DrvStatusEntry> StatusRecords18To35();
// Records 38 to 54: alternates, colour balance, header and footer, commands, security pattern and
// the records up to 54.
std::span<const DrvStatusEntry> StatusRecords38To54();
// Records 55 to 67: presets, manual tray, authentication, network key and the records up to 67.
std::span<const DrvStatusEntry> StatusRecords55To67();
// Records 68 to 79 and 257 to 269: tray information, covers, chapters, creep margins,
// folding, macros, colour profiles.
std::span<const DrvStatusEntry> StatusRecords68To79And257To269();

} // namespace gryn::api
