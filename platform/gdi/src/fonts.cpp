// Fonts and strings: TrueType faces of the machine's Fonts folder read through FreeType, their
// glyphs as one-bit bitmaps and as outline paths, strings laid out in them, and text drawn on
// engine bitmaps.
#include "engine_state.h"

#include "platform/machine.h"
#include "platform/winbase.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <list>
#include <map>
#include <numbers>

namespace fs = std::filesystem;

namespace gryn::gdi {

// FreeType's library, freed with the last face opened in it.
struct FreeType {
    FT_Library library = nullptr;
    FreeType() = default;
    FreeType(const FreeType&) = delete;
    FreeType& operator=(const FreeType&) = delete;
    ~FreeType() {
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

// What identifies one version of a file or folder: device, inode, size and modification time.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

struct OpenFace {
    std::shared_ptr<FreeType> freetype;
    FT_Face face = nullptr;
    std::vector<FT_UInt> charIndex; // the glyph of each UTF-16 unit looked up so far, kNotLooked else
    static constexpr FT_UInt kNotLooked = ~FT_UInt{0};
    OpenFace() = default;
    OpenFace(const OpenFace&) = delete;
    OpenFace& operator=(const OpenFace&) = delete;
    ~OpenFace() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

Strike::~Strike() {
    if (size) {
        FT_Done_Size(size);
    }
}

} // namespace gryn::gdi

using namespace gryn::gdi;

namespace {

template <typename Map, typename Key> auto* Find(Map& map, Key key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second.get();
}

// ---- The Fonts folder ----

// One face of a font file of the Fonts folder.
struct FaceEntry {
    std::string path;
    Stamp stamp; // the file's when the folder was read
    long index = 0;
    std::vector<std::u16string> families; // every family name of the file, lower case
    bool upright = true;                  // neither bold nor italic
};

// The stamp of a path (following links); false when it cannot be had.
bool StampOf(const std::string& path, Stamp* stamp) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return false;
    }
    *stamp = Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    return true;
}

// A folder or file changed this close to the moment it was looked at may change again within the
// file system's timestamp resolution without its stamp moving, so it is looked at again next time.
constexpr time_t kRacySeconds = 2;

bool Racy(const Stamp& stamp) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - stamp.mtime.tv_sec <= kRacySeconds;
}

// The number of released strikes kept for fonts made again later (a page's fonts are made anew
// for each page).
constexpr size_t kKeptStrikes = 16;

// What the engine knows of the Fonts folder, kept for the process: its faces, the files opened
// and the strikes made in them. The folder is listed again when its stamp moves (a file added,
// removed or renamed) or was racy when last listed; a face's file is opened again when its own
// stamp moves. Every FreeType call and every use of the library runs under the engine's lock.
struct FontLibrary {
    std::shared_ptr<FreeType> freetype;
    std::string folder;
    Stamp folderStamp;
    bool folderKnown = false;           // the listing of folderStamp holds
    std::vector<std::string> signature; // the folder's files: name, size and time
    std::vector<FaceEntry> faces;
    std::map<std::pair<std::string, long>, std::shared_ptr<OpenFace>> open; // by path and index
    std::list<std::shared_ptr<Strike>> strikes;                             // the latest used first
    ULONG nextUniq = 1;
};
FontLibrary& Library() {
    static FontLibrary library;
    return library;
}

std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return text;
}

std::u16string Widen(const char* text) {
    std::u16string out;
    for (; text && *text; ++text) {
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    }
    return out;
}

// The face's names of an id in the Unicode names of the Windows platform (UTF-16, big-endian),
// the US English one first.
std::vector<std::u16string> SfntNames(FT_Face face, FT_UShort nameId) {
    std::vector<std::u16string> names;
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId || name.platform_id != 3 ||
            (name.encoding_id != 1 && name.encoding_id != 10)) {
            continue;
        }
        std::u16string text;
        for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
            text += static_cast<char16_t>(name.string[k] << 8 | name.string[k + 1]);
        }
        if (name.language_id == 0x409) {
            names.insert(names.begin(), text);
        } else {
            names.push_back(text);
        }
    }
    return names;
}

