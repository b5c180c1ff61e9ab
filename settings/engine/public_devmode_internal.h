// Internals of the public devmode code: the members of an image's public part read and written at
// their DEVMODEW places, the driver record's built-in defaults, and the scope that makes an image
// the context's for one call.
#pragma once

#include "settings/core/context.h"
#include "settings/core/image.h"

#include <cstddef>
#include <cstdint>

namespace pubdm {

// Places of the members (the union members of DEVMODEW by their printer names).
constexpr std::size_t kSpecVersion = offsetof(DEVMODEW, dmSpecVersion);
constexpr std::size_t kDriverVersion = offsetof(DEVMODEW, dmDriverVersion);
constexpr std::size_t kSize = offsetof(DEVMODEW, dmSize);
constexpr std::size_t kDriverExtra = offsetof(DEVMODEW, dmDriverExtra);
constexpr std::size_t kFields = offsetof(DEVMODEW, dmFields);
constexpr std::size_t kOrientation = 76;
constexpr std::size_t kPaperSize = 78;
constexpr std::size_t kPaperLength = 80;
constexpr std::size_t kPaperWidth = 82;
constexpr std::size_t kScale = 84;
constexpr std::size_t kCopies = 86;
constexpr std::size_t kDefaultSource = 88;
constexpr std::size_t kPrintQuality = 90;
constexpr std::size_t kColor = offsetof(DEVMODEW, dmColor);
constexpr std::size_t kDuplex = offsetof(DEVMODEW, dmDuplex);
constexpr std::size_t kYResolution = offsetof(DEVMODEW, dmYResolution);
constexpr std::size_t kTTOption = offsetof(DEVMODEW, dmTTOption);
constexpr std::size_t kCollate = offsetof(DEVMODEW, dmCollate);
constexpr std::size_t kFormName = offsetof(DEVMODEW, dmFormName);
constexpr std::size_t kICMMethod = offsetof(DEVMODEW, dmICMMethod);
constexpr std::size_t kICMIntent = offsetof(DEVMODEW, dmICMIntent);
constexpr std::size_t kMediaType = offsetof(DEVMODEW, dmMediaType);
constexpr std::size_t kDitherType = offsetof(DEVMODEW, dmDitherType);
static_assert(offsetof(DEVMODEW, u1) == kOrientation && kPrintQuality + 2 == kColor);

// Driver record slots of the public members' built-in defaults.
enum Slot : int {
    kSlotSpecVersion = 0,
    kSlotDriverVersion = 1,
    kSlotIniName = 2,
    kSlotFields = 4,
    kSlotOrientation = 11,
    kSlotPaperSize = 12,
    kSlotPaperLength = 13,
    kSlotPaperWidth = 14,
    kSlotScale = 15,
    kSlotCopies = 16,
    kSlotDefaultSource = 17,
    kSlotPrintQuality = 18,
    kSlotColor = 19,
    kSlotDuplex = 20,
    kSlotYResolution = 21,
    kSlotTTOption = 22,
    kSlotFormName = 24,
    kSlotICMMethod = 25,
    kSlotICMIntent = 26,
    kSlotMediaType = 27,
    kSlotDitherType = 28,
    kSlotScaleMin = 29,
    kSlotScaleMax = 30,
    kSlotCopiesMin = 31,
    kSlotCopiesMax = 32,
    kSlotCdcVersion = 47,
    kSlotVpjlVersion = 48,
};

// Little-endian numbers of a byte block.
inline std::uint16_t Read16(const BYTE* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline void Write16(BYTE* at, std::uint32_t value) {
    at[0] = static_cast<BYTE>(value & 0xFF);
    at[1] = static_cast<BYTE>((value >> 8) & 0xFF);
}
inline std::uint32_t Read32(const BYTE* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
inline void Write32(BYTE* at, std::uint32_t value) {
    Write16(at, value & 0xFFFF);
    Write16(at + 2, value >> 16);
}

// A 16-bit member read as the signed number the published structure declares.
inline std::int16_t Short(const SettingsImage* image, std::size_t at) {
    return static_cast<std::int16_t>(Read16(image->bytes + at));
}
inline void SetShort(SettingsImage* image, std::size_t at, std::int32_t value) {
    Write16(image->bytes + at, static_cast<std::uint32_t>(value));
}
inline std::uint32_t Dword(const SettingsImage* image, std::size_t at) {
    return Read32(image->bytes + at);
}
inline void SetDword(SettingsImage* image, std::size_t at, std::uint32_t value) {
    Write32(image->bytes + at, value);
}
inline std::uint32_t Fields(const SettingsImage* image) {
    return Dword(image, kFields);
}
inline void SetBits(SettingsImage* image, std::uint32_t bits) {
    SetDword(image, kFields, Fields(image) | bits);
}
inline void ClearBits(SettingsImage* image, std::uint32_t bits) {
    SetDword(image, kFields, Fields(image) & ~bits);
}

// A number slot of the context's driver record (0 without one).
inline std::uint64_t DriverSlot(const SettingsContext* context, int slot) {
    return context && context->driverRecord ? context->driverRecord->slot[slot] : 0;
}

// Makes an image the context's image while it lives and gives the previous one back afterwards.
class ImageScope {
  public:
    ImageScope(SettingsContext* context, SettingsImage* image)
        : context_(context), previous_(context->image) {
        context_->image = image;
    }
    ~ImageScope() { context_->image = previous_; }
    ImageScope(const ImageScope&) = delete;
    ImageScope& operator=(const ImageScope&) = delete;

  private:
    SettingsContext* context_;
    SettingsImage* previous_;
};

// Work bytes 712-714 from the context: the UI mode, the bidirectional and the remote printer.
void SetEnvironmentWorkBytes(SettingsContext* context);

// Whether FollowSheetOrientation asks the model's rules about a layout it carries: after a merge
// it does; the repair of a devmode from outside does not (the rules see the printer's options only
// once they are loaded, and the merge's own steps come after).
enum class SheetLayoutCheck { kRules, kOptionsOnly };
// The N-up, duplex, staple and punch types of the context's image that the sheet's orientation
// shows no picture for take the same layout for it when the model offers that (one of the item's
// options, and with kRules one the rules allow), else their model default (the N-up and duplex
// types first, since the sheet's orientation depends on them).
void FollowSheetOrientation(SettingsContext* context, SheetLayoutCheck check = SheetLayoutCheck::kRules);

} // namespace pubdm
