// Private steps of the model-block writer that its files share: the room rules, the writes of a
// piece into the block's body, the lookups by id, and the binding of the flatten state to its block.
// image_writer.cpp holds them with the string section and the whole block; image_writer_rules.cpp
// the rule section, image_writer_ui.cpp the UI section.
#pragma once

#include "settings/model/desc_internal.h"
#include "settings/model/image_internal.h"

#include <cstdint>

// --- Room rules: every piece starts on an 8-byte boundary and takes a multiple of 8 bytes.

constexpr std::uint64_t Room8(std::uint64_t bytes) {
    return (bytes + 7) & ~std::uint64_t{7};
}

// The room of a text with its NUL; 0 for null.
std::uint64_t TextRoom(const char* text);

// --- Writing.

// The tagged reference of an offset (a block offset shifted left by 4, low bit set); 0 for 0.
std::uint64_t Tagged(std::uint32_t offset);
// Sets the 8-byte word at a byte position of the block (header or body).
void SetWord(DescFlattenState* state, std::uint32_t at, std::uint64_t value);
std::uint64_t GetWord(const DescFlattenState* state, std::uint32_t at);
// Sets a word of a record copy being prepared (a pointer field gets an offset).
void SetField(void* field, std::uint64_t value);
// Writes a piece at *offset with its room and moves past it: its offset, or 0 when refused.
std::uint32_t Append(DescFlattenState* state, std::uint32_t* offset, const void* bytes, std::uint64_t size,
                     std::uint64_t room);
// A text with its NUL as a piece: its offset, 0 for null or when refused.
std::uint32_t AppendText(DescFlattenState* state, std::uint32_t* offset, const char* text);
// The elements of a list chained through their first word, in list order, in a new array
// (FreeGlobal) of *count pointers; null for an empty list, and with state failed when the array
// cannot be allocated.
void** ListArray(DescFlattenState* state, const void* first, std::uint32_t* count, bool (*keep)(const void*));

// --- Lookups by id.

// A lookup of count rows (FreeGlobal, DescFreeFlattenState); null for 0 rows, and with state
// failed when it cannot be allocated.
DescIdOffset* NewLookup(DescFlattenState* state, std::uint32_t count);
// Sorts the rows by key, equal keys in list order.
void SortLookup(DescIdOffset* rows, std::uint32_t count);
// The first row of the key in list order, or null.
const DescIdOffset* FindLookup(const DescIdOffset* rows, std::uint32_t count, std::int32_t key);
// The tagged reference of an id (low 16 bits of a reference word); 0 for id 0 and for an id that
// nothing bears.
std::uint64_t ResolveId(const DescIdOffset* rows, std::uint32_t count, std::uint64_t reference);

// Binds a state not yet bound to the block: its bytes and the end of its body (the stamp's first
// byte); a block too small for a header and a stamp fails the state.
void BindState(DescFlattenState* state, ModelDescription* block);
