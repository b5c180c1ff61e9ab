// The layers of the sheets' pictures: sources, placement, transparency, colour adjustment,
// palettes and the layer cache.
#include "sheets/drawing/illustration.h"

#include "sheets/controls/click_regions.h"
#include "sheets/controls/control_drawing.h"
#include "sheets/drawing/dib_file.h"

#include "contexts/environment_ui.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "platform/winmodule.h"
#include "ui/wininput.h"
#include "ui/winpaint.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gryn::ui {

namespace {

// The id ranges of the bitmaps and the library each comes from; the first row that holds an id
// decides.
struct IdRange {
    std::uint32_t first;
    std::uint32_t last;
    BitmapLibrary library;
};
// The rows don't overlap and together cover 6001 to 10000 without a gap, so their order doesn't
// change an answer today. An id outside that span has no library, and its bitmap is then not
// loaded.
constexpr IdRange kIdRanges[] = {
    {8213, 10000, BitmapLibrary::kBitmaps},    {6001, 6228, BitmapLibrary::kUiResources},
    {6239, 6400, BitmapLibrary::kUiResources}, {7955, 7972, BitmapLibrary::kUiResources},
    {7983, 7999, BitmapLibrary::kUiResources}, {8101, 8169, BitmapLibrary::kUiResources},
    {8184, 8212, BitmapLibrary::kUiResources}, {6229, 6238, BitmapLibrary::kBitmaps},
    {6401, 7954, BitmapLibrary::kBitmaps},     {7973, 7982, BitmapLibrary::kBitmaps},
    {8000, 8100, BitmapLibrary::kBitmaps},     {8170, 8183, BitmapLibrary::kBitmaps},
};

// An adjustment value of 50 leaves its property as it is. AdjustColourBy also uses it as the zero
// point of the colour shifts and in the contrast formula.
constexpr std::int32_t kNeutral = 50;
// The colour cut out of overlays of 8 bits a pixel or fewer (4-bit ones take their first pixel's).
constexpr COLORREF kTransparentColour = 0x3300CC;
constexpr COLORREF kBlack = 0;
constexpr COLORREF kWhite = 0xFFFFFF;
// The colour whose nearest display colour shows whether the display is palette-limited.
constexpr COLORREF kPaletteProbe = 0xFF3333;
constexpr int kPaletteEntries = 256;
constexpr WORD kPaletteVersion = 0x300;

// The layer cache of a context's picture.
struct LayerCache {
    // Set by BeginLayerCache, cleared by EndLayerCache. While it is set, layers go to the cache's
    // context instead of the target they were given.
    bool on = false;
    // Stays null after BeginLayerCache until LayerTarget makes it for the first layer, because the
    // size and the starting pixels come from that layer's rectangle.
    HDC dc = nullptr;
    // The bitmap the context was created with. It has to be selected back before the context and
    // `bitmap` are deleted, since GDI doesn't delete a bitmap that is still selected.
    HBITMAP oldBitmap = nullptr;
    HBITMAP bitmap = nullptr;
    // Set when a layer has been drawn at its bitmap's own size. EndLayerCache then scales that
    // part of the cache to the window instead of copying it one to one.
    bool stretch = false;
    // The part of the cache to be scaled; it has a meaning while `stretch` is set.
    SIZE bitmapSize{};
};
// All drawing runs on the sheet's thread; the caches of the contexts are kept by context.
std::unordered_map<const SettingsContext*, LayerCache>& Caches() {
    static std::unordered_map<const SettingsContext*, LayerCache> caches;
    return caches;
}

// The process's palette state: the display flag and the logical palette, made once.
struct ProcessPalette {
    // Guards the one test that sets `paletteDisplay`; after it the flag is read without the lock.
    std::once_flag once;
    bool paletteDisplay = false;
    // Guards `entries`, which PaletteMode writes one at a time and copies as a whole.
    std::mutex lock;
    std::vector<PALETTEENTRY> entries = std::vector<PALETTEENTRY>(kPaletteEntries, PALETTEENTRY{});
};
ProcessPalette& Palette() {
    static ProcessPalette palette;
    return palette;
}

std::int32_t Clamp255(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// Grey is chosen when the field exists and its option is 0; a missing field means colour.
bool Greyscale(SettingsContext* context) {
    FieldDescriptor* field = FindField(context, FieldId::vdmMachineTypeColor);
    return field && GetFieldOption(context, field) == 0;
}

HMODULE LibraryOf(SettingsContext* context, BitmapLibrary library) {
    switch (library) {
    case BitmapLibrary::kUiResources:
        return ResDllLoad(context);
    case BitmapLibrary::kBitmaps:
        return LoadResourceLibrary(context);
    default:
        return nullptr;
    }
}

// A COLORREF keeps red in its lowest byte, while an RGBQUAD starts with blue, so the two can't be
// copied over each other. 0x3300CC is red 0xCC, green 0, blue 0x33, and QuadOf turns it into the
// bytes 33 00 CC 00.
COLORREF ColourOfQuad(const RGBQUAD& q) {
    return q.rgbRed | (static_cast<COLORREF>(q.rgbGreen) << 8) | (static_cast<COLORREF>(q.rgbBlue) << 16);
}
RGBQUAD QuadOf(COLORREF c) {
    return RGBQUAD{static_cast<BYTE>((c >> 16) & 0xFF), static_cast<BYTE>((c >> 8) & 0xFF),
                   static_cast<BYTE>(c & 0xFF), 0};
}

// A checked bitmap resource: its header with a copy of the colour table, and its bits.
struct ResourceDib {
    DibLayout layout;
    std::vector<BYTE> info; // header and colour table, to be changed
    // Points into the resource's own data, not into `info`. Copies of this struct share it, and it
    // is not to be freed or written.
    const BYTE* bits = nullptr;
    RGBQUAD* Table() { return reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER)); }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};
