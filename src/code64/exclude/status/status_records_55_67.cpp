// The status records 55 to 67.
#include "status/status_records.h"

#include "status/status_record_support.h"

namespace gryn::api {

std::span<const DrvStatusEntry> StatusRecords55To67() {
    return {};
}

} // namespace gryn::api
