// The engine stand-in's controls for the host and the tests: engine devices, the objects of a
// drawing call, what the engine knows of its objects, the call log, and failure injection.
#pragma once

#include "gdi/gdi.h"
#include "gdi/objects.h"

#include <string>
#include <string_view>
#include <vector>

#define GDI_EXPORT __attribute__((visibility("default")))

// A device context (platform/wingdi.h).
struct HDC__;
using HDC = HDC__*;

namespace gryn::gdi {

// ---- Engine devices ----
// Creates an engine device handle, as the engine makes one for each device state it enables
// (the host passes it to DrvEnablePDEV and DrvCompletePDEV).
GDI_EXPORT HDEV CreateDevice();
// Records the driver's device state that DrvEnablePDEV answered for the device; surfaces
// associated with the device carry it as SURFOBJ dhpdev. False for an unknown device.
GDI_EXPORT bool SetDevicePdev(HDEV hdev, DHPDEV dhpdev);
// Forgets a device; surfaces associated with it keep their handles. False for an unknown one.
GDI_EXPORT bool DeleteDevice(HDEV hdev);
// Records the driver's entry table (as DrvEnableDriver answered it) for the device: the engine
// calls the driver's DrvRealizeBrush through it. False for an unknown device or a null table.
GDI_EXPORT bool SetDeviceDriverFunctions(HDEV hdev, const DRVENABLEDATA* data);
// A device context of the device, as the engine makes one for an application's document: its
// escapes (ExtEscape) reach the driver's DrvEscape with the surface, locked for the call. The
// device's driver functions must be set; the caller deletes the context with DeleteDC before the
// device. An escape on the context of a deleted device, or of a driver without DrvEscape,
// answers 0. The log shows each escape as "DrvEscape iEsc=<code>". Null for an unknown device.
GDI_EXPORT HDC CreateDeviceContext(HDEV hdev, HSURF surface);

// ---- What the engine knows of an object (for tests and the host) ----
struct SurfaceInfo {
    USHORT type = 0;  // STYPE_BITMAP or STYPE_DEVICE
    ULONG format = 0; // BMF_*
    SIZEL size{};
    HDEV hdev = nullptr;     // as associated (null before EngAssociateSurface)
    FLONG hooks = 0;         // as associated
    bool banding = false;    // EngMarkBandingSurface was called
    bool callerBits = false; // the bits are the caller's memory
    int locks = 0;           // EngLockSurface calls not yet unlocked
};
// False for an unknown or deleted surface.
GDI_EXPORT bool GetSurfaceInfo(HSURF hsurf, SurfaceInfo* info);
struct PaletteInfo {
    ULONG mode = 0;             // PAL_*
    std::vector<ULONG> entries; // PAL_INDEXED: the entries; PAL_BITFIELDS: the three masks
};
// False for an unknown or deleted palette.
GDI_EXPORT bool GetPaletteInfo(HPALETTE hpal, PaletteInfo* info);
// The count of live surfaces and palettes (to find leaks of a driver).
GDI_EXPORT size_t LiveSurfaceCount();
GDI_EXPORT size_t LivePaletteCount();

// ---- Drawing objects, made as the engine makes them for one drawing call ----
// Each object is the caller's until its Delete* call; the driver only reads them and calls the
// engine's services on them. Colours of indexed palettes are 0x00RRGGBB (blue in the low byte).

// A whole device pixel in 28.4 fixed point.
constexpr FIX Fix(LONG pixels) {
    return pixels * 16;
}

// The figures of a path: Move starts a figure, Line and Bezier add to it, Close closes it (a
// Line or Bezier after Close starts a new figure at the closed figure's start). Points are 28.4.
class PathBuilder {
  public:
    enum class Kind { Move, Line, Bezier, Close };
    struct Op {
        Kind kind;
        POINTFIX p[3];
    };
    PathBuilder& Move(FIX x, FIX y) {
        ops_.push_back({Kind::Move, {{x, y}, {}, {}}});
        return *this;
    }
    PathBuilder& Line(FIX x, FIX y) {
        ops_.push_back({Kind::Line, {{x, y}, {}, {}}});
        return *this;
    }
    PathBuilder& Bezier(FIX x1, FIX y1, FIX x2, FIX y2, FIX x3, FIX y3) {
        ops_.push_back({Kind::Bezier, {{x1, y1}, {x2, y2}, {x3, y3}}});
        return *this;
    }
    PathBuilder& Close() {
        ops_.push_back({Kind::Close, {}});
        return *this;
    }
    // Empties the builder for the next path; its room stays.
    void Clear() { ops_.clear(); }
    const std::vector<Op>& ops() const { return ops_; }