// Fills `out` from the resource with the id, or answers false when it isn't found or CheckDib
// refuses it. The colour table is copied because the drawing methods rewrite it, while the pixels
// are used in place.
bool ReadResourceDib(SettingsContext* context, std::uint32_t id, ResourceDib* out) {
    std::size_t size = 0;
    const void* data = FindBitmapResource(context, id, &size);
    if (!data || !CheckDib(data, size, &out->layout)) {
        return false;
    }
    const auto* bytes = static_cast<const BYTE*>(data);
    out->info.assign(bytes, bytes + out->layout.pixelsAt);
    // A bitmap without a colour table would leave 40 bytes here, but Info() hands out a
    // BITMAPINFO, which has room for one entry. The padding keeps that entry inside the buffer.
    out->info.resize(std::max<std::size_t>(out->info.size(), sizeof(BITMAPINFO)), 0);
    // The checked header replaces the raw one, so GDI gets the computed biSizeImage rather than
    // the value stored in the resource.
    std::memcpy(out->info.data(), &out->layout.header, sizeof(BITMAPINFOHEADER));
    out->bits = bytes + out->layout.pixelsAt;
    return true;
}

// The colour cut out of an overlay: the first pixel's colour for 4 bits a pixel (the high nibble of
// the first byte of the rows), else the fixed one.
COLORREF TransparentColourOf(ResourceDib& dib) {
    if (dib.layout.header.biBitCount == 4 && dib.layout.pixelBytes > 0) {
        // The first pixel of a 4-bit row is in the high nibble: a first byte of 0x3A gives index
        // 3. The pixel may name an entry beyond a short table, and black is taken then.
        const unsigned index = dib.bits[0] >> 4;
        return index < dib.layout.colours ? ColourOfQuad(dib.Table()[index]) : kBlack;
    }
    return kTransparentColour;
}

// Draws the bitmap's pixels at (x, y) with its transparent entries in one colour and the others in
// another.
void DrawTwoColours(HDC dc, int x, int y, ResourceDib& dib, COLORREF transparent, COLORREF inside,
                    COLORREF outside) {
    // The recolouring goes through the colour table alone; the pixels stay as they are. The
    // original table is kept for the comparison, and when several entries hold the transparent
    // colour they all turn into `inside`.
    ResourceDib copy = dib;
    for (std::uint32_t i = 0; i < copy.layout.colours; ++i) {
        copy.Table()[i] = QuadOf(ColourOfQuad(dib.Table()[i]) == transparent ? inside : outside);
    }
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(dib.layout.width), static_cast<DWORD>(dib.layout.height),
                      0, 0, 0, static_cast<UINT>(dib.layout.height), dib.bits, copy.Info(), DIB_RGB_COLORS);
}

// Draws the bitmap's pixels at (x, y) with its colour table passed through the adjustment (and into
// the logical palette on a palette display).
void DrawAdjusted(SettingsContext* context, HDC dc, int x, int y, ResourceDib& dib, bool greyscale) {
    ResourceDib copy = dib;
    for (std::uint32_t i = 0; i < copy.layout.colours; ++i) {
        const COLORREF adjusted = AdjustColour(context, ColourOfQuad(dib.Table()[i]), greyscale);
        copy.Table()[i] = QuadOf(adjusted);
        // With an index from 0 up, PaletteMode just records the colour. The logical palette is
        // built from the recorded entries by the call with -1 below, so the loop has to finish
        // first.
        if (IsPaletteDisplay()) {
            PaletteMode(dc, static_cast<int>(i), adjusted);
        }
    }
    HPALETTE own = nullptr;
    HPALETTE old = PaletteMode(dc, -1, 0);
    // PaletteMode has left its new palette selected and returned the previous one. Selecting the
    // previous one back yields the new palette, which belongs to this method and is deleted at the
    // end. Without a palette display `old` is null and there is nothing to undo.
    if (old) {
        own = SelectPalette(dc, old, FALSE);
    }
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(dib.layout.width), static_cast<DWORD>(dib.layout.height),
                      0, 0, 0, static_cast<UINT>(dib.layout.height), dib.bits, copy.Info(), DIB_RGB_COLORS);
    if (own) {
        DeleteObject(own);
    }
}

