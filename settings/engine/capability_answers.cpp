// The engine's face: the device capabilities of a printer's model, in the lists the
// device-capability calls fill.
#include "settings/engine/engine_context.h"

#include "settings/model/capabilities.h"
#include "names/field_dictionary.h"

#include <vector>

namespace {

// The names of a name list, one slot of slotChars characters each (each slot terminated); false
// for a failed list.
bool TakeNames(std::int32_t count, const std::vector<WCHAR>& slots, std::size_t slotChars,
               std::vector<std::u16string>& names) {
    // The test comes before the loop, so a failed list leaves names as it was, while a count of 0
    // passes and answers true with nothing added.
    if (count < 0) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // Slots have a fixed width, so slot i begins at i * slotChars however short the names
        // before it are: with 24 characters a slot, slot 2 begins at character 48. The length is
        // counted up to the terminator, so the padding behind a name is not taken along.
        const WCHAR* slot = slots.data() + static_cast<std::size_t>(i) * slotChars;
        names.emplace_back(slot, std::char_traits<char16_t>::length(slot));
    }
    return true;
}

// Asks twice: a call with no buffer gives the count, a second call fills a buffer of that size.
// The answer is written only when both calls agree on the count, so a list that fails or changes
// in between leaves it empty. PaperSizes, Bins and Resolutions work the same way.
bool Papers(SettingsContext* context, EngineCapabilityAnswer& answer) {
    const std::int32_t n = ListPaperSizes(context, nullptr, 0, FieldId::dmPaperSize);
    // The buffer is made before n is tested, so a negative n has to become 0 here; cast to
    // std::size_t it would ask for an enormous vector.
    std::vector<std::uint16_t> papers(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n <= 0 || ListPaperSizes(context, papers.data(), n, FieldId::dmPaperSize) != n) {
        return false;
    }
    answer.numbers.assign(papers.begin(), papers.end());
    return true;
}

// The second call runs only when n is above 0, and its own count decides how many slots are read.
// A model without paper names therefore gives false, as does a negative second count.
bool PaperNames(SettingsContext* context, EngineCapabilityAnswer& answer) {
    const std::int32_t n = ListPaperNames(context, nullptr, kPaperNameChars, 0, FieldId::dmPaperSize);
    std::vector<WCHAR> slots(n > 0 ? static_cast<std::size_t>(n) * kPaperNameChars : 0);
    return n > 0 && TakeNames(ListPaperNames(context, slots.data(), kPaperNameChars, n, FieldId::dmPaperSize),
                              slots, kPaperNameChars, answer.names);
}

bool PaperSizes(SettingsContext* context, EngineCapabilityAnswer& answer) {
    const std::int32_t n = ListPaperExtents(context, nullptr, 0, FieldId::dmPaperSize);
    std::vector<PaperExtent> sizes(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n <= 0 || ListPaperExtents(context, sizes.data(), n, FieldId::dmPaperSize) != n) {
        return false;
    }
    for (const PaperExtent& size : sizes) {
        // Width goes first and length second, the order Extent uses for its pair as well.
        answer.pairs.push_back({size.width, size.length});
    }
    return true;
}

// A model that lists no bins gives false here, whereas BinNames accepts a count of 0.
bool Bins(SettingsContext* context, EngineCapabilityAnswer& answer) {
    const std::int32_t n = ListTrayBins(context, nullptr, 0);
    std::vector<std::uint16_t> bins(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n <= 0 || ListTrayBins(context, bins.data(), n) != n) {
        return false;
    }
    answer.numbers.assign(bins.begin(), bins.end());
    return true;
}

bool BinNames(SettingsContext* context, EngineCapabilityAnswer& answer) {
    const std::int32_t n = ListTrayNames(context, nullptr, kBinNameChars, 0);
    std::vector<WCHAR> slots(n > 0 ? static_cast<std::size_t>(n) * kBinNameChars : 0);
    // A count of 0 is let through: the second call then gets an empty buffer with room for 0
    // names, and if it answers 0 too, the result is true with no names.
    return n >= 0 && TakeNames(ListTrayNames(context, slots.data(), kBinNameChars, n), slots, kBinNameChars,
                               answer.names);
}

bool Resolutions(SettingsContext* context, EngineCapabilityAnswer& answer) {
    const std::int32_t n = BuildResolutionList(context, nullptr, 0, ResolutionListForm::kPairs);
    std::vector<ResolutionPair> pairs(n > 0 ? static_cast<std::size_t>(n) : 0);
    // Both calls must ask for the same list form, because the buffer is made of ResolutionPair
    // elements and the count of the first call is its room.
    if (n <= 0 || BuildResolutionList(context, pairs.data(), n, ResolutionListForm::kPairs) != n) {
        return false;
    }
    for (const ResolutionPair& pair : pairs) {
        answer.pairs.push_back({pair.x, pair.y});
    }
    return true;
}

// Has no failure path: the limit starts zeroed and exactly one pair is added, so the caller gets 0
// by 0 if the call fills nothing in. The code chooses between the smallest and the largest extent.
bool Extent(SettingsContext* context, int code, EngineCapabilityAnswer& answer) {
    ExtentLimit limit{};
    GetPaperExtentLimit(context, &limit, code);
    answer.pairs.push_back({limit.width, limit.length});
    return true;
}

bool Scale(SettingsContext* context, EngineCapabilityAnswer& answer) {
    ScalePair minimum{};
    ScalePair maximum{};
    if (!GetScaleRange(context, &minimum, &maximum)) {
        return false;
    }
    // The order carries the meaning: pair 0 is the minimum and pair 1 the maximum, each horizontal
    // before vertical. Nothing is added when the range cannot be read.
    answer.pairs.push_back({minimum.horizontal, minimum.vertical});
    answer.pairs.push_back({maximum.horizontal, maximum.vertical});
    return true;
}

} // namespace

// Without a settings context or an answer it returns before touching anything. Otherwise the
// answer is emptied before the choice, which the helpers rely on because several of them append; a
// reused answer would otherwise keep its old entries in front.
bool EngineGetCapability(EngineContext* context, EngineCapability capability,
                         EngineCapabilityAnswer* answer) {
    SettingsContext* settings = SettingsOf(context);
    if (!settings || !answer) {
        return false;
    }
    *answer = EngineCapabilityAnswer{};
    switch (capability) {
    case EngineCapability::Papers:
        return Papers(settings, *answer);
    case EngineCapability::PaperNames:
        return PaperNames(settings, *answer);
    case EngineCapability::PaperSizes:
        return PaperSizes(settings, *answer);
    case EngineCapability::Bins:
        return Bins(settings, *answer);
    case EngineCapability::BinNames:
        return BinNames(settings, *answer);
    case EngineCapability::Resolutions:
        return Resolutions(settings, *answer);
    case EngineCapability::Copies:
        answer->numbers.push_back(GetMaxCopies(settings));
        return true;
    case EngineCapability::MinExtent:
        return Extent(settings, kExtentLimitMinimum, *answer);
    case EngineCapability::MaxExtent:
        return Extent(settings, kExtentLimitMaximum, *answer);
    case EngineCapability::Orientation:
        answer->numbers.push_back(GetLandscapeAngle(settings));
        return true;
    case EngineCapability::Duplex:
        // A missing duplex unit is a valid answer, the number 0 with true, and not a failure.
        answer->numbers.push_back(HasDuplexUnit(settings) ? 1 : 0);
        return true;
    case EngineCapability::Scale:
        return Scale(settings, *answer);
    }
    // Reached only for a value that matches no case; the answer is empty by then. Without a
    // default label a compiler can warn when a new enumerator has no case.
    return false;
}
