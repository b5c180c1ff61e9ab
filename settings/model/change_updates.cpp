// The settings a change carries along: paper geometry of the input and output paper, resolution
// fields, public duplex and media type, the user macro's quality set and the transact re-run.
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/paths.h"
#include "settings/core/setting_rules.h"
#include "settings/core/static_tables.h"
#include "settings/core/units.h"
#include "settings/core/user_size_records.h"
#include "settings/model/value_checks.h"
#include "settings/model/change_propagation.h"
#include "settings/model/field_node_index.h"
#include "settings/model/allowed_values.h"
#include "settings/model/paper_geometry.h"
#include "settings/model/public_members.h"
#include "settings/model/rule_eval.h"
#include "settings/model/transact_walk.h"
#include "settings/model/user_size_steps.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>

namespace {

// Field ids used here.
constexpr std::uint16_t kSrcGeometry =
    FieldNumber(FieldId::vdmSrcPaperLengthDot); // 40-45: length, width, printable length, width, x, y
constexpr std::uint16_t kDstGeometry =
    FieldNumber(FieldId::vdmDstPaperLengthDot); // 47-52: the same for the output paper

constexpr std::int32_t kSameAsInputPaper = 1024;
// The output papers that stand for the locale paper, and the paper ids of user sizes 1-10.
constexpr std::int32_t kFirstLocaleOutputPaper = 1025;
constexpr std::int32_t kLastLocaleOutputPaper = 1028;
constexpr std::int32_t kFirstUserSizePaper = 384;
constexpr std::int32_t kLastUserSizePaper = 393;
constexpr std::uint32_t kCustomPaperSize = 256;
constexpr std::int16_t kLandscape = 2;

// dmDuplex values.
constexpr std::int16_t kSimplex = 1;
constexpr std::int16_t kDuplexVertical = 2;
constexpr std::int16_t kDuplexHorizontal = 3;
// The field group of the duplex types that bind on the short edge of a portrait sheet.
constexpr int kShortEdgeDuplexGroup = 0;

enum class Mode { kPlain, kWithDefaults };

// A paper as the 32-bit value its field compares with.
std::uint32_t Widen(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

std::int32_t Value32(const SettingsContext* context, FieldId fieldId) {
    return static_cast<std::int32_t>(GetItemValue(context, fieldId));
}

bool IsLocaleOutputPaper(std::int32_t paper) {
    return paper >= kFirstLocaleOutputPaper && paper <= kLastLocaleOutputPaper;
}

// The zoom fits the output paper (vdmFuncSelectScale on with scale type 2).
bool ScalesToPaper(const SettingsContext* context) {
    return Value32(context, FieldId::vdmFuncSelectScale) != 0 && Value32(context, FieldId::vdmScaleType) == 2;
}

void SetValue32(SettingsContext* context, FieldId fieldId, std::int32_t value) {
    SetItemValue(context, fieldId, static_cast<std::uint32_t>(value));
}

bool IsLandscape(const SettingsImage* image) {
    return ReadMember16(image, kMemberOrientation) == kLandscape;
}

// A user size in dots scaled from 1200 dpi to the resolution; a negative size counts as 0.
std::int32_t ScaleDots(std::int32_t dots, std::int32_t resolution) {
    const auto d = static_cast<std::uint32_t>(std::max(dots, 0));
    const auto r = static_cast<std::uint32_t>(std::max(resolution, 0));
    return static_cast<std::int32_t>(std::min<std::uint32_t>(MulDivSafe(d, kUserSizeDpi, r), INT32_MAX));
}

// The six geometry fields from the first: paper length and width, printable length and width
// (the paper less twice the left and top margins), left and top margin.
void WriteGeometryFromMargins(SettingsContext* context, std::uint16_t first, std::int32_t length,
                              std::int32_t width, const PaperRect& margins) {
    SetValue32(context, FieldIdOf(first), length);
    SetValue32(context, FieldIdOf(first + 1), width);
    SetValue32(context, FieldIdOf(first + 2), Value32(context, FieldIdOf(first)) - 2 * margins.top);
    SetValue32(context, FieldIdOf(first + 3), Value32(context, FieldIdOf(first + 1)) - 2 * margins.left);
    SetValue32(context, FieldIdOf(first + 4), margins.left);
    SetValue32(context, FieldIdOf(first + 5), margins.top);
}

// The six geometry fields of a model paper: its size and printable area from the page record.
void WriteModelGeometry(SettingsContext* context, std::uint16_t first, const PaperRect& margins,
                        const PaperExtent& size) {
    SetValue32(context, FieldIdOf(first), size.length);
    SetValue32(context, FieldIdOf(first + 1), size.width);
    SetValue32(context, FieldIdOf(first + 2), margins.bottom - margins.top);
    SetValue32(context, FieldIdOf(first + 3), margins.right - margins.left);
    SetValue32(context, FieldIdOf(first + 4), margins.left);
    SetValue32(context, FieldIdOf(first + 5), margins.top);
}

// A user size dimension kept inside the limits of its free-size field (in the display unit).
std::int32_t ClampToUserSizeLimits(SettingsContext* context, FieldId limitField, std::int32_t dots) {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    if (!UserSizeLimits(context, limitField, &minimum, &maximum)) {
        return dots;
    }
    const std::int32_t shown = ToDisplayUnit(context, kNoField, dots);
    if (shown < minimum) {
        return FromDisplayUnit(context, kNoField, minimum);
    }
    if (shown > maximum) {
        return FromDisplayUnit(context, kNoField, maximum);
    }
    return dots;
}

// The width and length of user size record k in 1200-dpi dots (0 when no record is known).
PaperExtent UserSizeOf(SettingsContext* context, int k) {
    PaperExtent size{0, 0};
    UserSizeExtent(context, k, &size.width, &size.length);
    return size;
}

// The public paper members of a user size that is not oversized: a feature module may give them;
// else they are the size in 0.1 mm.
void WriteUserSizeMembers(SettingsContext* context, SettingsImage* image, const PaperExtent& size) {
    UserSizePublicRecord record{image, 0};
    SendFeatureEvent(context, FeatureEvent::kUserSizePublic, &record);
    if (record.answer == 0) {
        auto tenthMm = [](std::int32_t dots) {
            return static_cast<std::int16_t>(
                DotsToUnits(kUnitSelectTenthMm, static_cast<std::uint32_t>(std::max(dots, 0)), kUserSizeDpi));
        };
        WriteMember16(image, kMemberPaperLength, tenthMm(size.length));
        WriteMember16(image, kMemberPaperWidth, tenthMm(size.width));
    }
    WriteMember32(image, kMemberFields,
                  ReadMember32(image, kMemberFields) | kDmFieldPaperLength | kDmFieldPaperWidth);
}

// The input paper is a user size (384-393, 256, 448): its geometry from the user size table,
// with the oversize test and the public paper members.
void ApplyUserSizeInput(std::int16_t paper, SettingsContext* context, SettingsImage* image, Mode mode,
                        const PaperRect& margins) {
    GetUserSizeSteps().loadAllUserSizes(context);
    const std::int32_t resolution = Value32(context, FieldId::vdmDstResolutionW);
    const int k = MapPaperIdBack(paper, context);
    UserSizeFromCustom(context, paper, k);
    SrcUserSizeToItems(context, k);
    PaperExtent size = UserSizeOf(context, k);
    size.width = ClampToUserSizeLimits(context, FieldId::wdmFreeSizeWidth, size.width);
    size.length = ClampToUserSizeLimits(context, FieldId::wdmFreeSizeLength, size.length);
    // The geometry fields follow the sheet; the public members keep the paper's own sides, or
    // under the rendering and user-interface libraries' rules follow the sheet too.
    const bool byOrientation = ContextPolicyOf(context).userSizePaperRules.turnInputWithOrientation;
    const bool turned = (byOrientation || mode == Mode::kWithDefaults) && IsLandscape(image);
    const PaperExtent sheet = turned ? PaperExtent{size.length, size.width} : size;
    const bool oversized = sheet.length > kUserSizeOversizeDots || sheet.width > kUserSizeOversizeDots;
    SetItemValue(context, FieldId::vdmFuncSelectFreeShortOver, oversized ? 1 : 0);
    WriteGeometryFromMargins(context, kSrcGeometry, ScaleDots(sheet.length, resolution),
                             ScaleDots(sheet.width, resolution), margins);
    if (oversized) {
        WriteMember16(image, kMemberPaperLength, 0);
        WriteMember16(image, kMemberPaperWidth, 0);
        WriteMember32(image, kMemberFields,
                      ReadMember32(image, kMemberFields) & ~(kDmFieldPaperLength | kDmFieldPaperWidth));
    } else {
        WriteUserSizeMembers(
            context, image,
            byOrientation || ContextPolicyOf(context).userSizePaperRules.inputMembersFollowSheet ? sheet
                                                                                                 : size);
    }
    WriteMember32(image, kMemberFields, ReadMember32(image, kMemberFields) | kDmFieldPaperSize);
}

// The input paper is a paper of the model: its geometry from the page record, the public paper
// length and width from the current paper's extent.
void ApplyModelPaperInput(SettingsContext* context, SettingsImage* image, const PaperRect& margins,
                          const PaperExtent& size) {
    WriteModelGeometry(context, kSrcGeometry, margins, size);
    PaperExtent extent{};
    if (GetPaperExtentById(context, &extent, kNoField)) {
        WriteMember16(image, kMemberPaperLength, static_cast<std::int16_t>(extent.length));
        WriteMember16(image, kMemberPaperWidth, static_cast<std::int16_t>(extent.width));
    }
    std::uint32_t fields = ReadMember32(image, kMemberFields);
    fields &= ~(kDmFieldPaperLength | kDmFieldPaperWidth);
    WriteMember32(image, kMemberFields, fields | kDmFieldPaperSize);
}

int UpdateForPaperSize(std::int16_t paper, FieldId fieldId, SettingsContext* context, SettingsImage* image,
                       Mode mode) {
    if (!context || !context->work || !image) {
        return 0;
    }
    const FieldDescriptor* d = FindField(context, fieldId);
    const std::uint64_t option = MapValueToOption(context, d, Widen(paper));
    PaperRect margins{};
    PaperExtent size{};
    const bool known = GetPaperInfo(context, &margins, &size, static_cast<std::uint32_t>(option)) != 0;
    SetItemValue(context, FieldId::vdmFuncSelectFreeShortOver, 0);
    if (IsFormIndexKnown(paper, context)) {
        ApplyUserSizeInput(paper, context, image, mode, margins);
        return 1;
    }
    if (IsPaperSizeInModel(paper, context) && known) {
        ApplyModelPaperInput(context, image, margins, size);
        return 1;
    }
    return 0;
}

// The output paper is a user size: its geometry from the user size table at the destination
// resolutions; no oversize test and no public member.
void ApplyUserSizeOutput(std::int16_t paper, SettingsContext* context, const SettingsImage* image, Mode mode,
                         const PaperRect& margins) {
    GetUserSizeSteps().loadAllUserSizes(context);
    const int k = MapPaperIdBack(paper, context);
    UserSizeFromCustom(context, paper, k);
    UserSizeToItems(context, k);
    const std::int32_t resolutionW = Value32(context, FieldId::vdmDstResolutionW);
    const std::int32_t resolutionH = Value32(context, FieldId::vdmDstResolutionH);
    PaperExtent size = UserSizeOf(context, k);
    // The sheet turns with a landscape devmode in the form with defaults, or under the rendering
    // library's rule with the orientation of the size's own row.
    FreeSizeRecord row{};
    const bool turned = ContextPolicyOf(context).userSizePaperRules.outputByRowOrientation
                            ? GetUserSizeRecord(context, k, &row) && row.orientation == kLandscape
                            : mode == Mode::kWithDefaults && IsLandscape(image);
    if (turned) {
        size = {size.length, size.width};
    }
    WriteGeometryFromMargins(context, kDstGeometry, ScaleDots(size.length, resolutionH),
                             ScaleDots(size.width, resolutionW), margins);
}

// The rendering library's output paper that follows the input paper: the source geometry as it
// stands, whatever the input paper; an input user size then fills the free-size fields from its
// row. 0 when the input paper is no user size.
int FollowInputPaper(SettingsContext* context, const SettingsImage* image) {
    for (std::uint16_t i = 0; i < 6; ++i) {
        SetItemValue(context, FieldIdOf(kDstGeometry + i),
                     GetItemValue(context, FieldIdOf(kSrcGeometry + i)));
    }
    const std::int16_t input = ReadMember16(image, kMemberPaperSize);
    if (!IsFormIndexKnown(input, context)) {
        return 0;
    }
    GetUserSizeSteps().loadAllUserSizes(context);
    const int k = MapPaperIdBack(input, context);
    UserSizeFromCustom(context, input, k);
    return UserSizeToItems(context, k);
}

int UpdateDstPaperSize(std::int32_t paper, FieldId fieldId, SettingsContext* context, SettingsImage* image,
                       Mode mode) {
    if (!context || !context->work || !image) {
        return 0;
    }
    PaperExtent extent{};
    if (GetOutputPaperExtent(context, &extent)) {
        SetValue32(context, FieldId::vdmDstPaperLengthMM, extent.length);
        SetValue32(context, FieldId::vdmDstPaperWidthMM, extent.width);
    }
    if (paper == kSameAsInputPaper && ContextPolicyOf(context).userSizePaperRules.outputByRowOrientation) {
        return FollowInputPaper(context, image);
    }
    // The output paper that follows the input paper takes a user size's geometry as it stands.
    if (paper == kSameAsInputPaper) {
        paper = ReadMember16(image, kMemberPaperSize);
        if (IsFormIndexKnown(static_cast<std::int16_t>(paper), context)) {
            for (std::uint16_t i = 0; i < 6; ++i) {
                SetItemValue(context, FieldIdOf(kDstGeometry + i),
                             GetItemValue(context, FieldIdOf(kSrcGeometry + i)));
            }
            return 1;
        }
    }
    const FieldDescriptor* d = FindField(context, fieldId);
    if (!IsValueMapped(context, d, Widen(paper))) {
        d = FindField(context, FieldId::dmPaperSize);
    }
    const std::uint64_t option = MapValueToOption(context, d, Widen(paper));
    PaperRect margins{};
    PaperExtent size{};
    const bool known = GetPaperInfo(context, &margins, &size, static_cast<std::uint32_t>(option)) != 0;
    const auto paper16 = static_cast<std::int16_t>(paper);
    if (IsFormIndexKnown(paper16, context)) {
        ApplyUserSizeOutput(paper16, context, image, mode, margins);
        return 1;
    }
    if (IsPaperSizeInModel(paper16, context) && known) {
        WriteModelGeometry(context, kDstGeometry, margins, size);
        return 1;
    }
    return 0;
}

} // namespace

int ApplyPaperSize(std::int16_t paper, FieldId fieldId, SettingsContext* context, SettingsImage* image) {
    return UpdateForPaperSize(paper, fieldId, context, image, Mode::kPlain);
}

int ApplyPaperSizeWithDefaults(std::int16_t paper, FieldId fieldId, SettingsContext* context,
                               SettingsImage* image) {
    return UpdateForPaperSize(paper, fieldId, context, image, Mode::kWithDefaults);
}

int ApplyOutputPaperSize(std::int32_t paper, FieldId fieldId, SettingsContext* context,
                         SettingsImage* image) {
    return UpdateDstPaperSize(paper, fieldId, context, image, Mode::kPlain);
}

int ApplyOutputPaperSizeWithDefaults(std::int32_t paper, FieldId fieldId, SettingsContext* context,
                                     SettingsImage* image) {
    return UpdateDstPaperSize(paper, fieldId, context, image, Mode::kWithDefaults);
}

void RecalcAfterPaperChange(SettingsContext* context, int kind) {
    if (!context) {
        return;
    }
    if (kind == 1) {
        const std::int32_t out = Value32(context, FieldId::vdmOutPaperSize);
        ApplyPaperSizeWithDefaults(static_cast<std::int16_t>(Value32(context, FieldId::dmPaperSize)),
                                   FieldId::dmPaperSize, context, context->image);
        ApplyOutputPaperSizeWithDefaults(IsLocaleOutputPaper(out) ? LocalePaper(context) : out,
                                         FieldId::vdmOutPaperSize, context, context->image);
        if (IsLocaleOutputPaper(out) || ScalesToPaper(context)) {
            // The zoom in percent: destination over source paper, the smaller of width and length.
            auto option = [&](std::uint16_t id) {
                return static_cast<std::int32_t>(GetItemOption(context, FieldIdOf(id)));
            };
            const std::int32_t byWidth =
                MulDivSigned(option(kDstGeometry + 1), 100, option(kSrcGeometry + 1));
            const std::int32_t byLength = MulDivSigned(option(kDstGeometry), 100, option(kSrcGeometry));
            const std::int32_t zoom = byWidth < byLength ? byWidth : byLength;
            SetItemOption(context, FieldId::vdmScaleH, static_cast<std::uint32_t>(zoom));
            SetItemOption(context, FieldId::vdmScaleV, static_cast<std::uint32_t>(zoom));
        } else if (out == kSameAsInputPaper && !(Value32(context, FieldId::vdmFuncSelectScale) != 0 &&
                                                 Value32(context, FieldId::vdmScaleType) != 2)) {
            SetItemOption(context, FieldId::vdmScaleH, 100);
            SetItemOption(context, FieldId::vdmScaleV, 100);
        }
        return;
    }
    if (kind == 3 || kind == 4) {
        const std::int32_t size =
            Value32(context, kind == 3 ? FieldId::dmPaperSize : FieldId::vdmOutPaperSize);
        if (size >= kFirstUserSizePaper && size <= kLastUserSizePaper) {
            GetUserSizeSteps().loadUserSize(context, size - kFirstUserSizePaper);
        }
    }
}

void RecalcResolution(SettingsImage* image, SettingsContext* context) {
    (void)image;
    if (!context) {
        return;
    }
    const auto resolution = static_cast<std::int16_t>(GetItemValue(context, FieldId::dmPrintQuality));
    const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(resolution));
    SetItemValue(context, FieldId::dmYResolution, value);
    SetItemValue(context, FieldId::vdmDstResolutionW, value);
    SetItemValue(context, FieldId::vdmDstResolutionH, value);
    UpdateBalanceMacro(resolution, context);
}

