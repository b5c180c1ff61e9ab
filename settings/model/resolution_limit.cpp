// The page-size limit of resolutions above 600 dpi: the page tests and the resolution to force.
#include "settings/model/resolution_limit.h"

#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/setting_locks.h"
#include "settings/core/settings_snapshot.h"
#include "settings/core/static_tables.h"
#include "settings/model/change_propagation.h"
#include "settings/model/public_members.h"
#include "names/field_dictionary.h"

namespace {

constexpr std::int32_t kSameAsInputPaper = 1024;
constexpr std::int32_t kScaleToFit = 2;
constexpr std::int32_t kScaleZoom = 1;
constexpr std::int32_t kPosterKind = 9;
constexpr std::int32_t kPosterBase = 0x8000;
// The model feature that lets the administrator lock the resolution.
constexpr std::uint16_t kResolutionLockFeature = 2;

std::int32_t Value32(SettingsContext* context, FieldId fieldId) {
    return static_cast<std::int32_t>(GetItemValue(context, fieldId));
}

bool BothAtMost(SettingsContext* context, FieldId widthField, FieldId lengthField, std::int32_t limit) {
    return Value32(context, widthField) <= limit && Value32(context, lengthField) <= limit;
}

// The locked resolution in dpi when the administrator's resolution lock is in force and names a
// known resolution code; 0 otherwise.
std::int32_t LockedResolution(SettingsContext* context) {
    if (!HasModelFeature(kResolutionLockFeature) || !IsResolutionLocked(context)) {
        return 0;
    }
    const ResolutionEntry* entry = FindResolutionEntry(
        static_cast<std::int16_t>(GetItemValue(context, FieldId::vdmLockDstResolutionBoth)));
    return entry && entry->xDpi > 0 ? entry->xDpi : 0;
}

// Recomputes the resolution fields from the chosen one, then the geometry of the input and output
// paper at that resolution.
void RecalcForResolution(SettingsContext* context, int which, std::uint32_t rememberedFields) {
    SettingsImage* image = GetSettingsImage(context);
    if (which == kResolutionOfDstResolution) {
        RecalcDstResolution(image, context);
    } else {
        RecalcResolution(image, context);
    }
    const std::uint32_t lengthAndWidth = kDmFieldPaperLength | kDmFieldPaperWidth;
    if (which == kResolutionOfPrintQuality && (rememberedFields & lengthAndWidth) == lengthAndWidth) {
        RecalcPaperGeometry(image, context);
    } else {
        ApplyPaperSize(static_cast<std::int16_t>(GetItemValue(context, FieldId::dmPaperSize)),
                       FieldId::dmPaperSize, context, image);
    }
    ApplyOutputPaperSize(Value32(context, FieldId::vdmOutPaperSize), FieldId::vdmOutPaperSize, context,
                         image);
}

// 1 when the page at the current resolution stays within the limit of the load-share mode.
int PageFits(SettingsContext* context) {
    if (static_cast<std::int16_t>(GetItemValue(context, FieldId::dmPrintQuality)) <= kPageTestResolutionDpi) {
        return 1;
    }
    const auto loadShare = static_cast<std::uint8_t>(GetItemValue(context, FieldId::vdmLoadShare));
    if (loadShare > 2) {
        return IsDstPaperWithinLimit(context) && IsScaledPaperWithinLimit(context);
    }
    if (IsWin9xPlatform()) {
        if (Value32(context, FieldId::vdmSrcPaperWidthDot) > kPageLimitDots ||
            Value32(context, FieldId::vdmSrcPaperLengthDot) > kPageLimitDots) {
            return 0;
        }
        return IsDstPaperWithinWideLimit(context);
    }
    if (Value32(context, FieldId::vdmOutPaperSize) == kSameAsInputPaper) {
        return IsSrcPaperWithinWideLimit(context);
    }
    return IsDstPaperWithinWideLimit(context);
}

} // namespace

std::uint16_t ResolutionForPageSize(SettingsContext* context, int which, int test) {
    SettingsImage* image = GetSettingsImage(context);
    if (!image || !context->work) {
        return 0;
    }
    const std::uint32_t rememberedFields = ReadMember32(image, kMemberFields);
    const FieldId chosen =
        which == kResolutionOfDstResolution ? FieldId::vdmDstResolutionW : FieldId::dmPrintQuality;
    // A lock puts the locked resolution into the chosen field before anything is recomputed.
    const std::int32_t locked = LockedResolution(context);
    std::int32_t oldValue = 0;
    if (locked != 0) {
        oldValue = Value32(context, chosen);
        SetItemValue(context, chosen, static_cast<std::uint32_t>(locked));
    }
    RecalcForResolution(context, which, rememberedFields);
    std::int32_t result = PageFits(context) ? 0 : kPageTestResolutionDpi;
    // Under the lock, an old value that already satisfies the answer needs nothing, and the
    // locked resolution caps what is forced.
    if (locked != 0) {
        const bool satisfied = test == kResolutionTestAtMost ? oldValue <= result : oldValue == result;
        if (satisfied) {
            result = 0;
        } else if (locked < result) {
            result = locked;
        }
    }
    return static_cast<std::uint16_t>(result);
}

