// The contents of the controls' kind descriptors. The page and control table names each
// control's descriptor type; what the descriptors hold is this system's own choice, one entry per
// control with the reason beside it. The sample picture's (type 1) and the preview's (type 8)
// are made by the pages' once-per-context set-up and are not here.
#pragma once

#include "settings/core/public/fields.h"
#include "settings/core/public/kind_descriptors.h"
#include "settings/core/ui_summary_lists.h"

#include <cstdint>
#include <iterator>

namespace ui_descriptors {

// Bitmap ids of the bitmap library: the mark beside an option the rules hide, and the track
// pictures of the painted scroll bars (a gradient of what the bar adjusts).
inline constexpr std::uint16_t kRefusedOptionMark = 6195;
inline constexpr std::uint16_t kTrackBrightness = 6201;
inline constexpr std::uint16_t kTrackContrast = 6202;
inline constexpr std::uint16_t kTrackRed = 6203;
inline constexpr std::uint16_t kTrackGreen = 6204;
inline constexpr std::uint16_t kTrackBlue = 6205;
inline constexpr std::uint16_t kTrackDensity = 6206;
inline constexpr std::uint16_t kTrackSize = 6207;
inline constexpr std::uint16_t kTrackAngle = 6208;

// The summary choices of the preset page list options the rules hide greyed with the mark; they
// have no refusal message, so a pick is never refused there.
inline constexpr RefusalDescriptor kPresetSummaryChoice{kind_descriptor::kRefusal, 1, kRefusedOptionMark};

// Brightness and contrast run over about a hundred steps: one a click of an arrow, ten a page.
inline constexpr ScrollStepsDescriptor kBrightness{kind_descriptor::kScrollSteps, 1, 10, kTrackBrightness};
inline constexpr ScrollStepsDescriptor kContrast{kind_descriptor::kScrollSteps, 1, 10, kTrackContrast};
// The colour balance has a short range around its middle: five a page.
inline constexpr ScrollStepsDescriptor kBalanceRed{kind_descriptor::kScrollSteps, 1, 5, kTrackRed};
inline constexpr ScrollStepsDescriptor kBalanceGreen{kind_descriptor::kScrollSteps, 1, 5, kTrackGreen};
inline constexpr ScrollStepsDescriptor kBalanceBlue{kind_descriptor::kScrollSteps, 1, 5, kTrackBlue};
// The stamp's density and size: ten a page; its angle: fifteen degrees a page.
inline constexpr ScrollStepsDescriptor kStampDensity{kind_descriptor::kScrollSteps, 1, 10, kTrackDensity};
inline constexpr ScrollStepsDescriptor kStampSize{kind_descriptor::kScrollSteps, 1, 10, kTrackSize};
inline constexpr ScrollStepsDescriptor kStampAngle{kind_descriptor::kScrollSteps, 1, 15, kTrackAngle};
// The image stamp's size and the header and footer's text size: ten a page.
inline constexpr ScrollStepsDescriptor kImageSize{kind_descriptor::kScrollSteps, 1, 10, kTrackSize};
inline constexpr ScrollStepsDescriptor kHeaderSize{kind_descriptor::kScrollSteps, 1, 10, kTrackSize};

// The colour balance buttons move the three balance bars together, one step each.
inline constexpr AutoRepeatTarget kBalanceDownTargets[] = {{2273, -1}, {2275, -1}, {2277, -1}};
inline constexpr AutoRepeatTarget kBalanceUpTargets[] = {{2273, 1}, {2275, 1}, {2277, 1}};
inline constexpr AutoRepeatDescriptor kBalanceDown{kind_descriptor::kAutoRepeat, 3, kBalanceDownTargets};
inline constexpr AutoRepeatDescriptor kBalanceUp{kind_descriptor::kAutoRepeat, 3, kBalanceUpTargets};

// The hidden-function check list: one line for each of the 32 hidden-function switches
// (vdmHiddenFunc0 to vdmHiddenFunc31), in order; a plain list of field ids without a type word.
inline constexpr std::uint16_t kHiddenFunctionFields[] = {
    FieldNumber(FieldId::vdmHiddenFunc0),  FieldNumber(FieldId::vdmHiddenFunc1),
    FieldNumber(FieldId::vdmHiddenFunc2),  FieldNumber(FieldId::vdmHiddenFunc3),
    FieldNumber(FieldId::vdmHiddenFunc4),  FieldNumber(FieldId::vdmHiddenFunc5),
    FieldNumber(FieldId::vdmHiddenFunc6),  FieldNumber(FieldId::vdmHiddenFunc7),
    FieldNumber(FieldId::vdmHiddenFunc8),  FieldNumber(FieldId::vdmHiddenFunc9),
    FieldNumber(FieldId::vdmHiddenFunc10), FieldNumber(FieldId::vdmHiddenFunc11),
    FieldNumber(FieldId::vdmHiddenFunc12), FieldNumber(FieldId::vdmHiddenFunc13),
    FieldNumber(FieldId::vdmHiddenFunc14), FieldNumber(FieldId::vdmHiddenFunc15),
    FieldNumber(FieldId::vdmHiddenFunc16), FieldNumber(FieldId::vdmHiddenFunc17),
    FieldNumber(FieldId::vdmHiddenFunc18), FieldNumber(FieldId::vdmHiddenFunc19),
    FieldNumber(FieldId::vdmHiddenFunc20), FieldNumber(FieldId::vdmHiddenFunc21),
    FieldNumber(FieldId::vdmHiddenFunc22), FieldNumber(FieldId::vdmHiddenFunc23),
    FieldNumber(FieldId::vdmHiddenFunc24), FieldNumber(FieldId::vdmHiddenFunc25),
    FieldNumber(FieldId::vdmHiddenFunc26), FieldNumber(FieldId::vdmHiddenFunc27),
    FieldNumber(FieldId::vdmHiddenFunc28), FieldNumber(FieldId::vdmHiddenFunc29),
    FieldNumber(FieldId::vdmHiddenFunc30), FieldNumber(FieldId::vdmHiddenFunc31),
};

struct ControlDescriptor {
    std::uint16_t pageId;
    std::uint16_t controlId;
    const std::uint16_t* words;
};

inline constexpr ControlDescriptor kControlDescriptors[] = {
    {1001, 2009, &kPresetSummaryChoice.type}, // media type
    {1001, 2007, &kPresetSummaryChoice.type}, // source tray
    {1001, 2011, &kPresetSummaryChoice.type}, // output tray
    {1001, 2023, &kPresetSummaryChoice.type}, // print size
    {1001, 2032, &kPresetSummaryChoice.type}, // print type
    {1007, 2148, &kPresetSummaryList.type},   {1020, 2248, &kQualitySummaryList.type},
    {1038, 2264, &kBrightness.type},          {1038, 2267, &kContrast.type},
    {1038, 2273, &kBalanceRed.type},          {1038, 2275, &kBalanceGreen.type},
    {1038, 2277, &kBalanceBlue.type},         {1038, 2502, &kBalanceDown.type},
    {1038, 2503, &kBalanceUp.type},           {1022, 2323, &kStampDensity.type},
    {1022, 2326, &kStampSize.type},           {1022, 2329, &kStampAngle.type},
    {1023, 2345, &kImageSize.type},           {1024, 2650, &kHeaderSize.type},
    {1065, 2817, kHiddenFunctionFields},
};

// The row of the control on the page in kControlDescriptors, or -1.
constexpr int DescriptorRow(std::uint16_t pageId, std::uint16_t controlId) {
    for (int i = 0; i < static_cast<int>(std::size(kControlDescriptors)); ++i) {
        if (kControlDescriptors[i].pageId == pageId && kControlDescriptors[i].controlId == controlId) {
            return i;
        }
    }
    return -1;
}

// The descriptor of the control on the page, or null.
constexpr const std::uint16_t* DescriptorOf(std::uint16_t pageId, std::uint16_t controlId) {
    const int row = DescriptorRow(pageId, controlId);
    return row < 0 ? nullptr : kControlDescriptors[row].words;
}

} // namespace ui_descriptors
