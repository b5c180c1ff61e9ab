// The static tables of the preview and tray pictures: where each illustration bitmap sits in a
// preview picture, and the click regions of the input and output tray pictures with their hit test.
#pragma once

#include "settings/engine/ui.h"
#include "ui/winuser.h"

#include <cstdint>

namespace gryn::ui {

// A move of a click region while a field's option is 1.
struct RegionShift {
    FieldId field; // kNoField ends a list
    std::int32_t dx;
    std::int32_t dy;
};

// A region of a tray picture that a click selects a tray by.
struct ClickRegion {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    FieldId condition;           // when not kNoField: the row applies only while its option is 1
    std::uint16_t regionId;      // the tray value the click selects, also its tip's string id; 0 ends
    FieldId secondCondition;     // when not kNoField: the row applies only while its option is
    std::int32_t expectedOption; // this one
    const RegionShift* shifts;   // ended by a row whose field is kNoField; null for none
};

// Where an illustration bitmap sits in a preview picture.
struct BitmapPlacement {
    std::uint16_t bitmapId;    // bitmap of the UI resource library; 0 ends the table
    std::uint16_t companionId; // second bitmap drawn with it, 0 for none
    std::int16_t x;
    std::int16_t y;
    std::uint32_t layerFlags; // added to the style the layer is drawn with
    std::int16_t width;
    std::int16_t height;
    std::uint16_t placementKind; // kPlacementKeepsColour: colour is the picture's background
    std::uint32_t colour;
};
inline constexpr std::uint16_t kPlacementKeepsColour = 3;

// The first row of the table that applies (its conditions hold) and whose rectangle, moved by the
// shifts whose field's option is 1, holds the point: left <= x < right and top <= y < bottom, and
// for a negative x (a mirrored picture) right <= x < left. The moved rectangle is copied to *out
// (when given). Null when no row holds the point, and for a null table.
const ClickRegion* HitTestClickRegion(SettingsContext* context, RECT* out, POINT point,
                                      const ClickRegion* table);

// The click regions of the input-tray picture (9 rows with the end row) and of the output-tray
// picture (13 rows with the end row); the same tables for every model variant.
const ClickRegion* GetInputTrayRegions(std::uint32_t modelVariant);
const ClickRegion* GetOutputTrayRegions(std::uint32_t modelVariant);

// The bitmap placements, ended by a row whose bitmap id is 0.
const BitmapPlacement* GetBitmapPlacementTable();

} // namespace gryn::ui
