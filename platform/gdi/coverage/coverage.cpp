// An aliased coverage mask drawn through cairo (gdi/coverage.h).
#include "gdi/coverage.h"

namespace gryn::gdi {

Coverage::Coverage(const CoverageArea& area) : area_(area) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, area.right - area.left, area.bottom - area.top);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr_, -area.left, -area.top);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
}

Coverage::~Coverage() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

bool Coverage::ok() const {
    return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

void Coverage::Finish() {
    cairo_surface_flush(surface_);
    data_ = cairo_image_surface_get_data(surface_);
    stride_ = cairo_image_surface_get_stride(surface_);
}

} // namespace gryn::gdi