// The layer's target: the cache's context while the cache is on (made by the first layer from the
// target's pixels), the rectangle then moved to the origin.
HDC LayerTarget(SettingsContext* context, HDC dc, RECT* rect) {
    auto found = Caches().find(context);
    if (found == Caches().end() || !found->second.on) {
        return dc;
    }
    LayerCache& cache = found->second;
    const int cx = rect->right - rect->left;
    const int cy = rect->bottom - rect->top;
    if (!cache.dc) {
        // The first layer's rectangle fixes the size of the cache for the layers that follow. The
        // bitmap is made like `dc`, because one made like a fresh memory context would be
        // monochrome.
        cache.bitmap = CreateCompatibleBitmap(dc, cx, cy);
        cache.dc = cache.bitmap ? CreateCompatibleDC(dc) : nullptr;
        if (!cache.dc) {
            if (cache.bitmap) {
                DeleteObject(cache.bitmap);
                cache.bitmap = nullptr;
            }
            return nullptr;
        }
        cache.oldBitmap = SelectObject(cache.dc, cache.bitmap);
        // The cache starts with what the target shows now, so that layers which combine with their
        // background find the same pixels as they would in the target itself.
        BitBlt(cache.dc, 0, 0, cx, cy, dc, rect->left, rect->top, SRCCOPY);
    }
    *rect = RECT{0, 0, cx, cy};
    return cache.dc;
}

LayerCache* CacheOf(SettingsContext* context) {
    auto found = Caches().find(context);
    return found == Caches().end() ? nullptr : &found->second;
}

// The flags are tested in the order copy, AND, merge, so a style with both AND and merge is ANDed.
// kLayerOr needs no test of its own: OR is what remains. MERGEPAINT ORs the inverted source into
// the destination.
DWORD CombineRop(std::uint32_t style) {
    if (style & kLayerCopy) {
        return SRCCOPY;
    }
    if (style & kLayerAnd) {
        return SRCAND;
    }
    if (style & kLayerMerge) {
        return MERGEPAINT;
    }
    return SRCPAINT;
}

// A memory context with a new bitmap of the size selected into it; false when either fails.
struct WorkContext {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HBITMAP old = nullptr;
    WorkContext(HDC like, int cx, int cy) {
        bitmap = CreateCompatibleBitmap(like, cx, cy);
        // The context is tried after the bitmap, so a context that exists has its bitmap, and ok()
        // needs to look at nothing else. If the context fails, the destructor still deletes the
        // bitmap.
        dc = bitmap ? CreateCompatibleDC(like) : nullptr;
        if (dc) {
            old = SelectObject(dc, bitmap);
        }
    }
    ~WorkContext() {
        if (dc) {
            // The old bitmap goes back first: the work bitmap can't be deleted while a context
            // holds it.
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap) {
            DeleteObject(bitmap);
        }
    }
    // A copy would delete the same context and bitmap a second time.
    WorkContext(const WorkContext&) = delete;
    WorkContext& operator=(const WorkContext&) = delete;
    bool ok() const { return dc != nullptr; }
};

void FillWith(HDC dc, int cx, int cy, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, cx, cy};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

// The calls of the visual-styles library that the themed background makes.
using OpenThemeDataCall = void* (*)(HWND window, LPCWSTR classList);
using CloseThemeDataCall = std::int32_t (*)(void* theme);
using DrawThemeBackgroundCall = std::int32_t (*)(void* theme, HDC dc, int part, int state, const RECT* rect,
                                                 const RECT* clip);
using IsThemeActiveCall = BOOL (*)();
constexpr int kTabPanePart = 9;
// In the form CommonControlsVersion answers: major times 100 plus minor.
constexpr int kVisualStylesVersion = 600;

// The transparent parts of a layer over the property sheet's themed tab pane: the work context
// (black where the layer is drawn, white where it is transparent) inverted and ANDed with the pane,
// drawn off screen with the page window's client area in the control's coordinates and clipped to
// the control. Only with the visual-styles library, its theme active, common controls of 6.00 or
// later, the button-face background, a page that is not a modal sub-dialog and no no-theme flag;
// false (nothing done) otherwise.
bool DrawThemedPane(SettingsContext* context, const PageRecord* page, const ControlRecord* control, HDC work,
                    int cx, int cy, bool noTheme) {
    // The library is loaded for each call and released at the end, so the function pointers and
    // the theme handle must not outlive this method.
    HMODULE library = LoadLibraryW(u"UxTheme.DLL");
    if (!library) {
        return false;
    }
    const auto open = reinterpret_cast<OpenThemeDataCall>(GetProcAddress(library, "OpenThemeData"));
    const auto close = reinterpret_cast<CloseThemeDataCall>(GetProcAddress(library, "CloseThemeData"));
    const auto draw =
        reinterpret_cast<DrawThemeBackgroundCall>(GetProcAddress(library, "DrawThemeBackground"));
    const auto active = reinterpret_cast<IsThemeActiveCall>(GetProcAddress(library, "IsThemeActive"));
    HWND pageWindow = page ? page->window : nullptr;
    HWND controlWindow = control ? control->window : nullptr;
    // The theme is opened when all four functions were found; a missing one leads to the same
    // false answer as a missing theme.
    void* theme = open && close && draw && active ? open(pageWindow, u"Tab") : nullptr;
    bool used = false;
    if (theme) {
        WorkContext pane(work, cx, cy);
        const EnginePageState* state = ContextPageState(context);
        if (pane.ok() && !(page && page->modalMark) && !noTheme && active() == 1 &&
            CommonControlsVersion() >= kVisualStylesVersion && state &&
            state->pictureBackground == GetSysColor(COLOR_BTNFACE)) {
            RECT paneRect{0, 0, cx, cy};
            RECT clip{0, 0, cx, cy};
            if (pageWindow && controlWindow) {
                // The pane is drawn as large as the page and shifted, so that the part behind the
                // control matches the page around it. A page client area of 400 x 300 with the
                // control's client area at (50, 40) gives the rectangle (-50, -40, 350, 260). The
                // two corners of the RECT are converted as two POINTs, by way of screen
                // coordinates.
                GetClientRect(pageWindow, &paneRect);
                auto* corners = reinterpret_cast<POINT*>(&paneRect);
                for (int i = 0; i < 2; ++i) {
                    ClientToScreen(pageWindow, &corners[i]);
                    ScreenToClient(controlWindow, &corners[i]);
                }
                GetClientRect(controlWindow, &clip);
            }
            draw(theme, pane.dc, kTabPanePart, 0, &paneRect, &clip);
            // The mask comes in black at the bitmap's transparent pixels and white at its drawn
            // ones. Inverted and ANDed, it keeps the pane at the transparent pixels and leaves
            // black at the drawn ones, where the caller then ORs the bitmap in. DSTINVERT reads no
            // source, so its source context may be null.
            BitBlt(work, 0, 0, cx, cy, nullptr, 0, 0, DSTINVERT);
            BitBlt(work, 0, 0, cx, cy, pane.dc, 0, 0, SRCAND);
            used = true;
        }
        // The handle has to be closed while the library that made it is still loaded.
        close(theme);
    }
    FreeLibrary(library);
    return used;
}

} // namespace

