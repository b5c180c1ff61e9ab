// Fonts and strings: the engine's font objects made from TrueType faces of the machine's Fonts
// folder, strings laid out in them, and the font and string services a driver calls.
#include "fonts_internal.h"

#include "gdi/font_families.h"

#include "platform/machine.h"
#include "platform/winbase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace gryn::gdi;
using namespace gryn::gdi::fonts;

namespace gryn::gdi {

namespace {

// The value rounded half away from zero, as std::lround rounds it, then made a LONG as the
// lround result was: the glyph positions of a string (far inside 64 bits), worked out here, not
// by a library call for each coordinate.
LONG RoundHalfAway(double value) {
    // 2.5 gives whole 2 and rest 0.5, so 3; -2.5 gives -2 and -0.5, so -3. Adding a half and
    // taking the floor would turn -2.5 into -2.
    const auto whole = static_cast<std::int64_t>(value);    // toward zero
    const double rest = value - static_cast<double>(whole); // exact: the fraction of the value
    return static_cast<LONG>(rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole);
}

} // namespace

Font::~Font() = default;

std::string FontsFolder() {
    WCHAR windows[260] = {};
    UINT length = GetWindowsDirectoryW(windows, 260);
    // GetWindowsDirectoryW returns the length it needs when the buffer is too small, so 260 or
    // more means no path was written. Callers take the empty string as having no fonts.
    if (length == 0 || length >= 260) {
        return {};
    }
    return gryn::machine::HostPath(std::u16string(windows, length) + u"\\Fonts");
}

std::vector<std::u16string> FontFamilies() {
    std::vector<std::u16string> names;
    const std::string folder = FontsFolder();
    if (folder.empty()) {
        return names;
    }
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::vector<std::u16string> seen;
    for (const FaceEntry& face : FolderFaces(Library(), folder)) {
        // Families are compared by their lower-cased first name but listed as the file spells
        // them, so faces named "Serif" and "SERIF" give one entry, spelled as in the first face
        // met.
        if (face.shownFamily.empty() || face.families.empty() ||
            std::find(seen.begin(), seen.end(), face.families.front()) != seen.end()) {
            continue;
        }
        seen.push_back(face.families.front());
        names.push_back(face.shownFamily);
    }
    return names;
}

// Each step that can fail comes before the font or its transform is entered in the engine's
// tables, so a null return leaves neither behind; the opened face and the strike may stay in the
// library for the next font. The returned pointer is the address of the fo member inside the Font,
// and it is also the key by which the other services find the font.
FONTOBJ* CreateFont(const FontDesc& desc) {
    if (desc.face.empty() || desc.emPixels < 1 || desc.emPixels > 4096 || desc.dpi < 1 ||
        (desc.fontType != FO_TYPE_TRUETYPE && desc.fontType != FO_TYPE_DEVICE)) {
        return nullptr;
    }
    const std::string folder = FontsFolder();
    if (folder.empty()) {
        return nullptr;
    }
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    FontLibrary& lib = Library();
    // FreeType is started with the first font. It is stored in the library only on success, so a
    // failed start is tried again by the next call.
    if (!lib.freetype) {
        auto freetype = std::make_shared<FreeType>();
        if (FT_Init_FreeType(&freetype->library) != 0) {
            freetype->library = nullptr;
            return nullptr;
        }
        lib.freetype = std::move(freetype);
    }
    // The entry points into lib.faces and holds only until the folder is indexed again. The lock,
    // and the absence of another lookup below, keep it valid down to where iFace is worked out
    // from it.
    const FaceEntry* entry = LookUpFace(lib, folder, desc.face);
    if (!entry) {
        return nullptr;
    }
    std::shared_ptr<OpenFace> file = OpenFile(lib, *entry);
    if (!file) {
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    FT_Face face = file->face;
    font->face = face;
    // The glyphs' transform (FreeType's y grows upwards): a slant for the simulated italic, then
    // the turn by the escapement.
    double radians = desc.escapement / 10.0 * std::numbers::pi / 180.0;
    // The escapement is in tenths of a degree, turning counter-clockwise: 900 is a quarter turn,
    // with cosine 0 and sine 1.
    double cosine = std::cos(radians);
    double sine = std::sin(radians);
    double slant = desc.italic ? 0.2 : 0.0;
    // The matrix is in 16.16 fixed point, in the order xx, xy, yx, yy. Italic without a turn gives
    // 65536, 13107, 0, 65536. The slant touches only the second and fourth terms, so CreateString
    // can read the pure cosine and sine back from the first and third.
    font->matrix[0] = std::lround(cosine * 65536);
    font->matrix[1] = std::lround((cosine * slant - sine) * 65536);
    font->matrix[2] = std::lround(sine * 65536);
    font->matrix[3] = std::lround((sine * slant + cosine) * 65536);
    // In 64ths of a pixel: a thirty-second of the em, but at least one pixel. At 48 pixels that is
    // 96, or 1.5 pixels; up to 32 pixels it is 64.
    font->embolden = desc.bold ? std::max<long>(64, desc.emPixels * 2) : 0;
    // The strike may be shared with other fonts of the same face, size, matrix and bold. The font
    // holds its own reference, so the library dropping it from its kept ones does no harm here.
    font->strike = StrikeOf(lib, file, desc.emPixels, font->matrix, font->embolden);
    if (!font->strike) {
        return nullptr;
    }
    font->ifi = MakeMetrics(*file, desc);
    const auto* ifi = reinterpret_cast<const IFIMETRICS*>(font->ifi.data());
    // Pixels per design unit; OpenFile has already refused a face with 0 units per em. At 32
    // pixels and 2048 units it is 1/64, so an ascender of 1900 becomes 30 pixels.
    double scale = static_cast<double>(desc.emPixels) / face->units_per_EM;
    font->ascent = static_cast<LONG>(std::lround(ifi->fwdWinAscender * scale));
    font->descent = static_cast<LONG>(std::lround(ifi->fwdWinDescender * scale));

    // Design space (y downwards) to the device: the em scaled to the size, turned.
    auto xform = std::make_unique<Xform>();
    // Only the size and the turn go in here; the simulated slant and bold are in the strike's
    // glyphs, not in this transform.
    xform->m = XFORML{static_cast<FLOATL>(scale * cosine),
                      static_cast<FLOATL>(-scale * sine),
                      static_cast<FLOATL>(scale * sine),
                      static_cast<FLOATL>(scale * cosine),
                      0.0f,
                      0.0f};
    xform->fontOwned = true;
    xform->key = NewHandle(state, ObjectKind::Xform);
    font->xform = &xform->xo;
    // No failure return follows, so the transform cannot be left in the table without its font.
    // DeleteFont takes it out again.
    state.xforms.emplace(font->xform, std::move(xform));

    font->key = NewHandle(state, ObjectKind::Font);
    FONTOBJ& fo = font->fo;
    // An unset (0) number in the description draws one from the library's counter, which steps
    // over 0 when it wraps so that 0 keeps that meaning.
    fo.iUniq = desc.uniq != 0 ? desc.uniq : lib.nextUniq++;
    if (lib.nextUniq == 0) {
        lib.nextUniq = 1;
    }
    // The face's place in the folder's listing, counted from 1.
    fo.iFace = static_cast<ULONG>(entry - lib.faces.data()) + 1;
    fo.cxMax = static_cast<ULONG>(std::ceil((face->bbox.xMax - face->bbox.xMin) * scale)) +
               static_cast<ULONG>(font->embolden / 64);
    fo.flFontType = desc.fontType | (desc.bold ? FO_SIM_BOLD : 0) | (desc.italic ? FO_SIM_ITALIC : 0);
    // Both carry the font's own handle, so two fonts made in the same file do not share the value.
    fo.iTTUniq = font->key;
    fo.iFile = font->key;
    fo.sizLogResPpi = SIZEL{desc.dpi, desc.dpi};
    // Pixels to points, rounded to the nearest: 17 pixels at 96 dpi is (1224 + 48) / 96, so 13.
    fo.ulStyleSize = static_cast<ULONG>((desc.emPixels * 72 + desc.dpi / 2) / desc.dpi);
    // Taken before the move, which leaves font null.
    FONTOBJ* result = &font->fo;
    state.fonts.emplace(result, std::move(font));
    return result;
}

bool DeleteFont(FONTOBJ* pfo) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Font* font = Find(state.fonts, pfo);
    // A string holds a plain pointer to its font and to glyph data in the font's strike, so a font
    // is refused deletion until its strings are gone.
    if (!font || font->strings > 0) {
        return false;
    }
    // The outlines' paths are in the engine's table, not in the font, and their keys are known
    // only from the font's glyphs; they have to go before the font does.
    for (const auto& [hg, glyph] : font->outlines) {
        state.paths.erase(glyph->gd.gdf.ppo);
    }
    state.xforms.erase(font->xform);
    state.fonts.erase(pfo);
    return true;
}

// Looks up the glyphs, places them, then fills in the STROBJ with its flags and background. The
// font's string count rises and the string is registered only at the end, so a glyph that cannot
// be had leaves nothing to undo.
STROBJ* CreateString(FONTOBJ* pfo, const StringDesc& desc) {
    const size_t count = desc.text.size();
    if (count == 0 || count > kMaxStringGlyphs || desc.fixedPitch < 0 ||
        (!desc.positions.empty() && desc.positions.size() != count)) {
        return nullptr;
    }
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Font* font = Find(state.fonts, pfo);
    if (!font) {
        return nullptr;
    }
    auto text = std::make_unique<Text>();
    text->font = font;
    text->chars.reserve(count + 1);
    text->chars.assign(desc.text);
    // The terminator lets pwszOrg be read as a C string; cGlyphs does not count it.
    text->chars.push_back(u'\0');
    text->batch = desc.batch;
    // Each glyph's handle and glyph data first, then its position.
    text->glyphs.resize(count);
    // Kept beside the positions because the advances needed below are in Glyph, not in GLYPHPOS.
    std::vector<const Glyph*> glyphs(count);
    Strike& strike = *font->strike;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = desc.text[i];
        FT_UInt hg = c;
        // With glyphIndices set the text already holds glyph numbers. Otherwise the character is
        // looked for among those known, and only a kNotLooked answer goes on to CharIndex, which
        // asks FreeType and remembers the result.
        if (!desc.glyphIndices) {
            hg = KnownCharIndex(*strike.file, c);
            if (hg == OpenFace::kNotLooked) {
                hg = CharIndex(*strike.file, c);
            }
        }
        Glyph* glyph = KeptBitmapGlyph(strike, hg);
        if (!glyph) {
            glyph = BitmapGlyph(strike, hg);
        }
        if (!glyph) {
            return nullptr;
        }
        glyphs[i] = glyph;
        text->glyphs[i].hg = glyph->gd.hg;
        // Points into the glyph itself, not to a copy, so it holds only while the font's strike
        // lives.
        text->glyphs[i].pgdf = &glyph->gd.gdf;
    }

