// Private helpers of the capability operations: the entry type test and the delivery of a list
// into the caller's output.
#pragma once

#include "settings/model/capabilities.h"
#include "settings/model/model_desc.h"

#include <cstdint>
#include <string>
#include <vector>

// The entry's UI type without the Identity and TypeUnknown flags; 0 for null.
inline std::uint16_t BaseUiType(const UiEntry* entry) {
    return entry ? static_cast<std::uint16_t>(entry->typeWord & ~(kUiIdentity | kUiTypeUnknown)) : 0;
}

// The list into the output: the count with a null output; the count after copying it into an
// output that has room for it; kCapsFailed for a smaller output.
template <typename T> std::int32_t DeliverList(const std::vector<T>& items, T* out, std::int32_t capacity) {
    const auto count = static_cast<std::int32_t>(items.size());
    if (!out) {
        return count;
    }
    if (capacity < count) {
        return kCapsFailed;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = items[static_cast<std::size_t>(i)];
    }
    return count;
}

// The names into the caller's slots of slotChars characters: each slot zero-filled, then the
// name cut to slotChars - 1 characters (never after the first half of a surrogate pair). The
// count, or kCapsFailed for slots too few or too narrow to hold a text.
std::int32_t DeliverNames(const std::vector<std::u16string>& names, LPWSTR slots, std::size_t slotChars,
                          std::int32_t capacity);