void RecalcDstResolution(SettingsImage* image, SettingsContext* context) {
    (void)image;
    if (!context) {
        return;
    }
    const std::uint64_t resolution = GetItemValue(context, FieldId::vdmDstResolutionW);
    SetItemValue(context, FieldId::vdmDstResolutionH, resolution);
    SetItemValue(context, FieldId::dmPrintQuality, resolution);
    SetItemValue(context, FieldId::dmYResolution, resolution);
}

void UpdateBalanceMacro(std::int32_t resolution, SettingsContext* context) {
    SetBalanceMacroByResolution(resolution, context);
}

void RecalcPaperGeometry(SettingsImage* image, SettingsContext* context) {
    if (!context || !image) {
        return;
    }
    const std::int32_t resolution = std::max<std::int32_t>(ReadMember16(image, kMemberPrintQuality), 0);
    const std::uint64_t option =
        MapValueToOption(context, FindField(context, FieldId::dmPaperSize), kCustomPaperSize);
    PaperRect margins{};
    GetPaperInfo(context, &margins, nullptr, static_cast<std::uint32_t>(option));
    // A negative public length from an outside devmode counts as 0.
    auto dots = [&](std::size_t member) {
        const auto tenthMm =
            static_cast<std::uint32_t>(std::max<std::int32_t>(ReadMember16(image, member), 0));
        return static_cast<std::int32_t>(std::min<std::uint32_t>(
            UnitsToDotsEven(kUnitSelectTenthMm, tenthMm, static_cast<std::uint32_t>(resolution)), INT32_MAX));
    };
    WriteGeometryFromMargins(context, kSrcGeometry, dots(kMemberPaperLength), dots(kMemberPaperWidth),
                             margins);
}

