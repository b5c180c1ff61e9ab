// Versions of the public devmode and the conversion of a devmode into another devmode's layout.
#include "settings/engine/public_devmode.h"

#include "settings/core/devmode.h"
#include "settings/engine/public_devmode_internal.h"

#include <algorithm>
#include <cstring>

using namespace pubdm;

namespace {

// Public sizes of the three published versions.
constexpr std::uint16_t kSize320 = 188;
constexpr std::uint16_t kSize400 = 212;
constexpr std::uint16_t kSize401 = 220;

const BYTE* BytesOf(const DEVMODEW* devmode) {
    return reinterpret_cast<const BYTE*>(devmode);
}
BYTE* BytesOf(DEVMODEW* devmode) {
    return reinterpret_cast<BYTE*>(devmode);
}
std::uint16_t SizeOf(const DEVMODEW* devmode) {
    return Read16(BytesOf(devmode) + kSize);
}
std::uint16_t ExtraOf(const DEVMODEW* devmode) {
    return Read16(BytesOf(devmode) + kDriverExtra);
}
std::uint16_t DriverVersionOf(const DEVMODEW* devmode) {
    return Read16(BytesOf(devmode) + kDriverVersion);
}

// Both devmodes hold their header words inside their public part.
bool HeadersHeld(const DEVMODEW* source, const DEVMODEW* destination) {
    return SizeOf(source) >= kDevmodeHeaderBytes && SizeOf(destination) >= kDevmodeHeaderBytes;
}

// The public part: the members up to the shorter public part, around the destination's header
// words. Answers the bytes taken.
int TakePublicPart(const DEVMODEW* source, DEVMODEW* destination, std::uint16_t version) {
    BYTE* dst = BytesOf(destination);
    const std::uint16_t driverVersion = DriverVersionOf(destination);
    const std::uint16_t size = SizeOf(destination);
    const std::uint16_t extra = ExtraOf(destination);
    const std::uint16_t taken = std::min(size, SizeOf(source));
    std::memmove(dst, BytesOf(source), taken);
    Write16(dst + kSpecVersion, version);
    Write16(dst + kDriverVersion, driverVersion);
    Write16(dst + kSize, size);
    Write16(dst + kDriverExtra, extra);
    return taken;
}

// The private part: up to the shorter private part, each at its own dmSize. A whole private part
// gets the area bases of this platform at its own place (the destination's dmSize), which is the
// image's fixed place for a devmode of the driver's layout and inside the private part for an
// older public layout. Answers the bytes taken.
int TakePrivatePart(const DEVMODEW* source, DEVMODEW* destination) {
    const std::uint16_t taken = std::min(ExtraOf(destination), ExtraOf(source));
    BYTE* at = BytesOf(destination) + SizeOf(destination);
    std::memmove(at, BytesOf(source) + SizeOf(source), taken);
    if (taken == GetPrivateDevmodeSize()) {
        Write16(at + kPrivArea1Base, 0);
        Write16(at + kPrivArea2Base, GetDevmodeSize());
        Write16(at + kPrivArea3Base, GetDevmodeSize() + GetSettingsArea2Size());
    }
    return taken;
}

} // namespace

std::uint16_t GetDevmodeSpecVersion(const DEVMODEW* devmode) {
    if (!devmode) {
        return 0;
    }
    switch (SizeOf(devmode)) {
    case kSize320:
        return kDevmodeSpecVersion320;
    case kSize400:
        return kDevmodeSpecVersion400;
    case kSize401:
        return kDevmodeSpecVersion401;
    default:
        return Read16(BytesOf(devmode) + kSpecVersion);
    }
}

int ConvertDevmodeVersion(const DEVMODEW* source, DEVMODEW* destination) {
    if (!source || !destination) {
        return -1;
    }
    if (GetDevmodeSpecVersion(source) == kDevmodeSpecVersion320) {
        return ConvertDevmodeLegacy(source, destination);
    }
    if (!HeadersHeld(source, destination)) {
        return -1;
    }
    const int publicBytes = TakePublicPart(source, destination, GetDevmodeSpecVersion(destination));
    // Only the driver's own private part of the same driver version is taken.
    if (ExtraOf(source) != GetPrivateDevmodeSize() ||
        DriverVersionOf(source) != DriverVersionOf(destination)) {
        return -1;
    }
    return publicBytes + TakePrivatePart(source, destination);
}

int ConvertDevmodeLegacy(const DEVMODEW* source, DEVMODEW* destination) {
    if (!source || !destination) {
        return -1;
    }
    const std::uint16_t destinationVersion = GetDevmodeSpecVersion(destination);
    const std::uint16_t sourceVersion = GetDevmodeSpecVersion(source);
    if (destinationVersion == 0 || sourceVersion == 0) {
        return -1;
    }
    if (SizeOf(source) != GetPublicDevmodeSize() && sourceVersion != kDevmodeSpecVersion320) {
        return -1;
    }
    if (!HeadersHeld(source, destination)) {
        return -1;
    }
    const int publicBytes = TakePublicPart(source, destination, destinationVersion);
    return publicBytes + TakePrivatePart(source, destination);
}
