// The named fields of this range's status packets.
#include "status_fields.h"

namespace gryn::host {

namespace {

constexpr StatusFieldKind U = StatusFieldKind::kUnsigned;
constexpr StatusFieldKind S = StatusFieldKind::kSigned;
constexpr StatusFieldKind T = StatusFieldKind::kText;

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

} // namespace

std::span<const StatusField> StatusFields18To35() {
    return kFields;
}

} // namespace gryn::host
