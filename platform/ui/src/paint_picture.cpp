// Pictures of windows for the host and the tests: a window painted afresh with what it holds, cut
// out of its top-level window's picture, and written as a PNG file.
#include "paint_draw.h"
#include "window_state.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

using gryn::ui::detail::State;
using gryn::ui::detail::Window;

namespace {

// Sends WM_PAINT to the window when it needs it, then to each of its children, so that a child
// paints over its parent. Hidden windows (and what they hold) are left out.
void PaintTree(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) {
        return;
    }
    UpdateWindow(hwnd);
    std::vector<HWND> children;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        if (const Window* window = FindWindowLocked(state, hwnd)) {
            children = window->children;
        }
    }
    for (HWND child : children) {
        PaintTree(child);
    }
}

bool Fail(std::string* error, const std::string& why) {
    if (error) {
        *error = why;
    }
    return false;
}

// The window's rectangle in its top-level window's picture, and that picture; false when it has
// none.
bool FindInPicture(HWND hwnd, HSURF* picture, RECT* area) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hwnd);
    if (!window) {
        return false;
    }
    RECT r{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    while (window->parent) {
        r = RECT{r.left + window->rect.left, r.top + window->rect.top, r.right + window->rect.left,
                 r.bottom + window->rect.top};
        window = FindWindowLocked(state, window->parent);
        if (!window) {
            return false;
        }
    }
    *picture = window->picture;
    *area = r;
    return window->picture != nullptr;
}

struct PngFile {
    std::FILE* file = nullptr;
    std::string error;
};

// Writes the picture's header, rows and end through writer. Kept out of the function that sets
// the jump point, so that no variable of that function changes between setjmp and a longjmp.
[[gnu::noinline]] void WriteImage(png_structp writer, png_infop info, std::FILE* file,
                                  const gryn::ui::WindowPicture& picture) {
    png_init_io(writer, file);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint32_t* pixels = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) {
            row[x * 3] = static_cast<png_byte>(pixels[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(pixels[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(pixels[x]);
        }
        png_write_row(writer, row.data());
    }
    png_write_end(writer, info);
}

// Whether the whole picture was written; a libpng failure comes back here through its jump.
bool WriteImageOrFail(png_structp writer, png_infop info, std::FILE* file,
                      const gryn::ui::WindowPicture& picture) {
    if (setjmp(png_jmpbuf(writer)) != 0) {
        return false;
    }
    WriteImage(writer, info, file, picture);
    return true;
}

bool WritePng(const std::string& path, const gryn::ui::WindowPicture& picture, std::string* error) {
    PngFile out;
    out.file = std::fopen(path.c_str(), "wb");
    if (!out.file) {
        return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
    }
    png_structp writer = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, &out,
        [](png_structp failed, png_const_charp message) {
            static_cast<PngFile*>(png_get_error_ptr(failed))->error = message;
            png_longjmp(failed, 1);
        },
        [](png_structp, png_const_charp) {});
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    const bool written = info && WriteImageOrFail(writer, info, out.file, picture);
    png_destroy_write_struct(&writer, info ? &info : nullptr);
    const bool closed = std::fclose(out.file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return Fail(error, "cannot write " + path + (out.error.empty() ? "" : ": " + out.error));
    }
    return true;
}

} // namespace

namespace gryn::ui {

bool DrawWindowToBitmap(HWND hwnd, WindowPicture* picture, std::string* error) {
    if (!picture || !IsWindow(hwnd)) {
        return Fail(error, "no such window");
    }
    if (!IsWindowVisible(hwnd)) {
        return Fail(error, "the window is hidden");
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    PaintTree(hwnd);
    HSURF surface = nullptr;
    RECT area{};
    if (!FindInPicture(hwnd, &surface, &area) || area.right <= area.left || area.bottom <= area.top) {
        return Fail(error, "the window has no area");
    }
    SURFOBJ* bits = EngLockSurface(surface);
    if (!bits) {
        return Fail(error, "the window's picture cannot be read");
    }
    // The part of the window inside its top-level window; the rest stays black.
    picture->width = area.right - area.left;
    picture->height = area.bottom - area.top;
    picture->pixels.assign(static_cast<std::size_t>(picture->width) * picture->height, 0);
    for (LONG y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, bits->sizlBitmap.cy); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(bits->pvScan0) + static_cast<std::ptrdiff_t>(y) * bits->lDelta);
        for (LONG x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, bits->sizlBitmap.cx);
             ++x) {
            picture->pixels[static_cast<std::size_t>(y - area.top) * picture->width + (x - area.left)] =
                row[x] & 0xFFFFFF;
        }
    }
    EngUnlockSurface(bits);
    return true;
}

bool DrawWindowToPng(HWND hwnd, const std::string& path, std::string* error) {
    WindowPicture picture;
    return DrawWindowToBitmap(hwnd, &picture, error) && WritePng(path, picture, error);
}

} // namespace gryn::ui