// Reads the folder's faces again when its files changed since the last look.
void IndexFolder(FontLibrary& lib, const std::string& folder) {
    Stamp stamp;
    bool known = StampOf(folder, &stamp);
    if (known && lib.folderKnown && lib.folder == folder && lib.folderStamp == stamp) {
        return;
    }
    lib.folderKnown = known && !Racy(stamp);
    lib.folderStamp = stamp;
    std::vector<std::string> signature;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored)) {
            continue;
        }
        auto time = entry.last_write_time(ignored).time_since_epoch().count();
        signature.push_back(entry.path().string() + "\t" + std::to_string(entry.file_size(ignored)) + "\t" +
                            std::to_string(time));
    }
    std::sort(signature.begin(), signature.end());
    if (lib.folder == folder && lib.signature == signature) {
        return;
    }
    lib.folder = folder;
    lib.signature = signature;
    lib.faces.clear();
    // Files opened and strikes made before stay with the fonts that use them.
    lib.open.clear();
    lib.strikes.clear();
    for (const std::string& line : signature) {
        std::string path = line.substr(0, line.find('\t'));
        Stamp fileStamp;
        StampOf(path, &fileStamp);
        for (long index = 0, count = 1; index < count; ++index) {
            FT_Face face = nullptr;
            if (FT_New_Face(lib.freetype->library, path.c_str(), index, &face) != 0) {
                break;
            }
            count = face->num_faces;
            if (FT_IS_SFNT(face) && FT_IS_SCALABLE(face)) {
                FaceEntry entry;
                entry.path = path;
                entry.stamp = fileStamp;
                entry.index = index;
                entry.upright = (face->style_flags & (FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC)) == 0;
                entry.families.push_back(Lower(Widen(face->family_name)));
                for (FT_UShort id : {FT_UShort(1), FT_UShort(16)}) {
                    for (const std::u16string& name : SfntNames(face, id)) {
                        entry.families.push_back(Lower(name));
                    }
                }
                lib.faces.push_back(std::move(entry));
            }
            FT_Done_Face(face);
        }
    }
}

// The face of the family (upright first), or null.
const FaceEntry* FindFace(const FontLibrary& lib, const std::u16string& family) {
    const std::u16string wanted = Lower(family);
    const FaceEntry* found = nullptr;
    for (const FaceEntry& entry : lib.faces) {
        if (std::find(entry.families.begin(), entry.families.end(), wanted) != entry.families.end() &&
            (!found || (entry.upright && !found->upright))) {
            found = &entry;
        }
    }
    return found;
}

// The face of the family in the folder as it is now: the folder is read again when the file found
// changed since it was read.
const FaceEntry* LookUpFace(FontLibrary& lib, const std::string& folder, const std::u16string& family) {
    IndexFolder(lib, folder);
    const FaceEntry* entry = FindFace(lib, family);
    Stamp now;
    if (entry && (!StampOf(entry->path, &now) || !(now == entry->stamp))) {
        lib.folderKnown = false;
        IndexFolder(lib, folder);
        entry = FindFace(lib, family);
    }
    return entry;
}

// The entry's face, opened once for the files' current listing; null when FreeType cannot.
std::shared_ptr<OpenFace> OpenFile(FontLibrary& lib, const FaceEntry& entry) {
    auto key = std::make_pair(entry.path, entry.index);
    if (auto found = lib.open.find(key); found != lib.open.end()) {
        return found->second;
    }
    auto file = std::make_shared<OpenFace>();
    file->freetype = lib.freetype;
    if (FT_New_Face(lib.freetype->library, entry.path.c_str(), entry.index, &file->face) != 0) {
        file->face = nullptr;
        return nullptr;
    }
    if (file->face->units_per_EM == 0) {
        return nullptr;
    }
    lib.open.emplace(key, file);
    return file;
}

