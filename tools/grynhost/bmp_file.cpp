// Reads the BMP files of the host's drawing scripts (bmp_file.h).
#include "bmp_file.h"

#include "host_file.h"

#include <utility>

namespace host {

namespace {

constexpr std::int32_t kLargestSide = 16384;

std::uint32_t Le32(const std::uint8_t* b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint32_t Le16(const std::uint8_t* b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}

// The BMP's header and palette into *image (its rows left empty), and where its rows lie in the
// bytes (*rowsAt); false with the reason as ParseBmp says.
bool ParseHeader(const std::uint8_t* file, std::size_t size, BmpImage* image, std::size_t* rowsAt,
                 std::string* reason) {
    auto fail = [&](const std::string& why) {
        *reason = why;
        return false;
    };
    // File header (14 bytes) and an information header of at least 40 bytes.
    if (size < 54 || file[0] != 'B' || file[1] != 'M') {
        return fail("not a BMP file");
    }
    const std::uint32_t dataAt = Le32(file, 10);
    const std::uint32_t infoSize = Le32(file, 14);
    if (infoSize < 40 || infoSize > size - 14) {
        return fail("its information header is not one of 40 bytes or more");
    }
    const auto width = static_cast<std::int32_t>(Le32(file, 18));
    const auto height = static_cast<std::int32_t>(Le32(file, 22));
    const std::uint32_t bits = Le16(file, 28);
    const std::uint32_t compression = Le32(file, 30);
    std::uint32_t used = Le32(file, 46);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
        return fail(std::to_string(bits) + " bits a pixel (1, 4, 8 or 24 are read)");
    }
    if (compression != 0) {
        return fail("compressed (only uncompressed BMPs are read)");
    }
    if (width <= 0 || width > kLargestSide || height == 0 || height < -kLargestSide ||
        height > kLargestSide) {
        return fail("its size " + std::to_string(width) + " x " + std::to_string(height) + " is not taken");
    }
    image->width = width;
    image->height = height < 0 ? -height : height;
    image->topDown = height < 0;
    image->bits = static_cast<int>(bits);
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        used = used == 0 ? most : used;
        if (used > most) {
            return fail("its palette has " + std::to_string(used) + " entries");
        }
        const std::size_t paletteAt = 14 + infoSize;
        if (paletteAt + 4 * static_cast<std::size_t>(used) > size) {
            return fail("its palette passes the end of the file");
        }
        for (std::uint32_t i = 0; i < used; ++i) {
            // RGBQUAD: blue, green, red, reserved.
            image->colors.push_back(Le32(file, paletteAt + 4 * i) & 0xFFFFFF);
        }
        image->colors.resize(most, 0); // entries the file leaves out are black
    }
    image->rowBytes = static_cast<std::uint32_t>((static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4);
    const std::uint64_t rowsSize =
        static_cast<std::uint64_t>(image->rowBytes) * static_cast<std::uint64_t>(image->height);
    if (dataAt > size || rowsSize > size - dataAt) {
        return fail("its rows pass the end of the file");
    }
    *rowsAt = dataAt;
    return true;
}

// The bytes of the image's rows.
std::size_t RowsSize(const BmpImage& image) {
    return static_cast<std::size_t>(image.rowBytes) * static_cast<std::size_t>(image.height);
}

} // namespace

bool ReadBmp(const std::string& path, BmpImage* image, std::string* error) {
    BmpImage parsed;
    if (!ReadFile(path, parsed.bytes, kLargestBmpFile, error)) {
        return false;
    }
    std::size_t rowsAt = 0;
    std::string reason;
    if (!ParseHeader(parsed.bytes.data(), parsed.bytes.size(), &parsed, &rowsAt, &reason)) {
        *error = path + ": " + reason;
        return false;
    }
    // The rows stay where they were read, behind the headers.
    parsed.rows = std::span<std::uint8_t>(parsed.bytes.data() + rowsAt, RowsSize(parsed));
    *image = std::move(parsed);
    return true;
}

bool ParseBmp(const std::uint8_t* file, std::size_t size, BmpImage* out, std::string* reason) {
    // Built aside, so a refused file leaves the caller's image as it was.
    BmpImage parsed;
    std::size_t rowsAt = 0;
    if (!ParseHeader(file, size, &parsed, &rowsAt, reason)) {
        return false;
    }
    parsed.bytes = FileBytes(file + rowsAt, RowsSize(parsed));
    parsed.rows = std::span<std::uint8_t>(parsed.bytes.data(), parsed.bytes.size());
    *out = std::move(parsed);
    return true;
}

} // namespace host
