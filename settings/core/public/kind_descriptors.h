// The kind descriptors of the pages' controls: typed static data a control record points at,
// whose first 16-bit word is the descriptor type. A control record keeps the pointer as
// `const std::uint16_t*`; the kinds read the type word and then the whole record of that type.
#pragma once

#include <cstdint>

// Type 3: the steps of a painted scroll bar and its track bitmap (0 none); the steps count only
// while the bitmap id is not 0.
struct ScrollStepsDescriptor {
    std::uint16_t type; // 3
    std::uint16_t lineStep;
    std::int16_t pageStep;
    std::uint16_t trackBitmapId;
};

// Type 4: the refusal of a choice; a non-zero refuse flag refuses an option the rules hide when
// the user picks it, and the image is drawn beside such an option. On a text entry the same type
// is a summary list (SummaryListDescriptor below): the summary, not the kind, fills its text.
struct RefusalDescriptor {
    std::uint16_t type; // 4
    std::uint32_t refuseFlag;
    std::uint16_t imageId;
};

// Type 4 on a status text: the summary list whose lines the summary builds into the text, one
// row per line in order. Each row names its label (a string of the UI resource library) and up
// to two entry ids (the model keys of settings fields, 0 for none): item A, a switch-like
// setting, and item B, the setting shown while item A is on. A list with no rows is shown empty.
struct SummaryRow {
    std::uint16_t labelStringId;
    std::uint16_t itemA;
    std::uint16_t itemB;
};
struct SummaryListDescriptor {
    std::uint16_t type; // 4
    std::int16_t rowCount;
    const SummaryRow* rows;
};

// Type 5: the controls an auto-repeat button steps, each by its own signed step.
struct AutoRepeatTarget {
    std::uint16_t controlId;
    std::int16_t step;
};
struct AutoRepeatDescriptor {
    std::uint16_t type; // 5
    std::int16_t targetCount;
    const AutoRepeatTarget* targets;
};

// Type 6: the pages of a tab control and the dialog controls shown on each.
struct TabPageEntry {
    std::uint16_t labelStringId;
    std::int16_t controlCount;
    const std::uint16_t* controlIds;
};
struct TabPagesDescriptor {
    std::uint16_t type; // 6
    std::int16_t pageCount;
    const TabPageEntry* pages;
};

// Type 9: the two caption strings of a two-line push button, and whether a line separates them.
struct TwoLineCaptionDescriptor {
    std::uint16_t type; // 9
    std::uint16_t firstStringId;
    std::uint16_t secondStringId;
    std::uint32_t separator;
};

namespace kind_descriptor {
inline constexpr std::uint16_t kScrollSteps = 3;
inline constexpr std::uint16_t kRefusal = 4;
// The same type on a status text: its summary list.
inline constexpr std::uint16_t kSummaryList = 4;
inline constexpr std::uint16_t kAutoRepeat = 5;
inline constexpr std::uint16_t kTabPages = 6;
inline constexpr std::uint16_t kTwoLineCaption = 9;
} // namespace kind_descriptor

// The descriptor of that type behind a control record's descriptor pointer; null when the
// pointer is null or its type word is another.
template <typename Descriptor>
const Descriptor* DescriptorAs(const std::uint16_t* descriptor, std::uint16_t type) {
    return descriptor && *descriptor == type ? reinterpret_cast<const Descriptor*>(descriptor) : nullptr;
}
