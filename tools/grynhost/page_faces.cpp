// The faces of a page's device characters (page_faces.h): the font folders scanned once a process
// for the faces' names, and the cairo faces made over FreeType's.
#include "page_faces.h"

#include "platform/utf.h"

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <filesystem>
#include <tuple>

namespace host {

namespace {

// The font folders searched for the faces that font records name.
constexpr const char* kFontFolders[] = {"/usr/share/fonts", "/usr/local/share/fonts"};
// The face drawn for a name no font of the folders has, as a device substitutes its own font.
constexpr const char* kSubstituteFace = "DejaVu Sans";

// FreeType for the whole process (never freed: cairo may release its faces at exit).
FT_Library FreeType() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The names of a face in UTF-8, lower case (ASCII): its family and full names of the Windows
// platform in every language. (Not the typographic family, nor FreeType's family name, which
// prefers it: the light and condensed faces of a family share it with its regular face.)
std::vector<std::string> FaceNames(FT_Face face) {
    std::vector<std::string> names;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.platform_id != 3 ||
            (name.encoding_id != 1 && name.encoding_id != 10) || (name.name_id != 1 && name.name_id != 4)) {
            continue;
        }
        std::string text;
        for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
            char32_t c = static_cast<char32_t>(name.string[k] << 8 | name.string[k + 1]);
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue; // the faces' names lie in the Basic Multilingual Plane
            }
            gryn::platform::AppendUtf8(text, c);
        }
        names.push_back(LowerAscii(text));
    }
    return names;
}

} // namespace

DeviceFaces::~DeviceFaces() {
    for (auto& [name, face] : faces_) {
        if (face.cairo) {
            cairo_font_face_destroy(face.cairo);
        }
    }
}

const DeviceFace* DeviceFaces::Find(const std::string& name, unsigned synthesize) {
    const std::string wanted = LowerAscii(name);
    auto kept = faces_.find({wanted, synthesize});
    if (kept != faces_.end()) {
        return kept->second.cairo ? &kept->second : nullptr;
    }
    const Entry* found = Lookup(wanted);
    if (!found) {
        found = Lookup(LowerAscii(kSubstituteFace));
    }
    DeviceFace face;
    if (found && FreeType() && FT_New_Face(FreeType(), found->path.c_str(), found->index, &face.ft) == 0) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.ft, FT_SFNT_OS2));
        const double units = face.ft->units_per_EM ? face.ft->units_per_EM : 2048;
        face.ascent = (os2 ? os2->usWinAscent : face.ft->ascender) / units;
        face.cairo = cairo_ft_font_face_create_for_ft_face(face.ft, 0);
        cairo_ft_font_face_set_synthesize(face.cairo, synthesize);
        // cairo keeps the face as long as it needs it and lets FreeType's go with it.
        static cairo_user_data_key_t key;
        if (cairo_font_face_set_user_data(face.cairo, &key, face.ft, [](void* ft) {
                FT_Done_Face(static_cast<FT_Face>(ft));
            }) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face.cairo);
            FT_Done_Face(face.ft);
            face = DeviceFace{};
        }
    }
    DeviceFace& made = faces_[{wanted, synthesize}] = face;
    return made.cairo ? &made : nullptr;
}

const std::vector<DeviceFaces::Entry>& DeviceFaces::Entries() {
    static const std::vector<Entry> entries = Scan();
    return entries;
}

std::vector<DeviceFaces::Entry> DeviceFaces::Scan() {
    std::vector<Entry> entries;
    if (!FreeType()) {
        return entries;
    }
    namespace fs = std::filesystem;
    for (const char* folder : kFontFolders) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ignored;
            const std::string ext = LowerAscii(it->path().extension().string());
            if (!it->is_regular_file(ignored) || (ext != ".ttf" && ext != ".otf" && ext != ".ttc")) {
                continue;
            }
            for (long index = 0, count = 1; index < count; ++index) {
                FT_Face face = nullptr;
                if (FT_New_Face(FreeType(), it->path().c_str(), index, &face) != 0) {
                    break;
                }
                count = face->num_faces;
                if (FT_IS_SFNT(face) && FT_IS_SCALABLE(face)) {
                    entries.push_back({it->path().string(), index,
                                       (face->style_flags & (FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC)) == 0,
                                       FaceNames(face)});
                }
                FT_Done_Face(face);
            }
        }
    }
    // The same faces in the same order whatever order the folders list their files in.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.path, a.index) < std::tie(b.path, b.index);
    });
    return entries;
}

const DeviceFaces::Entry* DeviceFaces::Lookup(const std::string& wanted) {
    const Entry* found = nullptr;
    for (const Entry& entry : Entries()) {
        if (std::find(entry.names.begin(), entry.names.end(), wanted) != entry.names.end() &&
            (!found || (entry.upright && !found->upright))) {
            found = &entry;
        }
    }
    return found;
}

} // namespace host
