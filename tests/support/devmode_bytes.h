// Devmodes as bytes for the merge tests: the context's own devmode with a marker in a reserved
// byte of its private part, and a merge function of the engine's shape applied to such bytes.
#pragma once

#include "settings/core/context.h"
#include "settings/core/image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gryn::test {

using DevmodeBytes = std::vector<BYTE>;

// A reserved byte of the private part that no field covers and no default sets: what a merge
// copies there shows whether (and where) it took the incoming private part.
inline constexpr std::size_t kMarkerAt = 1200;
inline constexpr BYTE kMarker = 0xA5;

// A copy of the context's devmode (public and private part) with the marker set.
inline DevmodeBytes MarkedDevmode(const SettingsContext* context) {
    const BYTE* image = context->image->bytes;
    DevmodeBytes devmode(image, image + GetDevmodeSize());
    devmode[kMarkerAt] = kMarker;
    return devmode;
}

// Merges the bytes (empty: no devmode) into the context with a merge of the engine's shape
// (context, devmode or null, size, flags).
template <class Merge, class Flags>
int MergeDevmodeBytes(Merge merge, SettingsContext* context, const DevmodeBytes& devmode, Flags flags) {
    return merge(context, devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()),
                 devmode.size(), flags);
}

} // namespace gryn::test
