// The computed rule fields: the dispatch by field id and the tray and paper judgements.
#include "settings/model/computed_fields.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/field_readers.h"
#include "settings/core/setting_rules.h"
#include "settings/model/computed_internal.h"
#include "settings/model/feed_orientation.h"
#include "settings/model/resolution_limit.h"
#include "settings/model/transact_walk.h"
#include "settings/model/tray_papers.h"
#include "names/field_dictionary.h"

namespace {

// The tray kind whose paper fields 820-833 compare with the output paper.
std::uint32_t SameSizeTrayOf(FieldId fieldId) {
    switch (fieldId) {
    case FieldId::wdmSameSizeTrayAutoCheck:
        return kTrayKindAuto;
    case FieldId::wdmSameSizeTray1Check:
        return kTrayKindTray1;
    case FieldId::wdmSameSizeTray2Check:
        return kTrayKindTray2;
    case FieldId::wdmSameSizeTray3Check:
        return kTrayKindTray3;
    case FieldId::wdmSameSizeTray4Check:
    case FieldId::wdmSameSizeTray4OptionCheck:
        return kTrayKindTray4;
    case FieldId::wdmSameSizeTrayLctCheck:
        return kTrayKindLargeCapacity;
    case FieldId::wdmSameSizeTrayManualCheck:
        return kTrayKindManual;
    case FieldId::wdmSameSizeTray5Check:
        return kTrayKindTray5;
    case FieldId::wdmSameSizeTray6Check:
        return kTrayKindTray6;
    case FieldId::wdmSameSizeTray7Check:
        return kTrayKindTray7;
    default:
        return 0;
    }
}

FieldId InsertTrayFieldOf(FieldId fieldId) {
    switch (fieldId) {
    case FieldId::wdmCoverTraySourceCheck:
        return FieldId::vdmCoverInputTray;
    case FieldId::wdmMPTraySourceCheck:
        return FieldId::vdmMPInputTray;
    case FieldId::wdmBackCoverTraySourceCheck:
        return FieldId::vdmBackCoverInputTray;
    case FieldId::wdmChapterTraySourceCheck:
        return FieldId::wdmChapterTray;
    case FieldId::wdmReverseCoverTraySourceCheck:
        return FieldId::vdmReverseCoverInputTray;
    default:
        return kNoField;
    }
}

// Whether a tray of the machine's list feeds the output paper's size class for a sheet of the
// orientation asked (1 landscape, 0 portrait); never while the bypass is selected.
std::int32_t ClassFeedAvailable(SettingsContext* context, int sheetLandscape) {
    if (!NoManualTraySelected(context)) {
        return 0;
    }
    const std::int32_t a = ResolveOutputPaper(context);
    const bool otherSheet = IsSheetLandscape(context) != sheetLandscape;
    switch (GetPaperClass(context, a)) {
    case 1:
        return otherSheet ? 0 : AnyTrayHoldsPaper(context, a, kTrayPortrait);
    case 2:
        return otherSheet ? AnyTrayHoldsPaperClass(context, 1, kTrayPortrait)
                          : AnyTrayHoldsPaper(context, a, kTrayPortrait);
    case 3:
        return AnyTrayHoldsPaperClass(context, 1, kTrayPortrait) ||
               AnyTrayHoldsPaperClass(context, 2, kTrayPortrait);
    default:
        return 0;
    }
}

std::int32_t PaperFieldValue(SettingsContext* context, FieldId fieldId) {
    switch (fieldId) {
    case FieldId::wdmSheetLandscapeCheck:
        return IsSheetLandscape(context);
    case FieldId::wdmFeedPortraitCheck:
        return RequiredFeedOrientation(context) == kFeedPortrait;
    case FieldId::wdmFeedLandscapeCheck:
        return RequiredFeedOrientation(context) == kFeedLandscape;
    case FieldId::wdmResolutionOverCheck:
        return DstResolutionForPageSize(context) == 0;
    case FieldId::wdmOutputSizeDiffersCheck:
        return OutputSizeDiffers(context);
    case FieldId::wdmPaperClass1Check:
    case FieldId::wdmPaperClass2Check:
    case FieldId::wdmPaperClass3Check:
        return GetPaperClass(context, ResolveOutputPaper(context)) ==
               FieldNumber(fieldId) - FieldNumber(FieldId::wdmOutputSizeDiffersCheck);
    case FieldId::wdmClassFeedLandscapeCheck:
        return ClassFeedAvailable(context, 1);
    case FieldId::wdmClassFeedPortraitCheck:
        return ClassFeedAvailable(context, 0);
    default:
        break;
    }
    if (const std::uint32_t tray = SameSizeTrayOf(fieldId)) {
        return TrayHoldsPaper(context, tray, ResolveOutputPaper(context));
    }
    if (const FieldId trayField = InsertTrayFieldOf(fieldId); trayField != kNoField) {
        return InsertTrayMatchesSource(context, trayField);
    }
    return 0;
}

} // namespace

