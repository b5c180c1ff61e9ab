// The device state's copy of the settings that the drawing code reads: modes, colour, resolution,
// page geometry, the reduction flag and the output-filter plug-ins.
#include "names/field_dictionary.h"
#include "gr64/job/output_path.h"
#include "gr64/device/render_pdev.h"
#include "settings/engine/render.h"

#include <cstring>

namespace gryn::render {

namespace {

// Numbers are read as their stored values (several of these fields map their values to other
// option numbers in the model).
std::int64_t Value(const RenderPdev* pdev, FieldId id) {
    // The value is widened to a signed 64-bit number, so callers compare and mask it at full width
    // and narrow it only when they store it in a field.
    return static_cast<std::int64_t>(GetItemValue(pdev->context, id, nullptr));
}

constexpr std::int64_t kPrintMethodTwoStep = 5;
constexpr std::int64_t kPrintMethodSeven = 7;
constexpr std::int64_t kNupPosterKind = 9;
constexpr std::int64_t kFullScale = 100;
// The front-function bit that also asks for hidden function 15.
constexpr std::int64_t kFrontFuncHidden15 = 0x80;
// The category of the output-filter plug-ins.
constexpr char kFilterCategory[] = "iGRYNFilter";

// The order matters: passthrough decides rasterMode, both rasterMode and colorProcess decide the
// override after them, and ReductionFlag later reads the printMethod7 set here.
void ReadModes(RenderPdev* pdev) {
    pdev->copies = static_cast<std::int16_t>(Value(pdev, FieldId::dmCopies));
    // Only the lowest bit counts, so a stored 2 gives 0 and a stored 3 gives 1.
    pdev->passthrough = static_cast<std::int16_t>(Value(pdev, FieldId::vdmJobBinder) & 1);
    pdev->rasterMode = pdev->passthrough ? 0 : static_cast<std::int16_t>(Value(pdev, FieldId::vdmImagePrint));
    pdev->colorProcess = static_cast<std::int16_t>(Value(pdev, FieldId::vdmColorProcess));
    // Passthrough has already forced rasterMode to 0, so such a job can take this override too. A
    // colorProcess other than 0 is never replaced.
    if (pdev->rasterMode == 0 && pdev->colorProcess == 0 && Value(pdev, FieldId::vdmHidden2Func9) != 0) {
        pdev->colorProcess = 2;
    }
    // A stored 0 becomes 600, so the resolution is nonzero from here on; GrReadPageGeometry
    // divides by it and BuildFromSettings derives the halftone pattern size from it.
    const auto quality = static_cast<std::uint16_t>(Value(pdev, FieldId::dmPrintQuality));
    pdev->resolution = quality != 0 ? quality : kGrDefaultResolution;
    pdev->language = static_cast<std::int16_t>(Value(pdev, FieldId::vdmLanguageID));
    pdev->machineColorType = static_cast<std::uint32_t>(Value(pdev, FieldId::vdmMachineTypeColor));
    pdev->emfSpool = static_cast<std::uint32_t>(Value(pdev, FieldId::vdmExtOutputEMFSpool));
    pdev->color = static_cast<std::uint32_t>(Value(pdev, FieldId::dmColor));
    pdev->extPrintArea = static_cast<std::int16_t>(Value(pdev, FieldId::vdmExtPrintArea));
    pdev->hiddenFunc4 = static_cast<std::uint32_t>(Value(pdev, FieldId::vdmHiddenFunc4));
    // Either source is enough, and the result is reduced to 1 or 0: a front-function value of 0x81
    // sets the flag, 0x7F alone does not.
    pdev->hiddenFunc15 = Value(pdev, FieldId::vdmHiddenFunc15) != 0 ||
                                 (Value(pdev, FieldId::vdmFrontFunc) & kFrontFuncHidden15) != 0
                             ? 1
                             : 0;
    pdev->hiddenFunc18 = static_cast<std::uint32_t>(Value(pdev, FieldId::vdmHiddenFunc18));
    pdev->hiddenFunc30 = static_cast<std::int16_t>(Value(pdev, FieldId::vdmHiddenFunc30));
    pdev->hiddenFunc5 = static_cast<std::int16_t>(Value(pdev, FieldId::vdmHiddenFunc5));
    pdev->curveLimitSwitch = static_cast<std::uint32_t>(Value(pdev, FieldId::vdmHidden2Func11));
    pdev->colorMatching = static_cast<std::uint8_t>(Value(pdev, FieldId::vdmColorMatching));
    pdev->icmType = static_cast<std::uint8_t>(Value(pdev, FieldId::vdmICMType));
    // The support field picks which setting decides. Once it is nonzero, vdmHiddenFunc26 is not
    // consulted, even when vdmQualityFuncTextBitmap is 0.
    if (Value(pdev, FieldId::vdmQualityFuncTextBitmapSupport) != 0) {
        pdev->textAsBitmap = Value(pdev, FieldId::vdmQualityFuncTextBitmap) != 0 ? 1 : 0;
    } else {
        pdev->textAsBitmap = Value(pdev, FieldId::vdmHiddenFunc26) != 0 ? 1 : 0;
    }
    pdev->printMethod = static_cast<std::uint32_t>(Value(pdev, FieldId::vdmPrnMethod));
    pdev->printMethod7 = pdev->printMethod == kPrintMethodSeven ? 1 : 0;
    pdev->takeOver = Value(pdev, FieldId::vdmPrnFuncTakeOver) != 0 ? 1 : 0;
}

// Physical and printable sizes in dots, the paper extent, the printable size in 0.1 mm and the
// print offsets.
void GrReadPageGeometry(RenderPdev* pdev) {
    pdev->physicalWidth = static_cast<std::uint32_t>(Value(pdev, FieldId::vdmSrcPaperWidthDot));
    pdev->physicalLength = static_cast<std::uint32_t>(Value(pdev, FieldId::vdmSrcPaperLengthDot));
    GetCurrentPaperExtent(pdev->context, &pdev->paperExtent[0], &pdev->paperExtent[1]);
    pdev->printableWidth = static_cast<std::uint32_t>(Value(pdev, FieldId::vdmSrcPaperPrnWidthDot));
    pdev->printableLength = static_cast<std::uint32_t>(Value(pdev, FieldId::vdmSrcPaperPrnLengthDot));
    if (pdev->resolution != 0) {
        // An inch is 254 tenths of a millimetre, so 4961 dots at 600 dpi give 4961 * 254 / 600 =
        // 2100, with the fraction dropped. The product is formed in 64 bits because a large dot
        // count times 254 could overflow 32 bits.
        pdev->printableWidthTenthMm = static_cast<std::int32_t>(
            static_cast<std::int64_t>(pdev->printableWidth) * 254 / pdev->resolution);
        pdev->printableLengthTenthMm = static_cast<std::int32_t>(
            static_cast<std::int64_t>(pdev->printableLength) * 254 / pdev->resolution);
    }
    pdev->offsetX = static_cast<std::int32_t>(Value(pdev, FieldId::vdmSrcXOffset));
    pdev->offsetY = static_cast<std::int32_t>(Value(pdev, FieldId::vdmSrcYOffset));
}

// 1 when the page is printed as it is, 0 when it is reduced, cut together or scaled up.
std::uint32_t ReductionFlag(const RenderPdev* pdev) {
    // One true condition is enough for 0. The comparisons are strict: equal source and destination
    // sizes and a scale of exactly 100 pass, while 101 in either direction does not. The poster
    // kind counts only while vdmFuncSelectNup is nonzero.
    if (Value(pdev, FieldId::vdmSrcPaperPrnLengthDot) < Value(pdev, FieldId::vdmDstPaperPrnLengthDot) ||
        Value(pdev, FieldId::vdmSrcPaperPrnWidthDot) < Value(pdev, FieldId::vdmDstPaperPrnWidthDot) ||
        (Value(pdev, FieldId::vdmFuncSelectNup) != 0 &&
         Value(pdev, FieldId::vdmNUPPOSTKind) == kNupPosterKind) ||
        Value(pdev, FieldId::vdmScaleH) > kFullScale || Value(pdev, FieldId::vdmScaleV) > kFullScale ||
        pdev->printMethod7) {
        return 0;
    }
    // Method 7 has already returned 0 through printMethod7, so only the two-step method is left to
    // rule out here.
    return Value(pdev, FieldId::vdmPrnMethod) != kPrintMethodTwoStep ? 1 : 0;
}

// The output-filter plug-ins listed for the driver directory; none when the directory is unknown.
void ReadFilterList(RenderPdev* pdev) {
    // Both flags are cleared before the early returns, so an unknown directory or a missing list
    // leaves them at 0.
    pdev->filterInUse = 0;
    pdev->forceRaw = 0;
    WCHAR directory[kGrSpoolPathChars] = {};
    if (!GrSpoolLibraryPath(pdev, pdev->printer, directory, false)) {
        return;
    }
    std::size_t length = 0;
    while (directory[length] != 0) {
        ++length;
    }
    // Shift-JIS needs at most two bytes for a UTF-16 unit, hence twice the characters plus one
    // byte for the terminator.
    char narrow[kGrSpoolPathChars * 2 + 1] = {};
    // The length goes in as bytes without the terminator, 20 for ten characters, so the terminator
    // is written separately at the returned count.
    const std::size_t bytes = GrUnicodeToPrinterCodePage(reinterpret_cast<BYTE*>(narrow), directory,
                                                         length * sizeof(WCHAR), kGrCharsetShiftJis);
    narrow[bytes] = '\0';
    // The device state owns this list until ReleaseDeviceResources hands it to FreePluginList.
    pdev->filterList = ReadPluginList(kFilterCategory, narrow);
    if (!pdev->filterList) {
        return;
    }
    pdev->filterInUse = 1;
    // One plug-in that asks for raw output sets the flag for the whole device state; later entries
    // cannot clear it.
    for (std::uint32_t i = 0, n = PluginListCount(pdev->filterList); i < n; ++i) {
        if (PluginListForceRaw(pdev->filterList, i) != 0) {
            pdev->forceRaw = 1;
        }
    }
}

} // namespace

// BuildFromSettings calls this after DevmodeMerge, so the values read already include the job's
// devmode. Only a null device state or context fails; finding no filter plug-ins still gives 1.
int GrInitPdevFromSettings(RenderPdev* pdev) {
    if (!pdev || !pdev->context) {
        return 0;
    }
    pdev->stateFlags = 0;
    pdev->pageCount = 0;
    ReadModes(pdev);
    GrReadPageGeometry(pdev);
    // This needs printMethod7 from ReadModes, so it must not move ahead of that call.
    pdev->reduction = ReductionFlag(pdev);
    ReadFilterList(pdev);
    pdev->spoolLibraryName = DriverRecordText(pdev->context, EngineDriverSlot::kSpoolLibrary);
    // The stream sits inside the device state and points back to it, so the state must stay at its
    // address.
    pdev->stream.owner = pdev;
    GrStreamReset(&pdev->stream);
    return 1;
}

} // namespace gryn::render
