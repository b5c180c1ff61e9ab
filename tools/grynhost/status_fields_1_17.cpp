// The named fields of this range's status packets.
#include "status_fields.h"

namespace gryn::host {

std::span<const StatusField> StatusFields1To17() {
    return {};
}

} // namespace gryn::host