PaperInputs ReadPaperInputs(SettingsContext* context) {
    PaperInputs in{};
    if (RecallPaperInputs(context, &in)) {
        return in;
    }
    const FieldReadRecord record(context);
    in.paper = ResolveOutputPaper(context);
    in.landscape = IsSheetLandscape(context) != 0;
    const int mask = TrayPaperOrientations(context, in.paper);
    in.portraitTray = (mask & 1) != 0;
    in.landscapeTray = (mask & 2) != 0;
    in.modelKind = GetModelKindNumber(context);
    KeepPaperInputs(context, in, record.Rows());
    return in;
}

namespace {

// The fields read by the functions behind the computed fields, apart from the cached readers'
// fields. Keep each group with the function it names when that function changes what it reads.
constexpr FieldId kComputedFieldReads[] = {
    // ResolveOutputPaper, OutputSizeDiffers, LocalePaper and UseInchPaper (setting_rules.cpp).
    FieldId::vdmOutPaperSize,
    FieldId::dmPaperSize,
    FieldId::vdmFrontFunc,
    FieldId::vdmExtOutput2A4Fit,
    FieldId::vdmPrnMethod,
    FieldId::vdmFuncSelectScale,
    FieldId::vdmScaleType,
    FieldId::vdmDriverType,
    FieldId::vdmLocaleID,
    FieldId::vdmHiddenFunc16,
    // IsSheetLandscape (field_readers.cpp) reads through readers only; the machine's tray lists and
    // paper classes (tray_papers.cpp) key on vdmMachineID.
    FieldId::vdmMachineID,
    // NoManualTraySelected and ChapterUsesManualTray (tray_papers.cpp), and the insert trays of
    // InsertTrayMatchesSource (feed_orientation.cpp): the insert functions' switches, the trays
    // without a reader and the chapters' trays.
    FieldId::vdmFuncSelectMark,
    FieldId::vdmFuncSelectCover,
    FieldId::vdmFuncSelectBack,
    FieldId::vdmFuncSelectChapter,
    FieldId::vdmFuncSelectReverseCover,
    FieldId::vdmBackCoverInputTray,
    FieldId::vdmReverseCoverInputTray,
    FieldId::wdmChapterTray,
    FieldId::wdmChapterUseTray1,
    FieldId::wdmChapterUseTray2,
    FieldId::wdmChapterUseTray3,
    FieldId::wdmChapterUseTray4,
    FieldId::wdmChapterUseTray5,
    FieldId::wdmChapterUseTray6,
    FieldId::wdmChapterUseTray7,
};

} // namespace

bool HasComputedFieldReads(FieldId fieldId) {
    return FieldNumber(fieldId) >= kFirstComputedField && FieldNumber(fieldId) <= kLastComputedField &&
           fieldId != FieldId::wdmResolutionOverCheck;
}

std::span<const FieldId> ComputedFieldReads() {
    return kComputedFieldReads;
}

std::int32_t CallBuiltInFunction(SettingsContext* context, FieldId fieldId) {
    if (!context || FieldNumber(fieldId) < kFirstComputedField || FieldNumber(fieldId) > kLastComputedField) {
        return 0;
    }
    if (FieldNumber(fieldId) <= 817) {
        return FinisherFieldValue(context, fieldId);
    }
    return PaperFieldValue(context, fieldId);
}
