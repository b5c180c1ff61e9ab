// The driver's static feature mask and the model capability word of a context.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// The model capability (a mask for HasModelCapability) that, with the driver's feature bit 12,
// turns custom media on: the custom media rules and names, their stored items and the device's
// custom media answers.
constexpr std::uint32_t kCustomMediaCapability = 1;

// 1 when the bit is set in the driver's feature mask (bits 7, 11 and 23), else 0; 0 for a bit
// beyond the mask's 64 bits.
int FeatureBit(std::uint32_t bit);
// 1 when any bit of the mask is set in the context's model capability word, else 0; 0 for a null
// context or one without a work area.
int HasModelCapability(const SettingsContext* context, std::uint32_t mask);
