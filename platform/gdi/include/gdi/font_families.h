// The font families of the machine's Fonts folder, as the graphics engine reads them from the
// faces' name tables.
#pragma once

#include "gdi/host.h"

#include <string>
#include <vector>

namespace gryn::gdi {

// A font family of the Fonts folder: its name as the faces' name tables write it (the first family
// name, US English first) and whether its outlines are TrueType ones (else CFF).
struct FontFamily {
    std::u16string name;
    bool trueType = false;
};
// Each family of the folder's faces once, in the order of the folder's files (by name); empty
// without a machine or a folder. The folder is read again when its files changed.
GDI_EXPORT std::vector<FontFamily> FontFamilies();

} // namespace gryn::gdi
