// The font families of the machine's Fonts folder, for the window system's font lists.
#pragma once

#include "gdi/host.h"

#include <string>
#include <vector>

namespace gryn::gdi {

// Each face's first family name as its file writes it, once each (case ignored), in the order of
// the folder's files. Empty without a machine.
GDI_EXPORT std::vector<std::u16string> FontFamilies();

} // namespace gryn::gdi