    // The positions: given, at the fixed pitch, or at the font's advances (26.6 pixels).
    const double cosine = font->matrix[0] / 65536.0;
    const double sine = font->matrix[2] / 65536.0;
    const double direction = desc.reversed ? -1.0 : 1.0;
    bool level = true; // every glyph on the first one's y
    // Given positions are used as they are; the origin, pitch and reversed direction then place
    // nothing.
    if (!desc.positions.empty()) {
        for (size_t i = 0; i < count; ++i) {
            text->glyphs[i].ptl = desc.positions[i];
        }
    } else {
        // The pen runs in 64ths of a pixel and is rounded only for each glyph's position, so
        // errors do not add up: advances of 10.5 from 0 give 11, 21, 32, where rounding each step
        // would give 11, 22, 33.
        double penX = desc.origin.x * 64.0;
        double penY = desc.origin.y * 64.0;
        const double pitch = desc.fixedPitch * 64.0 * direction;
        for (size_t i = 0; i < count; ++i) {
            if (i > 0) {
                // Going forwards, the pen passes the previous glyph. Reversed, it backs up by the
                // width of the glyph about to be placed: from 100, a second glyph 8 wide is put at
                // 92 and ends where the first begins.
                const Glyph& step = *glyphs[desc.reversed ? i : i - 1];
                if (desc.fixedPitch > 0) {
                    // Device y grows downwards, so a turned baseline climbs with a negative step:
                    // pitch 10 at a quarter turn moves by (0, -10). A vertical string goes
                    // straight down whatever the turn.
                    penX += desc.vertical ? 0.0 : pitch * cosine;
                    penY += desc.vertical ? pitch : -pitch * sine;
                } else if (desc.vertical) {
                    penY += step.vertAdvance * direction;
                } else {
                    penX += step.advanceX * direction;
                    penY += step.advanceY * direction;
                }
            }
            text->glyphs[i].ptl = POINTL{RoundHalfAway(penX / 64.0), RoundHalfAway(penY / 64.0)};
        }
    }
    // Tested on the rounded positions, given ones included, so a slight turn that does not move a
    // short string off its first row still counts as level. A single glyph is always level.
    const LONG firstY = text->glyphs[0].ptl.y;
    for (size_t i = 1; i < count && level; ++i) {
        level = text->glyphs[i].ptl.y == firstY;
    }

