// Pages of the host's drawing scripts for the benchmarks that weigh the driver against cairo: the
// BMP files the scripts copy, and cairo's drawing of the same script into a PDF surface.
#pragma once

#include "print_script.h"

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The text lines the scripts print: office prose in Latin letters, and Japanese lines.
inline constexpr const char* kLatinLines[] = {
    "The quick brown fox jumps over the lazy dog while the printer keeps its pace.",
    "Invoice 2026-12: 14 items shipped, 3 on back order, totals in the summary below.",
    "Paths, images and text share each page, as an office document mixes them.",
    "Sphinx of black quartz, judge my vow; pack my box with five dozen liquor jugs.",
};
inline constexpr const char* kJapaneseLines[] = {
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x82\x92\xE5\x8D\xB0"
    "\xE5\x88\xB7\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82",
    "\xE3\x81\x84\xE3\x82\x8D\xE3\x81\xAF\xE3\x81\xAB\xE3\x81\xBB\xE3\x81\xB8\xE3\x81\xA8\xE3\x80\x80"
    "\xE3\x81\xA1\xE3\x82\x8A\xE3\x81\xAC\xE3\x82\x8B\xE3\x82\x92\xE3\x80\x80\xE6\x9D\xB1\xE4\xBA\xAC",
};

// Writes a BMP of the depth (1, 4, 8 or 24 bits), bottom-up, with a colour ramp palette and a
// pattern of diagonal bands; false when the file cannot be written.
bool WriteBmp(const std::string& path, int width, int height, int bits);

// The script's steps with what cairo needs to draw them, made once: the faces by script name
// (DejaVu Sans and VL Gothic from the host's font files), the images as cairo surfaces by file
// name (decoded from the BMPs of the folder), and each text step's UTF-8.
class CairoScript {
  public:
    CairoScript(host::Script script, const std::string& imageFolder);
    ~CairoScript();
    CairoScript(const CairoScript&) = delete;
    CairoScript& operator=(const CairoScript&) = delete;

    // Empty when everything was made, else what failed.
    const std::string& Error() const { return error_; }
    const host::Script& Steps() const { return script_; }

    // Draws the steps into a PDF of pages width x height device pixels at dpi (points are 1/72
    // inch), its bytes going to the write function; false when cairo reports an error.
    bool DrawPdf(double width, double height, double dpi, cairo_write_func_t write, void* closure) const;

  private:
    struct Fonts;
    std::string Make(const std::string& imageFolder);

    host::Script script_;
    std::unique_ptr<Fonts> fonts_;
    std::map<std::string, cairo_font_face_t*, std::less<>> faces_;
    std::map<std::string, cairo_surface_t*, std::less<>> images_;
    std::map<const host::ScriptStep*, std::string> utf8_;
    std::string error_;
};

} // namespace bench
