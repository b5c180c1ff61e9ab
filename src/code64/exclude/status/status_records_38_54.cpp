// The status records 38 to 54.
#include "status/status_records.h"

#include "status/status_record_support.h"

namespace gryn::api {

std::span<const DrvStatusEntry> StatusRecords38To54() {
    return {};
}

} // namespace gryn::api
