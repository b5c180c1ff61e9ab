// Fuzz entry point of the property sheets' bitmap-file reader: an input is the bytes of a bitmap
// file. A file the check takes has its colour table and every pixel row within the input; the
// bitmap made of it has the checked size and every pixel of it can be read back through a memory
// context. A file the check refuses makes no bitmap and answers a size of 0 x 0. The same bytes
// are also checked as a bitmap resource (no file header).
#include "sheets/drawing/dib_file.h"

#include "ui/winbitmap.h"

#include <cstddef>
#include <cstdint>

namespace {

using gryn::ui::DibLayout;

// The parts of a checked bitmap lie within the `size` bytes, and its header within the limits.
void CheckLayout(const DibLayout& layout, std::size_t size) {
    if (layout.width < 1 || layout.width > gryn::ui::kMaxDibSide || layout.height < 1 ||
        layout.height > gryn::ui::kMaxDibSide || layout.colours > gryn::ui::kMaxDibColours ||
        layout.header.biCompression != BI_RGB || layout.infoAt + sizeof(BITMAPINFOHEADER) > size ||
        layout.pixelsAt > size || layout.pixelBytes > size - layout.pixelsAt) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DibLayout resource;
    if (gryn::ui::CheckDib(data, size, &resource)) {
        CheckLayout(resource, size);
    }

    DibLayout layout;
    const bool accepted = gryn::ui::CheckDibFile(data, size, &layout);
    if (accepted) {
        CheckLayout(layout, size);
    }
    LONG width = -1;
    LONG height = -1;
    HBITMAP bitmap = gryn::ui::DibFromFileBytes(data, size, &width, &height);
    if (!bitmap) {
        // Inputs are small, so a bitmap the check took is always made.
        if (accepted || width != 0 || height != 0) {
            __builtin_trap();
        }
        return 0;
    }
    BITMAP description{};
    if (!accepted || width != layout.width || height != layout.height ||
        GetObjectW(bitmap, sizeof description, &description) != sizeof description ||
        description.bmWidth != width || description.bmHeight != height) {
        __builtin_trap();
    }
    // Every pixel is there to be read.
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) {
        __builtin_trap();
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            if (GetPixel(memory, x, y) == CLR_INVALID) {
                __builtin_trap();
            }
        }
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    if (!DeleteObject(bitmap)) {
        __builtin_trap();
    }
    return 0;
}
