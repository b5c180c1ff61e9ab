// The merge of two job devmodes across a device-state reset.
#include "gr64/device/reset_merge.h"

#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "settings/engine/render.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace gryn::render {

namespace {

// How a page field is taken from the new devmode: its whole place, or the one bit alone (its
// neighbours in the same word stay as the old devmode had them).
enum class Take { Place, Bit };
struct PageField {
    FieldId id;
    Take take;
};

// The fields taken before the output fields, the output fields (only when the merged
// vdmOutPaperSize is the user-defined output size) and the fields after them. A bit field named
// with Take::Place stands for the whole byte or word its bits share.
constexpr PageField kLeadingFields[] = {
    {FieldId::vdmExtPrintArea, Take::Place}, {FieldId::dmOrientation, Take::Place},
    {FieldId::dmPaperSize, Take::Place},     {FieldId::dmCopies, Take::Place},
    {FieldId::vdmScaleH, Take::Place},       {FieldId::vdmScaleV, Take::Place},
};
constexpr PageField kOutputFields[] = {
    {FieldId::vdmOutPaperSize, Take::Place}, {FieldId::dmDefaultSource, Take::Place},
    {FieldId::dmMediaType, Take::Place},     {FieldId::vdmMediaType, Take::Place},
    {FieldId::vdmOutputTrayID, Take::Place},
};
constexpr PageField kTrailingFields[] = {
    {FieldId::vdmImagePrint, Take::Place},
    {FieldId::vdmColorProcess, Take::Place},
    {FieldId::vdmExtOutputEMFSpool, Take::Bit},
    {FieldId::vdmColorMatching, Take::Place},
    {FieldId::vdmColorMatchingMode, Take::Place},
    {FieldId::vdmICMType, Take::Place},
    {FieldId::vdmICMIntent, Take::Place},
    {FieldId::vdmAdjustMode, Take::Place},
    {FieldId::vdmAdjustObject, Take::Place},
    {FieldId::vdmColorMode, Take::Place},
    {FieldId::vdmCharBlack, Take::Place},
    {FieldId::vdmAutoCorrectPhoto, Take::Place},
    {FieldId::vdmDitherType, Take::Place},
    {FieldId::vdmBrightness, Take::Place},
    {FieldId::vdmContrast, Take::Place},
    {FieldId::vdmSaturation, Take::Place},
    {FieldId::vdmColorBalanceR, Take::Place},
    {FieldId::vdmColorBalanceG, Take::Place},
    {FieldId::vdmColorBalanceB, Take::Place},
    {FieldId::vdmPlaneUseCMYKCyan, Take::Place},
    {FieldId::vdmDstResolutionBoth, Take::Place},
    {FieldId::vdmQualityFunc168Line, Take::Place},
    {FieldId::vdmUseUserMacro, Take::Place},
    {FieldId::vdmPrintMacro, Take::Place},
    {FieldId::vdmBalanceMacro, Take::Place},
    {FieldId::vdmUserPrintMacro, Take::Place},
    {FieldId::vdmTTFont, Take::Place},
    {FieldId::vdmResBorder, Take::Place},
    {FieldId::vdmSmoothing, Take::Place},
    {FieldId::vdmExtOutputprinterSide, Take::Bit},
    {FieldId::vdmCosmeticLine, Take::Place},
    {FieldId::vdmFuncSelectTonerSave, Take::Bit},
    {FieldId::vdmTonerSave, Take::Place},
    {FieldId::vdmTonerSaveDensityType, Take::Place},
    {FieldId::vdmTonerSaveDensityText, Take::Place},
    {FieldId::vdmTonerSaveDensityLine, Take::Place},
    {FieldId::vdmTonerSaveDensityImage, Take::Place},
};

// The output paper size that stands for a size of the user's own.
constexpr std::uint32_t kUserOutputPaperSize = 1024;
// The public header up to dmColor: the least a devmode of the merge must hold.
constexpr std::uint32_t kLeastDevmodeBytes = offsetof(DEVMODEW, dmColor) + sizeof(SHORT);

// The bytes of a field's place in a devmode of `bytes` bytes (null when it does not lie inside).
const BYTE* PlaceIn(const void* devmode, std::uint32_t bytes, const DevmodeFieldPlace& place) {
    if (place.offset > bytes || place.size > bytes - place.offset || place.size == 0) {
        return nullptr;
    }
    return static_cast<const BYTE*>(devmode) + place.offset;
}

int BitOf(const BYTE* where, std::int32_t bit) {
    return (where[bit / 8] >> (bit % 8)) & 1;
}

// The number in a field's place (little-endian, at most 4 bytes); 0 when it does not lie inside.
std::uint32_t NumberIn(const void* devmode, std::uint32_t bytes, FieldId id) {
    DevmodeFieldPlace place{};
    const BYTE* where = GetDevmodeFieldPlace(id, &place) ? PlaceIn(devmode, bytes, place) : nullptr;
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; where && i < place.size && i < 4; ++i) {
        value |= static_cast<std::uint32_t>(where[i]) << (8 * i);
    }
    return value;
}

