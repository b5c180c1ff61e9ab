// The text form of a printer's capabilities through GRYNDrvGetCaps: one line per capability id
// with the size answer (null buffer), the fill answer and the elements written, and the
// all-capabilities block field by field. The host prints it; the driver API's tests compare it.
#pragma once

#include "gryn/gryndrv.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace gryn::caps_listing {

// How a capability's buffer is read: a single answer, a list of values, names in slots of a
// width, extent pairs, a packed pair of 16-bit values or a wide pair of 32-bit values.
enum class Shape { kSingle, kValues, kNames24, kNames64, kNames260, kExtents, kPair16, kPair32 };

inline Shape ShapeOf(std::uint32_t id) {
    switch (id) {
    case 3:
        return Shape::kNames24;
    case 5:
    case 7:
    case 11:
    case 16:
    case 33:
    case 86:
    case 267:
    case 269:
    case 272:
    case 279:
    case 282:
        return Shape::kNames64;
    case 127:
        return Shape::kNames260;
    case 12:
        return Shape::kExtents;
    case 13:
    case 14:
    case 20:
    case 21:
        return Shape::kPair16;
    case 124:
    case 125:
        return Shape::kPair32;
    case 2:
    case 4:
    case 6:
    case 10:
    case 15:
    case 18:
    case 30:
    case 32:
    case 39:
    case 40:
    case 41:
    case 45:
    case 47:
    case 54:
    case 56:
    case 61:
    case 66:
    case 67:
    case 75:
    case 77:
    case 85:
    case 92:
    case 93:
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 109:
    case 266:
    case 268:
    case 271:
    case 275:
    case 277:
    case 278:
    case 281:
        return Shape::kValues;
    default:
        return Shape::kSingle;
    }
}

inline std::size_t SlotBytes(Shape shape) {
    return shape == Shape::kNames24    ? 24
           : shape == Shape::kNames64  ? 64
           : shape == Shape::kNames260 ? 260
                                       : 0;
}

// The elements of a list as text: values, "width x length" pairs, or quoted names.
inline std::string Elements(Shape shape, const void* data, std::int32_t count) {
    std::ostringstream out;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::int32_t i = 0; i < count; ++i) {
        out << (i ? " " : "");
        if (shape == Shape::kValues) {
            std::int32_t value = 0;
            std::memcpy(&value, bytes + 4 * i, 4);
            out << value;
        } else if (shape == Shape::kExtents) {
            std::int32_t pair[2] = {};
            std::memcpy(pair, bytes + 8 * i, 8);
            out << pair[0] << "x" << pair[1];
        } else {
            const std::size_t slot = SlotBytes(shape);
            const char* name = reinterpret_cast<const char*>(bytes + slot * static_cast<std::size_t>(i));
            out << '"' << std::string(name, strnlen(name, slot)) << '"';
        }
    }
    return out.str();
}

// Every capability id (1 to 127, 257 to 282 and the always-allowed 196608), one line each:
// "ID: size S, fill F" and the elements of a list or pair.
inline std::string CapabilityListing(GRYNDrvGetCapsFn getCaps, GRYNDRV_HANDLE handle) {
    std::ostringstream out;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 1; id <= 127; ++id) {
        ids.push_back(id);
    }
    for (std::uint32_t id = 257; id <= 282; ++id) {
        ids.push_back(id);
    }
    ids.push_back(196608);
    for (const std::uint32_t id : ids) {
        const Shape shape = ShapeOf(id);
        const std::int32_t size = getCaps(handle, id, nullptr);
        out << id << ": size " << size;
        if (shape == Shape::kSingle) {
            out << "\n";
            continue;
        }
        // A buffer for what the size query told, with room for the pairs.
        const std::size_t element = shape == Shape::kValues    ? 4
                                    : shape == Shape::kExtents ? 8
                                                               : SlotBytes(shape);
        std::vector<unsigned char> buffer(shape == Shape::kPair16 || shape == Shape::kPair32
                                              ? 8
                                              : element * static_cast<std::size_t>(size > 0 ? size : 0) + 1,
                                          0);
        const std::int32_t fill = getCaps(handle, id, buffer.data());
        out << ", fill " << fill;
        if (shape == Shape::kPair16) {
            std::int16_t pair[2] = {};
            std::memcpy(pair, buffer.data(), 4);
            out << ": " << pair[0] << " " << pair[1];
        } else if (shape == Shape::kPair32) {
            std::int32_t pair[2] = {};
            std::memcpy(pair, buffer.data(), 8);
            out << ": " << pair[0] << " " << pair[1];
        } else if (fill > 0 && fill <= size) {
            out << ": " << Elements(shape, buffer.data(), fill);
        }
        out << "\n";
    }
    return out.str();
}

// The all-capabilities block, its fields in offset order: values and pairs as numbers, lists with
// their count and elements; "block: 0" when the build failed.
inline std::string BlockListing(const GRYNDrvAllCapsBlock* block) {
    std::ostringstream out;
    if (!block) {
        return "block: 0\n";
    }
#define GRYN_LIST(cap, shape)                                                                                \
    out << #cap << ": " << block->cap##Count                                                                 \
        << (block->cap##Count ? " [" + Elements(shape, block->cap##List, block->cap##Count) + "]" : "")      \
        << "\n"
#define GRYN_VALUE(cap) out << #cap << ": " << block->cap << "\n"
#define GRYN_PAIR(cap) out << #cap << ": " << block->cap[0] << " " << block->cap[1] << "\n"
#include "caps_listing_fields.inc"
#undef GRYN_LIST
#undef GRYN_VALUE
#undef GRYN_PAIR
    return out.str();
}

} // namespace gryn::caps_listing