  private:
    std::vector<Op> ops_;
};
// A path of the figures; null when a Line or Bezier comes before any Move.
GDI_EXPORT PATHOBJ* CreatePath(const PathBuilder& figures);
// False for an unknown path (paths of CLIPOBJ_ppoGetPath are the driver's: EngDeletePath).
GDI_EXPORT bool DeletePath(PATHOBJ* ppo);
// The most points of one PATHOBJ_bEnum block of paths created from now on (0: a whole run of one
// kind in a block, the default). Bézier blocks keep whole curves. Process-wide.
GDI_EXPORT void SetPathBlockLimit(ULONG points);

// A trivial clip whose bounds are the drawing's bounds.
GDI_EXPORT CLIPOBJ* CreateTrivialClip(RECTL bounds);
// The union of the rectangles (empty ones skipped), kept as the engine keeps a region: bands from
// the top, rectangles from the left in each, touching bands of equal rectangles merged. One
// rectangle gives DC_RECT, more DC_COMPLEX with TC_RECTANGLES. Null without a non-empty rectangle.
GDI_EXPORT CLIPOBJ* CreateRectClip(const std::vector<RECTL>& rects);
// The region inside the path (FP_ALTERNATEMODE or FP_WINDINGMODE: which pixel centres are inside),
// DC_COMPLEX with TC_PATHOBJ; CLIPOBJ_ppoGetPath gives the path again. The region is kept to the
// pixels of `within` (the drawing surface, as the engine keeps a clip to the device's area; null:
// 16000 pixels each way from the origin), so a path of any size costs no more than that area. Null
// for an unknown path, or a region of more rectangles than the engine keeps (a million).
GDI_EXPORT CLIPOBJ* CreatePathClip(PATHOBJ* path, FLONG fillMode, const RECTL* within = nullptr);
GDI_EXPORT bool DeleteClip(CLIPOBJ* pco);

// A solid brush of a colour of the target surface's format.
GDI_EXPORT BRUSHOBJ* CreateSolidBrush(ULONG color, FLONG colorType = 0);
// A pattern brush (hatch HS_DDI_MAX) drawn on target: its pattern surface and the translation of
// the pattern's colours (may be null), both the caller's, to be kept alive with the brush. The
// engine passes the three to the driver's DrvRealizeBrush. Null for an unknown target or pattern,
// or a pattern that is not a bitmap.
GDI_EXPORT BRUSHOBJ* CreatePatternBrush(HSURF target, HSURF pattern, XLATEOBJ* xlate, ULONG hatch,
                                        FLONG colorType = 0);
// A hatch brush (HS_HORIZONTAL to HS_DIAGCROSS) as the engine makes one: an 8 x 8 one-bit picture
// of the hatch (1 the hatch lines, top row first) and a two-entry table translation, index 0 the
// background and 1 the foreground (colours of the target's format); both are the brush's and go
// with it. Null for an unknown target or a hatch above HS_DIAGCROSS.
GDI_EXPORT BRUSHOBJ* CreateHatchBrush(HSURF target, ULONG hatch, ULONG foreground, ULONG background,
                                      FLONG colorType = 0);
GDI_EXPORT bool DeleteBrush(BRUSHOBJ* pbo);

// The translation from one palette to another: a table (XO_TABLE) from an indexed source, none
// (XO_TRIVIAL) for the same palette, else a per-colour conversion; extraFlags (XO_HOST_ICM) are
// added. The palettes are copied. Null for an unknown palette.
GDI_EXPORT XLATEOBJ* CreateXlate(HPALETTE source, HPALETTE destination, FLONG extraFlags = 0);
GDI_EXPORT bool DeleteXlate(XLATEOBJ* pxlo);

// A world-to-device transform.
GDI_EXPORT XFORMOBJ* CreateXform(const XFORML& matrix);
// False for an unknown transform and for a font's (FONTOBJ_pxoGetXform), which goes with its font.
GDI_EXPORT bool DeleteXform(XFORMOBJ* pxo);

// Line attributes with their own style array (LINEATTRS points into it: do not copy it while a
// call uses the pointer).
class LineAttrs {
  public:
    // A cosmetic line, solid or styled (lengths in pixels from a dash on).
    static LineAttrs Cosmetic(std::vector<LONG> style = {}, FLONG extraFlags = 0) {
        LineAttrs attrs;
        attrs.la_.fl = extraFlags | (style.empty() ? 0 : LA_STYLED);
        attrs.la_.elWidth.l = 1;
        attrs.la_.eMiterLimit = 10.0f;
        for (LONG l : style) {
            FLOAT_LONG v;
            v.l = l;
            attrs.style_.push_back(v);
        }
        return attrs;
    }
    // A geometric line of a width in world units, solid or styled (lengths in world units).
    static LineAttrs Geometric(FLOATL width, ULONG join, ULONG endCap, FLOATL miterLimit,
                               std::vector<FLOATL> style = {}, FLONG extraFlags = 0) {
        LineAttrs attrs;
        attrs.la_.fl = LA_GEOMETRIC | extraFlags | (style.empty() ? 0 : LA_STYLED);
        attrs.la_.iJoin = join;
        attrs.la_.iEndCap = endCap;
        attrs.la_.elWidth.e = width;
        attrs.la_.eMiterLimit = miterLimit;
        for (FLOATL e : style) {
            FLOAT_LONG v;
            v.e = e;
            attrs.style_.push_back(v);
        }
        return attrs;
    }
    LINEATTRS* get() {
        la_.cstyle = static_cast<ULONG>(style_.size());
        la_.pstyle = style_.empty() ? nullptr : style_.data();
        return &la_;
    }

