// An aliased coverage mask drawn through cairo (gdi/coverage.h).
#include "gdi/coverage.h"

#include "gdi/cairo_calls.h"

namespace gryn::gdi {

Coverage::Coverage(const CoverageArea& area) : area_(area), cairo_(Cairo()) {
    if (!cairo_) {
        return;
    }
    // On failure cairo returns a surface in an error state, not null; the context made from it
    // carries the error, which ok() reads.
    surface_ = cairo_->image_surface_create(CAIRO_FORMAT_A8, area.right - area.left, area.bottom - area.top);
    cr_ = cairo_->create(surface_);
    cairo_->set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    // Maps the area's corner to pixel (0, 0): with left 10, device x 12 falls in column 2.
    cairo_->translate(cr_, -area.left, -area.top);
    cairo_->set_source_rgba(cr_, 0, 0, 0, 1);
}

Coverage::~Coverage() {
    if (cairo_) {
        cairo_->destroy(cr_);
        cairo_->surface_destroy(surface_);
    }
}

bool Coverage::ok() const {
    return cairo_ && cairo_->status(cr_) == CAIRO_STATUS_SUCCESS;
}

void Coverage::Finish() {
    if (!cairo_) {
        return;
    }
    // Pending drawing must reach the pixels before their address is taken.
    cairo_->surface_flush(surface_);
    data_ = cairo_->image_surface_get_data(surface_);
    stride_ = cairo_->image_surface_get_stride(surface_);
}

} // namespace gryn::gdi
