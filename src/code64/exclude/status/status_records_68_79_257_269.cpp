// The status records 68 to 79 and 257 to 269.
#include "status/status_records.h"

#include "status/status_record_support.h"

namespace gryn::api {

std::span<const DrvStatusEntry> StatusRecords68To79And257To269() {
    return {};
}

} // namespace gryn::api
