// Off-screen drawing: memory device contexts and their bitmaps (pictures of the graphics-engine
// stand-in), the objects selected into contexts, text in a chosen font (turned by its escapement)
// with its extents and character widths, arcs, outline paths of text, and the ternary raster
// operations of BitBlt and PatBlt.
#include "paint_draw.h"
#include "window_state.h"

#include "ui/windc.h"

#include "gdi/host.h"
#include "gdi/objects.h"
#include "platform/winbase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>
#include <vector>

using namespace gryn::ui::detail;

namespace {

// Gives drawing contexts their selectable bitmaps, pens, brushes and fonts, and carries out text,
// arcs, paths and block copies with them. SelectObject copies what it needs from an object into
// the context's entry in State().contexts; a drawing call then takes a copy of that entry through
// GetContextDrawing and reaches the pixels through Locked. Bitmaps have a second table from handle
// to engine surface under a lock of its own, and the two locks are taken one after the other, not
// nested. A path needs its calls in order: BeginPath, TextOutW, EndPath, StrokePath.
constexpr char16_t kDialogFace[] = u"DejaVu Sans";
constexpr LONG kDialogEm = 11;
constexpr LONG kMaxEm = 4096;
constexpr int kMaxBitmapSide = 16384;
// The low byte is the mix for foreground pixels and the next byte the one for background pixels;
// both just overwrite.
constexpr MIX kCopy = R2_COPYPEN | (R2_COPYPEN << 8);

// ---- Bitmaps ----

std::mutex g_bitmapLock;
// Handle value to engine surface, guarded by g_bitmapLock. An entry owns its surface until
// ReleaseBitmap takes it out.
std::map<std::uintptr_t, HSURF> g_bitmaps;

HSURF SurfaceOf(HGDIOBJ bitmap) {
    std::lock_guard guard(g_bitmapLock);
    const auto found = g_bitmaps.find(reinterpret_cast<std::uintptr_t>(bitmap));
    return found == g_bitmaps.end() ? nullptr : found->second;
}

// A deleted bitmap's picture is freed; contexts that still hold it draw nowhere.
void ReleaseBitmap(HGDIOBJ object) {
    // The entry leaves the table first, so that SurfaceOf and with it SelectObject stop finding
    // the surface. The contexts are cleared next, and the surface is freed last, when no context
    // entry points to it any more.
    HSURF surface = nullptr;
    {
        std::lock_guard guard(g_bitmapLock);
        const auto found = g_bitmaps.find(reinterpret_cast<std::uintptr_t>(object));
        if (found == g_bitmaps.end()) {
            return;
        }
        surface = found->second;
        g_bitmaps.erase(found);
    }
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        for (auto& [value, dc] : state.contexts) {
            if (dc.memory && dc.bitmap == object) {
                dc.bitmap = nullptr;
                dc.surface = nullptr;
                dc.clip = RECT{};
            }
        }
    }
    EngDeleteSurface(surface);
}

// Both sides must lie in 1 to 16384. On failure the result is null and the surface, if already
// made, is freed again.
HGDIOBJ MakeBitmap(int cx, int cy) {
    if (cx < 1 || cy < 1 || cx > kMaxBitmapSide || cy > kMaxBitmapSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HSURF surface =
        reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, BMF_32BPP, BMF_TOPDOWN, nullptr));
    if (!surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // New bitmaps start out white. The rows are stepped by the surface's own lDelta, since the
    // engine chose the row length. If the surface can't be locked, the fill is skipped and the
    // bitmap is still made.
    if (SURFOBJ* so = EngLockSurface(surface)) {
        for (LONG y = 0; y < cy; ++y) {
            auto* row = reinterpret_cast<ULONG*>(static_cast<BYTE*>(so->pvScan0) + y * so->lDelta);
            std::fill(row, row + cx, 0xFFFFFFu);
        }
        EngUnlockSurface(so);
    }
    // SelectObject reads this description back to size the context's clip. A row is four bytes per
    // pixel, so 100 pixels give 400; the bits pointer stays null, so callers learn the size but
    // get no access to the pixels.
    const BITMAP description{0, cx, cy, cx * 4, 1, 32, nullptr};
    // Registered before the object exists, so that its release always finds it.
    HGDIOBJ object = nullptr;
    {
        // Held across creation and registration: a release on another thread has to wait in
        // ReleaseBitmap until the entry is there.
        std::lock_guard guard(g_bitmapLock);
        object = GrynCreateObject(OBJ_BITMAP, &description, sizeof description, &ReleaseBitmap);
        if (object) {
            g_bitmaps[reinterpret_cast<std::uintptr_t>(object)] = surface;
        }
    }
    if (!object) {
        EngDeleteSurface(surface);
    }
    return object;
}

