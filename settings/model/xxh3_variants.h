// The builds of XXH3 for the vector instruction sets (xxh3.h): one per source file, each compiled
// for its own set; the state is the library's, the same in all of them.
#pragma once

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstddef>
#include <cstdint>

struct Xxh3State {
    XXH3_state_t state;
};

struct Xxh3Variant {
    std::uint64_t (*hash)(const void* bytes, std::size_t size);
    bool (*update)(XXH3_state_t* state, const void* bytes, std::size_t size);
    std::uint64_t (*digest)(const XXH3_state_t* state);
};

// The baseline build; and on x86-64 the builds for AVX2 and AVX-512 (to be used only where the
// processor has them).
extern const Xxh3Variant kXxh3Baseline;
#if defined(__x86_64__)
extern const Xxh3Variant kXxh3Avx2;
extern const Xxh3Variant kXxh3Avx512;
#endif

// The body of a variant's source file: the three calls of the library, compiled for the file's
// instruction set.
#define GRYN_XXH3_VARIANT(name)                                                                              \
    namespace {                                                                                              \
    std::uint64_t Hash(const void* bytes, std::size_t size) {                                                \
        return XXH3_64bits(bytes, size);                                                                     \
    }                                                                                                        \
    bool Update(XXH3_state_t* state, const void* bytes, std::size_t size) {                                  \
        return XXH3_64bits_update(state, bytes, size) == XXH_OK;                                             \
    }                                                                                                        \
    std::uint64_t Digest(const XXH3_state_t* state) {                                                        \
        return XXH3_64bits_digest(state);                                                                    \
    }                                                                                                        \
    }                                                                                                        \
    const Xxh3Variant name{Hash, Update, Digest};
