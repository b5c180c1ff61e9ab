// The engine's steps for the status records of shift margins, the user id, the job actions and
// the output resolution.
#include "settings/engine/api.h"

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "settings/core/static_tables.h"
#include "settings/core/units.h"
#include "settings/model/public/rules.h"
#include "settings/store/persist/persist_internal.h"

// Converts lengths between 0.1 mm and dots, maps resolution codes to dpi and back, and stores job
// action items. Both conversions work on the unsigned magnitude and put the sign back afterwards,
// so -50 gives exactly the negative of what 50 gives. The resolution and name lookups need no
// context, while the recalculation and the store act on the context's image and dictionary.
std::int32_t ApiTenthsMmToDots(std::int32_t tenths) {
    const std::uint32_t magnitude =
        tenths < 0 ? 0u - static_cast<std::uint32_t>(tenths) : static_cast<std::uint32_t>(tenths);
    const auto dots =
        static_cast<std::int32_t>(UnitsToDotsEven(kUnitSelectTenthMm, magnitude, kUserSizeDpi) & 0x7FFFFFFF);
    return tenths < 0 ? -dots : dots;
}

std::int32_t ApiDotsToTenthsMm(std::int32_t dots) {
    const std::uint32_t magnitude =
        dots < 0 ? 0u - static_cast<std::uint32_t>(dots) : static_cast<std::uint32_t>(dots);
    // Masking off the top bit keeps the cast result at zero or above, so the negation below cannot
    // overflow.
    const auto tenths =
        static_cast<std::int32_t>(DotsToUnits(kUnitSelectTenthMm, magnitude, kUserSizeDpi) & 0x7FFFFFFF);
    return dots < 0 ? -tenths : tenths;
}

int ApiIsAlnumName(const char* text) {
    return IsAlnumName(text);
}

// Both outputs are optional and stay unwritten when the code has no table row, so the caller must
// check the result before using them.
int ApiResolutionOfCode(std::int16_t code, std::int32_t* xDpi, std::int32_t* yDpi) {
    const ResolutionEntry* row = FindResolutionEntry(code);
    if (!row) {
        return 0;
    }
    if (xDpi) {
        *xDpi = row->xDpi;
    }
    if (yDpi) {
        *yDpi = row->yDpi;
    }
    return 1;
}

std::int32_t ApiResolutionCodeOfDpi(std::int32_t xDpi, std::int32_t yDpi) {
    return FindResolutionCodeByDpi(xDpi, yDpi);
}

void ApiRecalcDstResolution(SettingsContext* context) {
    if (SettingsImage* image = context ? GetSettingsImage(context) : nullptr) {
        RecalcDstResolution(image, context);
    }
}

int StoreActionItem(SettingsContext* context, FieldId id) {
    FieldDescriptor* row = context ? FindField(context, id) : nullptr;
    if (!row) {
        return 0;
    }
    // The scope must be a named object: it has to live until StoreField returns, and an unnamed
    // temporary would end before the call. StoreItem stores a field without this group key.
    const RowKeyScope shared(row, kActionGroupName, kActionGroupType);
    return StoreField(context->printer, context, row, IniPathOf(context), nullptr);
}