std::int32_t PrintQualityForPageSize(SettingsContext* context) {
    return ResolutionForPageSize(context, kResolutionOfPrintQuality, kResolutionTestEqual);
}

bool AnswerIsNothingToForce(SettingsContext* context) {
    if (!context) {
        return false;
    }
    if (LockedResolution(context) != 0) {
        // Under the lock the answer (0 or 600) is kept only when the old destination resolution
        // is above it: one of at most 600 dpi satisfies either.
        return Value32(context, FieldId::vdmDstResolutionW) <= kPageTestResolutionDpi;
    }
    // The trial writes vdmDstResolutionW into dmPrintQuality (RecalcDstResolution); the paper
    // geometry recomputed after it writes no resolution, and the page is tested only when
    // dmPrintQuality, read back as a signed 16-bit number, is above 600 dpi. A 16-bit field reads
    // back the low 16 bits written; a missing one reads 0.
    const FieldDescriptor* quality = FindField(context, FieldId::dmPrintQuality);
    if (!quality) {
        return true;
    }
    const std::uint32_t code = FieldTypeCode(quality);
    if (code != kTypeSigned16 && code != kTypeUnsigned16) {
        return false;
    }
    const auto resolution = static_cast<std::int16_t>(GetItemValue(context, FieldId::vdmDstResolutionW));
    return resolution <= kPageTestResolutionDpi;
}

std::uint16_t DstResolutionForPageSize(SettingsContext* context) {
    return AnswerIsNothingToForce(context) ? 0 : DstResolutionTrial(context);
}

std::uint16_t DstResolutionTrial(SettingsContext* context) {
    // The question is asked of the settings themselves, which are put back afterwards.
    const SettingsQueryScope scope(context);
    if (!scope.Kept()) {
        return 0;
    }
    return ResolutionForPageSize(context, kResolutionOfDstResolution, kResolutionTestAtMost);
}

int IsDstPaperWithinLimit(SettingsContext* context) {
    return BothAtMost(context, FieldId::vdmDstPaperWidthDot, FieldId::vdmDstPaperLengthDot, kPageLimitDots)
               ? 1
               : 0;
}

int IsDstPaperWithinWideLimit(SettingsContext* context) {
    return BothAtMost(context, FieldId::vdmDstPaperWidthDot, FieldId::vdmDstPaperLengthDot,
                      kWidePageLimitDots)
               ? 1
               : 0;
}

int IsSrcPaperWithinWideLimit(SettingsContext* context) {
    return BothAtMost(context, FieldId::vdmSrcPaperWidthDot, FieldId::vdmSrcPaperLengthDot,
                      kWidePageLimitDots)
               ? 1
               : 0;
}

int IsScaledPaperWithinLimit(SettingsContext* context) {
    // 64-bit products: a large zoom of a large page must not wrap round to a small one.
    std::int64_t w = Value32(context, FieldId::vdmSrcPaperWidthDot);
    std::int64_t l = Value32(context, FieldId::vdmSrcPaperLengthDot);
    const std::int32_t scaleType = Value32(context, FieldId::vdmScaleType);
    if (Value32(context, FieldId::vdmFuncSelectScale) != 0 && scaleType != kScaleToFit) {
        const std::int64_t h = Value32(context, FieldId::vdmScaleH);
        const std::int64_t v = scaleType == kScaleZoom ? h : Value32(context, FieldId::vdmScaleV);
        w = w * h / 100;
        l = l * v / 100;
    } else if (Value32(context, FieldId::vdmFuncSelectNup) != 0 &&
               Value32(context, FieldId::vdmNUPPOSTKind) == kPosterKind &&
               Value32(context, FieldId::vdmNUPType) > kPosterBase) {
        const std::int64_t n = Value32(context, FieldId::vdmNUPType) - kPosterBase;
        if (n == 1) {
            (w < l ? w : l) *= 2;
        } else {
            w *= n;
            l *= n;
        }
    }
    return w <= kPageLimitDots && l <= kPageLimitDots ? 1 : 0;
}