void GetEffectiveDuplex(SettingsImage* image, SettingsContext* context) {
    if (!context || !image) {
        return;
    }
    if (GetItemValue(context, FieldId::vdmFuncSelectDuplex) == 0) {
        WriteMember16(image, kMemberDuplex, kSimplex);
        return;
    }
    const std::int16_t current = ReadMember16(image, kMemberDuplex);
    if (GetCustomFuncBit(context, FieldId::wdmCustomFunc0) != 0 && current != kDuplexVertical &&
        current != kDuplexHorizontal) {
        return;
    }
    const auto type = static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmDuplexType));
    const bool landscape = IsLandscape(image);
    std::int16_t duplex = kSimplex;
    if (type != 0 && IsFieldInGroup(kShortEdgeDuplexGroup, type)) {
        duplex = landscape ? kDuplexVertical : kDuplexHorizontal;
    } else if (type != 0) {
        duplex = landscape ? kDuplexHorizontal : kDuplexVertical;
    }
    WriteMember16(image, kMemberDuplex, duplex);
}

void CopyMediaTypeToPublic(SettingsImage* image, SettingsContext* context) {
    if (!context || !image) {
        return;
    }
    WriteMember32(image, kMemberMediaType,
                  static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmMediaType)));
}

int IsCollateSupported(SettingsContext* context) {
    return HasSortTypeOptions(context);
}

