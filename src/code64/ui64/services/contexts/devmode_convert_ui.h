// The settings image written into a caller's output devmode (the document paths' output), in the
// layout the caller's input devmode asks for.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

struct SettingsContext;
struct SettingsImage;

namespace gryn::ui {

// Writes the image's devmode into the output devmode, whose buffer holds outputBytes bytes.
// Without an input devmode the image's devmode is copied whole. With one, the output keeps the
// smaller public part (dmSpecVersion and dmSize of the input when its dmSize is smaller, else the
// image's) and the smaller private part (dmDriverVersion and dmDriverExtra of the image when the
// input's dmDriverExtra is not smaller, or is 0 while vdmHidden3Func0 is on; else the input's),
// and the image's members are converted into that layout. The input devmode is untrusted: its
// header and its dmSize + dmDriverExtra bytes must lie inside inputBytes. Answers 1 when written;
// -1 for a null output; 0 for a null image or context, an input that does not hold what its
// header says or an output buffer too small for the layout (the output untouched), and for a
// conversion that fails (a version the conversion does not know: the output's header words then
// name the layout, its members are not taken).
int ConvertDevmode(SettingsImage* image, const DEVMODEW* input, std::size_t inputBytes, DEVMODEW* output,
                   std::size_t outputBytes, SettingsContext* context);

} // namespace gryn::ui