// Both ends of a row belong to it: 6228 is found in the UI resources and 6229 in the bitmap
// library.
BitmapLibrary BitmapLibraryOfId(std::uint32_t id) {
    for (const IdRange& row : kIdRanges) {
        if (row.first <= id && id <= row.last) {
            return row.library;
        }
    }
    return BitmapLibrary::kNone;
}

// The values are, in order: brightness, contrast, strength of colour, then the shifts of red,
// green and blue. The steps work on 64-bit numbers that may leave the range 0 to 255 on the way;
// the last line brings them back into it.
COLORREF AdjustColourBy(const std::int32_t adjust[6], COLORREF colour, bool greyscale) {
    const bool neutral = std::all_of(adjust, adjust + 6, [](std::int32_t p) { return p == kNeutral; });
    // Six neutral values return the colour untouched, even when grey is asked for: `greyscale`
    // takes effect once at least one value differs from 50.
    if (neutral) {
        return colour;
    }
    std::int64_t r = colour & 0xFF;
    std::int64_t g = (colour >> 8) & 0xFF;
    std::int64_t b = (colour >> 16) & 0xFF;
    // The brightness of the colour, with weights that add up to 100. Pure red (255, 0, 0) gives
    // 7650 / 100 = 76.
    std::int64_t y = (30 * r + 59 * g + 11 * b) / 100;
    if (adjust[0] != kNeutral || adjust[2] != kNeutral) {
        std::int64_t dr = r - y;
        std::int64_t db = b - y;
        if (adjust[0] != kNeutral) {
            // A value of 100 gives k = 75 and 0 gives k = -75. With k = 75 a dark y of 100 is
            // scaled to 203 * 100 / 128 = 158, while a light y of 200 is moved towards 255, to (53
            // * 200 + 255 * 75) / 128 = 232.
            const std::int64_t k = 3 * (static_cast<std::int64_t>(adjust[0]) - kNeutral) / 2;
            y = y > 128 ? ((128 - k) * y + 255 * k) / 128 : (128 + k) * y / 128;
        }
        if (adjust[2] != kNeutral) {
            const std::int64_t k = 3 * (static_cast<std::int64_t>(adjust[2]) - kNeutral) / 2;
            // The same curve, applied to the distance of red and blue from the brightness.
            // Negative distances take the second branch: with k = 75, -40 becomes -63, which makes
            // the colour stronger.
            const auto scale = [k](std::int64_t d) {
                return d > 128 ? ((128 - k) * d + 255 * k) / 128 : (128 + k) * d / 128;
            };
            dr = scale(dr);
            db = scale(db);
        }
        r = std::max<std::int64_t>(y + dr, 0);
        // Green follows from the weights, so that y stays the brightness of the result. For (200,
        // 100, 50) with the first value at 100 and the others neutral, y goes from 124 to 196, dr
        // is 76 and db is -74. That gives red 272, green 196 - 38 + 13 = 171 and blue 122; red is
        // cut to 255 at the end.
        g = std::max<std::int64_t>(y - 30 * dr / 59 - 11 * db / 59, 0);
        b = std::max<std::int64_t>(y + db, 0);
    }
    // Grey takes the brightness after its adjustment. The three colour shifts are skipped, as they
    // would tint it; contrast still applies.
    if (greyscale) {
        r = g = b = y;
    } else {
        r += adjust[3] - kNeutral;
        g += adjust[4] - kNeutral;
        b += adjust[5] - kNeutral;
    }
    if (adjust[1] != kNeutral) {
        const std::int64_t c = static_cast<std::int64_t>(adjust[1]) + kNeutral;
        // The line turns about 128, which maps to itself for every c. With the value at 100, c is
        // 150: 200 becomes 278 - 50 = 228 and 0 becomes -50, cut to 0 below. At the neutral 50, c
        // is 100 and the formula would return v unchanged.
        const auto contrast = [c](std::int64_t v) { return (2 * c + 56) * v / 256 + 100 - c; };
        r = contrast(r);
        g = contrast(g);
        b = contrast(b);
    }
    return static_cast<COLORREF>(Clamp255(r)) | (static_cast<COLORREF>(Clamp255(g)) << 8) |
           (static_cast<COLORREF>(Clamp255(b)) << 16);
}

