// The driver's static feature mask and the model capability test.
#include "settings/core/feature_bits.h"

#include <iterator>

namespace {

// Two 32-bit words, bit 0 the lowest bit of the first.
constexpr std::uint32_t kFeatureMask[2] = {0x00800880, 0};

} // namespace

int FeatureBit(std::uint32_t bit) {
    const std::uint32_t word = bit / 32;
    if (word >= std::size(kFeatureMask)) {
        return 0;
    }
    return (kFeatureMask[word] >> (bit % 32)) & 1;
}

int HasModelCapability(const SettingsContext* context, std::uint32_t mask) {
    if (!context || !context->work) {
        return 0;
    }
    return (context->work->modelCapability & mask) != 0 ? 1 : 0;
}