int RefreshAllFieldNodes(SettingsContext* context) {
    if (!context || !context->dictionary || !context->dictionary->rows) {
        return 0;
    }
    // The standard dictionary walks the model's index: the rows whose entries have transact rules
    // (the others run none), in the same order as the walk over every row.
    const std::vector<FieldNodeStep>* steps =
        context->dictionary->count == kFieldCount ? GetFieldNodeSteps(context) : nullptr;
    if (!steps) {
        return RefreshFieldNodesOfEveryRow(context);
    }
    // The first walk of a context runs every step, as a walk with a fresh state would: it runs
    // them without the index and the state, which the next walk builds, so that a context that
    // is read and never changed (a settings listing) builds neither.
    const bool firstWalk = context->work && !context->work->transactWalk && !context->work->walkedOnce;
    if (context->work) {
        context->work->walkedOnce = 1;
    }
    const TransactWalkIndex* index = firstWalk ? nullptr : GetTransactWalkIndex(context);
    if (index) {
        RunTransactWalk(context, *steps, *index);
        return context->dictionary->count;
    }
    for (const FieldNodeStep& step : *steps) {
        if (step.record) {
            RunTransactRecord(step.record, context);
        } else if (const UiEntry* entry =
                       step.node ? step.node : GetFieldNode(FieldIdOf(step.field), context)) {
            RunNodeTransacts(entry, context);
        }
    }
    return context->dictionary->count;
}

