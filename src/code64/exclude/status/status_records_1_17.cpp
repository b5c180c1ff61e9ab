// The status records' rows of this range.
#include "status/status_records.h"

namespace gryn::api {

std::span<const DrvStatusEntry> StatusRecords1To17() {
    return {};
}

} // namespace gryn::api
