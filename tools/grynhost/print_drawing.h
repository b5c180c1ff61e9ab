// The drawing statements of a page, replayed as the graphics engine hands an application's
// drawing to the rendering library: in vector mode through the driver's hooked path and copy
// entry points (the engine drawing what the driver hands back), in raster mode by the engine onto
// each band of the page, shifted by the band's origin.
#pragma once

#include "bmp_file.h"
#include "print_script.h"

#include "gdi/gdi.h"
#include "gdi/host.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace host {

// The driver's drawing entry points of its table (null where it has none).
struct DrawingCalls {
    BOOL (*fillPath)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) = nullptr;
    BOOL(*strokePath)
    (SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) = nullptr;
    BOOL(*strokeAndFillPath)
    (SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX,
     FLONG) = nullptr;
    BOOL (*copyBits)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) = nullptr;
    BOOL(*bitBlt)
    (SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*,
     ROP4) = nullptr;
    BOOL(*stretchBlt)
    (SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*, POINTL*,
     ULONG) = nullptr;
    BOOL(*stretchBltRop)
    (SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*, POINTL*,
     ULONG, BRUSHOBJ*, DWORD) = nullptr;
    BOOL(*textOut)
    (SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) = nullptr;
};

// The BMP files of a run, read once each (their rows stay where they are: engine bitmaps use them
// as their bits).
class BmpFiles {
  public:
    explicit BmpFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The file relative to the script's folder; null with the reason in *error.
    BmpImage* Get(std::string_view name, std::string* error);

  private:
    std::filesystem::path folder_;
    std::map<std::string, std::unique_ptr<BmpImage>, std::less<>> images_;
};

// Where a page is drawn: the locked surface, its handle, the device's palette, and the origin of
// the band (0, 0 in vector mode). calls null: the engine draws everything (raster mode).
struct DrawingTarget {
    SURFOBJ* surface = nullptr;
    HSURF handle = nullptr;
    HPALETTE palette = nullptr;
    POINTL origin{0, 0};
    const DrawingCalls* calls = nullptr;
    // The device's resolution (GDIINFO ulLogPixelsX) when the driver draws: its cosmetic pens'
    // style units are 1/50 inch. 0 (raster mode): the engine takes the lengths in pixels.
    LONG resolution = 0;
};

// The drawing state of one page (or one band of it) of a script: the current path, brush, pen and
// clip. Every engine object it makes is freed with it.
class PageDrawer {
  public:
    PageDrawer(const DrawingTarget& target, BmpFiles& files, const Script& script);
    ~PageDrawer();
    PageDrawer(const PageDrawer&) = delete;
    PageDrawer& operator=(const PageDrawer&) = delete;
    // Draws or records the drawing statement, a step of the drawer's script; false with the reason
    // in *error when the engine cannot make an object, a file cannot be read, or the driver answers
    // an error.
    bool Draw(const ScriptStep& step, std::string* error);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace host
