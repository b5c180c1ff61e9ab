// The driver's feature mask and the model capability word of a context.
//
// The feature mask is fixed for a build of the driver: the engine registers this driver's mask
// (kDriverFeatureMask) at start-up. The features that it leaves off (custom media, the per-user
// registry switch, the output paper from a user size, ...) stay testable: a test registers a mask
// with their bits through the same call.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// The model capability (a mask for HasModelCapability) that, with the driver's feature bit 12,
// turns custom media on: the custom media rules and names, their stored items and the device's
// custom media answers.
constexpr std::uint32_t kCustomMediaCapability = 1;

// A feature mask: two 32-bit words, bit 0 the lowest bit of the first.
struct FeatureMask {
    std::uint32_t words[2];
};
// The mask of this driver: bits 7, 11 and 23.
constexpr FeatureMask kDriverFeatureMask{{0x00800880, 0}};

// Registers the mask that FeatureBit reads (copied). Not locked: called at process attach.
void RegisterFeatureMask(const FeatureMask& mask);
// 1 when the bit is set in the registered feature mask, else 0; 0 for a bit beyond the mask's 64
// bits. Asking before a mask is registered is a programming error.
int FeatureBit(std::uint32_t bit);
// 1 when any bit of the mask is set in the context's model capability word, else 0; 0 for a null
// context or one without a work area.
int HasModelCapability(const SettingsContext* context, std::uint32_t mask);
