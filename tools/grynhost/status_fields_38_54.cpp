// The named fields of this range's status packets.
#include "status_fields.h"

#include "gryn/gryndrv.h"

#include <cstddef>

namespace gryn::host {

namespace {

// Describes the fields of status packets 38 to 54 in one constant table and returns it as a span.
// The rows are written by hand, and the assertions below tie many of them to the structures of
// gryndrv.h at compile time. Records that share a structure are asserted only in part, so a change
// to such a row needs a look at its sister records too.
constexpr StatusFieldKind U = StatusFieldKind::kUnsigned;
constexpr StatusFieldKind S = StatusFieldKind::kSigned;
constexpr StatusFieldKind T = StatusFieldKind::kText;

// Slots may overlap: in record 50, driverVersion covers bytes 8 to 39, and value at 24 and extra
// at 28 lie inside it, so writing one of them changes the other's bytes. The ids have a gap as
// well, as no row carries 44.
constexpr StatusField kFields[] = {
    {38, "value", 4, 4, U},          {39, "value", 8, 2, S},         {39, "alternate0", 10, 2, S},
    {39, "alternate1", 12, 2, S},    {39, "alternate2", 14, 2, S},   {40, "value", 8, 2, S},
    {40, "alternate0", 10, 2, S},    {40, "alternate1", 12, 2, S},   {40, "alternate2", 14, 2, S},
    {41, "value", 8, 2, S},          {41, "alternate0", 10, 2, S},   {41, "alternate1", 12, 2, S},
    {41, "alternate2", 14, 2, S},    {42, "value", 8, 2, S},         {42, "alternate0", 10, 2, S},
    {42, "alternate1", 12, 2, S},    {42, "alternate2", 14, 2, S},   {43, "red", 8, 2, S},
    {43, "green", 10, 2, S},         {43, "blue", 12, 2, S},         {45, "value", 4, 4, U},
    {46, "value", 8, 2, S},          {46, "alternate0", 10, 2, S},   {46, "alternate1", 12, 2, S},
    {46, "alternate2", 14, 2, S},    {47, "parts", 4, 4, U},         {47, "fontName", 8, 32, T},
    {47, "fontPoint", 40, 4, U},     {47, "datePosition", 44, 4, U}, {47, "dateForm", 48, 4, U},
    {47, "pagePosition", 52, 4, U},  {47, "pageForm", 56, 4, U},     {47, "stringPosition", 60, 4, U},
    {47, "stringForm", 64, 4, U},    {47, "text", 68, 36, T},        {47, "order", 104, 4, U},
    {48, "value", 4, 4, U},          {49, "value", 4, 4, U},         {50, "command", 4, 4, U},
    {50, "driverVersion", 8, 32, T}, {50, "value", 24, 4, U},        {50, "extra", 28, 4, U},
    {50, "text", 40, 260, T},        {51, "foldType", 4, 4, U},      {51, "switchOn", 28, 4, U},
    {52, "value", 4, 4, U},          {53, "value", 4, 4, U},         {54, "value", 4, 4, U},
};

// The places name the public header's members.
constexpr bool At(std::uint32_t status, std::string_view name, std::size_t offset, std::size_t size) {
    for (const StatusField& field : kFields) {
        // Only the first match is compared, so a second row with the same id and name would go
        // unchecked.
        if (field.status == status && field.name == name) {
            return field.offset == offset && field.size == size;
        }
    }
    return false;
}
// Takes the row's name apart from the member, and the text of a failed assertion names the
// structure and member.
#define GRYN_FIELD_AT(status, name, type, member)                                                            \
    static_assert(At(status, name, offsetof(type, member), sizeof(type::member)), #type "." #member)
// Here #member is turned into a string before the inner macro sees it, so the row's name is the
// member's exact spelling.
#define GRYN_FIELD_OF(status, type, member) GRYN_FIELD_AT(status, #member, type, member)
GRYN_FIELD_OF(39, GRYNDrvAdjustPacket, value);
GRYN_FIELD_OF(39, GRYNDrvAdjustPacket, alternate0);
GRYN_FIELD_OF(39, GRYNDrvAdjustPacket, alternate1);
GRYN_FIELD_OF(39, GRYNDrvAdjustPacket, alternate2);
// Records 39 to 42 and 46 have the same four rows. Record 39 is asserted in full and 46 only by
// its last member, at 14.
GRYN_FIELD_OF(46, GRYNDrvAdjustPacket, alternate2);
GRYN_FIELD_OF(43, GRYNDrvColorBalancePacket, red);
GRYN_FIELD_OF(43, GRYNDrvColorBalancePacket, green);
GRYN_FIELD_OF(43, GRYNDrvColorBalancePacket, blue);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, parts);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, fontName);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, fontPoint);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, datePosition);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, dateForm);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, pagePosition);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, pageForm);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, stringPosition);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, stringForm);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, text);
GRYN_FIELD_OF(47, GRYNDrvHeaderFooterPacket, order);
GRYN_FIELD_OF(50, GRYNDrvCommandPacket, command);
GRYN_FIELD_OF(50, GRYNDrvCommandPacket, text);
// These three members sit inside u, so their paths differ from the names in the table and the
// macro cannot build them. The offsets come from the header, but the sizes 32 and 4 are literals
// to keep in step by hand.
static_assert(At(50, "driverVersion", offsetof(GRYNDrvCommandPacket, u.driverVersion), 32));
static_assert(At(50, "value", offsetof(GRYNDrvCommandPacket, u.words.value), 4));
static_assert(At(50, "extra", offsetof(GRYNDrvCommandPacket, u.words.extra), 4));
GRYN_FIELD_OF(51, GRYNDrvFoldPacket, foldType);
GRYN_FIELD_OF(51, GRYNDrvFoldPacket, switchOn);
#undef GRYN_FIELD_OF
#undef GRYN_FIELD_AT

} // namespace

std::span<const StatusField> StatusFields38To54() {
    // Points at static data, so callers need not copy the rows.
    return kFields;
}

} // namespace gryn::host
