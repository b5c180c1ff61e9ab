// bmpgen: draws the pictures of a resource library from a table of flat shapes and writes them as
// C++ rows of device-independent bitmaps (8 bits a pixel, 16 colours) for the library to export.
//
//   bmpgen TABLE SYMBOLS... OUT
//
// TABLE rows (tab-separated; '#' starts a comment line):
//   ids  width  height  ground  shapes
// ids: a comma-separated list of bitmap ids, ranges "first-last", or symbol names looked up in the
// SYMBOLS tables (the fifth column names the symbol, the third its value); width and height in
// pixels (1 to 1024); ground: the colour the picture starts in; shapes: ';'-separated
//   box X Y W H COLOUR      a filled rectangle
//   frame X Y W H COLOUR    a one-pixel outline
//   disc X Y W H COLOUR     a filled ellipse in the rectangle
// Colours are the names of kColours; "key" is the colour that overlays cut out. Every id is drawn
// once; the ids of one row share its picture. OUT receives the array kGeneratedBitmaps of {id,
// bytes, size}, ascending by id, and the byte arrays it points to; any malformed line stops the
// build with its place.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::cerr << "bmpgen: " << where << ": " << what << "\n";
    std::exit(1);
}

struct Colour {
    const char* name;
    std::uint8_t r, g, b;
};
// The palette of every picture, in entry order; unused entries stay black.
constexpr Colour kColours[] = {
    {"key", 0xCC, 0x00, 0x33},    {"white", 0xFF, 0xFF, 0xFF},  {"black", 0x00, 0x00, 0x00},
    {"grey", 0x80, 0x80, 0x80},   {"silver", 0xC0, 0xC0, 0xC0}, {"light", 0xE8, 0xE8, 0xE8},
    {"blue", 0x20, 0x60, 0xC0},   {"red", 0xC0, 0x20, 0x20},    {"green", 0x20, 0xA0, 0x40},
    {"yellow", 0xF0, 0xD0, 0x20}, {"dark", 0x40, 0x40, 0x40},   {"sky", 0xA0, 0xC8, 0xF0},
};
constexpr int kPaletteEntries = 16;
constexpr int kMaxSide = 1024;

int ColourIndex(const std::string& where, const std::string& name) {
    for (std::size_t i = 0; i < std::size(kColours); ++i) {
        if (name == kColours[i].name) {
            return static_cast<int>(i);
        }
    }
    Fail(where, "unknown colour '" + name + "'");
}

std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, at)) {
        parts.push_back(part);
    }
    return parts;
}

int Number(const std::string& where, const std::string& text, int low, int high) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || value < low || value > high) {
        Fail(where,
             "'" + text + "' is not a number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(value);
}

std::map<std::string, int> ReadSymbols(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Fail(path, "cannot read");
    }
    std::map<std::string, int> symbols;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> cells = Split(line, '\t');
        if (cells.size() >= 5 && cells[4].rfind("IDB_", 0) == 0) {
            symbols.emplace(cells[4], std::atoi(cells[2].c_str()));
        }
    }
    return symbols;
}

// A picture: one palette index a pixel, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    void Set(int x, int y, int colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(colour);
        }
    }
};

