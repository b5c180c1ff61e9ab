// The named fields of this range's status packets.
#include "status_fields.h"

#include "gryn/gryndrv.h"

#include <cstddef>

namespace gryn::host {

std::span<const StatusField> StatusFields68To79And257To269() {
    return {};
}

} // namespace gryn::host