// Takes the field from the kept copy where it differs from the merged devmode; both sizes bound
// the place.
void TakeField(BYTE* merged, const BYTE* kept, std::uint32_t bytes, const PageField& field) {
    DevmodeFieldPlace place{};
    if (!GetDevmodeFieldPlace(field.id, &place) || !PlaceIn(merged, bytes, place)) {
        return;
    }
    BYTE* to = merged + place.offset;
    const BYTE* from = kept + place.offset;
    if (field.take == Take::Bit && place.bit >= 0) {
        const BYTE mask = static_cast<BYTE>(1u << (place.bit % 8));
        BYTE& byte = to[place.bit / 8];
        byte = static_cast<BYTE>((byte & ~mask) | (from[place.bit / 8] & mask));
        return;
    }
    if (std::memcmp(to, from, place.size) != 0) {
        std::memcpy(to, from, place.size);
    }
}

// Whether the two devmodes agree in the settings a reset cannot change within a job.
bool SameJobSettings(const DEVMODEW* a, std::uint32_t aBytes, const DEVMODEW* b, std::uint32_t bBytes) {
    if (a->u1.s1.dmPrintQuality != b->u1.s1.dmPrintQuality || a->dmColor != b->dmColor) {
        return false;
    }
    DevmodeFieldPlace duplex{};
    if (!GetDevmodeFieldPlace(FieldId::vdmFuncSelectDuplex, &duplex)) {
        return true;
    }
    const BYTE* x = PlaceIn(a, aBytes, duplex);
    const BYTE* y = PlaceIn(b, bBytes, duplex);
    if (!x || !y) {
        return x == y;
    }
    return BitOf(x, duplex.bit) == BitOf(y, duplex.bit);
}

// Makes the devmode's size fields tell `bytes` (the public size kept where it fits).
void StampSize(DEVMODEW* devmode, std::uint32_t bytes) {
    if (devmode->dmSize > bytes) {
        devmode->dmSize = static_cast<WORD>(bytes);
    }
    devmode->dmDriverExtra = static_cast<WORD>(bytes - devmode->dmSize);
}

} // namespace

std::uint32_t GrDevmodeBytes(const DEVMODEW* devmode, std::uint32_t capacity) {
    if (!devmode || capacity < kLeastDevmodeBytes) {
        return 0;
    }
    const std::uint32_t said = static_cast<std::uint32_t>(devmode->dmSize) + devmode->dmDriverExtra;
    return std::min(said, capacity);
}

int GrMergeResetDevmode(const DEVMODEW* oldDevmode, std::uint32_t oldCapacity, DEVMODEW* newDevmode,
                        std::uint32_t newCapacity) {
    const std::uint32_t oldBytes = GrDevmodeBytes(oldDevmode, oldCapacity);
    const std::uint32_t newBytes = GrDevmodeBytes(newDevmode, newCapacity);
    if (oldBytes < kLeastDevmodeBytes || newBytes < kLeastDevmodeBytes ||
        !SameJobSettings(oldDevmode, oldBytes, newDevmode, newBytes)) {
        return 0;
    }
    // The new devmode is kept in a zeroed buffer large enough for either devmode.
    const std::uint32_t keptSize = std::max({oldBytes, newBytes, GetDevmodeSize()});
    auto* kept = static_cast<BYTE*>(GlobalAlloc(GPTR, keptSize));
    if (!kept) {
        return 0;
    }
    std::memcpy(kept, newDevmode, newBytes);

    // The old devmode's bytes, cut to the new buffer; fields are compared only where both hold them.
    const std::uint32_t mergedBytes = std::min(oldBytes, newCapacity);
    auto* merged = reinterpret_cast<BYTE*>(newDevmode);
    std::memmove(merged, oldDevmode, mergedBytes);
    if (mergedBytes < oldBytes) {
        StampSize(newDevmode, mergedBytes);
    }
    const std::uint32_t common = std::min(mergedBytes, newBytes);
    for (const PageField& field : kLeadingFields) {
        TakeField(merged, kept, common, field);
    }
    if (NumberIn(merged, common, FieldId::vdmOutPaperSize) == kUserOutputPaperSize) {
        for (const PageField& field : kOutputFields) {
            TakeField(merged, kept, common, field);
        }
    }
    for (const PageField& field : kTrailingFields) {
        TakeField(merged, kept, common, field);
    }
    GlobalFree(kept);
    return 1;
}

} // namespace gryn::render
