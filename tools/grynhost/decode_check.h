// The check of a page's display list that decode --check makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::decode {

// Checks the display list of one page: every record known, of a length that is a positive
// multiple of 4, the records tiling the list to its end, padding bytes zero, and no state record
// that repeats the value written last on the page (clips and pattern brushes are written again
// by design); text records laid out as their kind needs and drawing glyphs as the device's glyph
// cache has them (host::GlyphCacheModel). Empty when the list is good, else what is wrong, with
// the record's offset.
std::string CheckPageList(const std::vector<std::uint8_t>& list);

} // namespace host::decode
