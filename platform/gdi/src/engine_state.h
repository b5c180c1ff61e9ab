// The engine stand-in's objects and their handle tables, private to the library.
#pragma once

#include "gdi/host.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct FT_SizeRec_;

namespace gryn::gdi {

// Kinds of engine objects, kept in the low bits of a handle's value.
enum class ObjectKind : std::uintptr_t {
    Surface = 1,
    Palette = 2,
    Device = 3,
    Path = 4,
    Clip = 5,
    Brush = 6,
    Xlate = 7,
    Xform = 8,
    Profile = 9,
    Transform = 10,
    Font = 11,
    String = 12,
};

struct Surface {
    SURFOBJ so{};
    std::unique_ptr<BYTE[]> ownBits; // null for caller memory and device surfaces
    FLONG hooks = 0;
    bool banding = false;
    int locks = 0;
};

struct Palette {
    ULONG mode = 0;
    std::vector<ULONG> entries;
};

struct Device {
    DHPDEV dhpdev = nullptr;
    std::unordered_map<ULONG, PFN> functions; // the driver's entry table
    HSURF surface = nullptr;                  // the surface a device context's escapes go to
};

// A figure of a path: its start point and then its segments' points; runs of line points or
// Bézier points (three a curve) one after the other.
struct Figure {
    std::vector<POINTFIX> points; // points[0] is the start point
    struct Run {
        bool bezier;
        ULONG count; // points of the run
    };
    std::vector<Run> runs;
    bool closed = false;
};

// One block of a path's enumeration.
struct PathBlock {
    FLONG flags;
    size_t figure;
    size_t first; // index of its first point in the figure
    ULONG count;
};

struct Path {
    PATHOBJ po{};
    std::uintptr_t key = 0;
    std::vector<Figure> figures;
    std::vector<PathBlock> blocks;
    size_t cursor = 0;
    RECTFX bounds{};
    bool driverOwned = false; // given by CLIPOBJ_ppoGetPath: deleted with EngDeletePath
    bool fontOwned = false;   // a glyph outline: goes with its font
};

struct Clip {
    CLIPOBJ co{};
    std::uintptr_t key = 0;
    std::vector<RECTL> region;       // banded, top to bottom, left to right
    std::vector<Figure> pathFigures; // a path clip's path
    std::vector<RECTL> enumeration;  // the order of the running enumeration
    size_t cursor = 0;
};

struct Xlate {
    XLATEOBJ xo{};
    std::uintptr_t key = 0;
    Palette source;
    Palette destination;
    std::vector<ULONG> table;
};

struct Brush {
    BRUSHOBJ bo{};
    std::uintptr_t key = 0;
    HSURF target = nullptr;
    HSURF pattern = nullptr;
    XLATEOBJ* xlate = nullptr;
    ULONG hatch = 0;
    std::vector<std::unique_ptr<BYTE[]>> blocks; // of BRUSHOBJ_pvAllocRbrush
    void* pending = nullptr;                     // the last block allocated
    bool ownsPattern = false;                    // a hatch brush's picture and colours: the brush's
};

struct Xform {
    XFORMOBJ xo{};
    std::uintptr_t key = 0;
    XFORML m{};
    bool fontOwned = false; // a font's transform: goes with its font
};

// A glyph of a font in one form (bitmap or outline), kept with the font.
struct Glyph {
    GLYPHDATA gd{};
    std::vector<ULONG> bits; // the GLYPHBITS of a bitmap glyph
    LONG advanceX = 0;       // the advance vector, 26.6 device pixels (y downwards)
    LONG advanceY = 0;
    LONG vertAdvance = 0; // the vertical advance, 26.6 pixels
};

// A face of a font file of the Fonts folder, opened once and shared by the fonts made in it.
struct OpenFace;

// The glyphs of a face at one size, transform and bold: its own FreeType size object and the
// bitmap glyphs rendered in it. Fonts of equal realisation share one, so a glyph is rendered once
// however many fonts ask for it.
struct Strike {
    std::shared_ptr<OpenFace> file;
    FT_FaceRec_* face = nullptr; // the file's face
    FT_SizeRec_* size = nullptr; // the strike's size of the face
    LONG emPixels = 0;
    long matrix[4] = {}; // the glyphs' 16.16 transform (xx, xy, yx, yy; y upwards)
    long embolden = 0;   // the simulated bold's strength, 26.6 pixels (0: none)
    // The bitmap glyphs by glyph handle, made on first use, in blocks of 256 handles made when a
    // glyph of the block is first made: a text uses a few of a large face's blocks.
    std::vector<std::unique_ptr<std::array<std::unique_ptr<Glyph>, 256>>> bitmaps;
    Strike() = default;
    Strike(const Strike&) = delete;
    Strike& operator=(const Strike&) = delete;
    ~Strike();
};

struct Font {
    FONTOBJ fo{};
    std::uintptr_t key = 0;
    std::shared_ptr<Strike> strike;
    FT_FaceRec_* face = nullptr;    // the strike's face
    std::vector<std::uint64_t> ifi; // IFIMETRICS followed by its names
    XFORMOBJ* xform = nullptr;      // the font's, in the transform table
    long matrix[4] = {};            // the glyphs' 16.16 transform (xx, xy, yx, yy; y upwards)
    long embolden = 0;              // the simulated bold's strength, 26.6 pixels (0: none)
    LONG ascent = 0;                // the cell above and below the baseline, pixels
    LONG descent = 0;
    std::unordered_map<HGLYPH, std::unique_ptr<Glyph>> outlines;
    size_t strings = 0; // live strings in the font
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();
};

struct Text {
    STROBJ so{};
    std::uintptr_t key = 0;
    Font* font = nullptr;
    std::u16string chars;         // pwszOrg, zero-terminated
    std::vector<GLYPHPOS> glyphs; // every glyph
    size_t cursor = 0;            // the next glyph of the enumeration
    ULONG batch = 0;
};

// Every object of the engine, behind one lock: the engine's services are short.
struct EngineState {
    std::mutex lock;
    std::uintptr_t nextSerial = 1;
    std::unordered_map<std::uintptr_t, std::unique_ptr<Surface>> surfaces;
    std::unordered_map<const SURFOBJ*, Surface*> surfacesByObject;
    std::unordered_map<std::uintptr_t, Palette> palettes;
    std::unordered_map<std::uintptr_t, Device> devices;
    std::unordered_map<const PATHOBJ*, std::unique_ptr<Path>> paths;
    // A few paths the host deleted, each in its table entry, kept with the room of their figures
    // for the next paths the host makes: a drawing makes and deletes a path for each fill or
    // stroke.
    std::vector<std::unordered_map<const PATHOBJ*, std::unique_ptr<Path>>::node_type> sparePaths;
    std::unordered_map<const CLIPOBJ*, std::unique_ptr<Clip>> clips;
    std::unordered_map<const BRUSHOBJ*, std::unique_ptr<Brush>> brushes;
    // A few brushes deleted, each in its table entry, for the next solid brushes: a drawing
    // makes a brush for each change of brush or pen.
    std::vector<std::unordered_map<const BRUSHOBJ*, std::unique_ptr<Brush>>::node_type> spareBrushes;
    std::unordered_map<const XLATEOBJ*, std::unique_ptr<Xlate>> xlates;
    std::unordered_map<const XFORMOBJ*, std::unique_ptr<Xform>> xforms;
    ULONG nextClipUniq = 1;
    std::unordered_map<std::uintptr_t, std::vector<BYTE>> profiles;
    std::unordered_map<std::uintptr_t, std::uintptr_t> transforms; // to the destination profile
    std::unordered_map<const FONTOBJ*, std::unique_ptr<Font>> fonts;
    std::unordered_map<const STROBJ*, std::unique_ptr<Text>> strings;
};
EngineState& State();

// A new handle value of the kind (the caller holds the lock).
std::uintptr_t NewHandle(EngineState& state, ObjectKind kind);
// The table key of a handle when it is of the kind, else 0.
std::uintptr_t KeyOf(const void* handle, ObjectKind kind);

// A surface of the engine by handle, or null (the caller holds the lock).
Surface* FindSurface(EngineState& state, HSURF hsurf);
// A locked SURFOBJ of the engine, or null (the caller holds the lock).
Surface* FindLocked(EngineState& state, const SURFOBJ* pso);

// An engine bitmap of the engine's own (not logged); takes the lock, so the caller must not hold it.
HBITMAP NewBitmap(SIZEL sizl, ULONG iFormat, FLONG fl);

// Pixels of engine bitmaps: one pixel's value (BitsPerPixel of a format is in gdi/gdi.h).
ULONG GetPixel(const SURFOBJ& so, LONG x, LONG y);
void PutPixel(const SURFOBJ& so, LONG x, LONG y, ULONG color);

// Colours: a palette's colour as 0x00RRGGBB and back (nearest entry of an indexed palette).
ULONG PaletteToRgb(const Palette& palette, ULONG color);
ULONG RgbToPalette(const Palette& palette, ULONG rgb);
// The translation of one colour (the caller holds the lock); a null translation keeps it.
ULONG Translate(const Xlate* xlate, ULONG color);
// The region's rectangles: banded, touching bands of equal rectangles merged.
std::vector<RECTL> MakeRegion(const std::vector<RECTL>& rects);

// A region built band by band from spans: bands from the top, each below the one before, the spans
// of a band from the left (a span overlapping or touching the band's last one joins it). A band
// whose spans equal those of the band just above it lengthens that band, so the region comes out
// banded and merged as a clip keeps it, in time and memory linear in the spans. At most `limit`
// rectangles.
class RegionBuilder {
  public:
    explicit RegionBuilder(size_t limit) : limit_(limit) {}
    // Adds the span [left, right) of the band of rows [top, bottom).
    void Add(LONG top, LONG bottom, LONG left, LONG right);
    // The region made; false (and an empty region) when it passed the limit.
    bool Take(std::vector<RECTL>* region);

