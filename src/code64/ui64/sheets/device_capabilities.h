// The device capabilities of the user-interface library: what the printer can do, as an
// application's DeviceCapabilities call asks it through the library's export.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

namespace gryn::ui {

// The answer of a capability the library does not answer, or of any failure.
inline constexpr DWORD kCapsError = 0xFFFFFFFF;

// The capability codes the library answers.
enum CapabilityCode : WORD {
    kDcFields = 1,
    kDcPapers = 2,
    kDcPaperSize = 3,
    kDcMinExtent = 4,
    kDcMaxExtent = 5,
    kDcBins = 6,
    kDcDuplex = 7,
    kDcSize = 8,
    kDcExtra = 9,
    kDcVersion = 10,
    kDcDriver = 11,
    kDcBinNames = 12,
    kDcEnumResolutions = 13,
    kDcFileDependencies = 14,
    kDcTrueType = 15,
    kDcPaperNames = 16,
    kDcOrientation = 17,
    kDcCopies = 18,
    kDcDatatypeProduced = 21,
    kDcCollate = 22,
    kDcManufacturer = 23,
    kDcModel = 24,
    kDcPersonality = 25,
    kDcPrintRate = 26,
    kDcPrintRateUnit = 27,
    kDcPrinterMem = 28,
    kDcMediaReady = 29,
    kDcStaple = 30,
    kDcPrintRatePpm = 31,
    kDcColorDevice = 32,
    kDcNup = 33,
};

// Characters of a slot of the media-ready names and of the personality names.
inline constexpr std::size_t kMediaReadyChars = 64;
inline constexpr std::size_t kPersonalityChars = 32;

// The answer to capability code `capability` (only its low 16 bits count) of the printer, with
// the caller's devmode (or null) merged into the printer's settings first for the lists of its
// settings. With an output the answer's list is written into it; the caller learns the count
// with a null output first and gives room for it. kCapsError for codes it does not answer and for
// every failure (no printer information, the user's files not current, no context, a failed
// merge, no duplex data, no usable global devmode for the colour answer).
DWORD DeviceCapabilities(HANDLE printer, LPCWSTR deviceName, DWORD capability, void* output,
                         const DEVMODEW* devmode);

} // namespace gryn::ui
