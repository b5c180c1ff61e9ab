// The named fields of the status packets, for the host's api get and set: a field's name as the
// public header's member, its byte place in the packet (the version word at 0 included) and how
// its bytes read. Each range of records lists its fields in a source of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace gryn::host {

enum class StatusFieldKind {
    kUnsigned, // little-endian, 1, 2 or 4 bytes
    kSigned,   // little-endian, 1, 2 or 4 bytes
    kText,     // 8-bit text, NUL-terminated within its slot
};

struct StatusField {
    std::uint32_t status;  // the record's id
    std::string_view name; // the header's member name
    std::uint32_t offset;  // from the start of the packet
    std::uint32_t size;    // bytes of the slot
    StatusFieldKind kind;
};

// Fields of each range of records, in packet order within a record.
std::span<const StatusField> StatusFields1To17();
std::span<const StatusField> StatusFields18To35();
std::span<const StatusField> StatusFields38To54();
std::span<const StatusField> StatusFields55To67();
std::span<const StatusField> StatusFields68To79And257To269();

} // namespace gryn::host
