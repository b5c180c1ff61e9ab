// The PNG file of a page picture: 8-bit RGB, compressed for speed.
#pragma once

#include "page_canvas.h"

#include <string>

namespace host {

// Writes the canvas to the file as an 8-bit RGB PNG, each row filtered against the one above and
// compressed at zlib's fastest level with run-length matching; a run of rows equal to the row above
// and a long white stretch within a row cost one compression of such a run, whatever their length,
// so a page costs about what is drawn on it. False with the reason in *error when the file cannot
// be made or written.
bool WritePagePng(const std::string& path, const PageCanvas& canvas, std::string* error);

} // namespace host
