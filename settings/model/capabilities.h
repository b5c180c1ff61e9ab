// What the printer can do, in the formats of the device-capability calls: the papers, their names
// and sizes, the trays and their names, the paper size limits, the resolutions, the copies, the
// scale and margin ranges, the duplex unit and the landscape angle.
//
// The answers come from the compiled model (the options of the paper, tray and resolution entries,
// filtered by the rules), the user paper sizes and the driver record's constants. No operation
// changes the context's settings: the list operations, which load the user paper sizes and ask the
// rules, put the settings image, its change flags and the dictionary's change states back as they
// found them.
//
// List operations answer the number of elements, or kCapsFailed. With a null output they only
// count. Given an output, they write only when it has room for the whole list (capacity elements,
// name slots of slotChars characters each); a smaller output receives nothing and the answer is
// kCapsFailed, so that a caller asks for the count first, as the device-capability calls do. Every
// name slot is zero-filled and holds a terminated text of at most slotChars - 1 characters.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/model/paper_geometry.h"
#include "settings/model/public/rules.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>

// The answer of a list operation that failed.
constexpr std::int32_t kCapsFailed = -1;
// Name slot widths of the device-capability formats, in characters with the terminator.
constexpr std::size_t kPaperNameChars = 64;
constexpr std::size_t kBinNameChars = 24;
// Codes of GetPaperExtentLimit (DC_MINEXTENT; any other code asks for the maximum).
constexpr int kExtentLimitMinimum = 4;
constexpr int kExtentLimitMaximum = 5;

// A paper size limit in 0.1 mm as the device-capability call packs it.
struct ExtentLimit {
    std::int16_t width;
    std::int16_t length;
};
static_assert(sizeof(ExtentLimit) == 4);

// A resolution in dots per inch.
struct ResolutionPair {
    std::int32_t x;
    std::int32_t y;
};
static_assert(sizeof(ResolutionPair) == 8);

// A pair of scale percentages.
struct ScalePair {
    std::int16_t horizontal;
    std::int16_t vertical;
};
static_assert(sizeof(ScalePair) == 4);

// --- Papers. fieldId 8 (dmPaperSize) lists the options of the model's paper entry (PickPage) that
// no rule disables; any other field (vdmOutPaperSize 46, ...) lists every option of its PickOne
// entry. A field without such an entry with options answers kCapsFailed.

// The DMPAPER codes of the options (the second value of each option's symbol). kCapsFailed when
// an option has no symbol for its field, or nothing is listed.
std::int32_t ListPaperSizes(SettingsContext* context, std::uint16_t* papers, std::int32_t capacity,
                            FieldId fieldId);
// The names of the options: a user size (384-393) its user's name (its plain resource text,
// "User Size n", while it has none), any other option its decorated resource text. slotChars 0
// with an output answers kCapsFailed.
std::int32_t ListPaperNames(SettingsContext* context, LPWSTR slots, std::size_t slotChars,
                            std::int32_t capacity, FieldId fieldId);
// The width and length (0.1 mm) of the options: user sizes and the custom paper size (256) from
// their user size records, the others as the paper entry gives them (a PickOne field's option
// takes the size of the paper entry's option with the same value, {0, 0} when there is none).
std::int32_t ListPaperExtents(SettingsContext* context, PaperExtent* extents, std::int32_t capacity,
                              FieldId fieldId);

// --- Trays: the options of the tray entry (item 13, dmDefaultSource, PickSlot) that no rule
// disables, or every option when a feature module answers event 33 non-zero. kCapsFailed without
// such an entry with options.

// The DMBIN codes; kCapsFailed when an option has no symbol of dmDefaultSource or nothing is
// listed.
std::int32_t ListTrayBins(SettingsContext* context, std::uint16_t* bins, std::int32_t capacity);
// The decorated resource texts of the options (0 when no tray is listed; no symbol is needed).
// slotChars 0 with an output answers kCapsFailed.
std::int32_t ListTrayNames(SettingsContext* context, LPWSTR slots, std::size_t slotChars,
                           std::int32_t capacity);

// --- Paper size limits: the driver record's user-size bounds in 0.1 mm, whatever the display
// unit.

// The minimum (code kExtentLimitMinimum) or maximum (any other code) into *limit when given;
// answers (length << 16) | width. 0 for a null context.
std::int32_t GetPaperExtentLimit(SettingsContext* context, ExtentLimit* limit, int code);
// The minimum (maximum 0) or maximum (non-zero) as 32-bit values into *limit when given; 1, or 0
// for a null context.
int GetPaperExtentLimitPair(SettingsContext* context, PaperExtent* limit, int maximum);

// --- Resolutions.

// BuildResolutionList in code form.
std::int32_t GetResolutionList(SettingsContext* context, std::int32_t* codes, std::int32_t capacity);

// --- Numbers and ranges.

// The maximum of the Numeric dmCopies entry, else the driver record's maximum copies (999).
std::int32_t GetMaxCopies(SettingsContext* context);
// The ranges of vdmScaleH (89) and vdmScaleV (90): 1, or 0 (nothing written) when both outputs
// are null or either field lacks a Numeric entry with its range.
int GetScaleRange(SettingsContext* context, ScalePair* minimum, ScalePair* maximum);
// The ranges of vdmMarginOdd (98) and vdmMarginEven (99), vdmShiftMarginX (96) and
// vdmShiftMarginY (97), vdmCreepMarginInside (691) and vdmCreepMarginOutside (692). Each field is
// read only when one of its outputs is given; 0 when all four are null or a field that is read
// lacks a Numeric entry with its range (the first field's outputs may then be written), else 1.
int GetMarginRange(SettingsContext* context, std::int32_t* minimumOdd, std::int32_t* maximumOdd,
                   std::int32_t* minimumEven, std::int32_t* maximumEven);
int GetShiftMarginRange(SettingsContext* context, std::int32_t* minimumX, std::int32_t* maximumX,
                        std::int32_t* minimumY, std::int32_t* maximumY);
int GetCreepMarginRange(SettingsContext* context, std::int32_t* minimumInside, std::int32_t* maximumInside,
                        std::int32_t* minimumOutside, std::int32_t* maximumOutside);
// The driver record's landscape angle (90); 0 for a null context.
std::int32_t GetLandscapeAngle(SettingsContext* context);
