// The named fields of this range's status packets.
#include "status_fields.h"

#include "gryn/gryndrv.h"

#include <cstddef>

namespace gryn::host {

namespace {

// Holds the field table for status packets 18 to 35 and hands it out as a read-only span. A row
// places one member by record id, byte offset and size, and says how its bytes read. During
// compilation, static assertions look up chosen rows through At and compare them with the packet
// structures of gryndrv.h, so a header change that moves or resizes one of those members stops the
// build. Rows without an assertion rest on the table alone.
constexpr StatusFieldKind U = StatusFieldKind::kUnsigned;
constexpr StatusFieldKind S = StatusFieldKind::kSigned;
constexpr StatusFieldKind T = StatusFieldKind::kText;

// No row starts below 4, because the packet opens with the version word. The userId slot covers
// bytes 12 to 20, so with its NUL it holds at most 8 characters.
constexpr StatusField kFields[] = {
    {18, "shiftDirection", 4, 4, U},
    {18, "shiftX", 8, 4, S},
    {18, "shiftY", 12, 4, S},
    {18, "switchOn", 28, 4, U},
    {19, "sortType", 4, 4, U},
    {19, "separationSheet", 8, 4, U},
    {19, "separationCycle", 12, 4, U},
    {19, "switchOn", 28, 4, U},
    {20, "type", 4, 4, U},
    {20, "switchOn", 28, 4, U},
    {21, "type", 4, 4, U},
    {21, "switchOn", 28, 4, U},
    {22, "value", 4, 4, U},
    {23, "value", 4, 4, U},
    {24, "value", 4, 4, U},
    {25, "value", 4, 4, U},
    {26, "flags", 8, 4, U},
    {26, "userId", 12, 9, T},
    {27, "value", 4, 4, U},
    {28, "rotation", 4, 4, U},
    {28, "mode", 8, 4, U},
    {28, "nupLayout", 12, 4, U},
    {28, "bookLayout", 16, 4, U},
    {29, "value", 4, 4, U},
    {30, "value", 4, 4, U},
    {31, "value", 4, 4, U},
    {32, "value", 4, 4, U},
    {33, "value", 4, 4, U},
    {34, "resolution", 4, 4, U},
    {35, "cyan", 4, 4, U},
    {35, "magenta", 8, 4, U},
    {35, "yellow", 12, 4, U},
    {35, "black", 16, 4, U},
};

// The places name the public header's members.
constexpr bool At(std::uint32_t status, std::string_view name, std::size_t offset, std::size_t size) {
    for (const StatusField& field : kFields) {
        // The first row with this id and name decides. A missing row ends in false and fails its
        // assertion just as a wrong place does.
        if (field.status == status && field.name == name) {
            return field.offset == offset && field.size == size;
        }
    }
    return false;
}
// The member's spelling is also the name looked up, so row and header must agree on it. The kind
// is not compared.
#define GRYN_FIELD_OF(status, type, member)                                                                  \
    static_assert(At(status, #member, offsetof(type, member), sizeof(type::member)), #type "." #member)
GRYN_FIELD_OF(18, GRYNDrvMarginPacket, shiftDirection);
GRYN_FIELD_OF(18, GRYNDrvMarginPacket, shiftX);
GRYN_FIELD_OF(18, GRYNDrvMarginPacket, shiftY);
GRYN_FIELD_OF(18, GRYNDrvMarginPacket, switchOn);
GRYN_FIELD_OF(19, GRYNDrvSortPacket, sortType);
GRYN_FIELD_OF(19, GRYNDrvSortPacket, separationSheet);
GRYN_FIELD_OF(19, GRYNDrvSortPacket, separationCycle);
GRYN_FIELD_OF(19, GRYNDrvSortPacket, switchOn);
GRYN_FIELD_OF(20, GRYNDrvFinishingPacket, type);
// Records 20 and 21 share one structure, so each asserts a different member of it.
GRYN_FIELD_OF(21, GRYNDrvFinishingPacket, switchOn);
GRYN_FIELD_OF(26, GRYNDrvUserIdPacket, flags);
GRYN_FIELD_OF(26, GRYNDrvUserIdPacket, userId);
GRYN_FIELD_OF(28, GRYNDrvRotationPacket, rotation);
GRYN_FIELD_OF(28, GRYNDrvRotationPacket, mode);
GRYN_FIELD_OF(28, GRYNDrvRotationPacket, nupLayout);
GRYN_FIELD_OF(28, GRYNDrvRotationPacket, bookLayout);
GRYN_FIELD_OF(34, GRYNDrvResolutionPacket, resolution);
GRYN_FIELD_OF(35, GRYNDrvPlanePacket, cyan);
GRYN_FIELD_OF(35, GRYNDrvPlanePacket, magenta);
GRYN_FIELD_OF(35, GRYNDrvPlanePacket, yellow);
GRYN_FIELD_OF(35, GRYNDrvPlanePacket, black);
#undef GRYN_FIELD_OF

} // namespace

std::span<const StatusField> StatusFields18To35() {
    // The array has static storage, so the span stays valid for the whole run.
    return kFields;
}

} // namespace gryn::host
