// One-line accessors of the settings image: areas, work bytes and private words.
#include "settings/core/image.h"

#include <cstring>

namespace {

// Devmode offsets of the private words.
constexpr std::uint32_t kModelIdAt = kPublicDevmodeSize + kPrivModelId;         // 349
constexpr std::uint32_t kPrivateSizeAt = kPublicDevmodeSize + kPrivPrivateSize; // 353
constexpr std::uint32_t kVersionKeyAt = kPublicDevmodeSize + kPrivVersionKey;   // 357
// From here the offsets are given whole, counted from the start of the image, so the public size
// must not be added again.
constexpr std::uint32_t kMachineIdAt = 368;
constexpr std::uint32_t kQualityFuncAt = 576;
constexpr std::uint32_t kDriverTypeAt = 811;
constexpr std::uint32_t kFrontFuncAt = 852;
constexpr std::uint32_t kHidden2FuncAt = 896;
constexpr std::uint32_t kSupportFunc2At = 1020;
constexpr std::uint32_t kLockPrnMethodAt = 1178;
// The offset of dmSize in the wide DEVMODEW: 64 bytes of device name, then two 16-bit version
// words.
constexpr std::uint32_t kDmSizeAt = 68;

// Builds the value low byte first, one byte at a time, so the offset needs no alignment. The
// result holds 32 bits, so bytes may be at most 4. The offset is not checked against the image;
// callers pass the constants above.
std::uint32_t Read(const SettingsImage* image, std::uint32_t at, std::uint32_t bytes) {
    if (!image) {
        return 0;
    }
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        v |= static_cast<std::uint32_t>(image->bytes[at + i]) << (8 * i);
    }
    return v;
}

// The counterpart of Read, with the same byte order and the same limit of 4 bytes. Bits of the
// value above the written bytes are dropped, and the bytes around them stay as they are.
void Write(SettingsImage* image, std::uint32_t at, std::uint32_t bytes, std::uint32_t value) {
    if (!image) {
        return;
    }
    for (std::uint32_t i = 0; i < bytes; ++i) {
        image->bytes[at + i] = static_cast<BYTE>((value >> (8 * i)) & 0xFF);
    }
}

} // namespace

SettingsImage* GetSettingsImage(const SettingsContext* context) {
    return context ? context->image : nullptr;
}

BYTE* DevmodePrivatePart(const SettingsContext* context) {
    SettingsImage* image = GetSettingsImage(context);
    // Read answers 0 for a null image, so the size can be fetched before the null test below.
    std::uint32_t dmSize = Read(image, kDmSizeAt, 2);
    if (!image || dmSize >= kDevmodeSize) {
        return nullptr;
    }
    return image->bytes + dmSize;
}

BYTE* GetDevmodePrivate(const SettingsContext* context) {
    return DevmodePrivatePart(context);
}

namespace {
// Turns a base stored in the image's own header into a pointer, so the bases must have been
// stamped first (ImageStampAreaBases). With the NT sizes area 3 comes out at bytes + 6500. Only
// the start is checked here, not the length of the area that follows.
BYTE* AreaStart(const SettingsContext* context, int area) {
    SettingsImage* image = GetSettingsImage(context);
    std::uint32_t base = ImageAreaBase(image, area);
    if (!image || base >= kSettingsImageSize) {
        return nullptr;
    }
    return image->bytes + base;
}
} // namespace

BYTE* GetSettingsArea2(const SettingsContext* context) {
    return AreaStart(context, 2);
}

BYTE* GetSettingsArea3(const SettingsContext* context) {
    return AreaStart(context, 3);
}

BYTE GetWorkByte(const SettingsImage* image, int field) {
    if (!image || field < 705 || field > 722) {
        return 0;
    }
    // Fields map to consecutive bytes: 705 is at 1218, 707 at 1220, and 722 at 1235, the last byte
    // of the NT devmode. A 0 for a field outside that range looks the same as a stored 0.
    return image->bytes[kWorkBytesOffset + static_cast<std::uint32_t>(field - 705)];
}

void SetWorkByte(SettingsImage* image, int field, std::uint32_t value) {
    if (!image || field < 705 || field > 722) {
        return;
    }
    image->bytes[kWorkBytesOffset + static_cast<std::uint32_t>(field - 705)] =
        static_cast<BYTE>(value & 0xFF);
}

std::uint32_t GetDevmodeModelId(const SettingsImage* image) {
    return Read(image, kModelIdAt, 4);
}

