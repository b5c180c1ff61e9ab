// The named fields of this range's status packets.
#include "status_fields.h"

#include "gryn/gryndrv.h"

#include <cstddef>

namespace gryn::host {

std::span<const StatusField> StatusFields55To67() {
    return {};
}

} // namespace gryn::host
