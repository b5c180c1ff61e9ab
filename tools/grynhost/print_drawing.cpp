// Replays the drawing statements of a page (print_drawing.h).
#include "print_drawing.h"

#include "gdi/objects.h"
#include "platform/utf.h"
#include "platform/winbase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace host {

// Looks the image up by the name as the script writes it and reads the file only on the first
// request. A failed read returns null with nothing stored, so a later request for the same name
// tries the file again. The map keeps ownership.
BmpImage* BmpFiles::Get(std::string_view name, std::string* error) {
    auto found = images_.find(name);
    if (found != images_.end()) {
        return found->second.get();
    }
    auto image = std::make_unique<BmpImage>();
    if (!ReadBmp((folder_ / name).string(), image.get(), error)) {
        return nullptr;
    }
    // The map holds the image through a unique_ptr, so the pointer handed out stays valid when
    // later images are added. BmpSurface relies on that, because it builds its bitmap over the
    // image's own rows.
    return images_.emplace(std::string(name), std::move(image)).first->second.get();
}

namespace {

// The value rounded half away from zero, as std::lround rounds it (the script's numbers lie far
// inside 64 bits): worked out here, not by a library call for each coordinate of a path.
std::int64_t RoundHalfAway(double value) {
    const auto whole = static_cast<std::int64_t>(value);    // toward zero
    const double rest = value - static_cast<double>(whole); // exact: the fraction of the value
    // The cast has already cut toward zero, so the fraction carries the value's sign and each side
    // needs its own test. 2.5 gives whole 2 and rest 0.5, hence 3; -2.5 gives whole -2 and rest
    // -0.5, hence -3; 2.4 stays 2.
    return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

// Foreground and background both copy the pen: the background of a two-colour pattern is drawn
// (opaque), as an application's default device context draws it.
constexpr MIX kMix = R2_COPYPEN | (R2_COPYPEN << 8);

// Indexed by bits a pixel, with 0 in the places that have no format here. The table ends at 8, so
// 24 bits must be handled before the lookup, as the constructor of BmpSurface does.
constexpr ULONG kFormats[] = {0, BMF_1BPP, 0, 0, BMF_4BPP, 0, 0, 0, BMF_8BPP};

// A BMP as an engine bitmap over the file's rows, with its palette and the translation of its
// colours into the device's; every part freed with the object.
class BmpSurface {
  public:
    BmpSurface(BmpImage& image, HPALETTE device) {
        const ULONG format = image.bits == 24 ? BMF_24BPP : kFormats[image.bits];
        const SIZEL size{image.width, image.height};
        // The bitmap is laid over image.rows and does not own that memory, so the BmpImage must
        // outlive this object. The row length comes from the file's image, and the flag tells the
        // engine whether the first row in memory is the top one.
        handle_ =
            reinterpret_cast<HSURF>(EngCreateBitmap(size, static_cast<LONG>(image.rowBytes), format,
                                                    image.topDown ? BMF_TOPDOWN : 0, image.rows.data()));
        if (image.bits == 24) {
            palette_ = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
        } else {
            // Images of 1, 4 and 8 bits hold indexes, so their palette is built from the file's
            // own colour table, one entry for each colour in it. The 24-bit case above has no
            // table and passes none.
            palette_ = EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(image.colors.size()),
                                        reinterpret_cast<ULONG*>(image.colors.data()), 0, 0, 0);
        }
        // The translation needs both palettes. Without a device palette it stays null, ok()
        // answers false, and the statement that wanted the bitmap reports an error.
        xlate_ = palette_ && device ? gryn::gdi::CreateXlate(palette_, device) : nullptr;
        surface_ = handle_ ? EngLockSurface(handle_) : nullptr;
    }
    // Frees in the reverse order of use: the lock goes before the surface it holds, and the
    // translation before the palette it was made from. Each part is tested by itself because the
    // constructor may have stopped short on any of them.
    ~BmpSurface() {
        if (surface_) {
            EngUnlockSurface(surface_);
        }
        if (handle_) {
            EngDeleteSurface(handle_);
        }
        if (xlate_) {
            gryn::gdi::DeleteXlate(xlate_);
        }
        if (palette_) {
            EngDeletePalette(palette_);
        }
    }
    // A copy would unlock and delete the same engine objects a second time, so copying is
    // forbidden; owners that must hand the object on keep it in a unique_ptr.
    BmpSurface(const BmpSurface&) = delete;
    BmpSurface& operator=(const BmpSurface&) = delete;
    // Covers the handle and the palette as well: a surface exists only if the handle was made, and
    // a translation only if the palette was. Callers must check this before they use the
    // accessors.
    bool ok() const { return surface_ && xlate_; }
    HSURF handle() const { return handle_; }
    SURFOBJ* surface() const { return surface_; }
    XLATEOBJ* xlate() const { return xlate_; }

  private:
    HSURF handle_ = nullptr;
    HPALETTE palette_ = nullptr;
    XLATEOBJ* xlate_ = nullptr;
    SURFOBJ* surface_ = nullptr;
};

} // namespace

