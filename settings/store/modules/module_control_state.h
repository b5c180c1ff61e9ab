// The state of one page control as the user-interface library hands it to the feature modules in
// the records of its page events (control access, page refresh).
#pragma once

#include <cstdint>

// A control of a shown page: its dialog control id and its 16-bit state word. What the state bits
// mean belongs to the user-interface library; the modules only set them: bits 0-1 the control's
// use (01: out of use), bits 2-3 its access (01: disabled).
struct ModuleControlState {
    std::int16_t controlId;
    std::uint16_t state;
};

constexpr std::uint16_t kControlUseMask = 0x3;
constexpr std::uint16_t kControlOutOfUse = 0x1;
constexpr std::uint16_t kControlAccessMask = 0xC;
constexpr std::uint16_t kControlDisabled = 0x4;

// Puts the bits of one group of the state word (mask) to the given pattern; nothing for null.
inline void SetControlStateBits(ModuleControlState* control, std::uint16_t mask, std::uint16_t bits) {
    if (control) {
        control->state = static_cast<std::uint16_t>((control->state & ~mask) | (bits & mask));
    }
}
