// The status records' rows of this range.
#include "status/status_records.h"

namespace gryn::api {

std::span<const DrvStatusEntry> StatusRecords18To35() {
    return {};
}

} // namespace gryn::api