// The drawing state that one statement leaves for the next. Move, Line, Curve and Close add to the
// path; Brush, Pen and Clip replace their part of the state; the painting statements read it. The
// engine objects held by raw pointer here are owned here and freed in the destructor.
struct PageDrawer::Impl {
    DrawingTarget target;
    BmpFiles& files;
    const Script& script;
    gryn::gdi::PathBuilder path;
    BRUSHOBJ* brush = nullptr;
    std::unique_ptr<BmpSurface> pattern; // the pattern of a pattern brush
    // The pen is held in two parts: this brush gives its colour, and the line attributes below
    // give its width, joins and dashes. SetPen replaces both.
    BRUSHOBJ* penBrush = nullptr;
    gryn::gdi::LineAttrs pen = gryn::gdi::LineAttrs::Cosmetic();
    CLIPOBJ* clip = nullptr;    // null: none
    CLIPOBJ* trivial = nullptr; // the clip of unclipped drawing: the surface's bounds
    XFORMOBJ* xform = nullptr;
    POINTL brushOrigin{0, 0};
    // The fonts of the page, one for each face, size, rotation, bold and italic, as the engine
    // realises a font once for a device context: strings in the same font share its font object.
    struct PageFont {
        std::string face; // UTF-8
        LONG emPixels;
        LONG escapement;
        bool bold;
        bool italic;
        FONTOBJ* font;
    };
    std::vector<PageFont> fonts;