// ---- The process's default objects ----

LOGFONTW DialogLogFont() {
    LOGFONTW font{};
    // A negative height means the em itself, not the cell, so MakeFont uses these 11 pixels
    // unscaled.
    font.lfHeight = -kDialogEm;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    // The end of the array lies after its terminator, so the terminating zero is copied too.
    std::copy(std::begin(kDialogFace), std::end(kDialogFace), font.lfFaceName);
    return font;
}

struct Defaults {
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;
};

// Made once, on first use, and kept for the life of the process. Building them takes g_bitmapLock
// through MakeBitmap, so this must not be called with that lock held; the callers also fetch the
// defaults before they take the state lock.
const Defaults& ProcessDefaults() {
    static const Defaults defaults = [] {
        Defaults d;
        d.brush = CreateSolidBrush(0xFFFFFF);
        d.pen = CreatePen(PS_SOLID, 1, 0);
        const LOGFONTW font = DialogLogFont();
        d.font = CreateFontIndirectW(&font);
        d.bitmap = MakeBitmap(1, 1);
        return d;
    }();
    return defaults;
}

// ---- Contexts ----

BOOL DeleteMemoryContext(HDC hdc) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const auto found = state.contexts.find(reinterpret_cast<std::uintptr_t>(hdc));
    // Contexts that aren't memory contexts are refused and left in the table. For a memory context
    // only the entry goes; the objects selected into it live on and remain their owner's to
    // delete.
    if (found == state.contexts.end() || !found->second.memory) {
        return FALSE;
    }
    state.contexts.erase(found);
    return TRUE;
}

// The window system's contexts are deleted through the platform's DeleteDC.
const bool g_deleteHandlerSet = (GrynSetDeleteDcHandler(&DeleteMemoryContext), true);

// ---- Fonts ----

// The context's logical font (the dialogs' when none is selected); false for an unknown context.
bool ContextLogFont(HDC hdc, LOGFONTW* font, DeviceContext* drawing) {
    if (!GetContextDrawing(hdc, drawing)) {
        return false;
    }
    // A font handle that no longer yields a whole LOGFONTW is treated like no font at all, so text
    // still appears in the dialogs' font.
    if (!drawing->font || GetObjectW(drawing->font, sizeof *font, font) != sizeof *font) {
        *font = DialogLogFont();
    }
    return true;
}

