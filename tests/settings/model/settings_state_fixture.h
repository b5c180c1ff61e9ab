// Test support: the whole settings state of a context (image bytes, the rows' change states, the
// modified word and the change flags), and a description of what changed between two states,
// naming the fields whose places hold the bytes that differ.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace gryn::test {

struct SettingsState {
    std::vector<BYTE> image;
    std::vector<std::uint8_t> changeStates;
    std::uint32_t modified = 0;
    std::uint32_t changeFlags = 0;
};

inline SettingsState CaptureSettingsState(const SettingsContext* context) {
    SettingsState state;
    state.image.assign(context->image->bytes, context->image->bytes + GetSettingsImageSize());
    for (int i = 0; i < context->dictionary->count; ++i) {
        state.changeStates.push_back(
            static_cast<std::uint8_t>(context->dictionary->rows[i].flags & kFieldChangeMask));
    }
    state.modified = context->work->modified;
    state.changeFlags = context->work->changeFlags;
    return state;
}

// Marks the context's settings as unchanged (no row changed, modified word 0) with a change-flag
// word of the test's choice, so that a query that records a change shows.
inline void ClearChangeMarks(SettingsContext* context, std::uint32_t changeFlags = 0x12) {
    for (int i = 0; i < context->dictionary->count; ++i) {
        FieldDescriptor* row = &context->dictionary->rows[i];
        SetRowFlags(context, row, row->flags & ~kFieldChangeMask);
    }
    context->work->modified = 0;
    context->work->changeFlags = changeFlags;
}

// The names (or ids) of the fields whose places cover the image byte at offset.
inline std::string FieldsAtOffset(const SettingsContext* context, std::size_t offset) {
    std::string names;
    for (int i = 0; i < context->dictionary->count; ++i) {
        const FieldDescriptor* d = &context->dictionary->rows[i];
        const BYTE* place = FieldAddressIn(context->image, d);
        if (!place) {
            continue;
        }
        const std::size_t start = static_cast<std::size_t>(place - context->image->bytes);
        const std::uint32_t code = FieldTypeCode(d);
        const std::size_t size = IsBitType(code) ? 1 : FieldSize(d);
        if (offset >= start && offset < start + (size ? size : 1)) {
            names += (names.empty() ? "" : ",") + std::to_string(d->id);
        }
    }
    return names.empty() ? "no field" : "field " + names;
}

// Empty when the states are equal; else one line per difference.
inline std::string DescribeStateChange(const SettingsContext* context, const SettingsState& before,
                                       const SettingsState& after) {
    std::ostringstream out;
    for (std::size_t i = 0; i < before.image.size() && i < after.image.size(); ++i) {
        if (before.image[i] != after.image[i]) {
            out << "image byte " << i << " (" << FieldsAtOffset(context, i) << "): " << int(before.image[i])
                << " -> " << int(after.image[i]) << "\n";
        }
    }
    for (std::size_t i = 0; i < before.changeStates.size() && i < after.changeStates.size(); ++i) {
        if (before.changeStates[i] != after.changeStates[i]) {
            out << "change state of field " << context->dictionary->rows[i].id << ": "
                << int(before.changeStates[i]) << " -> " << int(after.changeStates[i]) << "\n";
        }
    }
    if (before.modified != after.modified) {
        out << "modified word: " << before.modified << " -> " << after.modified << "\n";
    }
    if (before.changeFlags != after.changeFlags) {
        out << "change flags: 0x" << std::hex << before.changeFlags << " -> 0x" << after.changeFlags
            << std::dec << "\n";
    }
    return out.str();
}

} // namespace gryn::test
