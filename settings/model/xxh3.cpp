// The XXH3 calls of the engine (xxh3.h): the state is made and reset here, and the hashing goes
// to the build for the processor's widest vector instructions.
#include "settings/model/xxh3.h"

#include "settings/model/xxh3_variants.h"

#include <new>

// The C library's feature answers (<sys/platform/x86.h>) where its header is there and the
// compiler reads it: the header spells its flags with C's _Bool, which clang's C++ does not know.
#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#define GRYN_LIBC_CPU_FEATURES 1
#include <sys/platform/x86.h>
#elif defined(__x86_64__)
#define GRYN_LIBC_CPU_FEATURES 0
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__)
// The widest build the processor and the system run, looked up at the first hash. The C library
// answers from the features its loader found at the start of the process (<sys/platform/x86.h>,
// "active": the processor has them and the system has turned their registers on). The compiler's
// own feature test (__builtin_cpu_supports) would link its processor-model table, whose constructor
// asks the processor a few dozen questions at every start of every program that links the engine,
// hashing or not: in a virtual machine each question is a trip through the hypervisor.
const Xxh3Variant& Widest() {
#if GRYN_LIBC_CPU_FEATURES
    if (CPU_FEATURE_ACTIVE(AVX512F)) {
        return kXxh3Avx512;
    }
    return CPU_FEATURE_ACTIVE(AVX2) ? kXxh3Avx2 : kXxh3Baseline;
#else
    // Without that header, the three questions that decide, asked once.
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        return kXxh3Baseline;
    }
    // AVX needs the system to save the vector registers (OSXSAVE) and to have turned them on in
    // XCR0: the SSE and AVX halves for AVX2, and the mask and upper-register states for AVX-512.
    constexpr unsigned kOsxsave = 1u << 27;
    constexpr unsigned kAvx = 1u << 28;
    if ((ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) {
        return kXxh3Baseline;
    }
    unsigned xcrLow = 0;
    unsigned xcrHigh = 0;
    __asm__("xgetbv" : "=a"(xcrLow), "=d"(xcrHigh) : "c"(0));
    constexpr unsigned kAvxState = 0x6;     // SSE and AVX registers
    constexpr unsigned kAvx512State = 0xE0; // opmask, upper halves of ZMM0-15, ZMM16-31
    if ((xcrLow & kAvxState) != kAvxState || !__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        return kXxh3Baseline;
    }
    constexpr unsigned kAvx2 = 1u << 5;
    constexpr unsigned kAvx512f = 1u << 16;
    if ((ebx & kAvx512f) && (xcrLow & kAvx512State) == kAvx512State) {
        return kXxh3Avx512;
    }
    return (ebx & kAvx2) ? kXxh3Avx2 : kXxh3Baseline;
#endif
}
#endif

const Xxh3Variant& Chosen() {
#if defined(__x86_64__)
    static const Xxh3Variant& chosen = Widest();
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
