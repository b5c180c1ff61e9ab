// The cairo entry points bound on first use (gdi/cairo_calls.h).
#include "gdi/cairo_calls.h"

#include <dlfcn.h>

namespace gryn::gdi {

namespace {

// cairo's library by its name of the running system (its interface version 2).
constexpr char kCairoLibrary[] = "libcairo.so.2";

// Stores the address of the symbol in *fn, cast to the field's type. The compiler cannot check the
// string against that type, so name and field must be paired by hand. A symbol that is not found
// leaves null in *fn and gives false.
template <typename Fn> bool Bind(void* library, const char* name, Fn* fn) {
    *fn = reinterpret_cast<Fn>(::dlsym(library, name));
    return *fn != nullptr;
}

bool Load(CairoCalls* c) {
    // RTLD_LOCAL keeps cairo's symbols out of the lookup for libraries loaded later; they are
    // reached through this handle alone.
    void* library = ::dlopen(kCairoLibrary, RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        return false;
    }
    // The chain stops at the first name not found, and the fields after it stay null. A field
    // added to CairoCalls needs its Bind here, or it stays null while Load still returns true.
    const bool bound =
        Bind(library, "cairo_image_surface_create", &c->image_surface_create) &&
        Bind(library, "cairo_image_surface_get_data", &c->image_surface_get_data) &&
        Bind(library, "cairo_image_surface_get_stride", &c->image_surface_get_stride) &&
        Bind(library, "cairo_surface_flush", &c->surface_flush) &&
        Bind(library, "cairo_surface_destroy", &c->surface_destroy) &&
        Bind(library, "cairo_create", &c->create) && Bind(library, "cairo_destroy", &c->destroy) &&
        Bind(library, "cairo_status", &c->status) &&
        Bind(library, "cairo_set_antialias", &c->set_antialias) &&
        Bind(library, "cairo_set_source_rgba", &c->set_source_rgba) &&
        Bind(library, "cairo_translate", &c->translate) && Bind(library, "cairo_transform", &c->transform) &&
        Bind(library, "cairo_move_to", &c->move_to) && Bind(library, "cairo_line_to", &c->line_to) &&
        Bind(library, "cairo_curve_to", &c->curve_to) && Bind(library, "cairo_close_path", &c->close_path) &&
        Bind(library, "cairo_rectangle", &c->rectangle) && Bind(library, "cairo_clip", &c->clip) &&
        Bind(library, "cairo_set_fill_rule", &c->set_fill_rule) && Bind(library, "cairo_fill", &c->fill) &&
        Bind(library, "cairo_set_line_width", &c->set_line_width) &&
        Bind(library, "cairo_set_line_join", &c->set_line_join) &&
        Bind(library, "cairo_set_line_cap", &c->set_line_cap) &&
        Bind(library, "cairo_set_miter_limit", &c->set_miter_limit) &&
        Bind(library, "cairo_set_dash", &c->set_dash) && Bind(library, "cairo_stroke", &c->stroke) &&
        Bind(library, "cairo_matrix_init", &c->matrix_init) &&
        Bind(library, "cairo_matrix_init_identity", &c->matrix_init_identity) &&
        Bind(library, "cairo_matrix_invert", &c->matrix_invert) &&
        Bind(library, "cairo_matrix_transform_distance", &c->matrix_transform_distance);
    // Addresses bound before the failure may dangle after this, so the table must not be used once
    // Load gives false. On success the handle stays open, since the addresses are valid only while
    // the library is mapped.
    if (!bound) {
        ::dlclose(library);
    }
    return bound;
}

} // namespace

const CairoCalls* Cairo() {
    static CairoCalls calls{};
    // Initialised once, even when threads make the first call together. A failure is kept as well:
    // later calls return null without trying again.
    static const bool loaded = Load(&calls);
    return loaded ? &calls : nullptr;
}

} // namespace gryn::gdi
