// The device query: trays (paper, media, orientation, lock, default-tray roles), installed
// options, memory, versions, memory type and custom media asked of the printer through the
// bidirectional-communication library (bidi_api.h) and written into the settings; the outcome is
// remembered by the device information store (device_info.h).
//
// The library is bound by name from the driver folder for each query. Its table of operations is
// one block per process; a lock keeps a second query out while one uses it. Every answer of the
// library is untrusted: sizes and counts are checked against the buffers they describe, texts are
// terminated and cut to their fields, and a code no map bears is dropped.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/store/public/device.h"

#include <cstdint>

// Bits of the query result flags (work field 722, stored as "BidiFunc").
constexpr std::uint32_t kBidiFuncCover = 0x01;
constexpr std::uint32_t kBidiFuncMultiPurpose = 0x02;
constexpr std::uint32_t kBidiFuncChapter1 = 0x04;
constexpr std::uint32_t kBidiFuncChapter2 = 0x08;
constexpr std::uint32_t kBidiFuncChapter3 = 0x10;
constexpr std::uint32_t kBidiFuncReverseCover = 0x40;

// Feature events the query sends, with their records.

// Event 8: is the tray with these attribute flags a chapter-separator source of the kind (1-3),
// or (kind 0) a source of a chapter default tray? The answering module sets answer to non-zero.
struct DeviceTrayFlagRecord {
    std::uint32_t trayFlags;
    std::int32_t kind;
    std::uint16_t answer;
};
// Event 9: the tray (driver tray value) with these flags is a chapter default tray; the module
// sets its default tray and ORs its bits into *resultFlags.
struct DeviceDefaultTrayRecord {
    std::uint32_t trayFlags;
    std::int32_t trayValue;
    BYTE* resultFlags;
};
// Event 21: answer non-zero when the full tray information (papers, media, attributes) is wanted.
struct DeviceTrayInfoRecord {
    std::int32_t answer;
};

// --- Queries.

// Uses the remembered device information when there is some (the common INI's "BidiFlag" for a
// context that is not a client connection, else printer data "BidiFlag" bit 0): work field 710
// from the model (SetDeviceInfoFlagFromModel), answer 1. Else, when mayQuery, ObtainDeviceInfoQuiet;
// else work field 710 := 0 and 0. 0 for a null context or one without an image.
int ObtainDeviceInfoIfNeeded(SettingsContext* context, int mayQuery);
// RunDeviceQuery with DeviceQueryFlags::kQuiet / with kWithImage.
int ObtainDeviceInfoQuiet(SettingsContext* context);
int ObtainDeviceInfo(SettingsContext* context, SettingsImage* image);

int HasBidiSupportForModel(SettingsContext* context);

// --- Trays.

// vdmCoverInputTray and vdmBackCoverInputTray := vdmCoverDefTray, vdmMPInputTray :=
// vdmMPDefTray, vdmReverseCoverInputTray := vdmReverseCoverDefTray, wdmChapterTray :=
// vdmChapterDefTray1; nothing when a batch-install settings file is registered for the printer
// or for null.
void CopyDeviceDefaultTrays(SettingsContext* context);
// The driver tray value (dmDefaultSource) of a device tray code: looked up in the bin override map
// when it is not empty (it is not), else in the bin map; 0 when that map bears no row of the code.
std::int32_t MapTrayCode(std::int32_t deviceTrayCode);
// Among the non-zero codes, the one earliest in the default-tray priority (3, 4, 5, 6, 7, 8, 9,
// 11, 2, 1, 10, 12, 51, 52, 53, 54, 60, 61, 101); the first in the array on a tie; 0 when none is
// listed or for null.
std::int32_t SelectDefaultTrayCode(const std::int32_t* codes, std::size_t count);

// --- Errors.

// The driver API error of a library error: 0 for 102, 201 for 14 and 56, 202 for 10, else 200.
DWORD MapBidiError(DWORD code);
// Stores MapBidiError of the thread's last error as the last error of the driver API block the
// context's work area points to; nothing without one, and nothing while the context's build only
// reads the error (ContextPolicy::bidiErrorToDriverApi off).
void RecordBidiError(SettingsContext* context);
