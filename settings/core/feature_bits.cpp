// The driver's feature mask and the model capability test.
#include "settings/core/feature_bits.h"

#include <cassert>
#include <iterator>

namespace {

// The registered mask (RegisterFeatureMask).
FeatureMask g_featureMask{};
// Only the assert in FeatureBit reads this; with asserts compiled out, the zeroed mask answers 0
// until registration.
bool g_featureMaskRegistered = false;

} // namespace

void RegisterFeatureMask(const FeatureMask& mask) {
    g_featureMask = mask;
    g_featureMaskRegistered = true;
}

int FeatureBit(std::uint32_t bit) {
    assert(g_featureMaskRegistered && "the engine registers the feature mask at start-up");
    const std::uint32_t word = bit / 32;
    if (word >= std::size(g_featureMask.words)) {
        return 0;
    }
    // With kDriverFeatureMask, bit 11 falls in word 0, and 0x00800880 >> 11 is 0x1001, whose
    // lowest bit gives 1.
    return (g_featureMask.words[word] >> (bit % 32)) & 1;
}

int HasModelCapability(const SettingsContext* context, std::uint32_t mask) {
    if (!context || !context->work) {
        return 0;
    }
    // One shared bit is enough: capability 4 with mask 6 gives 1; mask 0 gives 0.
    return (context->work->modelCapability & mask) != 0 ? 1 : 0;
}
