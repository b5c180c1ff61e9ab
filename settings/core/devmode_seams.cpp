// The core's answers for the operations that the private devmode's defaults and merge call in
// parts of the engine that are not part of this build yet.
#include "settings/core/devmode_seams.h"

#include "settings/core/devmode.h"
#include "settings/core/image.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

constexpr char16_t kLatinFontName[] = u"Arial";

// Joins two bytes, low byte first, so the devmode need not be aligned.
std::uint16_t ReadU16(const BYTE* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

void WriteU16(BYTE* at, std::uint32_t value) {
    at[0] = static_cast<BYTE>(value & 0xFF);
    at[1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

} // namespace

// Copies only between devmodes whose size, extra and driver version words agree. The destination's
// header must therefore be filled in beforehand, as StampPublicHeaderOnly does. The result is the
// number of bytes the devmode spans, or -1 with the destination untouched. The two blocks must not
// overlap, since they are copied with memcpy.
int ConvertOwnLayoutOnly(const DEVMODEW* source, DEVMODEW* destination) {
    if (!source || !destination) {
        return -1;
    }
    const auto* src = reinterpret_cast<const BYTE*>(source);
    auto* dst = reinterpret_cast<BYTE*>(destination);
    const std::uint16_t size = ReadU16(dst + offsetof(DEVMODEW, dmSize));
    const std::uint16_t extra = ReadU16(dst + offsetof(DEVMODEW, dmDriverExtra));
    const std::uint16_t version = ReadU16(dst + offsetof(DEVMODEW, dmDriverVersion));
    if (ReadU16(src + offsetof(DEVMODEW, dmSize)) != size ||
        ReadU16(src + offsetof(DEVMODEW, dmDriverExtra)) != extra ||
        ReadU16(src + offsetof(DEVMODEW, dmDriverVersion)) != version || extra != GetPrivateDevmodeSize() ||
        size < kDevmodeHeaderBytes || static_cast<std::uint32_t>(size) + extra > GetDevmodeSize()) {
        return -1;
    }
    // The members after the header words, then the private part; the header words stay.
    const std::size_t fields = offsetof(DEVMODEW, dmFields);
    // Copies the device name, which is all that lies before dmSpecVersion. The spec version is not
    // compared above, so the destination may keep one that differs from the source's.
    std::memcpy(dst, src, offsetof(DEVMODEW, dmSpecVersion));
    // With size 220, extra 1016 and dmFields at offset 72 this copies 1164 bytes. The lower bound
    // on size checked above keeps the subtraction from wrapping, and the upper bound keeps the
    // copy within a full devmode.
    std::memcpy(dst + fields, src + fields, size - fields + extra);
    // The copy brought the source's area bases along, so they are written anew for this layout.
    DevmodeStampSizes(reinterpret_cast<SettingsImage*>(dst));
    return size + extra;
}

// Without a driver record both version words become 0 but the two sizes are still written.
// ConvertOwnLayoutOnly then accepts only a source whose driver version is 0 too.
void StampPublicHeaderOnly(SettingsImage* image, int, SettingsContext* context) {
    if (!image) {
        return;
    }
    const DriverRecord* record = context ? context->driverRecord : nullptr;
    WriteU16(image->bytes + offsetof(DEVMODEW, dmSpecVersion),
             record ? static_cast<std::uint32_t>(record->slot[kDrvDevmodeSpecVersion]) : 0);
    WriteU16(image->bytes + offsetof(DEVMODEW, dmDriverVersion),
             record ? static_cast<std::uint32_t>(record->slot[kDrvDriverVersion]) : 0);
    WriteU16(image->bytes + offsetof(DEVMODEW, dmSize), GetPublicDevmodeSize());
    WriteU16(image->bytes + offsetof(DEVMODEW, dmDriverExtra), GetPrivateDevmodeSize());
}

void NoPublicMerge(SettingsImage*, SettingsImage*, SettingsContext*) {}

void NoRecalcAfterMerge(SettingsImage*, SettingsContext*, int) {}

// The devmode's contents are not read: any non-null one gets 2.
int VersionsNotComparable(const SettingsImage* devmode) {
    return devmode ? 2 : -1;
}

int NoDevmodeUpgrade(SettingsImage*, SettingsContext*) {
    return 0;
}

int NoStoredDefaultDevmode(SettingsContext*) {
    return 0;
}

int NoCompanionTool(int, SettingsContext*) {
    return 0;
}

// Answers 1, unlike the steps above that answer 0, and uses neither the handle nor the context.
int NoStoredSettings(HANDLE, SettingsContext*, int, int) {
    return 1;
}

int NoLockData(HANDLE, SettingsContext*) {
    return 1;
}

int NoUserCode(SettingsContext*) {
    return 1;
}

int NoNodeRefresh(SettingsContext*) {
    return 0;
}

// The image is left as it was, so a caller finds no output paper written into it.
int NoOutputPaper(std::int32_t, std::uint16_t, SettingsContext*, SettingsImage*) {
    return 0;
}

// Returns the characters written without the terminator, shortening the name to fit: a capacity of
// 4 gives "Ari" and 3. A capacity of 1 gives an empty text and 0, the same answer as for a null
// buffer.
int LatinDefaultFont(SettingsContext*, LPWSTR buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    // The capacity of 0 was turned away above, so the subtraction cannot wrap, and one place stays
    // free for the terminator.
    const std::size_t length = std::min(std::char_traits<char16_t>::length(kLatinFontName), capacity - 1);
    std::copy_n(kLatinFontName, length, buffer);
    buffer[length] = 0;
    return static_cast<int>(length);
}

int NoUserSizes(SettingsContext*) {
    return 0;
}

int NoUserSizeOfPaper(std::int32_t, SettingsContext*) {
    return 0;
}

int NoUserSizeFromCustom(SettingsContext*, std::int32_t, int) {
    return 0;
}

int NoUserSizeRecord(SettingsContext*, int) {
    return 0;
}

int NoSettingLock(SettingsContext*, std::uint16_t) {
    return 0;
}

// Gives the same code, 1, for every context, a null one included.
std::uint16_t HelpLanguageUnread(SettingsContext*) {
    return 1;
}
