// Fuzz entry point of the host's BMP reader: an input is the bytes of a BMP file. A BMP the reader
// takes has as many rows as it says, each of its width's bits rounded up to four bytes, and a
// palette of every entry its depth can index; it is then used as the host's scripts use BMPs, from
// a file: copied onto the bands partly off their edge, as the pattern of a brush filling a path,
// stretched and mirrored, copied in part, and as a transfer's mask (host_drawing.h), so that every
// row and palette entry the engine reads lies in what the reader took. Seeded with the BMPs of the
// host's tests.
#include "bmp_file.h"
#include "fuzz_context.h"
#include "host_drawing.h"
#include "print_script.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The script that uses the input's BMP (input.bmp) beside the fixtures' images (ImageFolder).
constexpr char kScript[] = "document\n"
                           "page\n"
                           "image input.bmp -3 -2\n"
                           "brush pattern input.bmp\n"
                           "move 0 0\nline 90 5\nline 30 60\nfill\n"
                           "stretch input.bmp 90 60 10 5 mode halftone\n"
                           "copy input.bmp 2 2 1 1 40 30\n"
                           "bitblt image8.bmp 5 5 AACC mask input.bmp\n"
                           "stretch image24.bmp 0 0 70 50 rop CCAA mask input.bmp\n"
                           "endpage\n"
                           "enddocument\n";

const host::Script& Steps() {
    static const host::Script steps = [] {
        host::Script parsed;
        std::string error;
        if (!host::ParseScript(kScript, &parsed, &error)) {
            __builtin_trap();
        }
        return parsed;
    }();
    return steps;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!gryn::fuzz::HostDrawingReady()) {
        return 0;
    }
    host::BmpImage image;
    std::string reason;
    if (!host::ParseBmp(data, size, &image, &reason)) {
        if (reason.empty() || image.width != 0 || !image.rows.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const std::uint64_t rowBits = static_cast<std::uint64_t>(image.rowBytes) * 8;
    if (image.width <= 0 || image.height <= 0 || image.rowBytes % 4 != 0 ||
        rowBits < static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.bits) ||
        rowBits >= static_cast<std::uint64_t>(image.width) * image.bits + 32 ||
        image.rows.size() !=
            static_cast<std::size_t>(image.rowBytes) * static_cast<std::size_t>(image.height) ||
        image.colors.size() != (image.bits == 24 ? 0u : std::size_t{1} << image.bits)) {
        __builtin_trap();
    }
    const std::filesystem::path file = gryn::fuzz::ImageFolder() / "input.bmp";
    if (!gryn::fuzz::WriteInputFile(file.string(), data, size)) {
        return 0;
    }
    gryn::fuzz::DrawPages(Steps(), gryn::fuzz::ImageFolder());
    return 0;
}
