// The printer's custom media list in printer data: up to 16 named media, one CustomMediaRecord
// per slot of the custom media slot table.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstddef>
#include <cstdint>

// One slot of the stored list, little-endian as stored (the reader and writer convert each
// member explicitly): the slot's media type value, the character set of its name, and the name,
// 8-bit and zero-terminated, the bytes after the terminator zero.
struct CustomMediaRecord {
    std::uint32_t mediaType;
    std::uint32_t charSet;
    char name[260];
};
static_assert(sizeof(CustomMediaRecord) == 268);

// The printer data values of the list.
inline constexpr char16_t kCustomMediaDataNumValue[] = u"CustomMediaDataNum"; // 2 bytes: the count
inline constexpr char16_t kCustomMediaDataValue[] = u"CustomMediaData";       // the records

// The slots the stored array holds: wdmCustomMediaMaxNum (1494), but never more than the slots of
// the slot table (16); 0 for a null context.
std::size_t CustomMediaSlotCount(const SettingsContext* context);

// wdmCustomMediaDataNum (1495) := CustomMediaSlotCount; every slot of the table: media type value
// 1, empty name, character set 0. Nothing for a null context.
void ResetCustomMedia(SettingsContext* context);

// ResetCustomMedia, then reads the list: "CustomMediaDataNum" (exactly 2 bytes) as the count n and
// "CustomMediaData" (at most CustomMediaSlotCount records). Both are untrusted: n is clamped to the
// slots the array holds and to the whole records stored, a larger array is not read, and each name
// is taken up to its terminator but at most 256 bytes (the name field holds 257 with its
// terminator). wdmCustomMediaDataNum := n; the first n slots take type, name and character set of
// the records in order. 1 when read; 0 when a value is missing or damaged, n is 0 or the array
// holds no slot (the reset values stay), or for a null context.
int LoadCustomMedia(HANDLE printer, SettingsContext* context);

// Writes the list: CustomMediaSlotCount records built from the slots in order (type, character
// set, name up to its terminator and at most 256 bytes, the rest zero), then
// "CustomMediaDataNum" := wdmCustomMediaDataNum clamped to those slots (2 bytes), and
// "CustomMediaData" := the whole array (left out when it holds no slot). 1; 0 when a write fails
// (a plain user may not write printer data) or for a null context.
int SaveCustomMedia(HANDLE printer, SettingsContext* context);
