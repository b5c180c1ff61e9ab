// The XXH3 calls of the engine (xxh3.h): the state is made and reset here, and the hashing goes
// to the build for the processor's widest vector instructions.
#include "settings/model/xxh3.h"

#include "settings/model/xxh3_variants.h"

#include <new>

namespace {

const Xxh3Variant& Chosen() {
#if defined(__x86_64__)
    static const Xxh3Variant& chosen = __builtin_cpu_supports("avx512f") ? kXxh3Avx512
                                       : __builtin_cpu_supports("avx2")  ? kXxh3Avx2
                                                                         : kXxh3Baseline;
    return chosen;
#else
    return kXxh3Baseline;
#endif
}

} // namespace

std::uint64_t Xxh3Of(const void* bytes, std::size_t size) {
    return Chosen().hash(size ? bytes : "", size);
}

Xxh3State* Xxh3CreateState() {
    auto* state = new (std::nothrow) Xxh3State;
    if (state && XXH3_64bits_reset(&state->state) != XXH_OK) {
        delete state;
        return nullptr;
    }
    return state;
}

void Xxh3FreeState(Xxh3State* state) {
    delete state;
}

bool Xxh3Update(Xxh3State* state, const void* bytes, std::size_t size) {
    if (!state || (!bytes && size)) {
        return false;
    }
    return Chosen().update(&state->state, size ? bytes : "", size);
}

std::uint64_t Xxh3Digest(const Xxh3State* state) {
    return state ? Chosen().digest(&state->state) : 0;
}
