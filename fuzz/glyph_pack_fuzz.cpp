// Fuzz entry point of the glyph bitmap packer and its unpacker: an input is a glyph's rows. Packed
// into the rows' size rounded up to 4 (as the glyph writers pack) and into a roomy buffer, each
// packed form stays within its capacity and unpacks to the rows unchanged. The input read as
// packed data unpacks into a bounded buffer without reading or writing past either.
#include "gr64/text/glyph_pack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace gryn::render;

namespace {

// The output of the hostile unpacking: the input's size times 8, at most this.
constexpr std::size_t kMaxUnpacked = 1u << 16;

void RoundTrip(const std::uint8_t* rows, std::size_t size, std::size_t capacity) {
    std::vector<std::uint8_t> packed(capacity);
    const std::size_t length = GrPackGlyph(rows, size, packed.data(), capacity);
    if (length > capacity) {
        std::abort();
    }
    if (length == 0) {
        return;
    }
    std::vector<std::uint8_t> back(size);
    if (!GrUnpackGlyph(packed.data(), length, back.data(), back.size()) ||
        std::memcmp(back.data(), rows, size) != 0) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RoundTrip(data, size, (size + 3) & ~std::size_t{3});
    RoundTrip(data, size, 2 * size + 16);

    std::size_t outputLength = 8 * size;
    if (outputLength > kMaxUnpacked) {
        outputLength = kMaxUnpacked;
    }
    std::vector<std::uint8_t> output(outputLength);
    GrUnpackGlyph(data, size, output.data(), output.size());
    return 0;
}
