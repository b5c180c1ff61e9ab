// The engine's font files: the Fonts folder indexed by family names, faces opened through
// FreeType once for the folder's listing, and the strikes (sizes) made in them.
#include "fonts_internal.h"

#include FT_SFNT_NAMES_H
#include FT_SIZES_H

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace gryn::gdi {

Strike::~Strike() {
    if (size) {
        FT_Done_Size(size);
    }
}

} // namespace gryn::gdi

namespace gryn::gdi::fonts {

namespace {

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

std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return text;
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

} // namespace

FontLibrary& Library() {
    static FontLibrary library;
    return library;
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
    std::unique_ptr<std::array<FT_UInt, 256>>& block = file.charIndex[c >> 8];
    if (!block) {
        block = std::make_unique<std::array<FT_UInt, 256>>();
        block->fill(OpenFace::kNotLooked);
    }
    FT_UInt& hg = (*block)[c & 0xFF];
    if (hg == OpenFace::kNotLooked) {
        hg = FT_Get_Char_Index(file.face, c);
    }
    return hg;
}

} // namespace gryn::gdi::fonts
