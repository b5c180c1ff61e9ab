// The graphics and device information a rendering library answered, as the host's print command
// prints it (--dump-info): a stable text, one value a line, for people and for comparison with
// expected outputs.
#pragma once

#include "gdi/gdi.h"

#include <string>

namespace host {

// The driver's table of hooked entry points, GDIINFO, DEVINFO (with its default palette, as the
// engine knows it) and the drawing surface (as the engine knows it).
std::string DescribeDriverInfo(const DRVENABLEDATA& table, const GDIINFO& gdiInfo, const DEVINFO& devInfo,
                               HSURF surface);

} // namespace host
