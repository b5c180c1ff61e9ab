// Fuzz entry point of the user-interface library's devmode merge with the compact settings block:
// an input is a merge flags word (its first four bytes, little-endian), a control byte and an
// incoming devmode (the rest, in a block of exactly its size). Unless the control byte's low three
// bits are all clear, the devmode's compact block gets its apply flag, so most inputs reach the
// block's codes. The devmode is merged under the user-interface build, with the library's compact
// block step as its policy, into a context of a printer on the bundled model; then the block of
// the merged image is applied again directly on a copy of that image. After each input the
// context's image keeps its own area bases, and an apply of codes leaves the context's own image
// as it was.
#include "fuzz_context.h"

#include "bundles/compact_block.h"
#include "contexts/ui_context_steps.h"

#include "settings/engine/devmode_family.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/ui.h"
#include "settings/core/image.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The demo printer under the user-interface build and a context of it, for the process.
gryn::fuzz::FuzzContext& Fuzz() {
    static gryn::fuzz::FuzzContext& fuzz = []() -> gryn::fuzz::FuzzContext& {
        SelectEnginePolicy(EnginePolicy{.library = "PRNDV130",
                                        .build = EngineBuild::Ui,
                                        .applyCompactBlock = gryn::ui::ApplyCompactBlock,
                                        .contextSteps = gryn::ui::kUiContextSteps});
        static gryn::fuzz::FuzzContext made({.printer = {.name = u"Fuzz Printer"}});
        return made;
    }();
    return fuzz;
}

bool HasOwnAreaBases(const SettingsImage* image) {
    return ImageAreaBase(image, 1) == 0 && ImageAreaBase(image, 2) == GetDevmodeSize() &&
           ImageAreaBase(image, 3) == GetDevmodeSize() + GetSettingsArea2Size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gryn::fuzz::FuzzContext& fuzz = Fuzz();
    if (!fuzz.Ready()) {
        return 0;
    }
    const gryn::fuzz::DroppedStoreWrites dropped;
    SettingsContext* context = fuzz.Context();
    fuzz.Reset();
    std::uint32_t flags = 0;
    const std::size_t flagBytes = size < 4 ? size : 4;
    for (std::size_t i = 0; i < flagBytes; ++i) {
        flags |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    }
    const std::uint8_t control = size > 4 ? data[4] : 0;
    const std::size_t head = size > 4 ? 5 : flagBytes;
    std::vector<std::uint8_t> devmode(data + head, data + size);
    DevmodeFieldPlace member{};
    GetDevmodeFieldPlace(FieldId::vdmVcomMember, &member);
    if ((control & 7) != 0 && devmode.size() > member.offset + gryn::ui::kCompactApplyFlag) {
        devmode[member.offset + gryn::ui::kCompactApplyFlag] = 1;
    }
    DevmodeMerge(context, devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()),
                 devmode.size(), static_cast<DevmodeMergeFlags>(flags));
    if (!HasOwnAreaBases(context->image)) {
        __builtin_trap();
    }

    // The block of the merged image, applied on a copy of it.
    const auto given = std::make_unique<SettingsImage>();
    const auto before = std::make_unique<SettingsImage>();
    *given = *context->image;
    *before = *context->image;
    const BYTE operation = given->bytes[member.offset + gryn::ui::kCompactOperation];
    const int applied = gryn::ui::ApplyCompactBlock(context, given.get());
    if (!HasOwnAreaBases(context->image) || !HasOwnAreaBases(given.get())) {
        __builtin_trap();
    }
    const bool codes = operation != gryn::ui::kCompactReset && operation != gryn::ui::kCompactQuery &&
                       operation != gryn::ui::kCompactResetAndQuery;
    if ((codes || !applied) && std::memcmp(before.get(), context->image, sizeof(SettingsImage)) != 0) {
        __builtin_trap();
    }
    return 0;
}