void Draw(const std::string& where, Picture& picture, const std::string& shape) {
    std::istringstream in(shape);
    std::string kind, xs, ys, ws, hs, colourName;
    if (!(in >> kind >> xs >> ys >> ws >> hs >> colourName)) {
        Fail(where, "shape '" + shape + "' needs a kind, X Y W H and a colour");
    }
    const int x = Number(where, xs, -kMaxSide, kMaxSide);
    const int y = Number(where, ys, -kMaxSide, kMaxSide);
    const int w = Number(where, ws, 1, kMaxSide);
    const int h = Number(where, hs, 1, kMaxSide);
    const int colour = ColourIndex(where, colourName);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            bool on = false;
            if (kind == "box") {
                on = true;
            } else if (kind == "frame") {
                on = i == 0 || j == 0 || i == w - 1 || j == h - 1;
            } else if (kind == "disc") {
                // Inside the ellipse, measured from the pixel centres in doubled units.
                const long dx = 2L * i + 1 - w;
                const long dy = 2L * j + 1 - h;
                on = dx * dx * h * h + dy * dy * w * w <= static_cast<long>(w) * w * h * h;
            } else {
                Fail(where, "unknown shape '" + kind + "'");
            }
            if (on) {
                picture.Set(x + i, y + j, colour);
            }
        }
    }
}

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The information header, the palette and the rows from the bottom, each padded to 4 bytes.
std::vector<std::uint8_t> DibBytes(const Picture& picture) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(picture.width) + 3u) & ~3u;
    std::vector<std::uint8_t> out;
    PutWord(out, 40, 4);
    PutWord(out, static_cast<std::uint32_t>(picture.width), 4);
    PutWord(out, static_cast<std::uint32_t>(picture.height), 4);
    PutWord(out, 1, 2);
    PutWord(out, 8, 2);
    PutWord(out, 0, 4); // no compression
    PutWord(out, stride * static_cast<std::uint32_t>(picture.height), 4);
    PutWord(out, 0, 4);
    PutWord(out, 0, 4);
    PutWord(out, kPaletteEntries, 4);
    PutWord(out, 0, 4);
    for (int i = 0; i < kPaletteEntries; ++i) {
        const Colour c = i < static_cast<int>(std::size(kColours)) ? kColours[i] : Colour{"", 0, 0, 0};
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        const auto* row =
            &picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width)];
        out.insert(out.end(), row, row + picture.width);
        out.resize(out.size() + (stride - static_cast<std::uint32_t>(picture.width)), 0);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: bmpgen TABLE SYMBOLS... OUT\n";
        return 2;
    }
    const std::string tablePath = argv[1];
    const std::string outPath = argv[argc - 1];
    std::map<std::string, int> symbols;
    for (int i = 2; i < argc - 1; ++i) {
        symbols.merge(ReadSymbols(argv[i]));
    }
    std::ifstream in(tablePath);
    if (!in) {
        Fail(tablePath, "cannot read");
    }
    // The pictures, one a row, and the picture of each id.
    std::vector<std::vector<std::uint8_t>> pictures;
    std::map<int, std::size_t> bitmaps;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        const std::string where = tablePath + ":" + std::to_string(number);
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty() || text[0] == '#') {
            continue;
        }
        const std::vector<std::string> cells = Split(text, '\t');
        if (cells.size() != 5) {
            Fail(where, "a row has five cells: ids, width, height, ground, shapes");
        }
        Picture picture;
        picture.width = Number(where, cells[1], 1, kMaxSide);
        picture.height = Number(where, cells[2], 1, kMaxSide);
        picture.pixels.assign(static_cast<std::size_t>(picture.width) *
                                  static_cast<std::size_t>(picture.height),
                              static_cast<std::uint8_t>(ColourIndex(where, cells[3])));
        for (const std::string& shape : Split(cells[4], ';')) {
            if (shape.find_first_not_of(' ') != std::string::npos) {
                Draw(where, picture, shape);
            }
        }
        pictures.push_back(DibBytes(picture));
        for (const std::string& name : Split(cells[0], ',')) {
            std::vector<int> ids;
            if (name.rfind("IDB_", 0) == 0) {
                const auto found = symbols.find(name);
                if (found == symbols.end()) {
                    Fail(where, "unknown symbol '" + name + "'");
                }
                ids.push_back(found->second);
            } else if (const std::size_t dash = name.find('-'); dash != std::string::npos) {
                const int first = Number(where, name.substr(0, dash), 1, 0xFFFF);
                const int last = Number(where, name.substr(dash + 1), first, 0xFFFF);
                for (int id = first; id <= last; ++id) {
                    ids.push_back(id);
                }
            } else {
                ids.push_back(Number(where, name, 1, 0xFFFF));
            }
            for (const int id : ids) {
                if (!bitmaps.emplace(id, pictures.size() - 1).second) {
                    Fail(where, "bitmap " + std::to_string(id) + " is drawn twice");
                }
            }
        }
    }
    std::ostringstream out;
    out << "// Generated by bmpgen from " << tablePath << "; do not edit.\n";
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        const std::vector<std::uint8_t>& bytes = pictures[p];
        out << "alignas(4) constexpr unsigned char kPicture" << p << "[] = {";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            out << (i % 24 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
        }
        out << "\n};\n";
    }
    out << "constexpr GeneratedBitmap kGeneratedBitmaps[] = {\n";
    for (const auto& [id, p] : bitmaps) {
        out << "    {" << id << ", kPicture" << p << ", sizeof kPicture" << p << "},\n";
    }
    out << "};\n";
    std::ofstream file(outPath, std::ios::binary);
    if (!(file << out.str())) {
        Fail(outPath, "cannot write");
    }
    return 0;
}
