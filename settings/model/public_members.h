// Direct reads and writes of the public devmode members at the start of a settings image, for
// the model code that keeps them in line with the private settings.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/image.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Bits of dmFields.
constexpr std::uint32_t kDmFieldPaperSize = 0x2;
constexpr std::uint32_t kDmFieldPaperLength = 0x4;
constexpr std::uint32_t kDmFieldPaperWidth = 0x8;

// Offsets of the members within the image (the public devmode is its first 220 bytes).
constexpr std::size_t kMemberFields = offsetof(DEVMODEW, dmFields);
constexpr std::size_t kMemberOrientation = offsetof(DEVMODEW, u1.s1.dmOrientation);
constexpr std::size_t kMemberPaperSize = offsetof(DEVMODEW, u1.s1.dmPaperSize);
constexpr std::size_t kMemberPaperLength = offsetof(DEVMODEW, u1.s1.dmPaperLength);
constexpr std::size_t kMemberPaperWidth = offsetof(DEVMODEW, u1.s1.dmPaperWidth);
constexpr std::size_t kMemberPrintQuality = offsetof(DEVMODEW, u1.s1.dmPrintQuality);
constexpr std::size_t kMemberDuplex = offsetof(DEVMODEW, dmDuplex);
constexpr std::size_t kMemberMediaType = offsetof(DEVMODEW, dmMediaType);

// A signed 16-bit member; 0 for a null image.
inline std::int16_t ReadMember16(const SettingsImage* image, std::size_t offset) {
    std::int16_t value = 0;
    if (image) {
        std::memcpy(&value, image->bytes + offset, sizeof value);
    }
    return value;
}

// Writes a signed 16-bit member; nothing for a null image.
inline void WriteMember16(SettingsImage* image, std::size_t offset, std::int16_t value) {
    if (image) {
        std::memcpy(image->bytes + offset, &value, sizeof value);
    }
}

// A 32-bit member; 0 for a null image.
inline std::uint32_t ReadMember32(const SettingsImage* image, std::size_t offset) {
    std::uint32_t value = 0;
    if (image) {
        std::memcpy(&value, image->bytes + offset, sizeof value);
    }
    return value;
}

// Writes a 32-bit member; nothing for a null image.
inline void WriteMember32(SettingsImage* image, std::size_t offset, std::uint32_t value) {
    if (image) {
        std::memcpy(image->bytes + offset, &value, sizeof value);
    }
}