  private:
    void EndBand();
    size_t limit_;
    std::vector<RECTL> region_;
    std::vector<std::pair<LONG, LONG>> band_; // the spans of the band being added
    LONG bandTop_ = 0;
    LONG bandBottom_ = 0;
    size_t lastBand_ = 0; // the first rectangle of the last band in region_
    size_t lastCount_ = 0;
    bool over_ = false;
};

// The most rectangles of a region the engine makes from a path (a clip, or the pixels of a drawing
// handed to a driver): 16 MB of rectangles.
constexpr size_t kLargestRegion = size_t{1} << 20;

// The pixels of `within` whose centres lie inside the figures (alternate or winding) as a region;
// false when cairo cannot draw them or the region passes kLargestRegion rectangles.
bool RasterizeFigures(const std::vector<Figure>& figures, bool winding, const RECTL& within,
                      std::vector<RECTL>* region);
// The closed figures of a region's rectangles.
std::vector<Figure> RectFigures(const std::vector<RECTL>& rects);

// Registers a path of the figures (the caller holds the lock).
PATHOBJ* AddPath(EngineState& state, std::vector<Figure> figures, bool driverOwned);

// A brush as the engine draws it: a solid colour or a tiled pattern through its translation.
struct Paint {
    bool solid = true;
    ULONG color = 0;
    const SURFOBJ* pattern = nullptr;
    const Xlate* xlate = nullptr;
    POINTL origin{};
    ULONG At(LONG x, LONG y) const {
        if (solid) {
            return color;
        }
        LONG w = pattern->sizlBitmap.cx;
        LONG h = pattern->sizlBitmap.cy;
        LONG px = ((x - origin.x) % w + w) % w;
        LONG py = ((y - origin.y) % h + h) % h;
        return Translate(xlate, GetPixel(*pattern, px, py));
    }
};
// The paint of a brush (the caller holds the lock); false for an unknown or unusable brush.
bool MakePaint(EngineState& state, BRUSHOBJ* pbo, POINTL* origin, Paint* paint);
// A ROP2 applied to pen and destination bits: code - 1 is the truth table, bit (P << 1 | D).
ULONG Rop2(ULONG rop2, ULONG p, ULONG d);

// The byte limit of SetBitmapByteLimit (0: none).
size_t BitmapByteLimit();

// Appends an entry to the call log when it is on.
bool CallLogOn();
void AppendCall(std::string entry);
std::string Hex(std::uint64_t value);

} // namespace gryn::gdi