// An engine font of the logical font, with its ascent and descent in pixels; upright leaves the
// escapement out. Null when not even the dialogs' face is there.
FONTOBJ* MakeFont(const LOGFONTW& logFont, bool upright, LONG* ascent, LONG* descent) {
    gryn::gdi::FontDesc desc;
    // The search stops at the end of the array, so a face name that fills it without a terminator
    // is still read within bounds. An empty name selects the dialogs' face.
    const std::size_t length =
        std::find(std::begin(logFont.lfFaceName), std::end(logFont.lfFaceName), u'\0') -
        std::begin(logFont.lfFaceName);
    desc.face = length ? std::u16string(logFont.lfFaceName, length) : std::u16string(kDialogFace);
    desc.dpi = 96;
    desc.bold = logFont.lfWeight >= FW_BOLD;
    desc.italic = logFont.lfItalic != 0;
    desc.escapement = upright ? 0 : logFont.lfEscapement;
    // A negative height gives the em directly and zero the default em. A positive height is only a
    // first guess here, because the face's metrics are needed to turn a cell height into an em.
    desc.emPixels = logFont.lfHeight < 0    ? -logFont.lfHeight
                    : logFont.lfHeight == 0 ? kDialogEm
                                            : logFont.lfHeight;
    desc.emPixels = std::clamp<LONG>(desc.emPixels, 1, kMaxEm);
    FONTOBJ* font = gryn::gdi::CreateFont(desc);
    if (!font) {
        // Size, weight, slant and escapement are kept for the second try; only the face changes.
        desc.face = kDialogFace;
        font = gryn::gdi::CreateFont(desc);
    }
    const IFIMETRICS* metrics = font ? FONTOBJ_pifi(font) : nullptr;
    // The units per em are a divisor further down, so a face without a usable value is given up.
    if (!metrics || metrics->fwdUnitsPerEm <= 0) {
        if (font) {
            gryn::gdi::DeleteFont(font);
        }
        return nullptr;
    }
    const LONG cell = metrics->fwdWinAscender + metrics->fwdWinDescender;
    // A positive height is the cell's: the em is the part of it that the face's em takes.
    if (logFont.lfHeight > 0 && cell > 0) {
        // For example, height 20 with 2048 units per em and a cell of 1900 + 500 = 2400 units
        // gives 20 * 2048 / 2400 = 17.07, so an em of 17. The ascent then rounds to 16 and the
        // descent to 4, which add up to the 20 asked for.
        const LONG em = std::clamp<LONG>(
            std::lround(static_cast<double>(logFont.lfHeight) * metrics->fwdUnitsPerEm / cell), 1, kMaxEm);
        if (em != desc.emPixels) {
            gryn::gdi::DeleteFont(font);
            desc.emPixels = em;
            font = gryn::gdi::CreateFont(desc);
            // The old metrics came from the font just deleted, so they must be fetched anew before
            // the scale is worked out.
            metrics = font ? FONTOBJ_pifi(font) : nullptr;
            if (!metrics) {
                if (font) {
                    gryn::gdi::DeleteFont(font);
                }
                return nullptr;
            }
        }
    }
    // Pixels per font unit. The two results are written only on success, which is why callers set
    // them to 0 beforehand.
    const double scale = static_cast<double>(desc.emPixels) / metrics->fwdUnitsPerEm;
    *ascent = std::lround(metrics->fwdWinAscender * scale);
    *descent = std::lround(metrics->fwdWinDescender * scale);
    // The caller owns the font and must pass it to gryn::gdi::DeleteFont, after deleting the
    // strings made with it.
    return font;
}

// Each glyph of the string in the font with its position.
template <typename Visit> void ForEachGlyph(STROBJ* string, Visit visit) {
    STROBJ_vEnumStart(string);
    ULONG count = 0;
    GLYPHPOS* glyphs = nullptr;
    BOOL more = TRUE;
    while (more) {
        // The engine hands out glyphs in batches and returns TRUE while more remain, so the last
        // batch comes with FALSE and must still be visited.
        more = STROBJ_bEnum(string, &count, &glyphs);
        for (ULONG i = 0; glyphs && i < count; ++i) {
            visit(glyphs[i]);
        }
        // An empty batch ends the loop even if more were announced; otherwise it could spin for
        // ever.
        if (count == 0) {
            break;
        }
    }
}

// The glyph's outline added to the builder at its position (client coordinates, 28.4).
void AddOutline(FONTOBJ* font, const GLYPHPOS& glyph, gryn::gdi::PathBuilder* builder) {
    HGLYPH hg = glyph.hg;
    void* data = nullptr;
    // Asks for the outline instead of the glyph's bits. A glyph without one adds nothing to the
    // path.
    if (FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &hg, &data) != 1 || !data) {
        return;
    }
    PATHOBJ* path = static_cast<GLYPHDATA*>(data)->gdf.ppo;
    if (!path) {
        return;
    }
    // Glyph positions are whole pixels and path points are 28.4 fixed point, with 16 units to the
    // pixel: x = 10 becomes 160.
    const FIX dx = glyph.ptl.x * 16;
    const FIX dy = glyph.ptl.y * 16;
    PATHOBJ_vEnumStart(path);
    PATHDATA block{};
    BOOL more = TRUE;
    while (more) {
        more = PATHOBJ_bEnum(path, &block);
        ULONG i = 0;
        // A figure can span several blocks, and only its first carries this flag. Later blocks go
        // on from the current point, so all their points belong to lines or curves.
        if (block.flags & PD_BEGINSUBPATH) {
            if (block.count == 0) {
                continue;
            }
            builder->Move(block.pptfx[0].x + dx, block.pptfx[0].y + dy);
            i = 1;
        }
        if (block.flags & PD_BEZIERS) {
            // Each curve takes two control points and an end point. With 7 points and the first
            // used by Move, i runs over 1 and 4, giving two curves; an incomplete group at the end
            // is left out.
            for (; i + 2 < block.count; i += 3) {
                const POINTFIX* p = block.pptfx + i;
                builder->Bezier(p[0].x + dx, p[0].y + dy, p[1].x + dx, p[1].y + dy, p[2].x + dx, p[2].y + dy);
            }
        } else {
            for (; i < block.count; ++i) {
                builder->Line(block.pptfx[i].x + dx, block.pptfx[i].y + dy);
            }
        }
        if (block.flags & PD_CLOSEFIGURE) {
            builder->Close();
        }
    }
}