    STROBJ& so = text->so;
    so.cGlyphs = static_cast<ULONG>(count);
    so.flAccel = (desc.glyphIndices ? SO_GLYPHINDEX_TEXTOUT : 0) | (desc.vertical ? SO_VERTICAL : 0) |
                 (desc.reversed ? SO_REVERSED : 0);
    // Only where the pitch really placed the glyphs; beside given positions it was ignored, and
    // announcing it would contradict them.
    if (desc.positions.empty() && desc.fixedPitch > 0) {
        so.flAccel |= SO_FLAG_DEFAULT_PLACEMENT;
        so.ulCharInc = static_cast<ULONG>(desc.fixedPitch);
    }
    if (!desc.vertical && level) {
        so.flAccel |= SO_HORIZONTAL;
    }
    if (desc.hasBackground) {
        so.rclBkGround = desc.background;
    } else {
        // The union of the glyphs' cells: the advance along the baseline, the ascent above it
        // and the descent below, turned with the font. The cell's corners of a glyph at p are
        // p + along * advance - up * (sine, cosine), along 0 or 1, up the ascent or minus the
        // descent. The up terms are the string's, and a rounded difference never falls as its
        // first term grows or its second falls: the union's left edge is the least x of the
        // glyphs' ends (p and p + advance) less the largest up term, and so on.
        const double ups[2] = {static_cast<double>(font->ascent), -static_cast<double>(font->descent)};
        // Without a turn, an ascent of 12 and a descent of 3 give upX of 0 and upY of 12 and -3,
        // so the box runs from 12 above the least y to 3 below the greatest.
        const double upX[2] = {ups[0] * sine, ups[1] * sine};
        const double upY[2] = {ups[0] * cosine, ups[1] * cosine};
        const bool pitched = desc.fixedPitch > 0 && !desc.vertical;
        const double pitchX = desc.fixedPitch * cosine;
        const double pitchY = -desc.fixedPitch * sine;
        double leastX = 1e18, leastY = 1e18, mostX = -1e18, mostY = -1e18;
        for (size_t i = 0; i < count; ++i) {
            const POINTL& p = text->glyphs[i].ptl;
            const double ax = pitched ? pitchX : glyphs[i]->advanceX / 64.0;
            const double ay = pitched ? pitchY : glyphs[i]->advanceY / 64.0;
            // along 0 adds nothing to p; along 1 adds the advance.
            const double x0 = static_cast<double>(p.x);
            const double y0 = static_cast<double>(p.y);
            // A turned font's advance can point left or up, so either end of the cell may be the
            // lesser one and both are compared.
            const double x1 = x0 + ax;
            const double y1 = y0 + ay;
            leastX = std::min(leastX, std::min(x0, x1));
            mostX = std::max(mostX, std::max(x0, x1));
            leastY = std::min(leastY, std::min(y0, y1));
            mostY = std::max(mostY, std::max(y0, y1));
        }
        const double left = std::min(1e18, leastX - std::max(upX[0], upX[1]));
        const double right = std::max(-1e18, mostX - std::min(upX[0], upX[1]));
        const double top = std::min(1e18, leastY - std::max(upY[0], upY[1]));
        const double bottom = std::max(-1e18, mostY - std::min(upY[0], upY[1]));
        // Rounded outwards so that no partly covered pixel is lost: 4.3 to 20.1 becomes 4 to 21.
        so.rclBkGround = RECTL{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                               static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
    }
    // A null pgp tells the driver that the glyphs come in batches, to be fetched with
    // STROBJ_bEnum; with batch 0 it can read them all from here.
    so.pgp = desc.batch == 0 ? text->glyphs.data() : nullptr;
    so.pwszOrg = text->chars.data();
    text->key = NewHandle(state, ObjectKind::String);
    ++font->strings;
    STROBJ* result = &text->so;
    state.strings.emplace(result, std::move(text));
    return result;
}

bool DeleteString(STROBJ* pstro) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Text* text = Find(state.strings, pstro);
    if (!text) {
        return false;
    }
    // Must come before the erase, which destroys the text that leads to the font.
    --text->font->strings;
    state.strings.erase(pstro);
    return true;
}

