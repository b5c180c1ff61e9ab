// The handle of the Duz interface: one printer opened exclusively with a settings context of its
// own, the key slots the client has set, and the stored base block and pending change block of
// the PJL command-block engine. The client holds only the handle's address.
#pragma once

#include "platform/wintypes.h"

#include <array>
#include <cstdint>
#include <string>

struct SettingsContext;

namespace gryn::duz {

// Key slots of the command-block engine, numbered from 1.
constexpr std::int32_t kKeySlotCount = 724;

struct DuzHandle {
    SettingsContext* context = nullptr; // created with the Duz kind word 0x100000
    HANDLE printer = nullptr;           // opened by DuzGetExclusive (default access)
    std::int32_t slotCount = kKeySlotCount;
    std::array<std::uint8_t, kKeySlotCount> slotSet{};   // byte k-1 non-zero: slot k holds a value
    std::array<std::int32_t, kKeySlotCount> slotValue{}; // the value of each slot
    std::int32_t baseLength = 0;   // bytes of the stored base block with its NUL; 0: none stored
    std::string baseText;          // the stored base block
    std::int32_t changeLength = 0; // bytes of the pending change block with its NUL; 0: none
    std::string changeText;        // the pending change block
};

} // namespace gryn::duz
