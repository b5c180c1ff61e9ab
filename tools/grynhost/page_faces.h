// The faces of a page's device characters: faces of the font folders found by their names, drawn
// through cairo over FreeType.
#pragma once

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace host {

// A face of the font folders for device characters: the cairo face over FreeType's, and its
// ascender (usWinAscent) in font units.
struct DeviceFace {
    FT_Face ft = nullptr;
    cairo_font_face_t* cairo = nullptr;
    double ascent = 0; // in ems
};

// The faces of a page's device characters, from the faces of the font folders.
class DeviceFaces {
  public:
    DeviceFaces() = default;
    ~DeviceFaces();
    DeviceFaces(const DeviceFaces&) = delete;
    DeviceFaces& operator=(const DeviceFaces&) = delete;
    // The face of the name (case ignored; the upright one when the family has several) with the
    // simulations (CAIRO_FT_SYNTHESIZE_*); the substitute face for a name of no face; null when
    // there is neither. Each simulation has a face of its own: cairo keeps its scaled fonts by face.
    const DeviceFace* Find(const std::string& name, unsigned synthesize);

  private:
    struct Entry {
        std::string path;
        long index = 0;
        bool upright = true;
        std::vector<std::string> names;
    };
    // The faces of the font folders, read once a process.
    static const std::vector<Entry>& Entries();
    static std::vector<Entry> Scan();
    static const Entry* Lookup(const std::string& wanted);

    std::map<std::pair<std::string, unsigned>, DeviceFace> faces_;
};

} // namespace host
