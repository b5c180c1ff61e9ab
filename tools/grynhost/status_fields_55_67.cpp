// The named fields of this range's status packets.
#include "status_fields.h"

#include "gryn/gryndrv.h"

#include <cstddef>

namespace gryn::host {

namespace {

// Lists the fields of status packets 55 to 67, among them the long text slots and the tray limits,
// and returns them as a span over constant data. The slots are not all aligned, since text of odd
// length pushes its neighbour to an odd offset. Compile-time assertions check many rows against
// gryndrv.h through At, which compares offset and size but not the kind. A row changed without its
// structure, or the reverse, therefore fails the build where an assertion covers it.
constexpr StatusFieldKind U = StatusFieldKind::kUnsigned;
constexpr StatusFieldKind S = StatusFieldKind::kSigned;
constexpr StatusFieldKind T = StatusFieldKind::kText;

// The elements of the tray-information limits go by the member's name and index.
constexpr StatusField kFields[] = {
    {55, "mode", 4, 4, U},        {55, "colour", 8, 4, U},         {55, "density", 12, 4, U},
    {55, "mask", 16, 4, U},       {55, "switchPattern", 20, 4, U}, {55, "text", 24, 65, T},
    {55, "fontName", 89, 35, T},  {55, "fontPoint", 124, 4, U},    {55, "fontStyle", 128, 4, U},
    {55, "angle", 132, 4, U},     {55, "position", 136, 4, U},     {55, "linePitch", 140, 4, U},
    {55, "reverse", 144, 4, U},   {55, "outline", 148, 4, U},      {56, "name", 264, 37, T},
    {56, "comment", 301, 513, T}, {56, "number", 816, 4, S},       {57, "value", 4, 4, U},
    {58, "switchOn", 4, 4, U},    {58, "orientation", 8, 4, U},    {59, "mode", 4, 4, U},
    {59, "userName", 8, 257, T},  {59, "password", 265, 259, T},   {60, "mode", 4, 4, U},
    {60, "networkKey", 8, 33, T}, {61, "value", 4, 4, U},          {62, "value", 4, 4, U},
    {63, "tray", 4, 4, U},        {63, "paper", 8, 4, U},          {63, "orientation", 12, 4, U},
    {63, "media", 16, 4, U},      {63, "lock", 20, 4, U},          {63, "limits1[0]", 24, 4, U},
    {63, "limits1[1]", 28, 4, U}, {63, "limits1[2]", 32, 4, U},    {63, "limits1[3]", 36, 4, U},
    {63, "limits2[0]", 40, 4, U}, {63, "limits2[1]", 44, 4, U},    {63, "limits2[2]", 48, 4, U},
    {63, "limits2[3]", 52, 4, U}, {64, "mode", 4, 4, U},           {64, "tray", 8, 4, U},
    {64, "outside", 12, 4, U},    {65, "mode", 4, 4, U},           {65, "tray", 8, 4, U},
    {65, "outside", 12, 4, U},    {66, "value", 4, 4, U},          {67, "on", 4, 4, U},
    {67, "operation", 8, 4, U},   {67, "count", 12, 4, U},         {67, "index", 16, 4, U},
    {67, "page", 20, 4, U},       {67, "kind", 24, 4, U},          {67, "tray", 28, 4, U},
    {67, "print", 32, 4, U},      {67, "endPage", 36, 4, U},
};

// The places name the public header's members.
constexpr bool At(std::uint32_t status, std::string_view name, std::size_t offset, std::size_t size) {
    for (const StatusField& field : kFields) {
        // Id and name together identify a row, as names such as mode and tray occur in several
        // records.
        if (field.status == status && field.name == name) {
            return field.offset == offset && field.size == size;
        }
    }
    return false;
}
// Both numbers come from the structure itself, so the table is held to the layout the compiler
// really uses, padding included.
#define GRYN_FIELD_OF(status, type, member)                                                                  \
    static_assert(At(status, #member, offsetof(type, member), sizeof(type::member)), #type "." #member)
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, mode);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, colour);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, density);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, mask);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, switchPattern);
// text takes 65 bytes from 24 and ends at 89, where fontName starts unaligned. Its 35 bytes end at
// 124, so fontPoint is aligned again.
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, text);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, fontName);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, fontPoint);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, fontStyle);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, angle);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, position);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, linePitch);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, reverse);
GRYN_FIELD_OF(55, GRYNDrvPatternPacket, outline);
GRYN_FIELD_OF(56, GRYNDrvPresetPacket, name);
GRYN_FIELD_OF(56, GRYNDrvPresetPacket, comment);
// comment ends at 301 + 513 = 814, and the 4-byte number starts at 816, so two bytes of padding
// lie between them. Packing the rows end to end would misplace it.
GRYN_FIELD_OF(56, GRYNDrvPresetPacket, number);
GRYN_FIELD_OF(58, GRYNDrvManualTrayPacket, switchOn);
GRYN_FIELD_OF(58, GRYNDrvManualTrayPacket, orientation);
GRYN_FIELD_OF(59, GRYNDrvAuthenticationPacket, mode);
GRYN_FIELD_OF(59, GRYNDrvAuthenticationPacket, userName);
// userName fills bytes 8 to 264, so password begins at the odd offset 265 and runs to 523.
GRYN_FIELD_OF(59, GRYNDrvAuthenticationPacket, password);
GRYN_FIELD_OF(60, GRYNDrvNetworkKeyPacket, mode);
GRYN_FIELD_OF(60, GRYNDrvNetworkKeyPacket, networkKey);
GRYN_FIELD_OF(63, GRYNDrvTrayInfoPacket, tray);
GRYN_FIELD_OF(63, GRYNDrvTrayInfoPacket, paper);
GRYN_FIELD_OF(63, GRYNDrvTrayInfoPacket, orientation);
GRYN_FIELD_OF(63, GRYNDrvTrayInfoPacket, media);
GRYN_FIELD_OF(63, GRYNDrvTrayInfoPacket, lock);
// An array's offset is that of its element 0, so this ties the first row of each limit to the
// header. The rows for elements 1 to 3 follow by hand in steps of 4, for limits1 at 28, 32 and 36,
// and are not asserted.
static_assert(At(63, "limits1[0]", offsetof(GRYNDrvTrayInfoPacket, limits1), 4), "limits1");
static_assert(At(63, "limits2[0]", offsetof(GRYNDrvTrayInfoPacket, limits2), 4), "limits2");
GRYN_FIELD_OF(64, GRYNDrvBackCoverPacket, mode);
GRYN_FIELD_OF(64, GRYNDrvBackCoverPacket, tray);
// Records 64 and 65 share this structure. The first asserts mode and tray, the second only
// outside, so together they cover its three listed members.
GRYN_FIELD_OF(65, GRYNDrvBackCoverPacket, outside);
GRYN_FIELD_OF(67, GRYNDrvChapterPacket, on);
GRYN_FIELD_OF(67, GRYNDrvChapterPacket, operation);
GRYN_FIELD_OF(67, GRYNDrvChapterPacket, count);
GRYN_FIELD_OF(67, GRYNDrvChapterPacket, index);
GRYN_FIELD_OF(67, GRYNDrvChapterPacket, page);
GRYN_FIELD_OF(67, GRYNDrvChapterPacket, kind);
GRYN_FIELD_OF(67, GRYNDrvChapterPacket, tray);
GRYN_FIELD_OF(67, GRYNDrvChapterPacket, print);
GRYN_FIELD_OF(67, GRYNDrvChapterPacket, endPage);
#undef GRYN_FIELD_OF

} // namespace

std::span<const StatusField> StatusFields55To67() {
    // The rows live as long as the program, so the span may be kept.
    return kFields;
}

} // namespace gryn::host