// A context without page state has no adjustment values, and the colour comes back as it was
// given.
COLORREF AdjustColour(SettingsContext* context, COLORREF colour, bool greyscale) {
    EnginePageState* state = ContextPageState(context);
    return state ? AdjustColourBy(state->pictureAdjust, colour, greyscale) : colour;
}

bool IsPaletteDisplay() {
    ProcessPalette& palette = Palette();
    std::call_once(palette.once, [&palette] {
        if (HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)) {
            // A display that can show the probe exactly returns it unchanged. If no display
            // context can be made, the flag stays false for the rest of the process, because the
            // test isn't repeated.
            palette.paletteDisplay = GetNearestColor(display, kPaletteProbe) != kPaletteProbe;
            DeleteDC(display);
        }
    });
    return palette.paletteDisplay;
}

// Two uses in one call. An index from 0 to 255 records a colour and returns null. An index of -1
// makes a palette of the recorded colours, selects it and returns the previous one; the caller
// must select that back and delete the palette it replaces. Null means that nothing was left
// selected, so there is nothing to restore.
HPALETTE PaletteMode(HDC dc, int index, COLORREF colour) {
    if (!dc || !IsPaletteDisplay()) {
        return nullptr;
    }
    ProcessPalette& palette = Palette();
    if (index >= 0 && index < kPaletteEntries) {
        std::lock_guard guard(palette.lock);
        palette.entries[static_cast<std::size_t>(index)] =
            PALETTEENTRY{static_cast<BYTE>(colour & 0xFF), static_cast<BYTE>((colour >> 8) & 0xFF),
                         static_cast<BYTE>((colour >> 16) & 0xFF), 0};
        return nullptr;
    }
    if (index != -1) {
        return nullptr;
    }
    // LOGPALETTE already contains one entry, so 255 more make room for 256.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (kPaletteEntries - 1));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = kPaletteVersion;
    logical->palNumEntries = kPaletteEntries;
    {
        std::lock_guard guard(palette.lock);
        std::copy(palette.entries.begin(), palette.entries.end(), logical->palPalEntry);
    }
    HPALETTE made = CreatePalette(logical);
    if (!made) {
        return nullptr;
    }
    HPALETTE old = SelectPalette(dc, made, FALSE);
    // The caller learns of the new palette through the previous one. When selecting fails there is
    // none to return, so the palette has to be deleted here.
    if (!old) {
        DeleteObject(made);
        return nullptr;
    }
    RealizePalette(dc);
    return old;
}

// The bitmap belongs to the caller, who deletes it with DeleteObject.
HBITMAP LoadItemBitmap(SettingsContext* context, std::uint32_t id) {
    // A resource id travels in 16 bits. Without this check 0x12345 would be cut to 0x2345 and load
    // another bitmap.
    if (id == 0 || id > 0xFFFF) {
        return nullptr;
    }
    HMODULE module = LibraryOf(context, BitmapLibraryOfId(id));
    return module ? LoadBitmapW(module, MAKEINTRESOURCEW(static_cast<WORD>(id))) : nullptr;
}

// A name has no id range to choose a library by, so it is looked up in the same library as the
// kBitmaps ids. The caller deletes the bitmap.
HBITMAP LoadNamedBitmap(SettingsContext* context, LPCWSTR name) {
    HMODULE module = name ? LoadResourceLibrary(context) : nullptr;
    return module ? LoadBitmapW(module, name) : nullptr;
}

// The answer points into the loaded module: it is not freed by the caller and lasts as long as the
// module stays loaded. Bitmap resources start with the information header, without a file header,
// which is the form CheckDib expects. When nothing is found the size is 0.
const void* FindBitmapResource(SettingsContext* context, std::uint32_t id, std::size_t* size) {
    if (size) {
        *size = 0;
    }
    if (id == 0 || id > 0xFFFF) {
        return nullptr;
    }
    HMODULE module = LibraryOf(context, BitmapLibraryOfId(id));
    HRSRC found =
        module ? FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_BITMAP) : nullptr;
    HGLOBAL data = found ? LoadResource(module, found) : nullptr;
    if (data && size) {
        *size = SizeofResource(module, found);
    }
    return data ? LockResource(data) : nullptr;
}

void BeginLayerCache(SettingsContext* context) {
    if (!context) {
        return;
    }
    LayerCache& cache = Caches()[context];
    // A second begin without an end discards the layers gathered so far without showing them.
    if (cache.dc) {
        SelectObject(cache.dc, cache.oldBitmap);
        DeleteDC(cache.dc);
        DeleteObject(cache.bitmap);
    }
    cache = LayerCache{};
    cache.on = true;
}

