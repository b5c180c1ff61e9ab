// The display-list records the job decoder knows: their kinds, lengths and listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace host::decode {

// The display-list records the decoder knows: opcode, name, the bytes of the record's head that
// give its length, the length, and the printer of the fields behind the opcode. A record of
// another opcode, or whose length is not a positive multiple of 4, ends the listing of its frame.
struct RecordKind {
    std::uint8_t opcode;
    const char* name;
    std::size_t head;
    std::size_t (*length)(const std::uint8_t* head);
    void (*print)(const std::uint8_t* record, std::size_t size, std::ostream& out);
};

// The most bytes of a record's head that its length is read from.
constexpr std::size_t kRecordHead = 16;

// The kind of a record's opcode; null for an opcode the decoder does not know.
const RecordKind* FindRecordKind(std::uint8_t opcode);
// The length of the record at record, with left bytes from it on; 0 when it cannot be told (an
// opcode not known, or fewer bytes left than its length is read from).
std::size_t RecordLength(const std::uint8_t* record, std::size_t left);

} // namespace host::decode