// ---- Raster operations ----

// The ternary raster operation of the code (the high word's low byte) on 24-bit colours, bit by
// bit: bit i of the code is the result for pattern, source and destination bits P S D = i.
ULONG Rop3(DWORD rop, ULONG pattern, ULONG source, ULONG destination) {
    // For SRCCOPY the code is 0xCC, with bits 2, 3, 6 and 7 set. Those are exactly the values of i
    // with the source bit, so the terms join up to the source alone.
    const unsigned code = (rop >> 16) & 0xFF;
    ULONG result = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if ((code >> i) & 1) {
            result |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) &
                      ((i & 1) ? destination : ~destination);
        }
    }
    // The inverted operands set the top byte as well; the mask keeps it zero in the stored pixel.
    return result & 0xFFFFFF;
}

// An operation needs the source if flipping the source bit can change the result. Bits 2, 3, 6 and
// 7 of the code hold the results for source 1, and bits 0, 1, 4 and 5 those for source 0 with the
// same pattern and destination. SRCCOPY (0xCC) compares 0x33 with 0 and needs it; PATCOPY (0xF0)
// compares 0x30 with 0x30 and doesn't.
bool ReadsSource(DWORD rop) {
    const unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

bool Blit(HDC hdc, int x, int y, int cx, int cy, HDC source, int sx, int sy, DWORD rop) {
    DeviceContext drawing;
    // Negative sizes are refused, not mirrored. A zero size passes and draws nothing.
    if (cx < 0 || cy < 0 || !GetContextDrawing(hdc, &drawing)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const bool readsSource = ReadsSource(rop);
    ContextTarget sourceTarget;
    // The source context is looked at only when the operation reads it, which lets PatBlt pass
    // null.
    if (readsSource && (!source || !GetContextTarget(source, &sourceTarget))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The source pixels are read first, so that a context may copy onto itself.
    std::vector<ULONG> pixels;
    if (readsSource) {
        // Pixels that fall outside the source picture keep this 0 and take part in the operation
        // as black.
        pixels.assign(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), 0);
        // This lock ends with the block, before the destination is locked below, so the same
        // context is not locked twice at once.
        Locked from(source);
        for (int j = 0; from.surface() && j < cy; ++j) {
            for (int i = 0; i < cx; ++i) {
                const LONG px = sx + i + from.target().origin.x;
                const LONG py = sy + j + from.target().origin.y;
                if (from.Inside(px, py)) {
                    pixels[static_cast<std::size_t>(j) * cx + i] = *from.Pixel(px, py) & 0xFFFFFF;
                }
            }
        }
    }
    Locked to(hdc);
    // A context with nowhere to draw counts as success, as it does for TextOutW and StrokePath.
    if (!to.CanDraw()) {
        return true;
    }
    const ULONG pattern = PixelOf(drawing.brushColor);
    const RECTL clip = to.Clip();
    for (int j = 0; j < cy; ++j) {
        const LONG py = y + j + to.target().origin.y;
        // The x of 0 only fills the argument: this tests the row, so that a whole row outside the
        // picture is skipped in one go.
        if (py < clip.top || py >= clip.bottom || !to.Inside(0, py)) {
            continue;
        }
        for (int i = 0; i < cx; ++i) {
            const LONG px = x + i + to.target().origin.x;
            if (px < clip.left || px >= clip.right || !to.Inside(px, py)) {
                continue;
            }
            ULONG* pixel = to.Pixel(px, py);
            // Without a source the value doesn't matter, since ReadsSource has shown that the
            // result is the same for either source bit.
            const ULONG s = readsSource ? pixels[static_cast<std::size_t>(j) * cx + i] : 0;
            *pixel = Rop3(rop, pattern, s, *pixel & 0xFFFFFF);
        }
    }
    return true;
}

} // namespace

namespace gryn::ui::detail {

HGDIOBJ DialogFontObject() {
    return ProcessDefaults().font;
}

HGDIOBJ MakeBitmapObject(int cx, int cy) {
    return MakeBitmap(cx, cy);
}

// Null for a handle that isn't a registered bitmap. The surface still belongs to the bitmap and
// goes when that is deleted.
HSURF BitmapPicture(HGDIOBJ bitmap) {
    return SurfaceOf(bitmap);
}

bool ContextTextExtent(HDC hdc, std::u16string_view text, SIZE* size) {
    LOGFONTW logFont;
    DeviceContext drawing;
    if (!ContextLogFont(hdc, &logFont, &drawing)) {
        return false;
    }
    LONG ascent = 0;
    LONG descent = 0;
    // Measured upright, so that turned text reports its length along the baseline and not the box
    // around the slanted line.
    FONTOBJ* font = MakeFont(logFont, true, &ascent, &descent);
    // With no font at all the size is zero but the call succeeds; false is kept for an unknown
    // context.
    if (!font) {
        *size = SIZE{0, 0};
        return true;
    }
    LONG width = 0;
    // Empty text has no width but still gets the font's line height.
    if (!text.empty()) {
        gryn::gdi::StringDesc desc;
        desc.text = std::u16string(text);
        if (STROBJ* string = gryn::gdi::CreateString(font, desc)) {
            width = string->rclBkGround.right - string->rclBkGround.left;
            gryn::gdi::DeleteString(string);
        }
    }
    gryn::gdi::DeleteFont(font);
    *size = SIZE{width, ascent + descent};
    return true;
}

} // namespace gryn::ui::detail

HDC CreateCompatibleDC(HDC) {
    // The defaults and their surface are fetched before the state lock, because both may take the
    // bitmap lock.
    const Defaults& defaults = ProcessDefaults();
    const HSURF surface = SurfaceOf(defaults.bitmap);
    auto& state = State();
    std::lock_guard guard(state.lock);
    DeviceContext dc;
    dc.memory = true;
    dc.bitmap = defaults.bitmap;
    dc.surface = surface;
    // A new context holds the shared 1 by 1 bitmap, so it can draw on a single pixel until a
    // bitmap is selected. Without a surface the clip is empty.
    dc.clip = surface ? RECT{0, 0, 1, 1} : RECT{};
    const std::uintptr_t value = state.nextContext;
    // Advanced under the state lock, so two threads can't be given the same handle value.
    state.nextContext += 4;
    state.contexts.emplace(value, dc);
    return reinterpret_cast<HDC>(value);
}

HGDIOBJ CreateCompatibleBitmap(HDC, int cx, int cy) {
    return MakeBitmap(cx, cy);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    const Defaults& defaults = ProcessDefaults();
    const DWORD type = GetObjectType(h);
    BITMAP bitmap{};
    LOGBRUSH brush{};
    LOGPEN pen{};
    // The object is checked and its description read before the context is touched, so a bad
    // handle leaves the context as it was. Fonts need no reading here: ContextLogFont reads them
    // at each use.
    if ((type == OBJ_BITMAP && GetObjectW(h, sizeof bitmap, &bitmap) != sizeof bitmap) ||
        (type == OBJ_BRUSH && GetObjectW(h, sizeof brush, &brush) != sizeof brush) ||
        (type == OBJ_PEN && GetObjectW(h, sizeof pen, &pen) != sizeof pen) ||
        (type != OBJ_BITMAP && type != OBJ_BRUSH && type != OBJ_PEN && type != OBJ_FONT)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const HSURF surface = type == OBJ_BITMAP ? SurfaceOf(h) : nullptr;
    auto& state = State();
    std::lock_guard guard(state.lock);
    const auto found = state.contexts.find(reinterpret_cast<std::uintptr_t>(hdc));
    if (found == state.contexts.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DeviceContext& dc = found->second;
    HGDIOBJ old = nullptr;
    switch (type) {
    case OBJ_BITMAP:
        // Only memory contexts take bitmaps, and only bitmaps that still have a surface.
        if (!dc.memory || !surface) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = dc.bitmap;
        dc.bitmap = h;
        dc.surface = surface;
        // The clip becomes the whole of the new bitmap; whatever the previous one allowed no
        // longer applies.
        dc.clip = RECT{0, 0, bitmap.bmWidth, bitmap.bmHeight};
        break;
    case OBJ_BRUSH:
        // If nothing was selected before, the process's default is returned, so that callers can
        // use the usual pattern of selecting the old object back. Pens and fonts do the same.
        old = dc.brush ? dc.brush : defaults.brush;
        dc.brush = h;
        // The colour is copied, so drawing doesn't go back to the brush object, and a later
        // SetDCBrushColor replaces it without changing the brush.
        dc.brushColor = brush.lbColor;
        break;
    case OBJ_PEN:
        old = dc.pen ? dc.pen : defaults.pen;
        dc.pen = h;
        dc.penColor = pen.lopnColor;
        dc.penWidth = std::max<LONG>(1, pen.lopnWidth.x);
        break;
    default:
        old = dc.font ? dc.font : defaults.font;
        dc.font = h;
        break;
    }
    return old;
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    // A width below 1 becomes 1, and the colour is cut to its 24 bits.
    const LOGPEN pen{static_cast<UINT>(iStyle), POINT{std::max(cWidth, 1), 0}, color & 0xFFFFFF};
    return GrynCreateObject(OBJ_PEN, &pen, sizeof pen, nullptr);
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the description is stored. The face is looked up when text is measured or drawn, so an
    // unknown face name doesn't fail here.
    return GrynCreateObject(OBJ_FONT, lplf, sizeof *lplf, nullptr);
}

int SetBkMode(HDC hdc, int mode) {
    DeviceContext drawing;
    // 0 can signal failure because neither valid mode has that value.
    if ((mode != TRANSPARENT && mode != OPAQUE) || !GetContextDrawing(hdc, &drawing)) {
        return 0;
    }
    const int old = drawing.bkMode;
    drawing.bkMode = mode;
    UpdateContextDrawing(hdc, drawing);
    return old;
}

int GetBkMode(HDC hdc) {
    DeviceContext drawing;
    return GetContextDrawing(hdc, &drawing) ? drawing.bkMode : 0;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    LOGFONTW logFont;
    DeviceContext drawing;
    // The count must be given: unlike in DrawTextW, -1 for terminated text is refused.
    if (!lpString || c < 0 || !ContextLogFont(hdc, &logFont, &drawing)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (c == 0) {
        return TRUE;
    }
    LONG ascent = 0;
    LONG descent = 0;
    FONTOBJ* font = MakeFont(logFont, false, &ascent, &descent);
    if (!font) {
        return TRUE;
    }
    // (x, y) is the top left of the first cell: the baseline lies the ascent below it, "below"
    // turned with the text.
    const double radians = logFont.lfEscapement / 10.0 * std::numbers::pi / 180.0;
    // Escapement is in tenths of a degree, counter-clockwise. Unturned text has its baseline the
    // ascent below y; at 900 (90 degrees) with an ascent of 10 the sine is 1 and the cosine 0, so
    // the baseline starts at (x + 10, y).
    const LONG bx = x + std::lround(ascent * std::sin(radians));
    const LONG by = y + std::lround(ascent * std::cos(radians));
    gryn::gdi::StringDesc desc;
    desc.text = std::u16string(lpString, static_cast<std::size_t>(c));
    // While a path is open the text is collected and not drawn. Its points stay in client
    // coordinates; StrokePath adds the picture's origin.
    if (drawing.pathState == DeviceContext::PathState::Open) {
        desc.origin = POINTL{bx, by};
        if (STROBJ* string = gryn::gdi::CreateString(font, desc)) {
            // The drawing state is a copy, but its path pointer is shared with the stored context,
            // so the outlines arrive there without an update call.
            ForEachGlyph(string, [&](const GLYPHPOS& glyph) { AddOutline(font, glyph, drawing.path.get()); });
            gryn::gdi::DeleteString(string);
        }
        gryn::gdi::DeleteFont(font);
        return TRUE;
    }
    Locked locked(hdc);
    if (locked.CanDraw()) {
        desc.origin = POINTL{bx + locked.target().origin.x, by + locked.target().origin.y};
        DrawStringInClip(locked.surface(), font, desc, locked.Clip(), drawing.textColor);
    }
    gryn::gdi::DeleteFont(font);
    return TRUE;
}

BOOL GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC) {
    LOGFONTW logFont;
    DeviceContext drawing;
    // The bound of 0xFFFF makes each code fit one UTF-16 unit and keeps the loop counter from
    // wrapping. The caller's array must hold wLast - wFirst + 1 entries.
    if (!lpABC || wLast < wFirst || wLast > 0xFFFF || !ContextLogFont(hdc, &logFont, &drawing)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG ascent = 0;
    LONG descent = 0;
    FONTOBJ* font = MakeFont(logFont, true, &ascent, &descent);
    for (UINT ch = wFirst; ch <= wLast; ++ch) {
        ABC& abc = lpABC[ch - wFirst];
        // Cleared first, so that a character without a glyph, or a missing font, leaves zeros and
        // the call still succeeds.
        abc = ABC{0, 0, 0};
        gryn::gdi::StringDesc desc;
        desc.text = std::u16string(1, static_cast<char16_t>(ch));
        STROBJ* string = font ? gryn::gdi::CreateString(font, desc) : nullptr;
        if (!string) {
            continue;
        }
        ForEachGlyph(string, [&](const GLYPHPOS& glyph) {
            HGLYPH hg = glyph.hg;
            void* data = nullptr;
            if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, &data) != 1 || !data) {
                return;
            }
            const GLYPHDATA& gd = *static_cast<const GLYPHDATA*>(data);
            // The engine's widths are 28.4 fixed point. An advance of 120 (7.5) rounds to 8, a
            // left bearing of 16 to 1 and a right edge of 104 (6.5) to 7, so the ink is 6 wide.
            // The last width is the remainder, 8 - 1 - 6 = 1, so the three always add up to the
            // rounded advance.
            const LONG advance = std::lround(gd.fxD / 16.0);
            const LONG a = std::lround(gd.fxA / 16.0);
            const LONG b = std::max<LONG>(0, std::lround(gd.fxAB / 16.0) - a);
            abc = ABC{a, static_cast<UINT>(b), advance - a - b};
        });
        gryn::gdi::DeleteString(string);
    }
    if (font) {
        gryn::gdi::DeleteFont(font);
    }
    return TRUE;
}

BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DeviceContext drawing;
    if (!GetContextDrawing(hdc, &drawing)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const RECT box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    // A box under two pixels wide or high draws nothing but succeeds.
    if (box.right - box.left < 2 || box.bottom - box.top < 2) {
        return TRUE;
    }
    // The centre and radii of the pixels the rectangle holds; angles counter-clockwise on the
    // screen (y grows downwards).
    const double cx = (box.left + box.right - 1) / 2.0;
    // The right and bottom edges are exclusive: a box from 0 to 11 holds pixels 0 to 10, so its
    // centre is 5 and its radius 5.
    const double cy = (box.top + box.bottom - 1) / 2.0;
    const double rx = (box.right - box.left - 1) / 2.0;
    const double ry = (box.bottom - box.top - 1) / 2.0;
    // The two end points only give directions from the centre and need not lie on the curve.
    const double start = std::atan2(cy - y3, x3 - cx);
    const double end = std::atan2(cy - y4, x4 - cx);
    double sweep = end - start;
    // Makes the arc run counter-clockwise from start to end: from 90 degrees to 0 the difference
    // of -90 becomes 270. Equal directions give a full ellipse, and the small tolerance keeps
    // rounding from turning that into nothing.
    while (sweep <= 1e-9) {
        sweep += 2 * std::numbers::pi;
    }
    // About one step per pixel of curve, measured with the larger radius: a full circle of radius
    // 5 has a length of 31.4 and gets 32 steps. Tiny arcs still get 8.
    const int steps = std::max(8, static_cast<int>(std::ceil(sweep * std::max(rx, ry))));
    std::vector<POINT> points;
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double angle = start + sweep * i / steps;
        points.push_back(POINT{static_cast<LONG>(std::lround(cx + rx * std::cos(angle))),
                               static_cast<LONG>(std::lround(cy - ry * std::sin(angle)))});
    }
    DrawPolyline(hdc, points, drawing.penColor);
    return TRUE;
}

BOOL BeginPath(HDC hdc) {
    DeviceContext drawing;
    if (!GetContextDrawing(hdc, &drawing)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    drawing.pathState = DeviceContext::PathState::Open;
    // A fresh builder each time, so a path begun earlier and not yet stroked is dropped.
    drawing.path = std::make_shared<gryn::gdi::PathBuilder>();
    return UpdateContextDrawing(hdc, drawing) ? TRUE : FALSE;
}

BOOL EndPath(HDC hdc) {
    DeviceContext drawing;
    // Only an open path can be ended, and StrokePath accepts only an ended one.
    if (!GetContextDrawing(hdc, &drawing) || drawing.pathState != DeviceContext::PathState::Open) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    drawing.pathState = DeviceContext::PathState::Closed;
    return UpdateContextDrawing(hdc, drawing) ? TRUE : FALSE;
}

BOOL StrokePath(HDC hdc) {
    DeviceContext drawing;
    if (!GetContextDrawing(hdc, &drawing) || drawing.pathState != DeviceContext::PathState::Closed ||
        !drawing.path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        Locked locked(hdc);
        // When there is nowhere to draw or the path is empty, stroking is skipped, but the path is
        // still used up below.
        if (locked.CanDraw() && !drawing.path->ops().empty()) {
            // Into picture coordinates.
            const FIX dx = locked.target().origin.x * 16;
            const FIX dy = locked.target().origin.y * 16;
            // The shifted points go into a second builder, so the stored path keeps its client
            // coordinates.
            gryn::gdi::PathBuilder moved;
            for (const auto& op : drawing.path->ops()) {
                using Kind = gryn::gdi::PathBuilder::Kind;
                switch (op.kind) {
                case Kind::Move:
                    moved.Move(op.p[0].x + dx, op.p[0].y + dy);
                    break;
                case Kind::Line:
                    moved.Line(op.p[0].x + dx, op.p[0].y + dy);
                    break;
                case Kind::Bezier:
                    moved.Bezier(op.p[0].x + dx, op.p[0].y + dy, op.p[1].x + dx, op.p[1].y + dy,
                                 op.p[2].x + dx, op.p[2].y + dy);
                    break;
                case Kind::Close:
                    moved.Close();
                    break;
                }
            }
            PATHOBJ* path = gryn::gdi::CreatePath(moved);
            CLIPOBJ* clip = gryn::gdi::CreateRectClip({locked.Clip()});
            BRUSHOBJ* brush = gryn::gdi::CreateSolidBrush(PixelOf(drawing.penColor));
            if (path && clip && brush) {
                auto line = gryn::gdi::LineAttrs::Cosmetic();
                // No transform is passed, because the points are already in picture coordinates.
                EngStrokePath(locked.surface(), path, clip, nullptr, brush, nullptr, line.get(), kCopy);
            }
            if (brush) {
                gryn::gdi::DeleteBrush(brush);
            }
            if (clip) {
                gryn::gdi::DeleteClip(clip);
            }
            if (path) {
                gryn::gdi::DeletePath(path);
            }
        }
    }
    // Stroking consumes the path: a second StrokePath fails until BeginPath and EndPath have run
    // again.
    drawing.pathState = DeviceContext::PathState::None;
    drawing.path.reset();
    return UpdateContextDrawing(hdc, drawing) ? TRUE : FALSE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    return Blit(hdc, x, y, cx, cy, hdcSrc, x1, y1, rop) ? TRUE : FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    // Operations that read a source are refused here, as there is no source context to pass on.
    if (ReadsSource(rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Blit(hdc, x, y, w, h, nullptr, 0, 0, rop) ? TRUE : FALSE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Locked locked(hdc);
    const LONG px = x + locked.target().origin.x;
    const LONG py = y + locked.target().origin.y;
    const RECTL clip = locked.Clip();
    // A point outside the clip is invalid even if the picture has a pixel there, and a context
    // without a picture gives the same answer.
    if (!locked.surface() || px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom ||
        !locked.Inside(px, py)) {
        return CLR_INVALID;
    }
    // PixelOf turns a COLORREF into a pixel elsewhere and is used the other way round here, so it
    // has to remain its own inverse.
    return PixelOf(*locked.Pixel(px, py) & 0xFFFFFF);
}
