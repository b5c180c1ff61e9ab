// The settings image: sizes and the area bases of its private header.
#include "settings/core/image.h"

#include "settings/core/environment.h"

#include <cstring>

namespace {
// Windows 9x sizes of the public and private devmode.
constexpr std::uint32_t kPublicDevmodeSize9x = 148;
constexpr std::uint32_t kPrivateDevmodeSize9x = 1024;

// Joins two bytes low byte first, so a word at an odd offset needs no aligned access.
std::uint16_t ReadU16(const BYTE* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void WriteU16(BYTE* p, std::uint32_t v) {
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>((v >> 8) & 0xFF);
}
} // namespace

std::uint32_t GetPublicDevmodeSize() {
    return IsWin9xPlatform() ? kPublicDevmodeSize9x : kPublicDevmodeSize;
}

std::uint32_t GetPrivateDevmodeSize() {
    return IsWin9xPlatform() ? kPrivateDevmodeSize9x : kPrivateDevmodeSize;
}

std::uint32_t GetDevmodeSize() {
    return GetPublicDevmodeSize() + GetPrivateDevmodeSize();
}

std::uint32_t GetSettingsArea2Size() {
    return kArea2Size;
}

std::uint32_t GetSettingsArea3Size() {
    return kArea3Size;
}

// On Windows NT this is 1236 + 5264 + 3676 = 10176; with the Windows 9x sizes the devmode is 148 +
// 1024 = 1172, giving 10112.
std::uint32_t GetSettingsImageSize() {
    return GetDevmodeSize() + kArea2Size + kArea3Size;
}

std::uint32_t ImageAreaBase(const SettingsImage* image, int area) {
    if (!image || area < 1 || area > 3) {
        return 0;
    }
    // The three bases are adjacent 16-bit words, so area 3 is read at 220 + 141 + 2 * 2 = 365.
    return ReadU16(image->bytes + kPublicDevmodeSize + kPrivArea1Base +
                   2 * static_cast<std::uint32_t>(area - 1));
}

void ImageStampAreaBases(SettingsImage* image) {
    if (!image) {
        return;
    }
    BYTE* header = image->bytes + kPublicDevmodeSize;
    WriteU16(header + kPrivArea1Base, 0);
    // With the NT sizes area 2 starts at 1236 and area 3 at 1236 + 5264 = 6500, both within the 16
    // bits WriteU16 stores.
    WriteU16(header + kPrivArea2Base, GetDevmodeSize());
    WriteU16(header + kPrivArea3Base, GetDevmodeSize() + kArea2Size);
}
