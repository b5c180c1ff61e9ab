// The named fields of this range's status packets.
#include "status_fields.h"

#include "gryn/gryndrv.h"

#include <cstddef>

namespace gryn::host {

namespace {

// Gives the fields of status packets 68 to 79 and of the separate range from 257 to 269, as one
// table behind one span. As in a plain lookup table, the rows carry all the knowledge and the
// function only exposes them. Assertions evaluated by the compiler compare many of the rows with
// the structures of gryndrv.h. No row here holds text, so only the unsigned and signed kinds are
// named.
constexpr StatusFieldKind U = StatusFieldKind::kUnsigned;
constexpr StatusFieldKind S = StatusFieldKind::kSigned;

// The ids jump from 79 to 257 and from 257 to 262, so a row's index cannot be worked out from its
// id.
constexpr StatusField kFields[] = {
    {68, "position", 4, 4, U},       {68, "edgeMarkOn", 28, 4, U},   {69, "value", 4, 4, U},
    {70, "first", 4, 4, U},          {70, "second", 8, 4, U},        {71, "first", 4, 4, U},
    {71, "second", 8, 4, U},         {72, "value", 4, 4, U},         {73, "value", 4, 4, U},
    {74, "value", 4, 4, U},          {75, "value", 4, 4, U},         {76, "value", 4, 4, U},
    {77, "value", 4, 4, U},          {78, "value", 4, 4, U},         {79, "foldType", 4, 4, U},
    {79, "variant", 8, 4, U},        {79, "options", 12, 4, U},      {257, "value", 4, 4, U},
    {262, "printMacro", 4, 4, U},    {262, "balanceMacro", 8, 4, U}, {262, "userMacro", 12, 4, U},
    {262, "useUserMacro", 28, 4, U}, {263, "value", 4, 4, U},        {264, "level", 4, 4, U},
    {264, "switchOn", 28, 4, U},     {265, "value", 4, 4, U},        {266, "value", 4, 4, U},
    {267, "value", 8, 2, S},         {267, "alternate0", 10, 2, S},  {267, "alternate1", 12, 2, S},
    {267, "alternate2", 14, 2, S},   {268, "value", 4, 4, U},        {269, "value", 8, 2, S},
    {269, "alternate0", 10, 2, S},   {269, "alternate1", 12, 2, S},  {269, "alternate2", 14, 2, S},
};

// The places name the public header's members.
constexpr bool At(std::uint32_t status, std::string_view name, std::size_t offset, std::size_t size) {
    for (const StatusField& field : kFields) {
        // A name like value repeats across records, so the id has to match as well.
        if (field.status == status && field.name == name) {
            return field.offset == offset && field.size == size;
        }
    }
    return false;
}
// Adding a member to the table without this line leaves its offset and size unchecked against the
// header.
#define GRYN_FIELD_OF(status, type, member)                                                                  \
    static_assert(At(status, #member, offsetof(type, member), sizeof(type::member)), #type "." #member)
GRYN_FIELD_OF(68, GRYNDrvEdgeMarkPacket, position);
GRYN_FIELD_OF(68, GRYNDrvEdgeMarkPacket, edgeMarkOn);
GRYN_FIELD_OF(69, GRYNDrvValuePacket, value);
GRYN_FIELD_OF(70, GRYNDrvMarginPairPacket, first);
GRYN_FIELD_OF(70, GRYNDrvMarginPairPacket, second);
// Records 70 and 71 use the same structure, and both are asserted in full because each has rows of
// its own.
GRYN_FIELD_OF(71, GRYNDrvMarginPairPacket, first);
GRYN_FIELD_OF(71, GRYNDrvMarginPairPacket, second);
GRYN_FIELD_OF(79, GRYNDrvFoldingPacket, foldType);
GRYN_FIELD_OF(79, GRYNDrvFoldingPacket, variant);
GRYN_FIELD_OF(79, GRYNDrvFoldingPacket, options);
GRYN_FIELD_OF(262, GRYNDrvMacroPacket, printMacro);
GRYN_FIELD_OF(262, GRYNDrvMacroPacket, balanceMacro);
GRYN_FIELD_OF(262, GRYNDrvMacroPacket, userMacro);
GRYN_FIELD_OF(262, GRYNDrvMacroPacket, useUserMacro);
GRYN_FIELD_OF(264, GRYNDrvTonerSavePacket, level);
GRYN_FIELD_OF(264, GRYNDrvTonerSavePacket, switchOn);
GRYN_FIELD_OF(267, GRYNDrvColourMatchPacket, value);
GRYN_FIELD_OF(267, GRYNDrvColourMatchPacket, alternate0);
GRYN_FIELD_OF(267, GRYNDrvColourMatchPacket, alternate1);
GRYN_FIELD_OF(267, GRYNDrvColourMatchPacket, alternate2);
GRYN_FIELD_OF(269, GRYNDrvColourMatchPacket, value);
// For 269 only the first and last of four 2-byte members are asserted, at 8 and 14. The two
// between rest on the table.
GRYN_FIELD_OF(269, GRYNDrvColourMatchPacket, alternate2);
#undef GRYN_FIELD_OF

} // namespace

std::span<const StatusField> StatusFields68To79And257To269() {
    // Constant static data, so repeated calls give the same rows.
    return kFields;
}

} // namespace gryn::host
