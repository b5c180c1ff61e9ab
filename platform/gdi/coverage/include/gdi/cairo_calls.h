// The cairo entry points the engine's drawing uses, bound with the library when the engine first
// draws a path itself. Most jobs are drawn by their driver and never ask the engine to draw, and
// cairo brings a dozen libraries (pixman, fontconfig, the X client libraries) that each process
// would otherwise map and relocate at its start.
#pragma once

#include <cairo.h>

namespace gryn::gdi {

struct CairoCalls {
    decltype(&::cairo_image_surface_create) image_surface_create;
    decltype(&::cairo_image_surface_get_data) image_surface_get_data;
    decltype(&::cairo_image_surface_get_stride) image_surface_get_stride;
    decltype(&::cairo_surface_flush) surface_flush;
    decltype(&::cairo_surface_destroy) surface_destroy;
    decltype(&::cairo_create) create;
    decltype(&::cairo_destroy) destroy;
    decltype(&::cairo_status) status;
    decltype(&::cairo_set_antialias) set_antialias;
    decltype(&::cairo_set_source_rgba) set_source_rgba;
    decltype(&::cairo_translate) translate;
    decltype(&::cairo_transform) transform;
    decltype(&::cairo_move_to) move_to;
    decltype(&::cairo_line_to) line_to;
    decltype(&::cairo_curve_to) curve_to;
    decltype(&::cairo_close_path) close_path;
    decltype(&::cairo_rectangle) rectangle;
    decltype(&::cairo_clip) clip;
    decltype(&::cairo_set_fill_rule) set_fill_rule;
    decltype(&::cairo_fill) fill;
    decltype(&::cairo_set_line_width) set_line_width;
    decltype(&::cairo_set_line_join) set_line_join;
    decltype(&::cairo_set_line_cap) set_line_cap;
    decltype(&::cairo_set_miter_limit) set_miter_limit;
    decltype(&::cairo_set_dash) set_dash;
    decltype(&::cairo_stroke) stroke;
    decltype(&::cairo_matrix_init) matrix_init;
    decltype(&::cairo_matrix_init_identity) matrix_init_identity;
    decltype(&::cairo_matrix_invert) matrix_invert;
    decltype(&::cairo_matrix_transform_distance) matrix_transform_distance;
};

// The entry points, the library loaded on the first call and kept for the process; null when it
// cannot be loaded or lacks one of them (the engine then draws nothing itself).
const CairoCalls* Cairo();

} // namespace gryn::gdi
