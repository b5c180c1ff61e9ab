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

// Writes a BMP of the depth (1, 4, 8 or 24 bits), bottom-up, with a colour ramp palette and a
// pattern of diagonal bands; false when the file cannot be written.
bool WriteBmp(const std::string& path, int width, int height, int bits);

// The script's steps with what cairo needs to draw them, made once: the faces by script name
// (DejaVu Sans and VL Gothic from the host's font files), the images as cairo surfaces by file
// name (decoded from the BMPs of the folder), and each text step's UTF-8.
class CairoScript {
  public:
    CairoScript(std::vector<host::ScriptStep> steps, const std::string& imageFolder);
    ~CairoScript();
    CairoScript(const CairoScript&) = delete;
    CairoScript& operator=(const CairoScript&) = delete;

    // Empty when everything was made, else what failed.
    const std::string& Error() const { return error_; }
    const std::vector<host::ScriptStep>& Steps() const { return steps_; }

    // Draws the steps into a PDF of pages width x height device pixels at dpi (points are 1/72
    // inch), its bytes going to the write function; false when cairo reports an error.
    bool DrawPdf(double width, double height, double dpi, cairo_write_func_t write, void* closure) const;

  private:
    struct Fonts;
    std::string Make(const std::string& imageFolder);

    std::vector<host::ScriptStep> steps_;
    std::unique_ptr<Fonts> fonts_;
    std::map<std::string, cairo_font_face_t*> faces_;
    std::map<std::string, cairo_surface_t*> images_;
    std::map<const host::ScriptStep*, std::string> utf8_;
    std::string error_;
};

} // namespace bench
