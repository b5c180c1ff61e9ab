// The engine steps that the driver API's status records ask for: paper ids and extents, the
// settings-file restore and its key check, and stored settings.
#include "settings/core/context.h"
#include "settings/core/public/display_units.h"
#include "settings/core/units.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/static_tables.h"
#include "settings/store/public/device.h"
#include "settings/core/value_predicates.h"
#include "settings/engine/api.h"
#include "settings/model/paper_geometry.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/settings_files/settings_file_items.h"

// Answers the status records' questions about paper, settings files and stored fields, mostly by
// checking the input and passing the context's printer or INI path to the store. Paper ids above
// 0x7FFF are refused before the cast to 16 bits, since 0x10001 would otherwise be taken for 1.
int ApiIsFormIndexKnown(std::uint32_t paper) {
    return paper <= 0x7FFF && IsFormIndexKnown(static_cast<std::int16_t>(paper)) ? 1 : 0;
}

int ApiOutputPaperExtent(SettingsContext* context, std::int32_t* width, std::int32_t* length) {
    PaperExtent extent{};
    if (!context || !GetPaperExtentById(context, &extent, FieldId::vdmOutPaperSize)) {
        return 0;
    }
    // The model's extent is in 0.1 mm.
    const auto toDisplay = [&](std::int32_t tenths) {
        // Zero and negative extents pass through unchanged, as the conversion takes unsigned
        // values. A display unit of 0.1 mm needs no conversion, which also spares the value the
        // rounding of a trip through dots.
        if (tenths <= 0 || DisplayUnitOf(context) == kUnitSelectTenthMm) {
            return tenths;
        }
        // Dots at kUserSizeDpi are the common step between the two units, so the displayed value
        // carries the rounding of both conversions.
        const std::uint32_t dots =
            UnitsToDotsEven(kUnitSelectTenthMm, static_cast<std::uint32_t>(tenths), kUserSizeDpi);
        return static_cast<std::int32_t>(DotsToUnits(DisplayUnitOf(context), dots, kUserSizeDpi));
    };
    if (width) {
        *width = toDisplay(extent.width);
    }
    if (length) {
        *length = toDisplay(extent.length);
    }
    return 1;
}

// The result is the context's preset load flag, so it must be read after the restore has run. Here
// -1 stands for a missing context or path.
std::int32_t ApiRestoreSettingsFile(SettingsContext* context, LPCWSTR path, std::uint32_t flags) {
    if (!context || !path) {
        return -1;
    }
    SettingsFileRestore(context->printer, path, flags, context);
    return GetPresetLoadFlag(context);
}

// The file's key items are checked against the name of the context's own printer; a context
// without a printer name gives 0, the same as a mismatch.
int ApiSettingsFileKeysMatch(SettingsContext* context, LPCWSTR path) {
    if (!context || !path) {
        return 0;
    }
    LPCWSTR printerName = ContextPrinterName(context);
    return printerName ? SettingsFileCheckKeyItems(context, path, printerName) : 0;
}

int ApiSaveAllPersistent(SettingsContext* context) {
    return context ? SavePersistentSettingsAll(context->printer, context) : 0;
}

int ApiReadFieldFromIni(SettingsContext* context, FieldId id) {
    FieldDescriptor* row = context ? FindField(context, id) : nullptr;
    return row ? ReadFieldFromIni(context, row, IniPathOf(context), nullptr, nullptr) : 0;
}

// Needs no context. The value is compared as a signed number, so 0xFFFFFFFF is looked up as -1.
int ApiIsValueInFieldEnumeration(FieldId id, std::uint32_t value) {
    return IsValueInFieldEnumeration(FieldNumber(id), static_cast<std::int32_t>(value)) ? 1 : 0;
}
