// The drawing layer of the sheets' pictures: where bitmaps come from (the UI resource library,
// the driver's bitmap library, bitmap files), how one layer is placed and combined with what is
// already drawn, the colour adjustment of base layers, palette-limited displays, the off-screen
// layer cache that composes a picture before it reaches the window, and icons.
#pragma once

#include "settings/core/public/page_records.h"
#include "settings/engine/ui.h"
#include "ui/winbitmap.h"

#include <cstdint>

namespace gryn::ui {

// Bits of the drawing style of a layer.
inline constexpr std::uint32_t kLayerTransparent = 0x0001; // over the target's pixels
inline constexpr std::uint32_t kLayerBase = 0x0002;        // the bitmap fills the rectangle
inline constexpr std::uint32_t kLayerCopy = 0x0004;        // SRCCOPY over the target
inline constexpr std::uint32_t kLayerCentreX = 0x0010;
inline constexpr std::uint32_t kLayerRightX = 0x0020;
inline constexpr std::uint32_t kLayerCentreY = 0x0040;
inline constexpr std::uint32_t kLayerBottomY = 0x0080;
inline constexpr std::uint32_t kLayerOr = 0x1000;    // SRCPAINT over the target
inline constexpr std::uint32_t kLayerAnd = 0x2000;   // SRCAND over the target
inline constexpr std::uint32_t kLayerMerge = 0x4000; // MERGEPAINT over the target

// The library a bitmap id comes from, by the first row of the id-range table that holds it.
enum class BitmapLibrary { kNone, kUiResources, kBitmaps };
BitmapLibrary BitmapLibraryOfId(std::uint32_t id);

// The six colour adjustments of PictureAdjust (50 neutral each) applied to a colour: brightness
// p0, contrast p1, saturation p2, red, green and blue balance p3 to p5; greyscale gives the grey of
// the colour's luminance. Integer arithmetic, divisions truncating toward zero.
COLORREF AdjustColourBy(const std::int32_t adjust[6], COLORREF colour, bool greyscale);
COLORREF AdjustColour(SettingsContext* context, COLORREF colour, bool greyscale);

// Whether the display shows only a palette of colours: found once for the process (GetNearestColor
// of 0xFF3333 on a "DISPLAY" context is not that colour).
bool IsPaletteDisplay();
// On a palette display: index -1 selects a palette made from the process's logical palette into
// the context (foreground), realises it and answers the palette it had (the caller selects that
// back and deletes the new one, the answer of SelectPalette); index 0 to 255 stores the colour in
// that entry of the logical palette. Nothing (null) on a full-colour display or for other indexes.
HPALETTE PaletteMode(HDC dc, int index, COLORREF colour);

// A bitmap named by a resource id (1 to 0xFFFF) or by text: a file path when the second character
// is ':', else the name of a bitmap resource of the bitmap library.
struct BitmapName {
    std::uint32_t id = 0;
    LPCWSTR text = nullptr;
};

// Loading: the id's library by the range table (null when the id has none, or its library is not
// available), a named bitmap of the bitmap library.
HBITMAP LoadItemBitmap(SettingsContext* context, std::uint32_t id);
HBITMAP LoadNamedBitmap(SettingsContext* context, LPCWSTR name);
// The resource data of the bitmap id (its information header, colours and bits) and its size;
// null when missing.
const void* FindBitmapResource(SettingsContext* context, std::uint32_t id, std::size_t* size);

// Brackets a picture of several layers: Begin starts the cache; the first layer drawn copies the
// target's pixels into it; End copies (stretched from the base bitmap's size when a base layer set
// it) the composed picture to the window's context (the rectangle, or its client area; without a
// window the rectangle of the painting context) in one step. End does nothing without a window
// and a rectangle, or when no cache is on.
void BeginLayerCache(SettingsContext* context);
void EndLayerCache(SettingsContext* context, HWND window, const RECT* rect);
// The context the layers of the picture being composed are drawn into (the painters of a sheet's
// overlay draw there); null while no cache is on or before its first layer.
HDC LayerCacheDc(SettingsContext* context);

// Draws one layer into the device context's rectangle at (x, y) with the style.
void DrawIllustrationLayer(SettingsContext* context, PageRecord* page, ControlRecord* control, HDC dc,
                           const RECT& rect, int x, int y, BitmapName bitmap, std::uint32_t style,
                           bool noTheme);
// The layer painter of a picture whose adjustment a feature module supplied (PictureOverride).
void DrawAdjustedLayer(SettingsContext* context, HDC dc, const RECT& rect, int x, int y, std::uint32_t id,
                       std::uint32_t style);
// Draws the bitmap with its placement into the window's client area, or, without a window, into
// the rectangle of the painting context, centred.
void DrawIllustration(SettingsContext* context, PageRecord* page, ControlRecord* control, HWND window,
                      const RECT* rect, std::uint32_t id, std::uint32_t style, bool noTheme);

// Icons of the UI resource library at (x, y), and at the top-left corner of a window.
void DrawResourceIcon(SettingsContext* context, HDC dc, int x, int y, std::uint32_t id);
void DrawItemIcon(SettingsContext* context, HWND window, std::uint32_t id);

// The common controls' version: major x 100 + minor, 0 when it cannot be read.
int CommonControlsVersion();
// Frees the library when the handle is not null.
void FreeModuleIfLoaded(HMODULE module);

} // namespace gryn::ui