  private:
    LINEATTRS la_{};
    std::vector<FLOAT_LONG> style_;
};

// ---- Fonts and strings ----
// A font as the engine realises it for a drawing call. The face is a TrueType font file of the
// machine's Fonts folder ("Fonts" in the Windows folder), found by its family name (any language
// of the file's names, case ignored; the upright non-bold face when the family has several).
struct FontDesc {
    std::u16string face;               // the family name, e.g. u"DejaVu Sans"
    LONG emPixels = 0;                 // the em height in device pixels (1 to 4096)
    LONG escapement = 0;               // the baseline's angle, tenths of a degree counter-clockwise
    bool bold = false;                 // simulated bold (FO_SIM_BOLD)
    bool italic = false;               // simulated italic (FO_SIM_ITALIC)
    FLONG fontType = FO_TYPE_TRUETYPE; // FO_TYPE_TRUETYPE or FO_TYPE_DEVICE
    ULONG uniq = 0;                    // FONTOBJ iUniq; 0 takes the next free id
    LONG dpi = 600;                    // the device resolution (sizLogResPpi; ulStyleSize in points)
    // What the engine reports in place of the face's own names and embedding rights (empty or
    // -1: the face's own), to play fonts the machine does not have.
    std::u16string familyName;
    std::u16string faceName;
    LONG embedding = -1;
};
// A font object of the face; null when no face of the Fonts folder has the family name, or for a
// bad size or font type. The caller deletes it with DeleteFont after its strings.
GDI_EXPORT FONTOBJ* CreateFont(const FontDesc& desc);
// False for an unknown font and for a font that strings still use (it stays).
GDI_EXPORT bool DeleteFont(FONTOBJ* pfo);

// A string in a font. Positions are the glyphs' origins on the baseline, device pixels: given one
// by one, or from the origin on at a fixed pitch (SO_FLAG_DEFAULT_PLACEMENT) or at the font's
// advances, along the baseline (turned by the escapement) or, for a vertical string, downwards at
// the font's vertical advances (the glyphs stay upright).
struct StringDesc {
    std::u16string text;           // UTF-16 characters, or glyph indices with glyphIndices
    bool glyphIndices = false;     // SO_GLYPHINDEX_TEXTOUT
    POINTL origin{};               // the first glyph's position
    LONG fixedPitch = 0;           // > 0: ulCharInc, every glyph this far from the one before
    std::vector<POINTL> positions; // every glyph's position (one a glyph; wins over the above)
    bool vertical = false;         // SO_VERTICAL
    bool reversed = false;         // SO_REVERSED: the advances (or the pitch) go backwards
    bool hasBackground = false;    // rclBkGround is `background`, else the union of the glyphs' cells
    RECTL background{};
    ULONG batch = 0; // 0: STROBJ pgp holds every position; N: pgp null, N glyphs a batch
};
// The most characters (or glyph indices) the engine lays out in one string.
inline constexpr size_t kMaxStringGlyphs = 0xFFFF;
// A string object; null for an unknown font, an empty text, a text longer than kMaxStringGlyphs,
// positions not one a glyph, a negative pitch or a glyph index past the font's glyphs. Characters
// the font lacks take its missing-glyph glyph (handle 0). SO_HORIZONTAL is set when the positions
// share one y and the string is not vertical.
GDI_EXPORT STROBJ* CreateString(FONTOBJ* pfo, const StringDesc& desc);
GDI_EXPORT bool DeleteString(STROBJ* pstro);
// The host path of the machine's Fonts folder (empty without a machine).
GDI_EXPORT std::string FontsFolder();
// The count of live fonts and strings.
GDI_EXPORT size_t LiveFontCount();
GDI_EXPORT size_t LiveStringCount();

// The count of live paths (the driver's of CLIPOBJ_ppoGetPath included), clips and brushes.
GDI_EXPORT size_t LivePathCount();
GDI_EXPORT size_t LiveClipCount();
GDI_EXPORT size_t LiveBrushCount();
// The count of open colour profiles and live colour transforms.
GDI_EXPORT size_t LiveProfileCount();
GDI_EXPORT size_t LiveTransformCount();

// ---- Call log ----
// An ordered log of the engine's services and of the driver's entry points, one entry a call:
// the name, then its key arguments as " name=value" (numbers decimal, flags 0x hexadecimal,
// handles as h<serial> of the object, so logs compare between runs). The engine appends its own
// calls while the log is on (not the enumerations and queries of its objects), and the driver
// calls it makes itself (DrvRealizeBrush); the host appends each Drv* call it makes. Off at start.
// EngStretchBlt shows a colour adjustment it is given as " adjust=" and its members in order.
GDI_EXPORT void EnableCallLog(bool on);
// Appends an entry (while the log is on), e.g. "DrvEnableSurface".
GDI_EXPORT void LogCall(std::string_view entry);
GDI_EXPORT std::vector<std::string> CallLog();
GDI_EXPORT void ClearCallLog();
// The name under which the log shows a handle ("h7"; "null" for a null handle).
GDI_EXPORT std::string HandleName(const void* handle);

// ---- Failure injection ----
// Bitmaps whose bits would take more than maxBytes fail (EngCreateBitmap answers null with
// ERROR_NOT_ENOUGH_MEMORY); 0 removes the limit. Process-wide. (The Nth GlobalAlloc is failed by
// GrynFailGlobalAllocAt of the platform.)
GDI_EXPORT void SetBitmapByteLimit(size_t maxBytes);

// Clears every control above: the log (and turns it off), the byte limit and the path block
// limit. Objects stay.
GDI_EXPORT void ResetControls();

} // namespace gryn::gdi