    // A page starts with a black brush, a black cosmetic pen, an identity transform and no clip,
    // so a script may paint before it sets any of them. DeviceColor reads the target, which is
    // initialised before the body runs.
    Impl(const DrawingTarget& t, BmpFiles& f, const Script& s) : target(t), files(f), script(s) {
        trivial = gryn::gdi::CreateTrivialClip(
            {0, 0, target.surface->sizlBitmap.cx, target.surface->sizlBitmap.cy});
        xform = gryn::gdi::CreateXform({1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
        brush = gryn::gdi::CreateSolidBrush(DeviceColor(0));
        penBrush = gryn::gdi::CreateSolidBrush(DeviceColor(0));
        // The pattern lies on the page: the band's pixel (x, y) is the page's (x + origin).
        brushOrigin = {-target.origin.x, -target.origin.y};
    }
    ~Impl() {
        // This list is the only owner of the fonts. Text statements borrow them and must not
        // delete them.
        for (const PageFont& entry : fonts) {
            gryn::gdi::DeleteFont(entry.font);
        }
        DropBrush();
        if (penBrush) {
            gryn::gdi::DeleteBrush(penBrush);
        }
        DropClip();
        if (trivial) {
            gryn::gdi::DeleteClip(trivial);
        }
        if (xform) {
            gryn::gdi::DeleteXform(xform);
        }
    }
    // The brush goes before the pattern because it was made from the pattern's bitmap and
    // translation. Afterwards brush is null, and DrawPath refuses to paint until a new one is set.
    void DropBrush() {
        if (brush) {
            gryn::gdi::DeleteBrush(brush);
            brush = nullptr;
        }
        pattern.reset();
    }
    void DropClip() {
        if (clip) {
            gryn::gdi::DeleteClip(clip);
            clip = nullptr;
        }
    }

    // A colour 0x00RRGGBB in the device surface's format: itself for the 24-bit surface (blue in
    // the low byte, as its palette keeps colours), the nearer of black (0) and white (1) for a
    // 1-bit surface.
    ULONG DeviceColor(unsigned long rgb) const {
        if (target.surface->iBitmapFormat != BMF_1BPP) {
            return static_cast<ULONG>(rgb & 0xFFFFFF);
        }
        // The weights add up to 1024, so the shift by 10 brings the sum back to 0..255. Pure green
        // gives 601 * 255 >> 10 = 149 and becomes white; pure red gives 306 * 255 >> 10 = 76 and
        // becomes black.
        const unsigned long grey =
            (306 * ((rgb >> 16) & 0xFF) + 601 * ((rgb >> 8) & 0xFF) + 117 * (rgb & 0xFF)) >> 10;
        return grey >= 128 ? 1 : 0;
    }

    // A device pixel in 28.4, shifted by the band's origin.
    FIX X(double v) const { return static_cast<FIX>(RoundHalfAway(v * 16.0)) - target.origin.x * 16; }
    // The value is rounded before the origin is taken off, so a point gets the same sixteenth of a
    // pixel in whichever band it is drawn. With v = 10.3 and an origin of 10, 164.8 rounds to 165,
    // and 165 - 160 leaves 5 sixteenths.
    FIX Y(double v) const { return static_cast<FIX>(RoundHalfAway(v * 16.0)) - target.origin.y * 16; }

    // Drawing calls take their clip from here and not from the field, so that they get the
    // surface's bounds when the script has set no clip.
    CLIPOBJ* Clip() const { return clip ? clip : trivial; }

    // The page's font of the face (its UTF-8 name), size, rotation, bold and italic; null when the
    // engine has no such face.
    FONTOBJ* Font(std::string_view face, LONG emPixels, LONG escapement, bool bold, bool italic) {
        // A plain search through the list; the match must be exact in all five properties, since
        // the size, the rotation and the style belong to the realised font and not to the string.
        for (const PageFont& entry : fonts) {
            if (entry.face == face && entry.emPixels == emPixels && entry.escapement == escapement &&
                entry.bold == bold && entry.italic == italic) {
                return entry.font;
            }
        }
        gryn::gdi::FontDesc desc;
        gryn::platform::Utf8ToUtf16(face, gryn::platform::Utf8Errors::Reject, &desc.face);
        desc.emPixels = emPixels;
        desc.escapement = escapement;
        desc.bold = bold;
        desc.italic = italic;
        FONTOBJ* made = gryn::gdi::CreateFont(desc);
        // Only a font that was made is remembered. A missing face is asked for again by each
        // statement that names it, and each of them reports its own error.
        if (made) {
            fonts.push_back({std::string(face), emPixels, escapement, bold, italic, made});
        }
        return made;
    }

    // The current path as an engine path, and a new empty current path.
    PATHOBJ* TakePath() {
        PATHOBJ* made = gryn::gdi::CreatePath(path);
        // Cleared even when the engine could not make the path, so that a failed statement does
        // not leave its figure to be joined to the next one.
        path.Clear();
        return made;
    }

    bool Draw(const ScriptStep& step, std::string* error);
    bool DrawPath(const ScriptStep& step, std::string* error);
    bool SetBrush(const ScriptStep& step, std::string* error);
    bool SetPen(const ScriptStep& step, std::string* error);
    bool SetClip(const ScriptStep& step, std::string* error);
    bool DrawImage(const ScriptStep& step, std::string* error);
    bool DrawText(const ScriptStep& step, std::string* error);
    bool DrawTransfer(const ScriptStep& step, std::string* error);
};

// Path statements only collect points and always succeed here; nothing reaches the surface until a
// painting statement. The values are indexed without a check of their number, so the script must
// already hold as many as each statement needs.
bool PageDrawer::Impl::Draw(const ScriptStep& step, std::string* error) {
    const std::span<const double> v = script.Values(step);
    switch (step.op) {
    case ScriptOp::Move:
        path.Move(X(v[0]), Y(v[1]));
        return true;
    case ScriptOp::Line:
        path.Line(X(v[0]), Y(v[1]));
        return true;
    case ScriptOp::Curve:
        path.Bezier(X(v[0]), Y(v[1]), X(v[2]), Y(v[3]), X(v[4]), Y(v[5]));
        return true;
    case ScriptOp::Close:
        path.Close();
        return true;
    case ScriptOp::Fill:
    case ScriptOp::Stroke:
    case ScriptOp::StrokeFill:
        return DrawPath(step, error);
    case ScriptOp::Clip:
        return SetClip(step, error);
    case ScriptOp::Brush:
        return SetBrush(step, error);
    case ScriptOp::Pen:
        return SetPen(step, error);
    case ScriptOp::Image:
        return DrawImage(step, error);
    case ScriptOp::BitBlt:
    case ScriptOp::Copy:
    case ScriptOp::Stretch:
        return DrawTransfer(step, error);
    case ScriptOp::Text:
        return DrawText(step, error);
    default:
        *error = "not a drawing statement";
        return false;
    }
}

// Uses up the current path, whatever the outcome: a second Fill without new path statements gets
// an empty path. The path object belongs to this method, so each way out after TakePath has to
// delete it.
bool PageDrawer::Impl::DrawPath(const ScriptStep& step, std::string* error) {
    PATHOBJ* ppo = TakePath();
    if (!ppo || !brush || !penBrush) {
        if (ppo) {
            gryn::gdi::DeletePath(ppo);
        }
        *error = "the engine cannot make the path or the brushes";
        return false;
    }
    const FLONG rule = step.winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    SURFOBJ* so = target.surface;
    POINTL* org = &brushOrigin;
    BOOL done = FALSE;
    const char* engineCall = nullptr;
    if (target.calls) {
        // The driver draws what it can; FALSE hands the path back to the engine.
        BOOL answer = FALSE;
        if (step.op == ScriptOp::Fill && target.calls->fillPath) {
            gryn::gdi::LogCall("DrvFillPath");
            answer = target.calls->fillPath(so, ppo, Clip(), brush, org, kMix, rule);
        } else if (step.op == ScriptOp::Stroke && target.calls->strokePath) {
            gryn::gdi::LogCall("DrvStrokePath");
            answer = target.calls->strokePath(so, ppo, Clip(), xform, penBrush, org, pen.get(), kMix);
        } else if (step.op == ScriptOp::StrokeFill && target.calls->strokeAndFillPath) {
            gryn::gdi::LogCall("DrvStrokeAndFillPath");
            answer = target.calls->strokeAndFillPath(so, ppo, Clip(), xform, penBrush, pen.get(), brush, org,
                                                     kMix, rule);
        }
        // There are three answers to tell apart: -1 is an error and ends the statement, FALSE
        // passes the path on to the engine below, and anything else means it is drawn. The test
        // must come before done is set, since -1 would otherwise count as success.
        if (static_cast<ULONG>(answer) == 0xFFFFFFFFu) {
            gryn::gdi::DeletePath(ppo);
            *error = "the driver answered an error (last error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        done = answer;
    }
    // Reached with done still FALSE in three cases: there is no driver, the driver has no entry
    // for this operation, or it declined the path. The engine gets the same arguments the driver
    // would have had.
    if (!done) {
        if (step.op == ScriptOp::Fill) {
            engineCall = "EngFillPath";
            done = EngFillPath(so, ppo, Clip(), brush, org, kMix, rule);
        } else if (step.op == ScriptOp::Stroke) {
            engineCall = "EngStrokePath";
            done = EngStrokePath(so, ppo, Clip(), xform, penBrush, org, pen.get(), kMix);
        } else {
            engineCall = "EngStrokeAndFillPath";
            done = EngStrokeAndFillPath(so, ppo, Clip(), xform, penBrush, pen.get(), brush, org, kMix, rule);
        }
    }
    gryn::gdi::DeletePath(ppo);
    // A failure here can only come from an engine call, since an error from the driver has
    // returned already. So engineCall is set whenever the message uses it.
    if (!done) {
        *error = std::string(engineCall) + " failed on the " + (target.calls ? "device surface" : "band") +
                 " (last error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

bool PageDrawer::Impl::SetBrush(const ScriptStep& step, std::string* error) {
    // The old brush is dropped before the new one is tried. If the statement fails, brush stays
    // null and a later path statement fails too, instead of painting with the colour set before.
    DropBrush();
    switch (static_cast<BrushKind>(step.kind)) {
    case BrushKind::Solid:
        brush = gryn::gdi::CreateSolidBrush(DeviceColor(step.color));
        break;
    case BrushKind::Hatch:
        brush = gryn::gdi::CreateHatchBrush(target.handle, static_cast<ULONG>(script.Detail(step).number),
                                            DeviceColor(step.color), DeviceColor(script.Detail(step).color2));
        break;
    case BrushKind::Pattern: {
        BmpImage* image = files.Get(script.Text(step), error);
        if (!image) {
            return false;
        }
        // Held in the member and not in a local variable, so that the bitmap and its translation
        // live as long as the brush made from them. DropBrush ends both together.
        pattern = std::make_unique<BmpSurface>(*image, target.palette);
        if (!pattern->ok()) {
            *error = "the engine cannot make a bitmap of " + std::string(script.Text(step));
            pattern.reset();
            return false;
        }
        brush = gryn::gdi::CreatePatternBrush(target.handle, pattern->handle(), pattern->xlate(), HS_DDI_MAX);
        break;
    }
    }
    // One check for the three kinds, and also for a kind that matches no case, since DropBrush
    // left the brush null.
    if (!brush) {
        *error = "the engine cannot make the brush";
        return false;
    }
    return true;
}

bool PageDrawer::Impl::SetPen(const ScriptStep& step, std::string* error) {
    if (penBrush) {
        gryn::gdi::DeleteBrush(penBrush);
    }
    penBrush = gryn::gdi::CreateSolidBrush(DeviceColor(step.color));
    if (!penBrush) {
        *error = "the engine cannot make the pen's brush";
        return false;
    }
    if (static_cast<PenKind>(step.kind) == PenKind::Cosmetic) {
        // The script's lengths are pixels. The driver reads a cosmetic pen's style entries in
        // style units of resolution / 50 pixels, so it gets the nearest whole units; the engine
        // (raster mode) takes pixels.
        const double unit = target.calls && target.resolution >= 50 ? target.resolution / 50 : 1;
        std::vector<LONG> style;
        for (double length : script.Style(step)) {
            // Each entry is at least 1, so a short dash or gap does not vanish in the rounding. At
            // a resolution of 600 the unit is 12 pixels: a length of 30 gives 2.5 and is sent as
            // 3, and a length of 4 gives 0.33 and is sent as 1.
            style.push_back(std::max<LONG>(1, static_cast<LONG>(std::lround(length / unit))));
        }
        pen = gryn::gdi::LineAttrs::Cosmetic(style);
        return true;
    }
    // Both tables are indexed by the script's own join and cap values, so their order must follow
    // those enumerations. A value added there needs an entry here.
    static constexpr ULONG kJoins[] = {JOIN_ROUND, JOIN_BEVEL, JOIN_MITER};
    static constexpr ULONG kCaps[] = {ENDCAP_ROUND, ENDCAP_BUTT, ENDCAP_SQUARE};
    const std::span<const double> lengths = script.Style(step);
    const std::span<const double> values = script.Values(step);
    // A geometric pen's lengths are passed as floating-point values with no change of unit, for
    // the driver and the engine alike; only the cosmetic pen above is converted.
    std::vector<FLOATL> style(lengths.begin(), lengths.end());
    pen = gryn::gdi::LineAttrs::Geometric(static_cast<FLOATL>(values[0]), kJoins[static_cast<int>(step.join)],
                                          kCaps[static_cast<int>(step.cap)], static_cast<FLOATL>(values[1]),
                                          style);
    return true;
}

bool PageDrawer::Impl::SetClip(const ScriptStep& step, std::string* error) {
    // The new clip replaces the old one and is not intersected with it. ClipKind::None needs
    // nothing more, because Clip() falls back to the surface's bounds once the field is null.
    DropClip();
    switch (static_cast<ClipKind>(step.kind)) {
    case ClipKind::None:
        return true;
    case ClipKind::Rect: {
        std::vector<RECTL> rects;
        const std::span<const double> v = script.Values(step);
        // Four values make one rectangle: left, top, right, bottom. With an origin of (0, 40), the
        // values 0 0 100 50 become 0, -40, 100, 10 on the band; the part above the band is left to
        // the clip. An incomplete group at the end is ignored.
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
            const LONG ox = target.origin.x;
            const LONG oy = target.origin.y;
            rects.push_back({static_cast<LONG>(std::lround(v[i])) - ox,
                             static_cast<LONG>(std::lround(v[i + 1])) - oy,
                             static_cast<LONG>(std::lround(v[i + 2])) - ox,
                             static_cast<LONG>(std::lround(v[i + 3])) - oy});
        }
        clip = gryn::gdi::CreateRectClip(rects);
        // The replacement lies wholly outside the surface, so it shuts out all drawing. A null
        // clip could not say that, since Clip() reads null as no clip at all.
        if (!clip) {
            // Only empty rectangles: nothing is drawn until the next clip.
            clip = gryn::gdi::CreateRectClip({{-2, -2, -1, -1}});
        }
        break;
    }
    case ClipKind::Path: {
        // The region is kept to the surface (the page, or the band), whatever the path's size.
        const RECTL surface{0, 0, target.surface->sizlBitmap.cx, target.surface->sizlBitmap.cy};
        // Clipping takes the current path as painting does, so the figure is gone afterwards and
        // must be given again if it is also to be filled.
        PATHOBJ* ppo = TakePath();
        clip =
            ppo ? gryn::gdi::CreatePathClip(ppo, step.winding ? FP_WINDINGMODE : FP_ALTERNATEMODE, &surface)
                : nullptr;
        if (ppo) {
            gryn::gdi::DeletePath(ppo);
        }
        break;
    }
    }
    if (!clip) {
        *error = "the engine cannot make the clip";
        return false;
    }
    return true;
}

bool PageDrawer::Impl::DrawImage(const ScriptStep& step, std::string* error) {
    BmpImage* image = files.Get(script.Text(step), error);
    if (!image) {
        return false;
    }
    BmpSurface source(*image, target.palette);
    if (!source.ok()) {
        *error = "the engine cannot make a bitmap of " + std::string(script.Text(step));
        return false;
    }
    const std::span<const double> v = script.Values(step);
    const LONG x = static_cast<LONG>(std::lround(v[0])) - target.origin.x;
    const LONG y = static_cast<LONG>(std::lround(v[1])) - target.origin.y;
    // The image is drawn pixel for pixel: its size comes from the file, and the script gives only
    // the top left corner. Right and bottom are exclusive, so x = 10 and a width of 5 cover the
    // columns 10 to 14.
    RECTL dest{x, y, x + image->width, y + image->height};
    POINTL from{0, 0};
    BOOL done = FALSE;
    // The engine's copy serves raster mode and a driver that has no DrvCopyBits. Once the driver
    // has been asked, its refusal is final and the engine is not tried.
    if (target.calls && target.calls->copyBits) {
        gryn::gdi::LogCall("DrvCopyBits");
        done = target.calls->copyBits(target.surface, source.surface(), Clip(), source.xlate(), &dest, &from);
        if (!done) {
            *error = "the driver refused DrvCopyBits (last error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        return true;
    }
    done = EngCopyBits(target.surface, source.surface(), Clip(), source.xlate(), &dest, &from);
    if (!done) {
        *error = "the engine cannot copy the image onto the band";
        return false;
    }
    return true;
}

namespace {

// Whether the ROP4 reads the source: some ROP3 of it differs between source 0 and source 1.
bool ReadsSource(ULONG rop4) {
    for (const ULONG rop3 : {rop4 & 0xFF, (rop4 >> 8) & 0xFF}) {
        // In a ROP3 the bits 2, 3, 6 and 7 are the results for source 1, and 0, 1, 4 and 5 those
        // for source 0. The shift lays one set over the other. 0xCC gives 0x33 against 0 and reads
        // the source; 0xF0 gives 0x30 on both sides and does not.
        if (((rop3 >> 2) & 0x33) != (rop3 & 0x33)) {
            return true;
        }
    }
    return false;
}

} // namespace

// With a driver the transfer is the driver's alone: a missing entry leaves done FALSE and is
// reported like a refusal, so the host shows what the driver was asked to do. The engine calls are
// for raster mode only.
bool PageDrawer::Impl::DrawTransfer(const ScriptStep& step, std::string* error) {
    const std::string_view file = script.Text(step);
    BmpImage* image = files.Get(file, error);
    if (!image) {
        return false;
    }
    BmpSurface source(*image, target.palette);
    if (!source.ok()) {
        *error = "the engine cannot make a bitmap of " + std::string(file);
        return false;
    }
    // Declared at this level so that the mask's surface stays locked until the transfer has been
    // made; maskSurface below only borrows it.
    std::unique_ptr<BmpSurface> mask;
    if (const std::string_view maskFile = script.Mask(step); !maskFile.empty()) {
        BmpImage* maskImage = files.Get(maskFile, error);
        if (!maskImage) {
            return false;
        }
        if (maskImage->bits != 1) {
            *error = std::string(maskFile) + ": a mask is a BMP of 1 bit a pixel";
            return false;
        }
        mask = std::make_unique<BmpSurface>(*maskImage, target.palette);
        if (!mask->ok()) {
            *error = "the engine cannot make a bitmap of " + std::string(maskFile);
            return false;
        }
    }
    SURFOBJ* maskSurface = mask ? mask->surface() : nullptr;
    const std::span<const double> v = script.Values(step);
    auto px = [&](double value) { return static_cast<LONG>(std::lround(value)) - target.origin.x; };
    auto py = [&](double value) { return static_cast<LONG>(std::lround(value)) - target.origin.y; };
    POINTL zero{0, 0};
    const ScriptDetail& detail = script.Detail(step);
    const auto rop4 = static_cast<ROP4>(detail.number);
    BOOL done = FALSE;
    const char* driverCall = nullptr;
    if (step.op == ScriptOp::BitBlt) {
        RECTL dest{px(v[0]), py(v[1]), px(v[0]) + image->width, py(v[1]) + image->height};
        // The engine hands over no source when the operation does not read it.
        SURFOBJ* from = ReadsSource(rop4) ? source.surface() : nullptr;
        // The source, its translation and its start point go together: either all three are given
        // or all three are null.
        XLATEOBJ* xlate = from ? source.xlate() : nullptr;
        POINTL* fromPoint = from ? &zero : nullptr;
        if (target.calls) {
            driverCall = "DrvBitBlt";
            if (target.calls->bitBlt) {
                gryn::gdi::LogCall(driverCall);
                done = target.calls->bitBlt(target.surface, from, maskSurface, Clip(), xlate, &dest,
                                            fromPoint, &zero, brush, &brushOrigin, rop4);
            }
        } else {
            done = EngBitBlt(target.surface, from, maskSurface, Clip(), xlate, &dest, fromPoint, &zero, brush,
                             &brushOrigin, rop4);
        }
    } else if (step.op == ScriptOp::Copy) {
        // Six values select a part of the image: target x and y, source x and y, then width and
        // height. 0 0 10 20 30 40 copies 30 by 40 pixels from (10, 20) to the page's corner. With
        // fewer values the whole image is copied from (0, 0).
        const bool part = v.size() == 6;
        const LONG width = part ? static_cast<LONG>(std::lround(v[4])) : image->width;
        const LONG height = part ? static_cast<LONG>(std::lround(v[5])) : image->height;
        RECTL dest{px(v[0]), py(v[1]), px(v[0]) + width, py(v[1]) + height};
        // These are pixels of the source image, not of the page, so the band's origin is not taken
        // off.
        POINTL from{part ? static_cast<LONG>(std::lround(v[2])) : 0,
                    part ? static_cast<LONG>(std::lround(v[3])) : 0};
        if (target.calls) {
            driverCall = "DrvCopyBits";
            if (target.calls->copyBits) {
                gryn::gdi::LogCall(driverCall);
                done = target.calls->copyBits(target.surface, source.surface(), Clip(), source.xlate(), &dest,
                                              &from);
            }
        } else {
            done = EngCopyBits(target.surface, source.surface(), Clip(), source.xlate(), &dest, &from);
        }
    } else {
        // The target is given by two corners, not by a corner and a size, and each is rounded by
        // itself. Two images that share an edge in the script therefore share it on the surface
        // too.
        RECTL dest{px(v[0]), py(v[1]), px(v[2]), py(v[3])};
        RECTL from{0, 0, image->width, image->height};
        const auto mode = static_cast<ULONG>(step.kind);
        POINTL halftone{0, 0};
        if (target.calls) {
            // The name is set before the entry is looked for, so that the message below can name
            // the call even when the driver does not have it.
            driverCall = detail.hasRop ? "DrvStretchBltROP" : "DrvStretchBlt";
            if (detail.hasRop && target.calls->stretchBltRop) {
                gryn::gdi::LogCall(driverCall);
                done = target.calls->stretchBltRop(target.surface, source.surface(), maskSurface, Clip(),
                                                   source.xlate(), nullptr, &halftone, &dest, &from, &zero,
                                                   mode, brush, rop4);
            } else if (!detail.hasRop && target.calls->stretchBlt) {
                gryn::gdi::LogCall(driverCall);
                done =
                    target.calls->stretchBlt(target.surface, source.surface(), maskSurface, Clip(),
                                             source.xlate(), nullptr, &halftone, &dest, &from, &zero, mode);
            }
        } else if (detail.hasRop) {
            done = EngStretchBltROP(target.surface, source.surface(), maskSurface, Clip(), source.xlate(),
                                    nullptr, &halftone, &dest, &from, &zero, mode, brush, rop4);
        } else {
            done = EngStretchBlt(target.surface, source.surface(), maskSurface, Clip(), source.xlate(),
                                 nullptr, &halftone, &dest, &from, &zero, mode);
        }
    }
    // driverCall is null only in raster mode, which is how the message tells a refusal by the
    // driver from a failure of the engine.
    if (!done) {
        *error = driverCall ? std::string("the driver refused ") + driverCall + " (last error " +
                                  std::to_string(GetLastError()) + ")"
                            : std::string("the engine cannot draw the transfer onto the band");
        return false;
    }
    return true;
}

// The string and brushes of one text statement, freed with the object.
struct TextObjects {
    FONTOBJ* font = nullptr; // the page's
    STROBJ* string = nullptr;
    BRUSHOBJ* fore = nullptr;
    BRUSHOBJ* opaque = nullptr;
    TextObjects() = default;
    TextObjects(const TextObjects&) = delete;
    TextObjects& operator=(const TextObjects&) = delete;
    // The font is left alone because the page's list owns it. The brushes may be null: a text
    // without a background never makes the opaque one.
    ~TextObjects() {
        if (string) {
            gryn::gdi::DeleteString(string);
        }
        for (BRUSHOBJ* brush : {fore, opaque}) {
            if (brush) {
                gryn::gdi::DeleteBrush(brush);
            }
        }
    }
};

bool PageDrawer::Impl::DrawText(const ScriptStep& step, std::string* error) {
    const std::span<const double> v = script.Values(step);
    const std::string_view face = script.Face(step);
    const std::u16string_view chars = script.Chars(step);
    const ScriptDetail& detail = script.Detail(step);
    TextObjects objects;
    // The angle is passed on in tenths of its unit, so 45.5 becomes 455. The size is cut to whole
    // pixels, not rounded. Both are part of the key under which the page shares its fonts.
    objects.font = Font(face, static_cast<LONG>(v[0]), static_cast<LONG>(std::lround(v[3] * 10.0)),
                        detail.bold, detail.italic);
    if (!objects.font) {
        *error = "no face \"" + std::string(face) + "\" in the machine's Fonts folder";
        return false;
    }
    if (chars.size() > gryn::gdi::kMaxStringGlyphs) {
        *error = "the text has " + std::to_string(chars.size()) +
                 (detail.glyphIndices ? " glyph indices" : " characters") +
                 ", more than the engine lays out in one string (" +
                 std::to_string(gryn::gdi::kMaxStringGlyphs) + ")";
        return false;
    }
    gryn::gdi::StringDesc string;
    string.text = chars;
    string.glyphIndices = detail.glyphIndices;
    string.origin = {static_cast<LONG>(std::lround(v[1])) - target.origin.x,
                     static_cast<LONG>(std::lround(v[2])) - target.origin.y};
    string.fixedPitch = static_cast<LONG>(v[4]);
    string.vertical = detail.vertical;
    RECTL opaque{};
    // The values 5 to 8 are read only here, under the flag, since a text without a background need
    // not have them. The same rectangle goes into the string and, below, into the drawing call.
    if (detail.opaque) {
        opaque = {static_cast<LONG>(std::lround(v[5])) - target.origin.x,
                  static_cast<LONG>(std::lround(v[6])) - target.origin.y,
                  static_cast<LONG>(std::lround(v[7])) - target.origin.x,
                  static_cast<LONG>(std::lround(v[8])) - target.origin.y};
        string.hasBackground = true;
        string.background = opaque;
    }
    objects.string = gryn::gdi::CreateString(objects.font, string);
    objects.fore = gryn::gdi::CreateSolidBrush(DeviceColor(step.color));
    objects.opaque = detail.opaque ? gryn::gdi::CreateSolidBrush(DeviceColor(detail.color2)) : nullptr;
    if (!objects.string) {
        *error = "the engine cannot lay the text out in \"" + std::string(face) +
                 "\" (a glyph index past its glyphs?)";
        return false;
    }
    // A null opaque brush is an error only when the statement asked for a background; otherwise
    // null is what the drawing call is meant to get.
    if (!objects.fore || (detail.opaque && !objects.opaque)) {
        *error = "the engine cannot make the text's brushes";
        return false;
    }
    RECTL* opaqueRect = detail.opaque ? &opaque : nullptr;
    if (target.calls) {
        // The driver draws text itself: the engine cannot draw on the device surface.
        BOOL done = FALSE;
        if (target.calls->textOut) {
            gryn::gdi::LogCall("DrvTextOut");
            done = target.calls->textOut(target.surface, objects.string, objects.font, Clip(), nullptr,
                                         opaqueRect, objects.fore, objects.opaque, &brushOrigin, kMix);
        }
        if (!done) {
            *error = "the driver refused DrvTextOut (last error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        return true;
    }
    if (!EngTextOut(target.surface, objects.string, objects.font, Clip(), nullptr, opaqueRect, objects.fore,
                    objects.opaque, &brushOrigin, kMix)) {
        *error = "the engine cannot draw the text onto the band";
        return false;
    }
    return true;
}

// Impl keeps its own copy of the target but only references to the files and the script, so both
// of those must outlive the drawer.
PageDrawer::PageDrawer(const DrawingTarget& target, BmpFiles& files, const Script& script)
    : impl_(std::make_unique<Impl>(target, files, script)) {}

// Defined here, where Impl is a complete type, because the unique_ptr must be able to delete it.
PageDrawer::~PageDrawer() = default;

bool PageDrawer::Draw(const ScriptStep& step, std::string* error) {
    return impl_->Draw(step, error);
}

} // namespace host
