// Glyphs of a strike: one-bit bitmaps rendered by FreeType, and outlines as engine paths.
#include "fonts_internal.h"

#include FT_OUTLINE_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gryn::gdi::fonts {

namespace {

// Loads a glyph into the face's slot at the strike's size and in its transform, outline only,
// with the simulated bold applied; false when FreeType cannot.
bool LoadGlyph(Strike& font, HGLYPH hg, bool hinted) {
    FT_Face face = font.face;
    if (hg >= static_cast<HGLYPH>(face->num_glyphs) || FT_Activate_Size(font.size) != 0) {
        return false;
    }
    FT_Matrix matrix{font.matrix[0], font.matrix[1], font.matrix[2], font.matrix[3]};
    FT_Set_Transform(face, &matrix, nullptr);
    FT_Int32 flags = FT_LOAD_NO_BITMAP | (hinted ? FT_LOAD_TARGET_MONO : FT_LOAD_NO_HINTING);
    if (FT_Load_Glyph(face, hg, flags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    if (font.embolden != 0) {
        FT_Outline_EmboldenXY(&face->glyph->outline, font.embolden, font.embolden);
    }
    return true;
}

// Fills the glyph's metrics from the loaded slot: along the baseline in 28.4, the advance vector
// turned to the device (y downwards).
void TakeMetrics(const Strike& font, HGLYPH hg, Glyph* glyph) {
    const FT_GlyphSlot slot = font.face->glyph;
    const FT_Glyph_Metrics& m = slot->metrics;
    // The simulated bold widens each glyph by its strength along the baseline.
    long extraX = 0;
    long extraY = 0;
    if (font.embolden != 0) {
        double cosine = font.matrix[0] / 65536.0;
        double sine = font.matrix[2] / 65536.0;
        extraX = std::lround(font.embolden * cosine);
        extraY = std::lround(font.embolden * sine);
    }
    glyph->advanceX = static_cast<LONG>(slot->advance.x + extraX);
    glyph->advanceY = static_cast<LONG>(-(slot->advance.y + extraY));
    glyph->vertAdvance = static_cast<LONG>(m.vertAdvance);
    GLYPHDATA& gd = glyph->gd;
    gd.hg = hg;
    gd.fxD = static_cast<FIX>((m.horiAdvance + font.embolden) / 4);
    gd.fxA = static_cast<FIX>(m.horiBearingX / 4);
    gd.fxAB = static_cast<FIX>((m.horiBearingX + m.width + font.embolden) / 4);
    gd.fxInkTop = static_cast<FIX>(m.horiBearingY / 4);
    gd.fxInkBottom = static_cast<FIX>((m.horiBearingY - m.height) / 4);
    gd.ptqD.x.QuadPart = static_cast<LONGLONG>(glyph->advanceX) * (1LL << 26);
    gd.ptqD.y.QuadPart = static_cast<LONGLONG>(glyph->advanceY) * (1LL << 26);
}

} // namespace

// The glyph's bitmap form, made on first use in the strike; null when the glyph cannot be had.
Glyph* BitmapGlyph(Strike& font, HGLYPH hg) {
    if (hg >= static_cast<HGLYPH>(font.face->num_glyphs)) {
        return nullptr;
    }
    if (font.bitmaps.empty()) {
        font.bitmaps.resize((static_cast<size_t>(font.face->num_glyphs) + 255) / 256);
    }
    auto& block = font.bitmaps[hg / 256];
    if (!block) {
        block = std::make_unique<std::array<std::unique_ptr<Glyph>, 256>>();
    }
    std::unique_ptr<Glyph>& kept = (*block)[hg % 256];
    if (kept) {
        return kept.get();
    }
    if (!LoadGlyph(font, hg, true)) {
        return nullptr;
    }
    auto glyph = std::make_unique<Glyph>();
    TakeMetrics(font, hg, glyph.get());
    FT_GlyphSlot slot = font.face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
        return nullptr;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    LONG cx = static_cast<LONG>(bitmap.width);
    LONG cy = static_cast<LONG>(bitmap.rows);
    if (cx == 0 || cy == 0 || slot->outline.n_contours == 0) {
        cx = cy = 0;
    }
    size_t rowBytes = (static_cast<size_t>(cx) + 7) / 8;
    size_t bytes = offsetof(GLYPHBITS, aj) + std::max<size_t>(rowBytes * cy, 1);
    glyph->bits.assign((bytes + 3) / 4, 0);
    auto* gb = reinterpret_cast<GLYPHBITS*>(glyph->bits.data());
    gb->sizlBitmap = SIZEL{cx, cy};
    if (cx > 0) {
        gb->ptlOrigin = POINTL{slot->bitmap_left, -slot->bitmap_top};
        for (LONG y = 0; y < cy; ++y) {
            const unsigned char* row = bitmap.pitch >= 0
                                           ? bitmap.buffer + static_cast<size_t>(y) * bitmap.pitch
                                           : bitmap.buffer + static_cast<size_t>(cy - 1 - y) * -bitmap.pitch;
            std::memcpy(gb->aj + static_cast<size_t>(y) * rowBytes, row, rowBytes);
        }
    }
    glyph->gd.gdf.pgb = gb;
    glyph->gd.rclInk = RECTL{gb->ptlOrigin.x, gb->ptlOrigin.y, gb->ptlOrigin.x + cx, gb->ptlOrigin.y + cy};
    kept = std::move(glyph);
    return kept.get();
}

// Collects an outline's figures in 28.4 device coordinates (FreeType's 26.6 with y upwards).
struct OutlineSink {
    std::vector<Figure> figures;
    double x = 0; // the current point, 26.6
    double y = 0;

    static POINTFIX Fix(double x, double y) {
        return POINTFIX{static_cast<FIX>(std::lround(x / 4.0)), static_cast<FIX>(std::lround(-y / 4.0))};
    }
    void Add(bool bezier, std::initializer_list<POINTFIX> points) {
        Figure& figure = figures.back();
        if (figure.runs.empty() || figure.runs.back().bezier != bezier) {
            figure.runs.push_back({bezier, 0});
        }
        figure.runs.back().count += static_cast<ULONG>(points.size());
        figure.points.insert(figure.points.end(), points.begin(), points.end());
    }
    static int MoveTo(const FT_Vector* to, void* user) {
        auto* sink = static_cast<OutlineSink*>(user);
        sink->figures.push_back({});
        sink->figures.back().points.push_back(Fix(to->x, to->y));
        sink->figures.back().closed = true;
        sink->x = to->x;
        sink->y = to->y;
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
        auto* sink = static_cast<OutlineSink*>(user);
        sink->Add(false, {Fix(to->x, to->y)});
        sink->x = to->x;
        sink->y = to->y;
        return 0;
    }
    // A quadratic curve as the cubic that draws it.
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* sink = static_cast<OutlineSink*>(user);
        double c1x = sink->x + 2.0 / 3.0 * (control->x - sink->x);
        double c1y = sink->y + 2.0 / 3.0 * (control->y - sink->y);
        double c2x = to->x + 2.0 / 3.0 * (control->x - to->x);
        double c2y = to->y + 2.0 / 3.0 * (control->y - to->y);
        sink->Add(true, {Fix(c1x, c1y), Fix(c2x, c2y), Fix(to->x, to->y)});
        sink->x = to->x;
        sink->y = to->y;
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* sink = static_cast<OutlineSink*>(user);
        sink->Add(true, {Fix(c1->x, c1->y), Fix(c2->x, c2->y), Fix(to->x, to->y)});
        sink->x = to->x;
        sink->y = to->y;
        return 0;
    }
};

// The glyph's outline form, made on first use (its path joins the engine's paths, the font's);
// null when the glyph cannot be had.
Glyph* OutlineGlyph(EngineState& state, Font& font, HGLYPH hg) {
    if (Glyph* kept = Find(font.outlines, hg)) {
        return kept;
    }
    if (!LoadGlyph(*font.strike, hg, false)) {
        return nullptr;
    }
    auto glyph = std::make_unique<Glyph>();
    TakeMetrics(*font.strike, hg, glyph.get());
    OutlineSink sink;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlineSink::MoveTo;
    funcs.line_to = &OutlineSink::LineTo;
    funcs.conic_to = &OutlineSink::ConicTo;
    funcs.cubic_to = &OutlineSink::CubicTo;
    if (FT_Outline_Decompose(&font.face->glyph->outline, &funcs, &sink) != 0) {
        return nullptr;
    }
    // A contour of one point draws nothing.
    std::erase_if(sink.figures, [](const Figure& figure) { return figure.runs.empty(); });
    PATHOBJ* po = AddPath(state, std::move(sink.figures), false);
    Path* path = state.paths[po].get();
    path->fontOwned = true;
    glyph->gd.gdf.ppo = po;
    if (!path->figures.empty()) {
        const RECTFX& b = path->bounds;
        glyph->gd.rclInk = RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight + 15) >> 4, (b.yBottom + 15) >> 4};
    }
    Glyph* result = glyph.get();
    font.outlines.emplace(hg, std::move(glyph));
    return result;
}

} // namespace gryn::gdi::fonts
