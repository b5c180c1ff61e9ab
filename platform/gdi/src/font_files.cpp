// The engine's font files: the Fonts folder indexed by family names read from the files' name
// tables, faces opened through FreeType once for the folder's listing, and the strikes (sizes) made
// in them.
#include "fonts_internal.h"

#include FT_SFNT_NAMES_H
#include FT_SIZES_H

#include <fcntl.h>
#include <unistd.h>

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

// ---- Reading the faces' names ----
// The folder is indexed from the few bytes of each face that name it (the table directory, the
// name table, the style bits), read straight from the file: opening every face with FreeType to
// read its names costs each process that makes a font a great deal more than the fonts it uses.
// A face is opened with FreeType only when a font is made in it (OpenFile).

std::uint32_t Be32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint16_t Be16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// A font file opened for reading its tables.
class SfntFile {
  public:
    explicit SfntFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0) {
            size_ = static_cast<std::uint64_t>(st.st_size);
        }
    }
    ~SfntFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    SfntFile(const SfntFile&) = delete;
    SfntFile& operator=(const SfntFile&) = delete;

    // The length bytes at the offset, all inside the file; false when they are not.
    bool Read(std::uint64_t offset, std::size_t length, std::vector<unsigned char>* out) const {
        if (fd_ < 0 || offset > size_ || length > size_ - offset) {
            return false;
        }
        out->resize(length);
        std::size_t done = 0;
        while (done < length) {
            const ssize_t got =
                ::pread(fd_, out->data() + done, length - done, static_cast<off_t>(offset + done));
            if (got <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The sfnt version tags of a face that has TrueType or CFF outlines.
bool SfntVersion(std::uint32_t tag) {
    return tag == 0x00010000 || tag == 0x4F54544F /* OTTO */ || tag == 0x74727565 /* true */;
}

// The name table's names of the id: those of the Windows platform in Unicode (UTF-16, big-endian),
// the US English one first, into windows; those of the Unicode platform and of the Macintosh
// platform in Roman into others (the Unicode ones first).
void NamesOf(const std::vector<unsigned char>& table, std::uint16_t nameId,
             std::vector<std::u16string>* windows, std::vector<std::u16string>* others) {
    if (table.size() < 6) {
        return;
    }
    const std::size_t count = Be16(&table[2]);
    const std::size_t strings = Be16(&table[4]);
    std::vector<std::u16string> unicode;
    std::vector<std::u16string> mac;
    for (std::size_t i = 0; i < count && 6 + (i + 1) * 12 <= table.size(); ++i) {
        const unsigned char* record = &table[6 + i * 12];
        const std::uint16_t platform = Be16(record);
        const std::uint16_t encoding = Be16(record + 2);
        const std::uint16_t language = Be16(record + 4);
        const std::size_t length = Be16(record + 8);
        const std::size_t offset = strings + Be16(record + 10);
        if (Be16(record + 6) != nameId || offset > table.size() || length > table.size() - offset) {
            continue;
        }
        const unsigned char* bytes = &table[offset];
        std::u16string text;
        if (platform == 3 && (encoding == 1 || encoding == 10)) {
            for (std::size_t k = 0; k + 1 < length; k += 2) {
                text += static_cast<char16_t>(bytes[k] << 8 | bytes[k + 1]);
            }
            if (language == 0x409) {
                windows->insert(windows->begin(), text);
            } else {
                windows->push_back(text);
            }
        } else if (platform == 0) {
            for (std::size_t k = 0; k + 1 < length; k += 2) {
                text += static_cast<char16_t>(bytes[k] << 8 | bytes[k + 1]);
            }
            unicode.push_back(text);
        } else if (platform == 1 && encoding == 0) {
            for (std::size_t k = 0; k < length; ++k) {
                text += static_cast<char16_t>(bytes[k]);
            }
            mac.push_back(text);
        }
    }
    others->insert(others->end(), unicode.begin(), unicode.end());
    others->insert(others->end(), mac.begin(), mac.end());
}

// The face at the offset of its table directory in the file, into entry (its families and
// whether it is upright); false when it is no face with outlines or its tables cannot be read.
bool ReadFace(const SfntFile& file, std::uint64_t directory, FaceEntry* entry) {
    std::vector<unsigned char> bytes;
    if (!file.Read(directory, 12, &bytes) || !SfntVersion(Be32(&bytes[0]))) {
        return false;
    }
    const std::size_t tables = Be16(&bytes[4]);
    if (!file.Read(directory + 12, tables * 16, &bytes)) {
        return false;
    }
    struct Table {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        bool found = false;
    } name, os2, head;
    bool outlines = false;
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* record = &bytes[i * 16];
        const std::uint32_t tag = Be32(record);
        const Table table{Be32(record + 8), Be32(record + 12), true};
        if (tag == 0x6E616D65 /* name */) {
            name = table;
        } else if (tag == 0x4F532F32 /* OS/2 */) {
            os2 = table;
        } else if (tag == 0x68656164 /* head */) {
            head = table;
        } else if (tag == 0x676C7966 /* glyf */ || tag == 0x43464620 /* CFF */ ||
                   tag == 0x43464632 /* CFF2 */) {
            outlines = true;
        }
    }
    if (!outlines || !name.found || !head.found) {
        return false;
    }
    // Bold and italic: the OS/2 table's selection bits (italic or oblique, bold) where it has
    // them, else the head table's style bits.
    std::vector<unsigned char> style;
    if (os2.found && os2.length >= 64 && file.Read(os2.offset + 62, 2, &style)) {
        entry->upright = (Be16(style.data()) & (0x0001 | 0x0020 | 0x0200)) == 0;
    } else if (head.length >= 46 && file.Read(head.offset + 44, 2, &style)) {
        entry->upright = (Be16(style.data()) & 0x0003) == 0;
    } else {
        return false;
    }
    std::vector<unsigned char> names;
    if (!file.Read(name.offset, name.length, &names)) {
        return false;
    }
    // The family names (the typographic family first as the face's own), of the Windows platform;
    // a face that has none there is known by those of the other platforms.
    std::vector<std::u16string> windows;
    std::vector<std::u16string> others;
    for (std::uint16_t id : {std::uint16_t{16}, std::uint16_t{1}}) {
        NamesOf(names, id, &windows, &others);
    }
    for (const std::u16string& family : windows.empty() ? others : windows) {
        if (entry->shownFamily.empty()) {
            entry->shownFamily = family;
        }
        entry->families.push_back(Lower(family));
    }
    return !entry->families.empty();
}

// The faces of a font file with outlines (one, or each of a collection), with their names.
void ReadFaces(const std::string& path, const Stamp& stamp, std::vector<FaceEntry>* faces) {
    const SfntFile file(path);
    std::vector<unsigned char> header;
    if (!file.Read(0, 12, &header)) {
        return;
    }
    std::vector<std::uint64_t> directories;
    if (Be32(&header[0]) == 0x74746366 /* ttcf */) {
        const std::size_t count = Be32(&header[8]);
        std::vector<unsigned char> offsets;
        if (count > 0x10000 || !file.Read(12, count * 4, &offsets)) {
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            directories.push_back(Be32(&offsets[i * 4]));
        }
    } else {
        directories.push_back(0);
    }
    for (std::size_t index = 0; index < directories.size(); ++index) {
        FaceEntry entry;
        entry.path = path;
        entry.stamp = stamp;
        entry.index = static_cast<long>(index);
        if (ReadFace(file, directories[index], &entry)) {
            faces->push_back(std::move(entry));
        }
    }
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
        ReadFaces(path, fileStamp, &lib.faces);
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

const std::vector<FaceEntry>& FolderFaces(FontLibrary& lib, const std::string& folder) {
    IndexFolder(lib, folder);
    return lib.faces;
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