// The strike of the file at the size, transform and bold: a kept one, or a new one kept among
// the latest used; null when FreeType cannot set the size.
std::shared_ptr<Strike> StrikeOf(FontLibrary& lib, const std::shared_ptr<OpenFace>& file, LONG emPixels,
                                 const long (&matrix)[4], long embolden) {
    for (auto it = lib.strikes.begin(); it != lib.strikes.end(); ++it) {
        const Strike& kept = **it;
        if (kept.file == file && kept.emPixels == emPixels && kept.embolden == embolden &&
            std::equal(std::begin(matrix), std::end(matrix), std::begin(kept.matrix))) {
            lib.strikes.splice(lib.strikes.begin(), lib.strikes, it);
            return lib.strikes.front();
        }
    }
    auto strike = std::make_shared<Strike>();
    strike->file = file;
    strike->face = file->face;
    if (FT_New_Size(file->face, &strike->size) != 0) {
        strike->size = nullptr;
        return nullptr;
    }
    if (FT_Activate_Size(strike->size) != 0 ||
        FT_Set_Pixel_Sizes(file->face, 0, static_cast<FT_UInt>(emPixels)) != 0) {
        return nullptr;
    }
    strike->emPixels = emPixels;
    std::copy(std::begin(matrix), std::end(matrix), std::begin(strike->matrix));
    strike->embolden = embolden;
    lib.strikes.push_front(strike);
    if (lib.strikes.size() > kKeptStrikes) {
        lib.strikes.pop_back();
    }
    return strike;
}

// The face's glyph of a UTF-16 unit, looked up once.
FT_UInt CharIndex(OpenFace& file, char16_t c) {
    if (file.charIndex.empty()) {
        file.charIndex.assign(0x10000, OpenFace::kNotLooked);
    }
    FT_UInt& hg = file.charIndex[c];
    if (hg == OpenFace::kNotLooked) {
        hg = FT_Get_Char_Index(file.face, c);
    }
    return hg;
}

// ---- Face metrics ----

