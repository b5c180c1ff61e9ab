// Private to the device query: one open session with the library and the readers that fill the
// settings from its schemas and items.
#pragma once

#include "settings/core/context.h"
#include "settings/core/static_tables.h"
#include "settings/store/bidi_api.h"

#include <cstddef>
#include <cstdint>

// The library's table, the printer handle and the query-handle word (which receives the channel
// once ReadDeviceChannelItems opens one) of one query, for the context it fills.
struct BidiSession {
    const BidiApiTable* table;
    HANDLE handle;
    HANDLE query;
    SettingsContext* context;
};

// 1 when the query also asks for the device's custom media: the model has feature 5, the driver's
// feature bits 11 and 12 are set and the model has the custom media capability (FeatureBit and
// HasModelCapability of core/feature_bits.h); 0 otherwise or for null.
int AsksForCustomMedia(SettingsContext* context);

// Largest schema or item the query takes from the library; a larger size fails the reader.
constexpr std::uint32_t kMaxDeviceAnswerBytes = 64 * 1024;

// The readers: 1 on success (an empty schema too), 0 when a buffer could not be had (no memory,
// or the library asked for more than kMaxDeviceAnswerBytes). Null arguments answer 0.
// ReadDeviceInfo puts area 2 back as it was when a reader fails, and on success stores the
// printer-section items of area 2 in printer data. ReadDeviceChannelItems asks the texts (items 2
// and 259) only when the memory kind (item 258) was not answered with zero bytes.
int ReadDeviceInfo(BidiSession* session);
int ReadDeviceVersionInfo(BidiSession* session);
int ReadDeviceTrays(BidiSession* session);
int ReadDeviceOptions(BidiSession* session);
int ReadDeviceMemory(BidiSession* session);
int ReadDeviceSystemVersion(BidiSession* session);
int ReadDeviceCustomMedia(BidiSession* session);
int ReadDeviceChannelItems(BidiSession* session);
int ReadDeviceEmulationVersion(BidiSession* session);

// --- Device code maps (device_codes.cpp).

// The families of tray fields of the tray maps.
enum class TrayFamily { kPresent, kOrient, kPaper, kMedia, kLock };

// The value of the first row of the map (ended by a zero row) that bears the code into *value;
// false (nothing written) when no row does or for null.
bool LookupDeviceCode(const DeviceCodeRow* map, std::int32_t code, std::int32_t* value);
// The field of the family that stands for the tray of a device tray code: looked up in the
// family's override map when it is not empty (it is not), else in its regular map; 0 when that
// map bears no row of the code.
std::uint16_t TrayFieldOfCode(TrayFamily family, std::int32_t code);
// The paper size value of a device paper code and whether it was found only in the map of the
// other orientation (*rotated 1). Values 2048 and 2049 (no paper) and unknown codes give 0.
std::int32_t PaperOfCode(std::int32_t code, int* rotated);
// The media type value of a device media code; 2048 (no medium) and unknown codes give 0.
std::int32_t MediaOfCode(std::int32_t code);
