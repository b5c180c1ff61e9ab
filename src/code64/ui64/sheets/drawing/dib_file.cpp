// Checked reading of device-independent bitmaps from files and resources.
#include "sheets/drawing/dib_file.h"

#include "settings/core/public/files.h"

#include "platform/winbase.h"
#include "platform/winfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gryn::ui {

namespace {

constexpr std::size_t kFileHeaderBytes = sizeof(BITMAPFILEHEADER);
constexpr std::size_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
// Files are read in pieces of this size.
constexpr DWORD kReadPiece = 16384;

// Depths up to 8 bits index a colour table; the higher ones hold the colour in the pixel itself.
// CheckHeader relies on this split.
bool BitCountAccepted(WORD bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Checks the information header found at `at` and lays out the bitmap; the bounds of the data
// are checked apart (the header alone is read first from a file).
bool CheckHeader(const BITMAPINFOHEADER& h, std::size_t at, DibLayout* out) {
    // Negative heights mark top-down bitmaps. Widening to 64 bits before negating keeps the lowest
    // LONG value from overflowing.
    const std::int64_t height = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
    if (h.biSize != kInfoHeaderBytes || h.biWidth < 1 || h.biWidth > kMaxDibSide || height < 1 ||
        height > kMaxDibSide || !BitCountAccepted(h.biBitCount) || h.biCompression != BI_RGB ||
        h.biClrUsed > kMaxDibColours) {
        return false;
    }
    *out = DibLayout{};
    out->header = h;
    // For indexed depths a count of 0 means a full table, so 8 bits with biClrUsed 0 gives 256
    // colours, and 4 bits with 17 is refused.
    if (h.biBitCount <= 8) {
        const std::uint32_t full = 1u << h.biBitCount;
        if (h.biClrUsed > full) {
            return false;
        }
        out->colours = h.biClrUsed == 0 ? full : h.biClrUsed;
    } else {
        out->colours = h.biClrUsed;
    }
    out->width = h.biWidth;
    out->height = static_cast<LONG>(height);
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 words, so 32 bytes. The 64-bit arithmetic keeps the product with the height from wrapping.
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    out->pixelBytes = rowBytes * static_cast<std::uint64_t>(height);
    out->infoAt = at;
    // The pixels are taken to follow the colour table directly. An 8-bit bitmap file with a full
    // table has them at 14 + 40 + 4 * 256 = 1078.
    out->pixelsAt = at + kInfoHeaderBytes + 4u * out->colours;
    // The header's own image size is replaced by the computed one, as uncompressed bitmaps may
    // carry 0 there. The sign of biHeight stays in the header, while out->height is positive.
    out->header.biSizeImage = static_cast<DWORD>(out->pixelBytes);
    return true;
}

// Whether the colour table and the pixels lie within data of `size` bytes.
bool WithinSize(const DibLayout& layout, std::uint64_t size) {
    // The subtraction is reached only when pixelsAt is within the size, so it cannot wrap, and no
    // sum that might overflow is formed.
    return layout.pixelsAt <= size && layout.pixelBytes <= size - layout.pixelsAt;
}

bool CheckFrom(const void* data, std::size_t size, std::size_t at, DibLayout* layout) {
    // The offset is compared before it is subtracted for the same reason as in WithinSize.
    if (!data || !layout || size < at || size - at < kInfoHeaderBytes) {
        return false;
    }
    BITMAPINFOHEADER header;
    // Copied out because the header may lie unaligned: in a file it starts at byte 14.
    std::memcpy(&header, static_cast<const BYTE*>(data) + at, kInfoHeaderBytes);
    DibLayout out;
    if (!CheckHeader(header, at, &out) || !WithinSize(out, size)) {
        return false;
    }
    *layout = out;
    return true;
}

} // namespace

bool CheckDib(const void* data, std::size_t size, DibLayout* layout) {
    return CheckFrom(data, size, 0, layout);
}

bool CheckDibFile(const void* data, std::size_t size, DibLayout* layout) {
    if (!data || size < kFileHeaderBytes) {
        return false;
    }
    return CheckFrom(data, size, kFileHeaderBytes, layout);
}

HBITMAP DibFromFileBytes(const void* data, std::size_t size, LONG* width, LONG* height) {
    if (width) {
        *width = 0;
    }
    if (height) {
        *height = 0;
    }
    DibLayout layout;
    if (!CheckDibFile(data, size, &layout)) {
        return nullptr;
    }
    // The information block as CreateDIBitmap takes it: the header with the computed image size,
    // then the colour table.
    const auto* bytes = static_cast<const BYTE*>(data);
    // Room for at least one colour is kept, since BITMAPINFO itself declares one entry; without a
    // colour table that entry stays zero.
    std::vector<BYTE> info(kInfoHeaderBytes + 4u * std::max<std::uint32_t>(layout.colours, 1), 0);
    std::memcpy(info.data(), &layout.header, kInfoHeaderBytes);
    std::memcpy(info.data() + kInfoHeaderBytes, bytes + layout.infoAt + kInfoHeaderBytes,
                4u * layout.colours);
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (!display) {
        return nullptr;
    }
    // The bitmap is made compatible with the display, which is why a display context is needed for
    // the call. The caller owns the returned handle, and the sizes are set only when it exists.
    HBITMAP bitmap = CreateDIBitmap(display, &layout.header, CBM_INIT, bytes + layout.pixelsAt,
                                    reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    DeleteDC(display);
    if (bitmap) {
        if (width) {
            *width = layout.width;
        }
        if (height) {
            *height = layout.height;
        }
    }
    return bitmap;
}

HBITMAP LoadDibFile(LPCWSTR path, LONG* width, LONG* height) {
    if (width) {
        *width = 0;
    }
    if (height) {
        *height = 0;
    }
    HANDLE file = nullptr;
    if (!path || !BitmapFileCheck(path, &file)) {
        return nullptr;
    }
    // The headers first: nothing more is read for a bitmap that is refused or longer than the file.
    HBITMAP bitmap = nullptr;
    BYTE head[kFileHeaderBytes + kInfoHeaderBytes] = {};
    DWORD read = 0;
    LARGE_INTEGER fileSize{};
    DibLayout layout;
    BITMAPINFOHEADER header;
    // The order of the conditions matters: the header is copied only after a complete read, and
    // the layout is compared with the file's size before memory is allocated for it.
    if (ReadFile(file, head, sizeof head, &read, nullptr) && read == sizeof head &&
        GetFileSizeEx(file, &fileSize) && fileSize.QuadPart > 0 &&
        (std::memcpy(&header, head + kFileHeaderBytes, kInfoHeaderBytes),
         CheckHeader(header, kFileHeaderBytes, &layout)) &&
        WithinSize(layout, static_cast<std::uint64_t>(fileSize.QuadPart))) {
        // pixelsAt already counts the file header, so this is the end of the pixels from the start
        // of the file. Bytes after that are not read.
        const std::uint64_t total = layout.pixelsAt + layout.pixelBytes;
        std::vector<BYTE> bytes(static_cast<std::size_t>(total), 0);
        std::memcpy(bytes.data(), head, sizeof head);
        std::uint64_t done = sizeof head;
        while (done < total) {
            const DWORD piece = static_cast<DWORD>(std::min<std::uint64_t>(kReadPiece, total - done));
            // A read may return fewer bytes than asked for, so the loop advances by what arrived.
            // Zero bytes means the file ended early; done then stays below total and no bitmap is
            // made.
            if (!ReadFile(file, bytes.data() + done, piece, &read, nullptr) || read == 0) {
                break;
            }
            done += read;
        }
        if (done == total) {
            // The bytes are checked again from the start there, and that call also fills in width
            // and height, which remain 0 on every failure.
            bitmap = DibFromFileBytes(bytes.data(), bytes.size(), width, height);
        }
    }
    CloseHandle(file);
    return bitmap;
}

} // namespace gryn::ui
