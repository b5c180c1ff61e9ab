// Display units and device lengths: conversions between 0.1 mm, 0.01 inch and dots, the limits
// of user paper sizes in the display unit, and small setting predicates built on them.
//
// User paper sizes and their limits are kept in dots at 1200 dpi. A unit selector picks the unit
// of a length: bit 0 set means 0.1 mm, else bit 1 set means 0.01 inch; a selector with neither
// bit selects nothing and the conversions answer 0. The arithmetic is exact unsigned integer
// arithmetic (no intermediate product overflows); a divisor of 0 gives 0.
#pragma once

#include "settings/core/public/display_units.h"
#include "settings/core/public/fields.h"
#include "settings/core/context.h"
#include "names/field_dictionary.h"

#include <cstdint>

constexpr std::uint32_t kUnitSelectTenthMm = 1;
constexpr std::uint32_t kUnitSelectHundredthInch = 2;
// The resolution user paper sizes are kept at.
constexpr std::uint32_t kUserSizeDpi = 1200;

// The plain conversions between the two display units and dots at a resolution. Each is exact
// (no intermediate product overflows), answers 0 for a divisor of 0 and saturates a result
// beyond 32 bits at 0xFFFFFFFF.
// A 0.01-inch length in 0.1 mm, rounded up: the smallest length whose MmToInch reaches a.
std::uint32_t InchToMm(std::uint32_t a);
// A 0.1-mm length in 0.01 inch, truncated.
std::uint32_t MmToInch(std::uint32_t a);
// a dots at b dpi in 0.1 mm (a * 254 / b), truncated.
std::uint32_t MulDiv254(std::uint32_t a, std::uint32_t b);
// a dots at b dpi in 0.01 inch (a / (b / 100)), truncated; 0 for b below 100.
std::uint32_t Div100(std::uint32_t a, std::uint32_t b);
// a 0.1-mm length in dots at b dpi (a * b / 254), truncated.
std::uint32_t Mul254Div(std::uint32_t a, std::uint32_t b);
// a 0.01-inch length in dots at b dpi (a * (b / 100)).
std::uint32_t Mul100(std::uint32_t a, std::uint32_t b);
// a * c / b, truncated; 0 when b or c is 0.
std::uint32_t MulDivSafe(std::uint32_t a, std::uint32_t b, std::uint32_t c);
// A length in the selected unit as the largest even count of 1200-dpi dots whose length,
// converted back, does not exceed it, expressed at dpi (x dpi / 1200); 0 for a selector with
// neither unit bit.
std::uint32_t UnitsToDotsEven(std::uint32_t unit, std::uint32_t length, std::uint32_t dpi);
// Dots at dpi as the smallest length in the selected unit whose 1200-dpi dot count reaches them;
// 0 for a selector with neither unit bit or a dpi of 0.
std::uint32_t DotsToUnits(std::uint32_t unit, std::uint32_t dots, std::uint32_t dpi);

// The limits of wdmFreeSizeWidth (916) or wdmFreeSizeLength (917) in the display unit, from the
// driver record's 1200-dpi limits, rounded inwards so that neither converts to dots beyond its
// limit; 1. Any other field, a null context or a null output answers 0 and writes nothing.
int UserSizeLimits(SettingsContext* context, FieldId fieldId, std::int32_t* minimum, std::int32_t* maximum);


// A 64-bit length as a signed 32-bit one for the display conversions: saturated, negative to 0.
std::int32_t ToInt32Length(std::int64_t value);
// The display-unit limits of a range of 1200-dpi dots, rounded inwards: the maximum down and the
// minimum up, so that neither shows a size beyond its limit.
void RoundLimitsInwards(SettingsContext* context, std::int32_t low, std::int32_t high, std::int32_t* minimum,
                        std::int32_t* maximum);