void EndLayerCache(SettingsContext* context, HWND window, const RECT* rect) {
    LayerCache* cache = CacheOf(context);
    // Without a window and a rectangle there is no place to draw, and the cache is left on with
    // its layers.
    if ((!window && !rect) || !cache || !cache->on) {
        return;
    }
    cache->on = false;
    RECT area{};
    if (rect) {
        area = *rect;
    } else {
        GetClientRect(window, &area);
    }
    // There is no context when no layer was drawn since BeginLayerCache; the entry is then just
    // removed.
    if (cache->dc) {
        if (HDC dc = GetPageDC(context, window)) {
            const int cx = area.right - area.left;
            const int cy = area.bottom - area.top;
            // The layers were put together at the base bitmap's size and are scaled here in one
            // go, so overlays keep their place on the base. A 200 x 100 bitmap in a 400 x 200 area
            // is doubled as a whole.
            if (cache->stretch) {
                StretchBlt(dc, area.left, area.top, cx, cy, cache->dc, 0, 0, cache->bitmapSize.cx,
                           cache->bitmapSize.cy, SRCCOPY);
            } else {
                BitBlt(dc, area.left, area.top, cx, cy, cache->dc, 0, 0, SRCCOPY);
            }
            ReleasePageDC(context, window, dc);
        }
        // The cache is released even when the page gave no context to draw it to.
        SelectObject(cache->dc, cache->oldBitmap);
        DeleteDC(cache->dc);
        DeleteObject(cache->bitmap);
    }
    // Removes the entry that `cache` points to, so this has to come last.
    Caches().erase(context);
}

// Null also while the cache is on but no layer has been drawn yet.
HDC LayerCacheDc(SettingsContext* context) {
    const LayerCache* cache = CacheOf(context);
    return cache && cache->on ? cache->dc : nullptr;
}