int RefreshFieldNodesOfEveryRow(SettingsContext* context) {
    if (!context || !context->dictionary || !context->dictionary->rows) {
        return 0;
    }
    const int count = context->dictionary->count;
    for (int i = 0; i < count; ++i) {
        const auto id = static_cast<std::uint16_t>(context->dictionary->rows[i].id);
        if (id == 0) {
            continue;
        }
        if (const UiEntry* entry = GetFieldNode(FieldIdOf(id), context)) {
            RunNodeTransacts(entry, context);
        }
    }
    return count;
}

std::int32_t RefreshFieldNode(SettingsContext* context, FieldId fieldId) {
    if (!FindField(context, fieldId)) {
        return 0;
    }
    const UiEntry* entry = GetFieldNode(fieldId, context);
    return entry ? RunNodeTransacts(entry, context) : 0;
}

void SendFeatureEvent11(SettingsContext* context) {
    SendFeatureEvent(context, FeatureEvent::kValidateChapterTrays, nullptr);
}

void SendFeatureEvent13(SettingsContext* context) {
    SendFeatureEvent(context, FeatureEvent::kChapterLimitsIfChapters, nullptr);
}

void NotifyItemChange(SettingsContext* context, std::uint16_t notice) {
    if (!context) {
        return;
    }
    constexpr std::uint32_t kChangeFlagOfNotice = 0x10000000;
    switch (notice) {
    case 1:
    case 3:
    case 4:
        RecalcAfterPaperChange(context, notice);
        return;
    case 2:
        RaiseChangeFlags(context, kChangeFlagOfNotice);
        return;
    default:
        SendFeatureCommand(context, notice);
        return;
    }
}
