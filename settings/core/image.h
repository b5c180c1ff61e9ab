// The settings image: one block with the devmode (public and private part) and two work areas,
// and the one-line accessors of its areas, header words and work bytes.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// Sizes on Windows NT (the platform the driver runs on); the Windows 9x sizes are answered by the
// size functions below when the platform reports Windows 9x.
constexpr std::uint32_t kPublicDevmodeSize = 220;
constexpr std::uint32_t kPrivateDevmodeSize = 1016;
constexpr std::uint32_t kDevmodeSize = kPublicDevmodeSize + kPrivateDevmodeSize; // 1236
constexpr std::uint32_t kArea2Size = 5264;
constexpr std::uint32_t kArea3Size = 3676;
constexpr std::uint32_t kSettingsImageSize = kDevmodeSize + kArea2Size + kArea3Size; // 10176
static_assert(kSettingsImageSize == 10176);

// Offsets of the private header within the private devmode (add the public size for the image).
constexpr std::uint32_t kPrivSignature = 0;
constexpr std::uint32_t kPrivJobBinderWord = 4;
constexpr std::uint32_t kPrivModelId = 129;
constexpr std::uint32_t kPrivPrivateSize = 133;
constexpr std::uint32_t kPrivVersionKey = 137;
constexpr std::uint32_t kPrivArea1Base = 141;
constexpr std::uint32_t kPrivArea2Base = 143;
constexpr std::uint32_t kPrivArea3Base = 145;

// The image: a zero-filled block of GetSettingsImageSize() bytes.
struct SettingsImage {
    BYTE bytes[kSettingsImageSize];
};

inline BYTE* ImageBytes(SettingsImage* image) { return image ? image->bytes : nullptr; }

// The area base of area 1, 2 or 3 stored in the image's private header (0 for another area).
std::uint32_t ImageAreaBase(const SettingsImage* image, int area);
// Writes the three area bases for the sizes of this platform.
void ImageStampAreaBases(SettingsImage* image);

// Sizes (Windows 9x sizes when the platform is Windows 9x).
std::uint32_t GetPublicDevmodeSize();
std::uint32_t GetPrivateDevmodeSize();
std::uint32_t GetDevmodeSize();
std::uint32_t GetSettingsArea2Size();
std::uint32_t GetSettingsArea3Size();
std::uint32_t GetSettingsImageSize();
