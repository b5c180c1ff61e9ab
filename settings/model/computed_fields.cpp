// The computed rule fields: the dispatch by field id and the tray and paper judgements.
#include "settings/model/computed_fields.h"

#include "settings/core/field_readers.h"
#include "settings/core/setting_rules.h"
#include "settings/model/computed_internal.h"
#include "settings/model/feed_orientation.h"
#include "settings/model/resolution_limit.h"
#include "settings/model/tray_papers.h"
#include "names/field_dictionary.h"

namespace {

// The tray kind whose paper fields 820-833 compare with the output paper.
std::uint32_t SameSizeTrayOf(std::uint16_t fieldId) {
    switch (fieldId) {
    case 820:
        return kTrayKindAuto;
    case 821:
        return kTrayKindTray1;
    case 822:
        return kTrayKindTray2;
    case 823:
        return kTrayKindTray3;
    case 824:
    case 829:
        return kTrayKindTray4;
    case 825:
        return kTrayKindLargeCapacity;
    case 826:
        return kTrayKindManual;
    case 830:
        return kTrayKindTray5;
    case 832:
        return kTrayKindTray6;
    case 833:
        return kTrayKindTray7;
    default:
        return 0;
    }
}

std::uint16_t InsertTrayFieldOf(std::uint16_t fieldId) {
    switch (fieldId) {
    case 836:
        return FieldId::vdmCoverInputTray;
    case 837:
        return FieldId::vdmMPInputTray;
    case 838:
        return FieldId::vdmBackCoverInputTray;
    case 839:
        return FieldId::wdmChapterTray;
    case 840:
        return FieldId::vdmReverseCoverInputTray;
    default:
        return 0;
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

std::int32_t PaperFieldValue(SettingsContext* context, std::uint16_t fieldId) {
    switch (fieldId) {
    case 819:
        return IsSheetLandscape(context);
    case 827:
        return RequiredFeedOrientation(context) == kFeedPortrait;
    case 828:
        return RequiredFeedOrientation(context) == kFeedLandscape;
    case FieldId::wdmResolutionOverCheck:
        return DstResolutionForPageSize(context) == 0;
    case 841:
        return OutputSizeDiffers(context);
    case 842:
    case 843:
    case 844:
        return GetPaperClass(context, ResolveOutputPaper(context)) == fieldId - 841;
    case 845:
        return ClassFeedAvailable(context, 1);
    case 846:
        return ClassFeedAvailable(context, 0);
    default:
        break;
    }
    if (const std::uint32_t tray = SameSizeTrayOf(fieldId)) {
        return TrayHoldsPaper(context, tray, ResolveOutputPaper(context));
    }
    if (const std::uint16_t trayField = InsertTrayFieldOf(fieldId)) {
        return InsertTrayMatchesSource(context, trayField);
    }
    return 0;
}

} // namespace

PaperInputs ReadPaperInputs(SettingsContext* context) {
    PaperInputs in{};
    in.paper = ResolveOutputPaper(context);
    in.landscape = IsSheetLandscape(context) != 0;
    const int mask = TrayPaperOrientations(context, in.paper);
    in.portraitTray = (mask & 1) != 0;
    in.landscapeTray = (mask & 2) != 0;
    in.modelKind = GetModelKindNumber(context);
    return in;
}

std::int32_t CallBuiltInFunction(SettingsContext* context, std::uint16_t fieldId) {
    if (!context || fieldId < kFirstComputedField || fieldId > kLastComputedField) {
        return 0;
    }
    if (fieldId <= 817) {
        return FinisherFieldValue(context, fieldId);
    }
    return PaperFieldValue(context, fieldId);
}
