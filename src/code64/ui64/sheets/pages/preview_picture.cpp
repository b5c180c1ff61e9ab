// The layered preview pictures: which options of a picture's entry are drawn, with which layer
// flags and colour adjustments, and the overlay the feature modules put on a sheet of paper.
#include "sheets/pages/page_dialog.h"

#include "sheets/controls/click_regions.h"
#include "sheets/controls/control_drawing.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/drawing/illustration.h"
#include "settings/core/public/fields.h"
#include "settings/engine/ui.h"
#include "settings/model/public/rules.h"
#include "names/feature_event_codes.h"
#include "platform/wingdi.h"
#include "ui/winpaint.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace gryn::ui {

namespace {

// The neutral colour adjustment, and the layer flags of the picture's drawing: an overlay on what
// was drawn before, and a layer drawn with the colour adjustments.
constexpr std::int32_t kNeutralAdjustment = 50;
constexpr std::uint32_t kLayerOverlay = 1;
constexpr std::uint32_t kLayerAdjusted = 2;
constexpr std::uint16_t kDescriptorAdjustments = 1;
constexpr std::uint16_t kDescriptorPreview = 8;
// A type-1 descriptor: the type word, two words, then the six adjustment fields (nine words, as
// the page set-up builds it).
constexpr std::size_t kAdjustmentFieldsAt = 3;
constexpr int kAdjustmentCount = 6;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr std::int64_t kNoOffset = 0xFFFF;

// The bitmaps of a picture on a portrait sheet (list A) and on a landscape sheet (list B).
constexpr std::uint16_t kPortraitSheetBitmaps[] = {6001, 6004, 6005, 6008, 6009, 6011, 6013, 6016,
                                                   6017, 6019, 6021, 6023, 6025, 6027, 6029, 6031,
                                                   6033, 6037, 6040, 6043, 6046, 7414};
constexpr std::uint16_t kLandscapeSheetBitmaps[] = {6002, 6003, 6006, 6007, 6010, 6012, 6014, 6015, 6018,
                                                    6020, 6022, 6024, 6026, 6028, 6030, 6032, 6034, 6035,
                                                    6036, 6038, 6039, 6041, 6042, 6044, 6045, 7415};
static_assert(std::size(kPortraitSheetBitmaps) == 22 && std::size(kLandscapeSheetBitmaps) == 26);

bool Listed(const std::uint16_t* first, const std::uint16_t* last, std::uint64_t value) {
    return std::find(first, last, value) != last;
}

// The row of the placement table of the bitmap, 0 when it has none.
std::int32_t PlacementRow(std::uint64_t bitmapId) {
    const BitmapPlacement* table = GetBitmapPlacementTable();
    for (std::int32_t row = 0; table && table[row].bitmapId != 0; ++row) {
        if (table[row].bitmapId == bitmapId) {
            return row;
        }
    }
    return 0;
}

// The feature modules' overlay on the sheet of paper the option's bitmap shows.
void SendSheetOverlay(SettingsContext* context, ControlRecord* control, HDC dc, const RECT& area,
                      std::uint64_t value) {
    const bool portrait = Listed(std::begin(kPortraitSheetBitmaps), std::end(kPortraitSheetBitmaps), value);
    PictureOverlayEvent record{control, portrait ? 50 : 68, portrait ? 69 : 50, dc,
                               &area,   PlacementRow(value)};
    SendFeatureEvent(context, FeatureEvent::kPictureOverlay, &record);
}

// The rectangle drawn in: the given one, else the control's client area.
RECT DrawingArea(const ControlRecord* control, const RECT* rect) {
    RECT area{};
    if (rect) {
        area = *rect;
    } else if (control->window) {
        GetClientRect(control->window, &area);
    }
    return area;
}

// The picture's ground in the background colour; the option bitmaps go on it.
void FillGround(SettingsContext* context, ControlRecord* control, HDC dc, const RECT& area) {
    HBRUSH brush = CreateSolidBrush(ContextPageState(context)->pictureBackground);
    if (!brush) {
        return;
    }
    if (dc) {
        FillRect(dc, &area, brush);
    } else if (control->window) {
        HDC own = GetPageDC(context, control->window);
        if (own) {
            FillRect(own, &area, brush);
            ReleasePageDC(context, control->window, own);
        }
    }
    DeleteObject(brush);
}

// Where the options' bitmaps go: the rectangle of the painting context when one was given, else
// the control's window.
struct PictureTarget {
    HWND window;
    const RECT* rect;
};

// Draws the options of the entry and answers them with their layer flags: each option until a
// value of 0 that the current value selects (0 selects all) and the rules allow; the first with
// the flags built so far, every later one as an overlay. A module may give an option an
// adjustment of its own. The first bitmap that lies on a sheet of paper gets the modules'
// overlay, drawn into the layer cache over it. What is answered does not depend on whether a
// bitmap could be loaded.
std::vector<PictureLayer> DrawOptions(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                      PictureTarget target, HDC dc, const RECT& area, std::uint64_t current,
                                      std::uint32_t layerFlags) {
    std::vector<PictureLayer> layers;
    EnginePageState* state = ContextPageState(context);
    const bool alone = NodeAlternative(control->node) == 1;
    bool first = true;
    for (const UiOption* option = NodeOptionList(control->node); option; option = NextNodeOption(option)) {
        const std::uint64_t value = NodeOptionValue(option);
        if (value == 0) {
            break;
        }
        if (current != 0 && current != value) {
            continue;
        }
        const std::int64_t offset =
            AskPreviewPictureOffset(context, control, static_cast<std::uint16_t>(value));
        if (offset != kNoOffset) {
            std::fill(std::begin(state->pictureAdjust), std::end(state->pictureAdjust), kNeutralAdjustment);
            state->pictureAdjust[0] = static_cast<std::int32_t>(offset) + kNeutralAdjustment;
            layerFlags |= kLayerAdjusted;
            state->pictureOverride = 1;
        }
        if (IsOptionDisabled(control->node, static_cast<std::uint16_t>(value), context)) {
            continue;
        }
        const std::uint32_t style = first ? layerFlags : kLayerOverlay;
        layers.push_back(PictureLayer{static_cast<std::uint16_t>(value), style});
        DrawIllustration(context, page, control, target.window, target.rect,
                         static_cast<std::uint32_t>(value), style, false);
        const bool onSheet =
            Listed(std::begin(kPortraitSheetBitmaps), std::end(kPortraitSheetBitmaps), value) ||
            Listed(std::begin(kLandscapeSheetBitmaps), std::end(kLandscapeSheetBitmaps), value);
        if (first && onSheet) {
            SendSheetOverlay(context, control, dc, area, value);
        }
        first = false;
        if (alone) {
            break;
        }
    }
    return layers;
}

} // namespace

