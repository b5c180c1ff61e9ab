// What the fuzz targets of the host's drawing share: a machine with the engine's fonts, and the
// replay of a parsed script's pages onto band bitmaps as the host draws a raster page.
#pragma once

#include "print_script.h"

#include <filesystem>

namespace gryn::fuzz {

// Makes the process's machine (in memory where the system has it, with the fonts of the machine's
// Fonts folder) on the first call, with a folder of the BMPs of the host's test fixtures; false
// when it cannot be made.
bool HostDrawingReady();
// The folder of the fixtures' BMPs in the machine (removed with it at the end of the process).
const std::filesystem::path& ImageFolder();

// Draws the drawing statements of each page of the script onto two bands, as the host draws a page
// in raster mode: a 24-bit band at the page's origin and a 1-bit band further down and to the
// right, with the BMP files of the folder. A statement that fails (a file, a face or an engine
// object that cannot be had) ends the page's band; every engine object goes with the page.
void DrawPages(const host::Script& script, const std::filesystem::path& folder);

} // namespace gryn::fuzz
