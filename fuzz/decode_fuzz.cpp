// Fuzz entry point of the host's job decoder (grynhost decode): an input is a job file, decoded
// from memory three times, as decode --frames --text --records lists it, as decode --check checks
// it, and as decode --png draws its pages (in memory, on pages of at most kLargestSide pixels a
// side and kLargestArea in all, so that an input costs what the decoder does and not a large
// page's pixels). Every decode must answer 0 or 1 and read nothing outside the input; the
// listings go nowhere. The seeds are the committed job and jobs that the rendering library prints
// from the committed drawing scripts, one with passthrough bytes on its later pages.
#include "decode_command.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace {

constexpr std::int32_t kLargestSide = 2048;
constexpr std::int64_t kLargestArea = 4 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::ostream nowhere(nullptr);
    host::DecodeOptions listing;
    listing.frames = listing.text = listing.records = true;
    host::DecodeOptions check;
    check.check = true;
    host::DecodeOptions draw;
    draw.draw = true;
    draw.limits = {kLargestSide, kLargestArea};
    for (const host::DecodeOptions* options : {&listing, &check, &draw}) {
        const int answer = host::DecodeJob(data, size, "job", *options, nowhere, nowhere);
        if (answer != 0 && answer != 1) {
            __builtin_trap();
        }
    }
    return 0;
}
