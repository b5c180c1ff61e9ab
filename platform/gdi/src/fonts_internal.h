// What the engine's font files share (private to the graphics-engine stand-in): FreeType's faces
// and the Fonts folder's index, the faces' metrics records and the glyphs made in strikes.
#pragma once

#include "engine_state.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // The glyph of each UTF-16 unit looked up so far (kNotLooked else), in blocks of 256 units
    // made when a unit of the block is first looked up: a text touches a few blocks of the 256.
    static constexpr FT_UInt kNotLooked = ~FT_UInt{0};
    std::array<std::unique_ptr<std::array<FT_UInt, 256>>, 256> charIndex;
    // The face's first name of each id 1 to 4 (family, style, unique, full name) in the Unicode
    // names of the Windows platform, read from its name table for the first font made in it;
    // hasName says which ids have one.
    bool namesRead = false;
    std::array<bool, 5> hasName{};
    std::array<std::u16string, 5> names;
    OpenFace() = default;
    OpenFace(const OpenFace&) = delete;
    OpenFace& operator=(const OpenFace&) = delete;
    ~OpenFace() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

} // namespace gryn::gdi

namespace gryn::gdi::fonts {

template <typename Map, typename Key> auto* Find(Map& map, Key key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second.get();
}

// One face of a font file of the Fonts folder.
struct FaceEntry {
    std::string path;
    Stamp stamp; // the file's when the folder was read
    long index = 0;
    std::vector<std::u16string> families; // every family name of the file, lower case
    std::u16string shownFamily;           // the face's first family name as the file writes it
    bool upright = true;                  // neither bold nor italic
};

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
// The process's library (the caller holds the engine's lock).
FontLibrary& Library();

// ---- The Fonts folder (font_files.cpp) ----

// The text's bytes as UTF-16 units, one a byte.
std::u16string Widen(const char* text);
// The face's names of an id in the Unicode names of the Windows platform (UTF-16, big-endian),
// the US English one first.
std::vector<std::u16string> SfntNames(FT_Face face, FT_UShort nameId);
// The face of the family in the folder as it is now: the folder is read again when the file found
// changed since it was read.
const FaceEntry* LookUpFace(FontLibrary& lib, const std::string& folder, const std::u16string& family);
// The faces of the folder as it is now (read again when its files changed).
const std::vector<FaceEntry>& FolderFaces(FontLibrary& lib, const std::string& folder);
// The entry's face, opened once for the files' current listing; null when FreeType cannot.
std::shared_ptr<OpenFace> OpenFile(FontLibrary& lib, const FaceEntry& entry);
// The strike of the file at the size, transform and bold: a kept one, or a new one kept among
// the latest used; null when FreeType cannot set the size.
std::shared_ptr<Strike> StrikeOf(FontLibrary& lib, const std::shared_ptr<OpenFace>& file, LONG emPixels,
                                 const long (&matrix)[4], long embolden);
// The face's glyph of a UTF-16 unit, looked up once.
FT_UInt CharIndex(OpenFace& file, char16_t c);
// The glyph of the unit when it was looked up before (OpenFace::kNotLooked else), without a call:
// a string's characters are mostly looked up before.
inline FT_UInt KnownCharIndex(const OpenFace& file, char16_t c) {
    const std::unique_ptr<std::array<FT_UInt, 256>>& block = file.charIndex[c >> 8];
    return block ? (*block)[c & 0xFF] : OpenFace::kNotLooked;
}

// ---- Face metrics (font_metrics.cpp) ----

// The face's metrics record with its four names after it.
std::vector<std::uint64_t> MakeMetrics(OpenFace& file, const FontDesc& desc);

// ---- Glyphs (glyphs.cpp) ----

// The glyph's bitmap form, made on first use in the strike; null when the glyph cannot be had.
Glyph* BitmapGlyph(Strike& font, HGLYPH hg);
// The glyph's bitmap form when it was made before (null else), without a call.
inline Glyph* KeptBitmapGlyph(const Strike& font, HGLYPH hg) {
    const size_t block = hg / 256;
    return block < font.bitmaps.size() && font.bitmaps[block] ? (*font.bitmaps[block])[hg % 256].get()
                                                              : nullptr;
}
// The glyph's outline form, made on first use (its path joins the engine's paths, the font's);
// null when the glyph cannot be had.
Glyph* OutlineGlyph(EngineState& state, Font& font, HGLYPH hg);

} // namespace gryn::gdi::fonts
