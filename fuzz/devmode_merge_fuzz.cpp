// Fuzz entry point of the devmode merge: an input is a merge flags word (its first four bytes,
// little-endian) and an incoming devmode (the rest, in a block of exactly its size), merged into a
// settings context of a printer on the bundled model (with conversion rules for older devmodes). The
// context is made once per process and its image put back before each input; after each merge it
// must still have its own area bases.
#include "fuzz_context.h"

#include "settings/engine/devmode_family.h"
#include "settings/core/image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Conversion rules of the fuzzed model: every version step turns special paper into plain paper
// and the punch off.
constexpr char kConversionRules[] = R"(
*Judge 91=ConvertSpecialMedia: VPD_IDC_PRESET_CHOICE_MEDIATYPE == IDS_MEDIATYPE_SPECIAL
*Action 30=ConvertMediaPlain: {VPD_IDC_PRESET_CHOICE_MEDIATYPE IDS_MEDIATYPE_NORMAL}
*Transact 30=ConvertSteps: {
    {ConvertSpecialMedia ConvertMediaPlain}
    {NULL SetPunchOff}
}
*Exclusive: {VPD_ConvertDevmode NULL NULL NULL NULL ConvertSteps NULL NULL}
)";

// The demo printer with the conversion rules and a context of it, for the process.
gryn::fuzz::FuzzContext& Fuzz() {
    static gryn::fuzz::FuzzContext fuzz(
        {.printer = {.name = u"Fuzz Printer", .modelAppendix = kConversionRules}});
    return fuzz;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gryn::fuzz::FuzzContext& fuzz = Fuzz();
    if (!fuzz.Ready()) {
        return 0;
    }
    SettingsContext* context = fuzz.Context();
    fuzz.Reset();
    std::uint32_t flags = 0;
    const std::size_t flagBytes = size < 4 ? size : 4;
    for (std::size_t i = 0; i < flagBytes; ++i) {
        flags |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    }
    const std::vector<std::uint8_t> devmode(data + flagBytes, data + size);
    DevmodeMerge(context, devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()),
                 devmode.size(), static_cast<DevmodeMergeFlags>(flags));
    const SettingsImage* image = context->image;
    if (ImageAreaBase(image, 1) != 0 || ImageAreaBase(image, 2) != GetDevmodeSize() ||
        ImageAreaBase(image, 3) != GetDevmodeSize() + GetSettingsArea2Size()) {
        __builtin_trap();
    }
    return 0;
}