// Draws one layer: a base that covers the target, or an overlay put together in a work context and
// copied over in one step. The bitmap comes from a file, a named resource or an id. If a needed
// context or bitmap can't be made, the layer is left out.
void DrawIllustrationLayer(SettingsContext* context, PageRecord* page, ControlRecord* control, HDC dc,
                           const RECT& given, int x, int y, BitmapName name, std::uint32_t style,
                           bool noTheme) {
    if (!dc || !context) {
        return;
    }
    const bool greyscale = Greyscale(context);
    RECT rect = given;
    HDC target = LayerTarget(context, dc, &rect);
    if (!target) {
        return;
    }
    // A colon as the second character marks a path with a drive letter. Other text, a network path
    // included, is taken as a resource name.
    const bool fileLayer = name.text && name.text[0] && name.text[1] == u':';
    LONG fileWidth = 0;
    LONG fileHeight = 0;
    HBITMAP bitmap = name.text ? (fileLayer ? LoadDibFile(name.text, &fileWidth, &fileHeight)
                                            : LoadNamedBitmap(context, name.text))
                               : LoadItemBitmap(context, name.id);
    if (!bitmap) {
        return;
    }
    HDC memory = CreateCompatibleDC(target);
    if (!memory) {
        DeleteObject(bitmap);
        return;
    }
    HBITMAP oldBitmap = SelectObject(memory, bitmap);
    BITMAP size{};
    GetObjectW(bitmap, sizeof size, &size);
    LayerCache* cache = CacheOf(context);
    ResourceDib dib;
    // The loaded bitmap has lost its colour table, which the masks and the adjustment need, so the
    // resource is read a second time in its original form. This is done for ids, not for names or
    // files.
    const bool resource = !name.text && ReadResourceDib(context, name.id, &dib);
    if (style & kLayerBase) {
        const int cx = rect.right - rect.left;
        const int cy = rect.bottom - rect.top;
        if (fileLayer) {
            StretchBlt(target, rect.left, rect.top, cx, cy, memory, 0, 0, size.bmWidth, size.bmHeight,
                       SRCCOPY);
        } else {
            // The adjustment works on colour tables, so bitmaps above 8 bits a pixel are shown in
            // their own colours.
            if (resource && dib.layout.header.biBitCount <= 8) {
                DrawAdjusted(context, memory, x, y, dib, greyscale);
            }
            HPALETTE oldPalette = PaletteMode(target, -1, 0);
            // The base goes into the cache at its own size; noting that size makes EndLayerCache
            // scale the picture, and later overlays use it as their work area.
            if (cache && cache->on) {
                cache->stretch = true;
                cache->bitmapSize = SIZE{size.bmWidth, size.bmHeight};
            }
            BitBlt(target, 0, 0, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
            if (oldPalette) {
                // SelectPalette returns the palette it replaces, here the one PaletteMode made,
                // which is then deleted.
                DeleteObject(SelectPalette(target, oldPalette, FALSE));
            }
        }
    } else {
        int cx = rect.right - rect.left;
        int cy = rect.bottom - rect.top;
        // On a cached base the overlay works in the base bitmap's pixels rather than in the
        // rectangle of the window.
        if (cache && cache->on && cache->stretch) {
            cx = cache->bitmapSize.cx;
            cy = cache->bitmapSize.cy;
        }
        // x and y name an anchor, and the flags tell which part of the bitmap lies on it. For a
        // bitmap 40 wide and x = 100, the left edge is at 60 with the right flag and at 80 with
        // the centre flag.
        if (style & kLayerRightX) {
            x -= size.bmWidth;
        } else if (style & kLayerCentreX) {
            x -= size.bmWidth / 2;
        }
        if (style & kLayerBottomY) {
            y -= size.bmHeight;
        } else if (style & kLayerCentreY) {
            y -= size.bmHeight / 2;
        }
        WorkContext work(target, cx, cy);
        if (work.ok()) {
            // These layers need no mask: the work context starts as a copy of the target, and the
            // raster operation of CombineRop does the mixing.
            const bool combined = fileLayer || (style & (kLayerCopy | kLayerOr | kLayerAnd | kLayerMerge));
            if (combined) {
                BitBlt(work.dc, 0, 0, cx, cy, target, rect.left, rect.top, SRCCOPY);
            } else if (resource && dib.layout.header.biBitCount <= 8) {
                // The mask: black where the bitmap is transparent, white where it is drawn; the
                // bitmap's transparent pixels cleared with it.
                const COLORREF transparent = TransparentColourOf(dib);
                DrawTwoColours(work.dc, x, y, dib, transparent, kBlack, kWhite);
                // ANDing with the mask turns the transparent pixels black, so the OR further down
                // adds nothing there.
                BitBlt(memory, 0, 0, size.bmWidth, size.bmHeight, work.dc, x, y, SRCAND);
                if (style & kLayerTransparent) {
                    // After the inversion the mask is white at the transparent pixels; the AND
                    // keeps the target there and black under the drawn ones.
                    BitBlt(work.dc, 0, 0, cx, cy, nullptr, 0, 0, DSTINVERT);
                    BitBlt(work.dc, 0, 0, cx, cy, target, rect.left, rect.top, SRCAND);
                } else if (!DrawThemedPane(context, page, control, work.dc, cx, cy, noTheme)) {
                    const COLORREF background = ContextPageState(context)->pictureBackground;
                    // The fill also covers the area around the bitmap. The second drawing then
                    // puts black where the bitmap's own pixels will be ORed in; ORed over the
                    // background they would come out in mixed colours.
                    FillWith(work.dc, cx, cy, background);
                    DrawTwoColours(work.dc, x, y, dib, transparent, background, kBlack);
                }
            }
            BitBlt(work.dc, x, y, size.bmWidth, size.bmHeight, memory, 0, 0, CombineRop(style));
            BitBlt(target, rect.left, rect.top, cx, cy, work.dc, 0, 0, SRCCOPY);
        }
    }
    // The bitmap must be out of the context before it can be deleted.
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// Draws a resource bitmap through a mask whatever its combining flags, and adjusts its colours
// when it is a base of at most 8 bits a pixel. A style of 0 draws nothing.
void DrawAdjustedLayer(SettingsContext* context, HDC dc, const RECT& given, int x, int y, std::uint32_t id,
                       std::uint32_t style) {
    if (!dc || !context || style == 0) {
        return;
    }
    ResourceDib dib;
    if (!ReadResourceDib(context, id, &dib)) {
        return;
    }
    RECT rect = given;
    HDC target = LayerTarget(context, dc, &rect);
    HBITMAP bitmap = LoadItemBitmap(context, id);
    if (!target || !bitmap) {
        if (bitmap) {
            DeleteObject(bitmap);
        }
        return;
    }
    HDC memory = CreateCompatibleDC(target);
    HBITMAP oldBitmap = memory ? SelectObject(memory, bitmap) : nullptr;
    const int bw = dib.layout.width;
    const int bh = dib.layout.height;
    // The cache takes this bitmap's size as the picture's size, whether or not the layer is a
    // base.
    if (LayerCache* cache = CacheOf(context); cache && cache->on) {
        cache->stretch = true;
        cache->bitmapSize = SIZE{bw, bh};
    }
    WorkContext work(target, bw, bh);
    if (memory && work.ok()) {
        if (dib.layout.header.biBitCount <= 8) {
            // The mask has to be drawn before memory is ANDed with it and before it is inverted. A
            // transparent pixel goes black, then white, then takes the target's colour, and the OR
            // adds black. A drawn pixel goes white, then black, stays black, and the OR puts in
            // the bitmap's colour.
            DrawTwoColours(work.dc, x, y, dib, TransparentColourOf(dib), kBlack, kWhite);
            if (style & kLayerBase) {
                DrawAdjusted(context, memory, x, y, dib, Greyscale(context));
            }
        }
        BitBlt(memory, 0, 0, bw, bh, work.dc, x, y, SRCAND);
        BitBlt(work.dc, 0, 0, bw, bh, nullptr, 0, 0, DSTINVERT);
        BitBlt(work.dc, 0, 0, bw, bh, target, rect.left, rect.top, SRCAND);
        BitBlt(work.dc, x, y, bw, bh, memory, 0, 0, SRCPAINT);
        BitBlt(target, rect.left, rect.top, bw, bh, work.dc, 0, 0, SRCCOPY);
    }
    if (memory) {
        SelectObject(memory, oldBitmap);
        DeleteDC(memory);
    }
    DeleteObject(bitmap);
}

// Works out the place and style of a picture from the placement table, then draws its companion,
// if it has one, and the picture itself. Requires page state: without it nothing is drawn.
void DrawIllustration(SettingsContext* context, PageRecord* page, ControlRecord* control, HWND window,
                      const RECT* rect, std::uint32_t id, std::uint32_t style, bool noTheme) {
    EnginePageState* state = ContextPageState(context);
    if (!state) {
        return;
    }
    // The placement row may change the background while this picture is drawn; the saved value is
    // put back at the end so that the next picture doesn't inherit it.
    const std::uint32_t background = state->pictureBackground;
    RECT area{};
    if (window) {
        GetClientRect(window, &area);
    } else if (rect) {
        area = *rect;
        // A picture placed by a rectangle instead of a window is centred in it.
        style |= kLayerCentreX | kLayerCentreY;
    }
    const BitmapPlacement* row = nullptr;
    // The table ends at a row with id 0, and the first row with the id counts.
    for (const BitmapPlacement* p = GetBitmapPlacementTable(); p && p->bitmapId != 0; ++p) {
        if (p->bitmapId == id) {
            row = p;
            break;
        }
    }
    int x = 0;
    int y = 0;
    if (row) {
        style |= row->layerFlags;
        x += row->x;
        y += row->y;
    }
    if (style & kLayerBase) {
        BITMAP size{};
        if (HBITMAP bitmap = LoadItemBitmap(context, id)) {
            GetObjectW(bitmap, sizeof size, &size);
            DeleteObject(bitmap);
        }
        // A base is measured by its own bitmap, not by the window. If the bitmap can't be loaded,
        // the area is 0 x 0.
        area = RECT{0, 0, size.bmWidth, size.bmHeight};
    }
    const int cx = area.right - area.left;
    const int cy = area.bottom - area.top;
    // Moves x and y to the anchor within the area; DrawIllustrationLayer later subtracts the
    // bitmap's share. An area 300 wide and a bitmap 100 wide, centred, give 150 here and a left
    // edge of 100 there.
    if (style & kLayerRightX) {
        x += cx;
    } else if (style & kLayerCentreX) {
        x += cx / 2;
    }
    if (style & kLayerCentreY) {
        y += cy / 2;
    } else if (style & kLayerBottomY) {
        y += cy;
    }
    HDC dc = GetPageDC(context, window);
    if (!dc) {
        state->pictureBackground = background;
        return;
    }
    if (row && row->placementKind == kPlacementKeepsColour) {
        state->pictureBackground = row->colour;
    }
    // The companion prepares the target and must be drawn first. With kLayerOr it is ANDed, so its
    // black pixels clear the target before the picture is ORed in. Otherwise it is merged, so its
    // black pixels turn the target white before the picture is ANDed. The flags are added, not
    // ORed: one that is already set in `style` would carry into other bits.
    if (row && row->companionId != 0) {
        const bool orLayer = style & kLayerOr;
        DrawIllustrationLayer(context, page, control, dc, area, x, y, BitmapName{row->companionId, nullptr},
                              style + (orLayer ? kLayerAnd : kLayerMerge), noTheme);
        style += orLayer ? kLayerTransparent : kLayerAnd + kLayerTransparent;
    }
    if (state->pictureOverride) {
        DrawAdjustedLayer(context, dc, area, x, y, id, style);
        // The override holds for one picture and is used up here.
        state->pictureOverride = 0;
    } else {
        DrawIllustrationLayer(context, page, control, dc, area, x, y, BitmapName{id, nullptr}, style,
                              noTheme);
    }
    ReleasePageDC(context, window, dc);
    state->pictureBackground = background;
}

// Icons from LoadIconW are shared, so the icon isn't destroyed after drawing. The id is cut to its
// low 16 bits here, where LoadItemBitmap refuses larger ones.
void DrawResourceIcon(SettingsContext* context, HDC dc, int x, int y, std::uint32_t id) {
    HMODULE module = dc ? ResDllLoad(context) : nullptr;
    if (HICON icon = module ? LoadIconW(module, MAKEINTRESOURCEW(static_cast<WORD>(id & 0xFFFF))) : nullptr) {
        DrawIcon(dc, x, y, icon);
    }
}

void DrawItemIcon(SettingsContext* context, HWND window, std::uint32_t id) {
    if (HDC dc = window ? GetDC(window) : nullptr) {
        DrawResourceIcon(context, dc, 0, 0, id);
        ReleaseDC(window, dc);
    }
}

// The version as major * 100 + minor: 5.82 gives 582 and 6.0 gives 600. It is 0 when the library,
// its DllGetVersion or the call fails, which DrawThemedPane treats as too old.
int CommonControlsVersion() {
    struct VersionInfo {
        DWORD size;
        DWORD major;
        DWORD minor;
        DWORD build;
        DWORD platform;
    };
    // DllGetVersion writes into this struct by its binary layout, five 32-bit fields, so its size
    // and order are fixed.
    static_assert(sizeof(VersionInfo) == 20);
    using GetVersion = LONG (*)(VersionInfo*);
    HMODULE library = LoadLibraryW(u"comctl32.dll");
    if (!library) {
        return 0;
    }
    int version = 0;
    if (auto call = reinterpret_cast<GetVersion>(GetProcAddress(library, "DllGetVersion"))) {
        // The size field has to be filled in before the call, as DllGetVersion tells by it which
        // form of the struct it was given.
        VersionInfo info{sizeof(VersionInfo), 0, 0, 0, 0};
        if (call(&info) == 0) {
            version = static_cast<int>(info.major * 100 + info.minor);
        }
    }
    FreeLibrary(library);
    return version;
}

void FreeModuleIfLoaded(HMODULE module) {
    if (module) {
        FreeLibrary(module);
    }
}

} // namespace gryn::ui
