// The settings image: one block with the devmode (public and private part) and two work areas,
// and the one-line accessors of its areas, header words and work bytes.
#pragma once

#include "settings/core/context.h"
#include "settings/core/public/contexts.h"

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

inline BYTE* ImageBytes(SettingsImage* image) {
    return image ? image->bytes : nullptr;
}

// The area base of area 1, 2 or 3 stored in the image's private header (0 for another area).
std::uint32_t ImageAreaBase(const SettingsImage* image, int area);
// Writes the three area bases for the sizes of this platform.
void ImageStampAreaBases(SettingsImage* image);

// Sizes (Windows 9x sizes when the platform is Windows 9x).
std::uint32_t GetPublicDevmodeSize();
std::uint32_t GetSettingsArea2Size();
std::uint32_t GetSettingsArea3Size();
std::uint32_t GetSettingsImageSize();

// --- Areas of a context's image.

// The start of the private devmode: image + the image's dmSize; null without an image or when
// dmSize lies past the devmode.
BYTE* DevmodePrivatePart(const SettingsContext* context);
BYTE* GetDevmodePrivate(const SettingsContext* context);
// image + the area-2 or area-3 base of the image's header; null without an image or when the base
// lies past the image.
BYTE* GetSettingsArea2(const SettingsContext* context);
BYTE* GetSettingsArea3(const SettingsContext* context);

// --- The work bytes 705-722 at the end of the private devmode (devmode offsets 1218-1235). They
// are written directly (low 8 bits of the value): no change state, no flags. The context forms
// work on the context's current image and do nothing (read 0) without one; the Devmode forms
// work on a given image (null: nothing, 0). Each accessor is named after the field id of its byte
// (SetWorkField707 writes field 707). The context readers are functions of their own (the
// user-interface library reads some of them through the engine's face).

constexpr std::uint32_t kWorkBytesOffset = 1218;
BYTE GetWorkByte(const SettingsImage* image, int field);
void SetWorkByte(SettingsImage* image, int field, std::uint32_t value);

#define GRYN_WORK_FIELD(n)                                                                                   \
    inline void SetWorkField##n(SettingsContext* c, std::uint32_t v) {                                       \
        SetWorkByte(GetSettingsImage(c), n, v);                                                              \
    }                                                                                                        \
    BYTE GetWorkField##n(const SettingsContext* c);                                                          \
    inline void SetDevmodeWorkField##n(SettingsImage* i, std::uint32_t v) {                                  \
        SetWorkByte(i, n, v);                                                                                \
    }                                                                                                        \
    inline BYTE GetDevmodeWorkField##n(const SettingsImage* i) {                                             \
        return GetWorkByte(i, n);                                                                            \
    }                                                                                                        \
    inline void SetWorkField##n##To0(SettingsContext* c) {                                                   \
        SetWorkField##n(c, 0);                                                                               \
    }                                                                                                        \
    inline void SetWorkField##n##To1(SettingsContext* c) {                                                   \
        SetWorkField##n(c, 1);                                                                               \
    }
GRYN_WORK_FIELD(705)
GRYN_WORK_FIELD(706)
GRYN_WORK_FIELD(707)
GRYN_WORK_FIELD(708)
GRYN_WORK_FIELD(709)
GRYN_WORK_FIELD(710)
GRYN_WORK_FIELD(711)
GRYN_WORK_FIELD(712)
GRYN_WORK_FIELD(713)
GRYN_WORK_FIELD(714)
GRYN_WORK_FIELD(715)
GRYN_WORK_FIELD(716)
GRYN_WORK_FIELD(717)
GRYN_WORK_FIELD(718)
GRYN_WORK_FIELD(719)
GRYN_WORK_FIELD(720)
GRYN_WORK_FIELD(721)
GRYN_WORK_FIELD(722)
#undef GRYN_WORK_FIELD
// The operating-system kind of 707 also takes 2 and 3.
inline void SetWorkField707To2(SettingsContext* c) {
    SetWorkField707(c, 2);
}
inline void SetWorkField707To3(SettingsContext* c) {
    SetWorkField707(c, 3);
}

// --- Private words of a given image (null image: reads 0, writes nothing).

std::uint32_t GetDevmodeModelId(const SettingsImage* image);
std::uint32_t GetDevmodePrivateSizeField(const SettingsImage* image);
std::uint32_t GetDevmodeVersionKey(const SettingsImage* image);
BYTE GetDevmodeMachineId(const SettingsImage* image);
BYTE GetDevmodeDriverType(const SettingsImage* image);
void SetDevmodeFrontFunc(SettingsImage* image, std::uint32_t value);
std::uint32_t GetDevmodeFrontFunc(const SettingsImage* image);
// The 16-bit word of the quality-function bits 153-168.
void SetDevmodeQualityFunc(SettingsImage* image, std::uint16_t value);
std::uint16_t GetDevmodeQualityFunc(const SettingsImage* image);
// The 32-bit word of the hidden-function-2 bits 447-478, set from a 16-bit value.
void SetDevmodeHidden2Func(SettingsImage* image, std::uint16_t value);
std::uint32_t GetDevmodeHidden2Func(const SettingsImage* image);
// The 32-bit word of the support-function-2 bits 562-593; the two setters copy only bit 0
// (job complete) or bit 1 (job error) of the value into the word.
std::uint32_t GetDevmodeSupportFunc2(const SettingsImage* image);
void SetDevmodeJobCompleteSelect(SettingsImage* image, std::uint32_t value);
void SetDevmodeJobErrSelect(SettingsImage* image, std::uint32_t value);
void SetDevmodeLockPrnMethod(SettingsImage* image, std::uint32_t value);
BYTE GetDevmodeLockPrnMethod(const SettingsImage* image);
