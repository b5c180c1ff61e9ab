// XXH3-64 of xxHash, built into the engine from the library's header (no shared library to load
// at process start). On x86-64 the hashing of long inputs runs in the widest vector instructions
// that the processor has, chosen at the first call: the same hashes at several times the speed of
// the baseline code.
#pragma once

#include <cstddef>
#include <cstdint>

// A hash of bytes given in pieces; made by Xxh3CreateState.
struct Xxh3State;

// The hash of the bytes (size 0 with any pointer, null included, is the hash of no bytes).
std::uint64_t Xxh3Of(const void* bytes, std::size_t size);

// A new state that hashes no bytes yet; null when memory is short. Freed by Xxh3FreeState (null is
// ignored).
Xxh3State* Xxh3CreateState();
void Xxh3FreeState(Xxh3State* state);
// Adds the bytes to the state; false for a null state or null bytes with a size.
bool Xxh3Update(Xxh3State* state, const void* bytes, std::size_t size);
// The hash of the bytes added so far (Xxh3Of of them all); the state can take more after it.
std::uint64_t Xxh3Digest(const Xxh3State* state);
