// Pages of the host's drawing scripts for the benchmarks (script_pages.h).
#include "script_pages.h"

#include "bmp_file.h"
#include "print_drawing.h"

#include "platform/utf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <fstream>

namespace bench {

// The file is built whole in memory and written once. The buffer starts zeroed, so header fields
// that are not set below, such as compression, stay 0, and the row padding needs no writing.
bool WriteBmp(const std::string& path, int width, int height, int bits) {
    const int colours = bits == 24 ? 0 : 1 << bits;
    // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 240 bits, which gives
    // (240 + 31) / 32 = 8 words, so 32 bytes of which 30 carry pixels.
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(width) * bits + 31) / 32) * 4;
    // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // entry: 54 for 24 bits, 62 for 1 bit, 1078 for 8 bits.
    const std::uint32_t offset = 14 + 40 + 4 * colours;
    const std::uint32_t size = offset + rowBytes * height;
    std::string bytes(size, '\0');
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        bytes[at] = static_cast<char>(v & 0xFF);
        bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as bottom-up, so y = 0 in the pattern loop is the lowest
    // row of the picture.
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, static_cast<std::uint32_t>(bits));
    put32(34, rowBytes * height);
    put32(46, static_cast<std::uint32_t>(colours));
    // With 24 bits there are no palette entries and the loop does not run; otherwise there are at
    // least two, so the divisor is never 0. At 4 bits, entry 5 gets level 5 * 255 / 15 = 85.
    for (int i = 0; i < colours; ++i) {
        const std::uint32_t level = static_cast<std::uint32_t>(i * 255 / (colours - 1));
        // B, G, R, 0: a ramp from dark blue to orange.
        put32(54 + 4 * i, (level << 16) | ((level / 2) << 8) | (255 - level));
    }
    for (int y = 0; y < height; ++y) {
        char* row = bytes.data() + offset + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const int band = (x + y) / 8;
            if (bits == 24) {
                row[3 * x] = static_cast<char>((x * 255) / width);
                row[3 * x + 1] = static_cast<char>((y * 255) / height);
                row[3 * x + 2] = static_cast<char>(band * 37);
                continue;
            }
            const int index = band % colours;
            const int bit = x * bits;
            // The leftmost pixel takes the highest bits of its byte: at 4 bits, x = 0 shifts by 4
            // and x = 1 by 0. The OR relies on the byte having started as zero.
            row[bit / 8] = static_cast<char>(row[bit / 8] | (index << (8 - bits - bit % 8)));
        }
    }
    std::ofstream out(path, std::ios::binary);
    return static_cast<bool>(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

struct CairoScript::Fonts {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    ~Fonts() {
        // Faces go before the library, because closing the library also frees the faces still open
        // in it.
        for (FT_Face face : faces) {
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

CairoScript::CairoScript(host::Script script, const std::string& imageFolder)
    : script_(std::move(script)), fonts_(std::make_unique<Fonts>()) {
    // Runs in the body, when every member is constructed, since Make fills maps declared after
    // fonts_. A failure is kept as text rather than thrown, and the destructor releases whatever
    // was made before it.
    error_ = Make(imageFolder);
}

CairoScript::~CairoScript() {
    // The body runs before the members are destroyed, so these references are dropped while the
    // FreeType faces in fonts_ are still open.
    for (auto& [name, image] : images_) {
        cairo_surface_destroy(image);
    }
    for (auto& [name, face] : faces_) {
        cairo_font_face_destroy(face);
    }
}

std::string CairoScript::Make(const std::string& imageFolder) {
    if (FT_Init_FreeType(&fonts_->library) != 0) {
        return "FreeType does not start";
    }
    const std::pair<const char*, const char*> fonts[] = {
        {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"VL Gothic", "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"},
    };
    for (const auto& [name, file] : fonts) {
        FT_Face face = nullptr;
        if (FT_New_Face(fonts_->library, file, 0, &face) != 0) {
            return std::string("cannot open ") + file;
        }
        // The cairo face does not take ownership of the FreeType face, so fonts_ keeps it for
        // closing later. The map key is the name a text step's face is looked up by.
        fonts_->faces.push_back(face);
        faces_[name] = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    // The images as cairo surfaces, decoded once from the same BMPs.
    host::BmpFiles files(imageFolder);
    for (const host::ScriptStep& step : script_.steps) {
        if (step.op == host::ScriptOp::Text) {
            // Keyed by the step's address, so script_.steps must not be changed or reallocated
            // after this; DrawPdf walks the same steps to find the text again.
            utf8_[&step] = gryn::platform::ToUtf8(script_.Chars(step));
        }
        const std::string_view file = script_.Text(step);
        // A file used by several steps is decoded at its first use only.
        if (step.op != host::ScriptOp::Image || images_.find(file) != images_.end()) {
            continue;
        }
        std::string error;
        host::BmpImage* bmp = files.Get(file, &error);
        if (!bmp) {
            return error;
        }
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bmp->width, bmp->height);
        auto* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        // Cairo requires a flush before its pixels are touched directly and a mark_dirty
        // afterwards, or it may work from stale contents.
        cairo_surface_flush(image);
        for (int y = 0; y < bmp->height; ++y) {
            // Cairo's first row is the top one: for a bottom-up file of height 100, y = 0 reads
            // stored row 99.
            const std::uint8_t* row =
                bmp->rows.data() +
                static_cast<std::size_t>(bmp->topDown ? y : bmp->height - 1 - y) * bmp->rowBytes;
            auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < bmp->width; ++x) {
                if (bmp->bits == 24) {
                    // The file holds blue, green, red, while cairo wants red in bits 16 to 23:
                    // bytes 10 20 30 (hex) become 0x302010.
                    out[x] = (std::uint32_t{row[3 * x + 2]} << 16) | (std::uint32_t{row[3 * x + 1]} << 8) |
                             row[3 * x];
                    continue;
                }
                const int bit = x * bmp->bits;
                // Undoes the packing from the high bits down: at 1 bit, x = 10 is in byte 1,
                // shifted by 8 - 1 - 2 = 5 and masked with 1.
                const int index = (row[bit / 8] >> (8 - bmp->bits - bit % 8)) & ((1 << bmp->bits) - 1);
                out[x] = bmp->colors[static_cast<std::size_t>(index)];
            }
        }
        cairo_surface_mark_dirty(image);
        images_.emplace(std::string(file), image);
    }
    return {};
}

namespace {

// Red is the high byte here: 0xFF8000 gives 1.0, about 0.5 and 0.
void SetColour(cairo_t* cr, unsigned long rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

} // namespace

// Call only when Error() is empty, as the image, face and text lookups expect the entries Make
// stored. The drawing state is local, so one object can be drawn repeatedly.
bool CairoScript::DrawPdf(double width, double height, double dpi, cairo_write_func_t write,
                          void* closure) const {
    const double scale = 72.0 / dpi;
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(write, closure, width * scale, height * scale);
    cairo_t* cr = cairo_create(pdf);
    // Script coordinates, pen widths and font sizes stay in device pixels: at 600 dpi the scale is
    // 0.12, so a width of 4960 becomes 595.2 points.
    cairo_scale(cr, scale, scale);
    // Cairo has a single source colour, so the script's brush and pen are kept apart here and set
    // just before each fill or stroke.
    unsigned long brush = 0;
    unsigned long pen = 0;
    double penWidth = 1;
    for (const host::ScriptStep& step : script_.steps) {
        const std::span<const double> v = script_.Values(step);
        switch (step.op) {
        case host::ScriptOp::Page:
            // Paired with the restore at EndPage, so a page's clip, font and line settings do not
            // reach the next. The three locals are outside cairo's state and are reset by hand.
            cairo_save(cr);
            brush = 0;
            pen = 0;
            penWidth = 1;
            cairo_set_line_width(cr, 1);
            cairo_set_dash(cr, nullptr, 0, 0);
            break;
        case host::ScriptOp::EndPage:
            cairo_restore(cr);
            cairo_show_page(cr);
            break;
        case host::ScriptOp::Move:
            cairo_move_to(cr, v[0], v[1]);
            break;
        case host::ScriptOp::Line:
            cairo_line_to(cr, v[0], v[1]);
            break;
        case host::ScriptOp::Curve:
            cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case host::ScriptOp::Close:
            cairo_close_path(cr);
            break;
        case host::ScriptOp::Fill:
        case host::ScriptOp::StrokeFill:
            cairo_set_fill_rule(cr, step.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            SetColour(cr, brush);
            if (step.op == host::ScriptOp::Fill) {
                cairo_fill(cr);
                break;
            }
            // Keeps the path, which a plain fill would clear, for the stroke that follows; the
            // line is thus painted over the edge of the fill.
            cairo_fill_preserve(cr);
            [[fallthrough]];
        case host::ScriptOp::Stroke:
            SetColour(cr, pen);
            cairo_set_line_width(cr, penWidth);
            cairo_stroke(cr);
            break;
        case host::ScriptOp::Brush:
            brush = step.color;
            break;
        case host::ScriptOp::Pen: {
            pen = step.color;
            const bool geometric = static_cast<host::PenKind>(step.kind) == host::PenKind::Geometric;
            // Only a geometric pen carries a width and a miter limit in its values; other kinds
            // draw one device pixel wide with miter joins and butt caps.
            penWidth = geometric ? v[0] : 1;
            // Both tables are indexed by the step's enum value, so their order must follow the
            // host's enums.
            static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL,
                                                           CAIRO_LINE_JOIN_MITER};
            static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_BUTT,
                                                         CAIRO_LINE_CAP_SQUARE};
            cairo_set_line_join(cr, geometric ? kJoins[static_cast<int>(step.join)] : CAIRO_LINE_JOIN_MITER);
            cairo_set_line_cap(cr, geometric ? kCaps[static_cast<int>(step.cap)] : CAIRO_LINE_CAP_BUTT);
            if (geometric) {
                cairo_set_miter_limit(cr, v[1]);
            }
            const std::span<const double> style = script_.Style(step);
            // An empty style passes a count of 0, which turns dashing off and so clears the
            // previous pen's dashes.
            cairo_set_dash(cr, style.data(), static_cast<int>(style.size()), 0);
            break;
        }
        case host::ScriptOp::Clip:
            // Cairo's clip only intersects with the current one, so the old clip must go first. A
            // kind other than Rect or Path leaves the page unclipped.
            cairo_reset_clip(cr);
            if (static_cast<host::ClipKind>(step.kind) == host::ClipKind::Rect) {
                for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
                    // Values come in fours as two opposite corners: 100, 200, 400, 250 is a
                    // rectangle 300 wide and 50 high. An incomplete last group is ignored.
                    cairo_rectangle(cr, v[i], v[i + 1], v[i + 2] - v[i], v[i + 3] - v[i + 1]);
                }
                cairo_clip(cr);
            } else if (static_cast<host::ClipKind>(step.kind) == host::ClipKind::Path) {
                cairo_set_fill_rule(cr, step.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
                cairo_clip(cr);
            }
            break;
        case host::ScriptOp::Image: {
            cairo_surface_t* image = images_.find(script_.Text(step))->second;
            // One image pixel covers one device pixel, with the image's top left corner at v[0],
            // v[1]; the rectangle limits the fill to the image's area.
            cairo_set_source_surface(cr, image, v[0], v[1]);
            cairo_rectangle(cr, v[0], v[1], cairo_image_surface_get_width(image),
                            cairo_image_surface_get_height(image));
            cairo_fill(cr);
            break;
        }
        case host::ScriptOp::Text:
            cairo_set_font_face(cr, faces_.find(script_.Face(step))->second);
            cairo_set_font_size(cr, v[0]);
            SetColour(cr, step.color);
            // The point is the start of the baseline, not the top of the text.
            cairo_move_to(cr, v[1], v[2]);
            cairo_show_text(cr, utf8_.at(&step).c_str());
            break;
        default:
            break;
        }
    }
    cairo_destroy(cr);
    // Finishing sends the remaining bytes to the write function, so the status is read after it to
    // include a failed write, and before the surface is released.
    cairo_surface_finish(pdf);
    const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    return ok;
}

} // namespace bench