std::vector<PictureLayer> DrawPreviewPicture(SettingsContext* context, PageRecord* page,
                                             ControlRecord* control, HDC dc, const RECT* rect) {
    if (!context || !control) {
        return {};
    }
    EnginePageState* state = ContextPageState(context);
    const std::uint32_t background = state->pictureBackground;
    std::uint64_t current = 0;
    if (NodeOptionList(control->node) && NodeAlternative(control->node) == 1 && control->linked == 0 &&
        control->field) {
        current = GetFieldOption(context, control->field);
    }
    std::uint32_t layerFlags = 0;
    if (const std::uint16_t* adjust = GetKindDescriptor(control, kDescriptorAdjustments)) {
        for (int i = 0; i < kAdjustmentCount; ++i) {
            // An id that names no field is neutral.
            const FieldId id = FieldIdOf(adjust[kAdjustmentFieldsAt + static_cast<std::size_t>(i)]);
            FieldDescriptor* field = FindField(context, id);
            state->pictureAdjust[i] =
                kNeutralAdjustment + (field ? static_cast<std::int32_t>(GetFieldOption(context, field)) : 0);
        }
        layerFlags |= kLayerAdjusted;
    }
    const bool paintingHere = dc != nullptr && state->paintDc == nullptr;
    if (dc) {
        state->paintDc = dc;
    } else if (GetKindDescriptor(control, kDescriptorPreview)) {
        state->pictureBackground = kWhite;
    }
    const RECT area = DrawingArea(control, rect);
    const RECT moved{0, 0, area.right - area.left, area.bottom - area.top};
    FillGround(context, control, dc, area);
    // The layers are composed off screen and reach the picture in one copy.
    const PictureTarget target{dc ? nullptr : control->window, dc ? &area : nullptr};
    BeginLayerCache(context);
    std::vector<PictureLayer> layers;
    if (control->node) {
        layers = DrawOptions(context, page, control, target, dc, rect ? moved : area, current, layerFlags);
    }
    if (control->controlId == 0) {
        PicturePaintEvent record{control, &area, 0};
        SendFeatureEvent(context, FeatureEvent::kPicturePainted, &record);
    }
    EndLayerCache(context, target.window, target.rect);
    if (paintingHere) {
        state->paintDc = nullptr;
    }
    std::fill(std::begin(state->pictureAdjust), std::end(state->pictureAdjust), kNeutralAdjustment);
    state->pictureBackground = background;
    return layers;
}

} // namespace gryn::ui
