// The static tables of the preview and tray pictures, and the hit test of the tray pictures'
// click regions.
//
// The tray pictures are drawn in the 108 x 91 space of a full preview picture: the printer body
// fills it, the input trays stack up its lower half (the optional paper units below the two
// built-in trays, the bypass tray on the right side), the output trays sit on its upper half (the
// main output in the middle, the upper bin above it, the outside tray on the left, a finisher's
// two trays on the right). The bitmap placements of those layers and the click regions share one
// geometry, so that a click lands on the tray drawn under it.
#include "sheets/controls/click_regions.h"

#include <iterator>

namespace gryn::ui {
namespace {

// Option values of the paper-unit setting: a two-step and a four-step unit.
constexpr std::int32_t kTwoStepUnit = 2;
constexpr std::int32_t kFourStepUnit = 4;

// Tray values (also the string ids of their tips).
constexpr std::uint16_t kTrayUpper = 2;
constexpr std::uint16_t kTrayLower = 3;
constexpr std::uint16_t kTrayBypass = 4;
constexpr std::uint16_t kTrayUnitFirst = 5;
constexpr std::uint16_t kTrayUnitSecond = 6;
constexpr std::uint16_t kTrayLargeCapacity = 439;
constexpr std::uint16_t kOutputMain = 25;
constexpr std::uint16_t kOutputOutside = 268;
constexpr std::uint16_t kOutputUpperBin = 428;
constexpr std::uint16_t kOutputFinisherUpper = 266;
constexpr std::uint16_t kOutputFinisherLower = 267;

constexpr FieldId kUnit = FieldId::vdm1StepOptionNum;

constexpr ClickRegion kInputTrayRegions[] = {
    {88, 40, 108, 52, kNoField, kTrayBypass, kNoField, 0, nullptr},
    {10, 52, 80, 60, kNoField, kTrayUpper, kNoField, 0, nullptr},
    {10, 60, 80, 68, kNoField, kTrayLower, kNoField, 0, nullptr},
    {10, 68, 80, 76, kNoField, kTrayUnitFirst, kUnit, kFourStepUnit, nullptr},
    {10, 76, 80, 84, kNoField, kTrayUnitSecond, kUnit, kFourStepUnit, nullptr},
    {80, 68, 108, 90, kNoField, kTrayLargeCapacity, kUnit, kFourStepUnit, nullptr},
    {10, 68, 80, 76, kNoField, kTrayUnitFirst, kUnit, kTwoStepUnit, nullptr},
    {10, 76, 80, 90, kNoField, kTrayLargeCapacity, kUnit, kTwoStepUnit, nullptr},
    {0, 0, 0, 0, kNoField, 0, kNoField, 0, nullptr},
};
static_assert(std::size(kInputTrayRegions) == 9);

// The mailbox takes the right of the picture: the output trays move left to make room for it.
constexpr RegionShift kMailboxShift[] = {
    {FieldId::vdmOutputOptionTypeMailbox1, -38, 0},
    {kNoField, 0, 0},
};

constexpr ClickRegion kOutputTrayRegions[] = {
    {20, 20, 70, 28, kNoField, kOutputMain, kNoField, 0, kMailboxShift},
    {0, 30, 20, 40, FieldId::vdmOutputOptionTypeOutside, kOutputOutside, kNoField, 0, kMailboxShift},
    {20, 10, 70, 18, FieldId::vdmOutputOptionTypeUpperBin, kOutputUpperBin, kNoField, 0, kMailboxShift},
    {88, 10, 108, 25, FieldId::vdmOutputOptionTypeFin2000, kOutputFinisherUpper, kNoField, 0, kMailboxShift},
    {88, 25, 108, 40, FieldId::vdmOutputOptionTypeFin2000, kOutputFinisherLower, kNoField, 0, kMailboxShift},
    {88, 10, 108, 25, FieldId::vdmOutputOptionTypeFin2000NA, kOutputFinisherUpper, kNoField, 0,
     kMailboxShift},
    {88, 25, 108, 40, FieldId::vdmOutputOptionTypeFin2000NA, kOutputFinisherLower, kNoField, 0,
     kMailboxShift},
    {88, 10, 108, 25, FieldId::vdmOutputOptionTypeFin2000EU, kOutputFinisherUpper, kNoField, 0,
     kMailboxShift},
    {88, 25, 108, 40, FieldId::vdmOutputOptionTypeFin2000EU, kOutputFinisherLower, kNoField, 0,
     kMailboxShift},
    {88, 10, 108, 25, FieldId::vdmOutputOptionTypeFin2000NE, kOutputFinisherUpper, kNoField, 0,
     kMailboxShift},
    {88, 25, 108, 40, FieldId::vdmOutputOptionTypeFin2000NE, kOutputFinisherLower, kNoField, 0,
     kMailboxShift},
    // The finisher without punch unit has one tray, as high as the two of the others.
    {88, 10, 108, 40, FieldId::vdmOutputOptionTypeFin2000NoPunch, kOutputFinisherUpper, kNoField, 0,
     kMailboxShift},
    {0, 0, 0, 0, kNoField, 0, kNoField, 0, nullptr},
};
static_assert(std::size(kOutputTrayRegions) == 13);

// The layers of the tray pictures, at the places of their click regions, and the plain full
// picture drawn on white.
constexpr std::int16_t kFullWidth = 108;
constexpr std::int16_t kFullHeight = 91;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// A layer centred across and down on its place; the sizes of a portrait and a landscape sheet.
constexpr std::uint32_t kCentred = 0x0010 | 0x0040;
constexpr std::int16_t kPortraitWidth = 50;
constexpr std::int16_t kPortraitHeight = 69;
constexpr std::int16_t kLandscapeWidth = 68;
constexpr std::int16_t kLandscapeHeight = 50;
constexpr BitmapPlacement kBitmapPlacements[] = {
    {6001, 0, 0, 0, 0, kFullWidth, kFullHeight, 0, 0},
    {6002, 0, 88, 40, 0, 20, 12, 0, 0},
    {6003, 0, 10, 52, 0, 70, 8, 0, 0},
    {6004, 0, 10, 60, 0, 70, 8, 0, 0},
    {6005, 0, 10, 68, 0, 70, 8, 0, 0},
    {6006, 0, 10, 76, 0, 70, 8, 0, 0},
    {6007, 0, 10, 76, 0, 70, 14, 0, 0},
    {6008, 0, 80, 68, 0, 28, 22, 0, 0},
    {6009, 0, 20, 20, 0, 50, 8, 0, 0},
    {6010, 0, 0, 30, 0, 20, 10, 0, 0},
    {6011, 0, 20, 10, 0, 50, 8, 0, 0},
    {6012, 0, 88, 10, 0, 20, 30, 0, 0},
    {6013, 6001, 0, 0, 0, kFullWidth, kFullHeight, kPlacementKeepsColour, kWhite},
    // The sheets of the preview picture, centred in it (the stamp previews centre on it too).
    {6014, 0, 0, 0, kCentred, kLandscapeWidth, kLandscapeHeight, 0, 0},
    {6016, 0, 0, 0, kCentred, kPortraitWidth, kPortraitHeight, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};

std::uint64_t OptionOf(SettingsContext* context, FieldId field) {
    FieldDescriptor* d = context ? FindField(context, field) : nullptr;
    return d ? GetFieldOption(context, d) : 0;
}

bool RowApplies(SettingsContext* context, const ClickRegion& row) {
    if (row.condition != kNoField && OptionOf(context, row.condition) != 1) {
        return false;
    }
    return row.secondCondition == kNoField ||
           OptionOf(context, row.secondCondition) == static_cast<std::uint64_t>(row.expectedOption);
}

bool Holds(const RECT& r, POINT p) {
    const bool across = p.x < 0 ? r.right <= p.x && p.x < r.left : r.left <= p.x && p.x < r.right;
    return across && r.top <= p.y && p.y < r.bottom;
}

} // namespace

const ClickRegion* HitTestClickRegion(SettingsContext* context, RECT* out, POINT point,
                                      const ClickRegion* table) {
    for (const ClickRegion* row = table; row && row->regionId != 0; ++row) {
        if (!RowApplies(context, *row)) {
            continue;
        }
        RECT moved{row->left, row->top, row->right, row->bottom};
        for (const RegionShift* shift = row->shifts; shift && shift->field != kNoField; ++shift) {
            if (OptionOf(context, shift->field) == 1) {
                moved = RECT{moved.left + shift->dx, moved.top + shift->dy, moved.right + shift->dx,
                             moved.bottom + shift->dy};
            }
        }
        if (Holds(moved, point)) {
            if (out) {
                *out = moved;
            }
            return row;
        }
    }
    return nullptr;
}

const ClickRegion* GetInputTrayRegions(std::uint32_t) {
    return kInputTrayRegions;
}

const ClickRegion* GetOutputTrayRegions(std::uint32_t) {
    return kOutputTrayRegions;
}

const BitmapPlacement* GetBitmapPlacementTable() {
    return kBitmapPlacements;
}

} // namespace gryn::ui
