// The merge of two job devmodes across a device-state reset: the new page's settings over the
// old job's.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

namespace gryn::render {

// The bytes a devmode says it holds (dmSize + dmDriverExtra), at most `capacity`, the bytes of
// its buffer; 0 for null or a buffer too small for the header.
std::uint32_t GrDevmodeBytes(const DEVMODEW* devmode, std::uint32_t capacity);

// Merges across a reset: when both devmodes exist and agree in print quality, colour and the
// duplex switch, the new devmode (a buffer of newCapacity bytes) takes the old one's bytes and
// then, for each page field that differs, the new devmode's own value; answers 1. Else 0 and the
// new devmode is unchanged. The copy is cut to the new buffer (its size fields then tell the cut
// size) and a field is compared and taken only where it lies inside both devmodes.
int GrMergeResetDevmode(const DEVMODEW* oldDevmode, std::uint32_t oldCapacity, DEVMODEW* newDevmode,
                        std::uint32_t newCapacity);

} // namespace gryn::render
