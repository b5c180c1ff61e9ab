// The private devmode's header: stamping it and the identity tests of a devmode.
#include "settings/core/devmode.h"
#include "settings/core/devmode_steps.h"

#include <cassert>
#include <cstring>

namespace {

// Slots of the driver record that the header and the identity use.
constexpr int kSlotModelId = 33;
constexpr int kSlotVersionKey = 35;
constexpr int kSlotMachineId = 36;
constexpr int kSlotDriverType = 37;

// Stores the low byte first, whatever the alignment of the address: a 4-byte value 0x00010203 is
// laid down as 03 02 01 00.
void WriteLe(BYTE* at, std::uint32_t bytes, std::uint32_t value) {
    for (std::uint32_t i = 0; i < bytes; ++i) {
        at[i] = static_cast<BYTE>((value >> (8 * i)) & 0xFF);
    }
}

std::uint32_t ReadLe16(const BYTE* at) {
    return static_cast<std::uint32_t>(at[0] | (at[1] << 8));
}

// The parts of the identity a test asks for.
struct IdentityTests {
    bool privateSize;
    bool versionKey;
};

// The model id, machine id and driver type are tested for every caller; the flags add the private
// size and the version key. The reference is the template's driver record, so the answer does not
// depend on the context being worked on.
int MatchesIdentity(const SettingsImage* image, IdentityTests tests) {
    if (!image) {
        return 0;
    }
    const DriverRecord* record = GetTemplateDriverRecord();
    if (GetDevmodeModelId(image) != static_cast<std::uint32_t>(record->slot[kSlotModelId])) {
        return 0;
    }
    if (tests.privateSize && GetDevmodePrivateSizeField(image) != GetPrivateDevmodeSize()) {
        return 0;
    }
    if (tests.versionKey &&
        GetDevmodeVersionKey(image) != static_cast<std::uint32_t>(record->slot[kSlotVersionKey])) {
        return 0;
    }
    // The slot is cut to its low byte before the comparison, so a slot value of 0x105 matches a
    // machine id of 5.
    if (GetDevmodeMachineId(image) != static_cast<BYTE>(record->slot[kSlotMachineId])) {
        return 0;
    }
    // The driver-type rule: slot 0 or 1 asks for that driver type, any other accepts every one.
    const std::uint64_t driverType = record->slot[kSlotDriverType];
    // With 1 in the slot a devmode of type 0 is refused; with 2 in the slot the devmode's type is
    // not looked at.
    if (driverType <= 1 && GetDevmodeDriverType(image) != driverType) {
        return 0;
    }
    return 1;
}

} // namespace

void DevmodeStampHeader(SettingsImage* image, const SettingsContext* context) {
    if (!image) {
        return;
    }
    const DriverRecord* record = context ? context->driverRecord : nullptr;
    // The header is placed by the fixed public size and not by the image's dmSize, so stamping
    // works before dmSize has been written.
    BYTE* header = image->bytes + kPublicDevmodeSize;
    std::memcpy(header + kPrivSignature, kDevmodeSignature, sizeof kDevmodeSignature);
    WriteLe(header + kPrivJobBinderWord, 4, 0);
    WriteLe(header + kPrivModelId, 4, record ? static_cast<std::uint32_t>(record->slot[kSlotModelId]) : 0);
    WriteLe(header + kPrivPrivateSize, 4, GetPrivateDevmodeSize());
    WriteLe(header + kPrivVersionKey, 4,
            record ? static_cast<std::uint32_t>(record->slot[kSlotVersionKey]) : 0);
    DevmodeStampSizes(image);
}

void DevmodeStampSizes(SettingsImage* image) {
    ImageStampAreaBases(image);
}

int DevmodeMatchesTemplate(const SettingsImage* image, const void*) {
    return MatchesIdentity(image, {.privateSize = true, .versionKey = true});
}

int DevmodeIsSameModel(const SettingsImage* image, const void*) {
    return MatchesIdentity(image, {.privateSize = false, .versionKey = false});
}

int DevmodeIsCurrent(const SettingsImage* image, const void*) {
    return MatchesIdentity(image, {.privateSize = true, .versionKey = false});
}

int DevmodeHasSignature(const SettingsImage* image) {
    if (!image) {
        return 0;
    }
    // Compared as four raw bytes because the signature has no terminator. The block must reach
    // past the public part and the signature, as no length is checked here.
    return std::memcmp(image->bytes + kPublicDevmodeSize + kPrivSignature, kDevmodeSignature,
                       sizeof kDevmodeSignature) == 0
               ? 1
               : 0;
}

std::uint32_t DevmodePrivateOffset(const BYTE* devmode, std::size_t bufferBytes) {
    // This test comes first because dmSize itself lies within these header bytes; a shorter buffer
    // could end before it.
    if (!devmode || bufferBytes < kDevmodeHeaderBytes) {
        return 0;
    }
    const std::uint32_t dmSize = ReadLe16(devmode + offsetof(DEVMODEW, dmSize));
    // The sum is formed from the wider type and compared with the whole buffer: dmSize 220 and a
    // private part of 1016 need 1236 bytes, so a buffer of 1235 gives 0. The devmode's own
    // dmDriverExtra plays no part.
    if (dmSize < kDevmodeHeaderBytes ||
        static_cast<std::size_t>(dmSize) + GetPrivateDevmodeSize() > bufferBytes) {
        return 0;
    }
    // At least kDevmodeHeaderBytes here, so a result of 0 can only mean that there is no private
    // part.
    return dmSize;
}

namespace {
// The devmode family's steps that the lower layers call (RegisterDevmodeSteps).
DevmodeSteps g_devmodeSteps{};
} // namespace

// Replaces the whole record, so a later registration must fill in every step again, not just the
// ones it changes.
void RegisterDevmodeSteps(const DevmodeSteps& steps) {
    g_devmodeSteps = steps;
}

const DevmodeSteps& GetDevmodeSteps() {
    // The assert disappears in builds with NDEBUG, where the record is handed out as it stands;
    // registration therefore has to come before the first call.
    assert(g_devmodeSteps.merge && g_devmodeSteps.repairPublicMembers && g_devmodeSteps.afterMerge &&
           g_devmodeSteps.compareVersionNumbers && g_devmodeSteps.runConversionSteps &&
           "the engine registers the devmode steps at start-up");
    return g_devmodeSteps;
}