std::uint32_t GetDevmodePrivateSizeField(const SettingsImage* image) {
    return Read(image, kPrivateSizeAt, 4);
}

std::uint32_t GetDevmodeVersionKey(const SettingsImage* image) {
    return Read(image, kVersionKeyAt, 4);
}

BYTE GetDevmodeMachineId(const SettingsImage* image) {
    return static_cast<BYTE>(Read(image, kMachineIdAt, 1));
}

BYTE GetDevmodeDriverType(const SettingsImage* image) {
    return static_cast<BYTE>(Read(image, kDriverTypeAt, 1));
}

void SetDevmodeFrontFunc(SettingsImage* image, std::uint32_t value) {
    Write(image, kFrontFuncAt, 4, value);
}

std::uint32_t GetDevmodeFrontFunc(const SettingsImage* image) {
    return Read(image, kFrontFuncAt, 4);
}

void SetDevmodeQualityFunc(SettingsImage* image, std::uint16_t value) {
    // Writes just two bytes, so the bytes from offset 578 on keep their content.
    Write(image, kQualityFuncAt, 2, value);
}

std::uint16_t GetDevmodeQualityFunc(const SettingsImage* image) {
    return static_cast<std::uint16_t>(Read(image, kQualityFuncAt, 2));
}

void SetDevmodeHidden2Func(SettingsImage* image, std::uint16_t value) {
    // The 16-bit value is widened and all four bytes are written, which clears the upper half of
    // the word: 0x1234 is stored as 34 12 00 00.
    Write(image, kHidden2FuncAt, 4, value);
}

std::uint32_t GetDevmodeHidden2Func(const SettingsImage* image) {
    return Read(image, kHidden2FuncAt, 4);
}

std::uint32_t GetDevmodeSupportFunc2(const SettingsImage* image) {
    return Read(image, kSupportFunc2At, 4);
}

void SetDevmodeJobCompleteSelect(SettingsImage* image, std::uint32_t value) {
    std::uint32_t word = Read(image, kSupportFunc2At, 4);
    // Replaces bit 0 and keeps the other 31: a word of 6 with a value of 3 becomes 7, since bit 1
    // of the value is masked off. For a null image Read gives 0 and Write does nothing.
    Write(image, kSupportFunc2At, 4, (word & ~1u) | (value & 1u));
}

void SetDevmodeJobErrSelect(SettingsImage* image, std::uint32_t value) {
    std::uint32_t word = Read(image, kSupportFunc2At, 4);
    // The value must carry the choice in bit 1 itself, as it is not shifted: 2 sets the bit, while
    // 1 clears it.
    Write(image, kSupportFunc2At, 4, (word & ~2u) | (value & 2u));
}

void SetDevmodeLockPrnMethod(SettingsImage* image, std::uint32_t value) {
    // One byte is stored, so a value of 0x101 reads back as 1.
    Write(image, kLockPrnMethodAt, 1, value);
}

BYTE GetDevmodeLockPrnMethod(const SettingsImage* image) {
    return static_cast<BYTE>(Read(image, kLockPrnMethodAt, 1));
}

// Defines the context readers that GRYN_WORK_FIELD in image.h only declares. The list below must
// name the same fields as the one there, or a reader that is called would fail to link.
#define GRYN_WORK_FIELD_READER(n)                                                                            \
    BYTE GetWorkField##n(const SettingsContext* c) {                                                         \
        return GetWorkByte(GetSettingsImage(c), n);                                                          \
    }
GRYN_WORK_FIELD_READER(705)
GRYN_WORK_FIELD_READER(706)
GRYN_WORK_FIELD_READER(707)
GRYN_WORK_FIELD_READER(708)
GRYN_WORK_FIELD_READER(709)
GRYN_WORK_FIELD_READER(710)
GRYN_WORK_FIELD_READER(711)
GRYN_WORK_FIELD_READER(712)
GRYN_WORK_FIELD_READER(713)
GRYN_WORK_FIELD_READER(714)
GRYN_WORK_FIELD_READER(715)
GRYN_WORK_FIELD_READER(716)
GRYN_WORK_FIELD_READER(717)
GRYN_WORK_FIELD_READER(718)
GRYN_WORK_FIELD_READER(719)
GRYN_WORK_FIELD_READER(720)
GRYN_WORK_FIELD_READER(721)
GRYN_WORK_FIELD_READER(722)
#undef GRYN_WORK_FIELD_READER