// The face's metrics record with its four names after it.
std::vector<std::uint64_t> MakeMetrics(FT_Face face, const FontDesc& desc) {
    std::vector<std::u16string> families = SfntNames(face, 1);
    std::vector<std::u16string> styles = SfntNames(face, 2);
    std::vector<std::u16string> fulls = SfntNames(face, 4);
    std::vector<std::u16string> uniques = SfntNames(face, 3);
    std::u16string family = !desc.familyName.empty() ? desc.familyName
                            : families.empty()       ? Widen(face->family_name)
                                                     : families.front();
    std::u16string style = styles.empty() ? Widen(face->style_name) : styles.front();
    std::u16string full = !desc.faceName.empty() ? desc.faceName : fulls.empty() ? family : fulls.front();
    std::u16string unique = uniques.empty() ? full : uniques.front();

    size_t bytes = sizeof(IFIMETRICS);
    for (const std::u16string* name : {&family, &style, &full, &unique}) {
        bytes += (name->size() + 1) * sizeof(WCHAR);
    }
    std::vector<std::uint64_t> block((bytes + 7) / 8, 0);
    auto* base = reinterpret_cast<BYTE*>(block.data());
    auto* ifi = reinterpret_cast<IFIMETRICS*>(base);
    size_t at = sizeof(IFIMETRICS);
    auto put = [&](const std::u16string& name) {
        PTRDIFF offset = static_cast<PTRDIFF>(at);
        std::memcpy(base + at, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        at += (name.size() + 1) * sizeof(WCHAR);
        return offset;
    };
    ifi->cjThis = static_cast<ULONG>(block.size() * 8);
    ifi->dpwszFamilyName = put(family);
    ifi->dpwszStyleName = put(style);
    ifi->dpwszFaceName = put(full);
    ifi->dpwszUniqueName = put(unique);

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    auto fword = [](long v) { return static_cast<FWORD>(std::clamp<long>(v, -32768, 32767)); };
    ifi->fwdUnitsPerEm = fword(face->units_per_EM);
    ifi->fwdLowestPPEm = head ? fword(head->Lowest_Rec_PPEM) : 0;
    ifi->fwdWinAscender = fword(os2 ? os2->usWinAscent : face->ascender);
    ifi->fwdWinDescender = fword(os2 ? os2->usWinDescent : -face->descender);
    if (hhea) {
        ifi->fwdMacAscender = fword(hhea->Ascender);
        ifi->fwdMacDescender = fword(hhea->Descender);
        ifi->fwdMacLineGap = fword(hhea->Line_Gap);
        ifi->fwdMaxCharInc = fword(hhea->advance_Width_Max);
    }
    if (post) {
        ifi->lItalicAngle = static_cast<LONG>((static_cast<long long>(post->italicAngle) * 10) / 65536);
        ifi->fwdUnderscoreSize = fword(post->underlineThickness);
        ifi->fwdUnderscorePosition = fword(post->underlinePosition);
    }
    bool fixed = FT_IS_FIXED_WIDTH(face);
    ifi->jWinCharSet = ANSI_CHARSET;
    ifi->jWinPitchAndFamily = fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_ROMAN;
    ifi->usWinWeight = 400;
    ifi->wcFirstChar = 0x20;
    ifi->wcLastChar = 0xFF;
    ifi->wcBreakChar = 0x20;
    if (os2 && os2->version != 0xFFFF) {
        // Code page 932 among the face's code pages makes it a Shift-JIS face.
        if (os2->ulCodePageRange1 & (1u << 17)) {
            ifi->jWinCharSet = SHIFTJIS_CHARSET;
        }
        // Panose: a Latin text face with a sans-serif style is of the Swiss family.
        if (!fixed && os2->panose[0] == 2 && os2->panose[1] >= 11 && os2->panose[1] <= 13) {
            ifi->jWinPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        }
        ifi->usWinWeight = os2->usWeightClass;
        ifi->fsSelection = os2->fsSelection;
        ifi->fsType = os2->fsType;
        ifi->fwdTypoAscender = fword(os2->sTypoAscender);
        ifi->fwdTypoDescender = fword(os2->sTypoDescender);
        ifi->fwdTypoLineGap = fword(os2->sTypoLineGap);
        ifi->fwdAveCharWidth = fword(os2->xAvgCharWidth);
        ifi->fwdSubscriptXSize = fword(os2->ySubscriptXSize);
        ifi->fwdSubscriptYSize = fword(os2->ySubscriptYSize);
        ifi->fwdSubscriptXOffset = fword(os2->ySubscriptXOffset);
        ifi->fwdSubscriptYOffset = fword(os2->ySubscriptYOffset);
        ifi->fwdSuperscriptXSize = fword(os2->ySuperscriptXSize);
        ifi->fwdSuperscriptYSize = fword(os2->ySuperscriptYSize);
        ifi->fwdSuperscriptXOffset = fword(os2->ySuperscriptXOffset);
        ifi->fwdSuperscriptYOffset = fword(os2->ySuperscriptYOffset);
        ifi->fwdStrikeoutSize = fword(os2->yStrikeoutSize);
        ifi->fwdStrikeoutPosition = fword(os2->yStrikeoutPosition);
        ifi->wcFirstChar = os2->usFirstCharIndex;
        ifi->wcLastChar = os2->usLastCharIndex;
        if (os2->version >= 2) {
            ifi->fwdCapHeight = fword(os2->sCapHeight);
            ifi->fwdXHeight = fword(os2->sxHeight);
            ifi->wcDefaultChar = os2->usDefaultChar;
            ifi->wcBreakChar = os2->usBreakChar;
        }
        std::memcpy(ifi->achVendId, os2->achVendID, 4);
        std::memcpy(&ifi->panose, os2->panose, sizeof(PANOSE));
    }
    if (desc.embedding >= 0) {
        ifi->fsType = static_cast<USHORT>(desc.embedding);
    }
    ifi->chFirstChar = static_cast<BYTE>(std::min<unsigned>(ifi->wcFirstChar, 0xFF));
    ifi->chLastChar = static_cast<BYTE>(std::min<unsigned>(ifi->wcLastChar, 0xFF));
    ifi->chDefaultChar = ifi->wcDefaultChar < 0x100 ? static_cast<BYTE>(ifi->wcDefaultChar) : 0;
    ifi->chBreakChar = ifi->wcBreakChar < 0x100 ? static_cast<BYTE>(ifi->wcBreakChar) : 0x20;
    ifi->ptlBaseline = POINTL{1, 0};
    ifi->ptlAspect = POINTL{1, 1};
    ifi->ptlCaret = POINTL{0, 1};
    ifi->rclFontBox = RECTL{static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                            static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
    return block;
}

// ---- Glyphs ----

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

// The glyph's bitmap form, made on first use in the strike; null when the glyph cannot be had.
Glyph* BitmapGlyph(Strike& font, HGLYPH hg) {
    if (hg >= static_cast<HGLYPH>(font.face->num_glyphs)) {
        return nullptr;
    }
    if (font.bitmaps.empty()) {
        font.bitmaps.resize(static_cast<size_t>(font.face->num_glyphs));
    }
    if (Glyph* kept = font.bitmaps[hg].get()) {
        return kept;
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
    Glyph* result = glyph.get();
    font.bitmaps[hg] = std::move(glyph);
    return result;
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

// ---- Text drawing ----

RECTL Intersect(const RECTL& a, const RECTL& b) {
    return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool Empty(const RECTL& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// The rectangles a drawing may touch: the bitmap, within the clip's region unless it is trivial.
std::vector<RECTL> DrawArea(const SURFOBJ& so, const Clip* clip) {
    RECTL bitmap{0, 0, so.sizlBitmap.cx, so.sizlBitmap.cy};
    if (!clip || clip->co.iDComplexity == DC_TRIVIAL) {
        return {bitmap};
    }
    std::vector<RECTL> area;
    for (const RECTL& r : clip->region) {
        RECTL part = Intersect(r, bitmap);
        if (!Empty(part)) {
            area.push_back(part);
        }
    }
    return area;
}

// Paints the pixels of the rectangle within the area with the paint and a ROP2; when bits is
// given, only those whose bit is set (a one-bit picture of the rectangle, rowBytes a row).
void PaintRect(SURFOBJ& so, const std::vector<RECTL>& area, const RECTL& rect, const Paint& paint, ULONG rop2,
               const BYTE* bits = nullptr, size_t rowBytes = 0) {
    ULONG bpp = BitsPerPixel(so.iBitmapFormat);
    ULONG mask = bpp >= 32 ? 0xFFFFFFFF : (1u << bpp) - 1;
    for (const RECTL& r : area) {
        RECTL part = Intersect(r, rect);
        for (LONG y = part.top; y < part.bottom; ++y) {
            for (LONG x = part.left; x < part.right; ++x) {
                if (bits) {
                    size_t col = static_cast<size_t>(x - rect.left);
                    BYTE byte = bits[static_cast<size_t>(y - rect.top) * rowBytes + col / 8];
                    if ((byte & (0x80 >> (col % 8))) == 0) {
                        continue;
                    }
                }
                PutPixel(so, x, y, Rop2(rop2, paint.At(x, y), GetPixel(so, x, y)) & mask);
            }
        }
    }
}

std::string LogName(std::uintptr_t key) {
    return HandleName(reinterpret_cast<void*>(key));
}

} // namespace

namespace gryn::gdi {

Font::~Font() = default;

std::string FontsFolder() {
    WCHAR windows[260] = {};
    UINT length = GetWindowsDirectoryW(windows, 260);
    if (length == 0 || length >= 260) {
        return {};
    }
    return gryn::machine::HostPath(std::u16string(windows, length) + u"\\Fonts");
}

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
    if (!lib.freetype) {
        auto freetype = std::make_shared<FreeType>();
        if (FT_Init_FreeType(&freetype->library) != 0) {
            freetype->library = nullptr;
            return nullptr;
        }
        lib.freetype = std::move(freetype);
    }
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
    double cosine = std::cos(radians);
    double sine = std::sin(radians);
    double slant = desc.italic ? 0.2 : 0.0;
    font->matrix[0] = std::lround(cosine * 65536);
    font->matrix[1] = std::lround((cosine * slant - sine) * 65536);
    font->matrix[2] = std::lround(sine * 65536);
    font->matrix[3] = std::lround((sine * slant + cosine) * 65536);
    font->embolden = desc.bold ? std::max<long>(64, desc.emPixels * 2) : 0;
    font->strike = StrikeOf(lib, file, desc.emPixels, font->matrix, font->embolden);
    if (!font->strike) {
        return nullptr;
    }
    font->ifi = MakeMetrics(face, desc);
    const auto* ifi = reinterpret_cast<const IFIMETRICS*>(font->ifi.data());
    double scale = static_cast<double>(desc.emPixels) / face->units_per_EM;
    font->ascent = static_cast<LONG>(std::lround(ifi->fwdWinAscender * scale));
    font->descent = static_cast<LONG>(std::lround(ifi->fwdWinDescender * scale));

    // Design space (y downwards) to the device: the em scaled to the size, turned.
    auto xform = std::make_unique<Xform>();
    xform->m = XFORML{static_cast<FLOATL>(scale * cosine),
                      static_cast<FLOATL>(-scale * sine),
                      static_cast<FLOATL>(scale * sine),
                      static_cast<FLOATL>(scale * cosine),
                      0.0f,
                      0.0f};
    xform->fontOwned = true;
    xform->key = NewHandle(state, ObjectKind::Xform);
    font->xform = &xform->xo;
    state.xforms.emplace(font->xform, std::move(xform));

    font->key = NewHandle(state, ObjectKind::Font);
    FONTOBJ& fo = font->fo;
    fo.iUniq = desc.uniq != 0 ? desc.uniq : lib.nextUniq++;
    if (lib.nextUniq == 0) {
        lib.nextUniq = 1;
    }
    fo.iFace = static_cast<ULONG>(entry - lib.faces.data()) + 1;
    fo.cxMax = static_cast<ULONG>(std::ceil((face->bbox.xMax - face->bbox.xMin) * scale)) +
               static_cast<ULONG>(font->embolden / 64);
    fo.flFontType = desc.fontType | (desc.bold ? FO_SIM_BOLD : 0) | (desc.italic ? FO_SIM_ITALIC : 0);
    fo.iTTUniq = font->key;
    fo.iFile = font->key;
    fo.sizLogResPpi = SIZEL{desc.dpi, desc.dpi};
    fo.ulStyleSize = static_cast<ULONG>((desc.emPixels * 72 + desc.dpi / 2) / desc.dpi);
    FONTOBJ* result = &font->fo;
    state.fonts.emplace(result, std::move(font));
    return result;
}

bool DeleteFont(FONTOBJ* pfo) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Font* font = Find(state.fonts, pfo);
    if (!font || font->strings > 0) {
        return false;
    }
    for (const auto& [hg, glyph] : font->outlines) {
        state.paths.erase(glyph->gd.gdf.ppo);
    }
    state.xforms.erase(font->xform);
    state.fonts.erase(pfo);
    return true;
}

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
    text->chars = desc.text;
    text->chars.push_back(u'\0');
    text->batch = desc.batch;
    std::vector<Glyph*> glyphs;
    for (char16_t c : desc.text) {
        HGLYPH hg = desc.glyphIndices ? c : CharIndex(*font->strike->file, c);
        Glyph* glyph = BitmapGlyph(*font->strike, hg);
        if (!glyph) {
            return nullptr;
        }
        glyphs.push_back(glyph);
    }

    // The positions: given, at the fixed pitch, or at the font's advances (26.6 pixels).
    const double cosine = font->matrix[0] / 65536.0;
    const double sine = font->matrix[2] / 65536.0;
    const double direction = desc.reversed ? -1.0 : 1.0;
    double penX = desc.origin.x * 64.0;
    double penY = desc.origin.y * 64.0;
    text->glyphs.resize(count);
    for (size_t i = 0; i < count; ++i) {
        GLYPHPOS& gp = text->glyphs[i];
        gp.hg = glyphs[i]->gd.hg;
        gp.pgdf = &glyphs[i]->gd.gdf;
        if (!desc.positions.empty()) {
            gp.ptl = desc.positions[i];
            continue;
        }
        if (i > 0) {
            const Glyph& step = *glyphs[desc.reversed ? i : i - 1];
            if (desc.fixedPitch > 0) {
                double pitch = desc.fixedPitch * 64.0 * direction;
                penX += desc.vertical ? 0.0 : pitch * cosine;
                penY += desc.vertical ? pitch : -pitch * sine;
            } else if (desc.vertical) {
                penY += step.vertAdvance * direction;
            } else {
                penX += step.advanceX * direction;
                penY += step.advanceY * direction;
            }
        }
        gp.ptl =
            POINTL{static_cast<LONG>(std::lround(penX / 64.0)), static_cast<LONG>(std::lround(penY / 64.0))};
    }

    STROBJ& so = text->so;
    so.cGlyphs = static_cast<ULONG>(count);
    so.flAccel = (desc.glyphIndices ? SO_GLYPHINDEX_TEXTOUT : 0) | (desc.vertical ? SO_VERTICAL : 0) |
                 (desc.reversed ? SO_REVERSED : 0);
    if (desc.positions.empty() && desc.fixedPitch > 0) {
        so.flAccel |= SO_FLAG_DEFAULT_PLACEMENT;
        so.ulCharInc = static_cast<ULONG>(desc.fixedPitch);
    }
    bool level = std::all_of(text->glyphs.begin(), text->glyphs.end(),
                             [&](const GLYPHPOS& gp) { return gp.ptl.y == text->glyphs[0].ptl.y; });
    if (!desc.vertical && level) {
        so.flAccel |= SO_HORIZONTAL;
    }
    if (desc.hasBackground) {
        so.rclBkGround = desc.background;
    } else {
        // The union of the glyphs' cells: the advance along the baseline, the ascent above it
        // and the descent below, turned with the font.
        double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
        for (size_t i = 0; i < count; ++i) {
            const POINTL& p = text->glyphs[i].ptl;
            double ax =
                desc.fixedPitch > 0 && !desc.vertical ? desc.fixedPitch * cosine : glyphs[i]->advanceX / 64.0;
            double ay =
                desc.fixedPitch > 0 && !desc.vertical ? -desc.fixedPitch * sine : glyphs[i]->advanceY / 64.0;
            for (double along : {0.0, 1.0}) {
                for (double up : {static_cast<double>(font->ascent), -static_cast<double>(font->descent)}) {
                    double x = p.x + along * ax - up * sine;
                    double y = p.y + along * ay - up * cosine;
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        so.rclBkGround = RECTL{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                               static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
    }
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
    if (!font || cGlyph != 1 || !phg || !ppvGlyph || (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ)) {
        return 0;
    }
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
    if (!text || !pc || !ppgpos) {
        return static_cast<BOOL>(DDI_ERROR);
    }
    size_t left = text->glyphs.size() - text->cursor;
    size_t take = text->batch == 0 ? left : std::min<size_t>(left, text->batch);
    *pc = static_cast<ULONG>(take);
    *ppgpos = take == 0 ? nullptr : text->glyphs.data() + text->cursor;
    text->cursor += take;
    return text->cursor < text->glyphs.size() ? TRUE : FALSE;
}

// ---- Drawing text ----

GDI_API BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                        RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
    BOOL result = FALSE;
    std::string log;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Surface* surface = FindLocked(state, pso);
        Text* text = Find(state.strings, pstro);
        Font* font = Find(state.fonts, pfo);
        Clip* clip = pco ? Find(state.clips, pco) : nullptr;
        Paint fore;
        Paint opaque;
        bool ok = surface && surface->so.iType == STYPE_BITMAP && text && font && (!pco || clip) &&
                  MakePaint(state, pboFore, pptlOrg, &fore);
        bool withOpaque = ok && prclOpaque && pboOpaque;
        if (withOpaque) {
            ok = MakePaint(state, pboOpaque, pptlOrg, &opaque);
        }
        if (ok) {
            SURFOBJ& so = surface->so;
            const std::vector<RECTL> area = DrawArea(so, clip);
            if (withOpaque) {
                PaintRect(so, area, *prclOpaque, opaque, R2_COPYPEN);
            }
            for (const GLYPHPOS& gp : text->glyphs) {
                Glyph* glyph = BitmapGlyph(*font->strike, gp.hg);
                if (!glyph) {
                    continue;
                }
                const GLYPHBITS* gb = glyph->gd.gdf.pgb;
                RECTL box{gp.ptl.x + gb->ptlOrigin.x, gp.ptl.y + gb->ptlOrigin.y, 0, 0};
                box.right = box.left + gb->sizlBitmap.cx;
                box.bottom = box.top + gb->sizlBitmap.cy;
                PaintRect(so, area, box, fore, mix & 0xFF, gb->aj,
                          (static_cast<size_t>(gb->sizlBitmap.cx) + 7) / 8);
            }
            for (const RECTL* r = prclExtra; r && !Empty(*r); ++r) {
                PaintRect(so, area, *r, fore, mix & 0xFF);
            }
            ++so.iUniq;
            result = TRUE;
        }
        if (surface) {
            log = " surf=" + HandleName(surface->so.hsurf) + " str=" + (text ? LogName(text->key) : "null") +
                  " font=" + (font ? LogName(font->key) : "null") +
                  " clip=" + (clip ? LogName(clip->key) : "null");
        }
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (gryn::gdi::CallLogOn()) {
        AppendCall("EngTextOut" + log + " opaque=" + std::to_string(prclOpaque && pboOpaque ? 1 : 0) +
                   " mix=" + Hex(mix) + " result=" + std::to_string(result));
    }
    return result;
}