size_t LiveFontCount() {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.fonts.size();
}

size_t LiveStringCount() {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.strings.size();
}

} // namespace gryn::gdi

// ---- Font services ----

GDI_API IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Font* font = Find(state.fonts, pfo);
    // The font's own block, names included: it is lent to the driver and lasts until DeleteFont.
    return font ? reinterpret_cast<IFIMETRICS*>(font->ifi.data()) : nullptr;
}

GDI_API XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Font* font = Find(state.fonts, pfo);
    return font ? font->xform : nullptr;
}

GDI_API ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, void** ppvGlyph) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Font* font = Find(state.fonts, pfo);
    // Glyphs are served one at a time, as bitmap or as path; any other request gets 0.
    if (!font || cGlyph != 1 || !phg || !ppvGlyph || (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ)) {
        return 0;
    }
    // Bitmaps belong to the strike and may serve several fonts, while outlines are kept by the
    // font itself. Either way the caller gets a pointer to kept data and has nothing to free.
    Glyph* glyph =
        iMode == FO_GLYPHBITS ? BitmapGlyph(*font->strike, *phg) : OutlineGlyph(state, *font, *phg);
    if (!glyph) {
        return 0;
    }
    *ppvGlyph = &glyph->gd;
    return 1;
}

// ---- String services ----

GDI_API void STROBJ_vEnumStart(STROBJ* pstro) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (Text* text = Find(state.strings, pstro)) {
        text->cursor = 0;
    }
}

GDI_API BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Text* text = Find(state.strings, pstro);
    // DDI_ERROR sets a bad call apart from FALSE, which means the last glyphs have been handed
    // out.
    if (!text || !pc || !ppgpos) {
        return static_cast<BOOL>(DDI_ERROR);
    }
    // With 25 glyphs in batches of 10, successive calls give 10, 10 and 5 and return TRUE, TRUE,
    // FALSE. A further call gives a count of 0 and a null pointer, until STROBJ_vEnumStart rewinds
    // the cursor.
    size_t left = text->glyphs.size() - text->cursor;
    size_t take = text->batch == 0 ? left : std::min<size_t>(left, text->batch);
    *pc = static_cast<ULONG>(take);
    *ppgpos = take == 0 ? nullptr : text->glyphs.data() + text->cursor;
    text->cursor += take;
    return text->cursor < text->glyphs.size() ? TRUE : FALSE;
}
