// Installs the change checks and the dependent updates into the core's seams.
#include "settings/core/seams.h"
#include "settings/core/units.h"
#include "settings/model/change_propagation.h"

namespace {

// The seam passes the context first, the check takes it fourth; the answer codes go through
// unchanged.
int CanSetSeam(SettingsContext* context, FieldDescriptor* d, std::uint16_t fieldId, std::uint32_t value,
               UiEntry* entry) {
    return CanSetFieldValue(d, fieldId, value, context, entry);
}

int CheckRangeSeam(SettingsContext* context, FieldDescriptor* d, std::uint16_t fieldId, std::uint32_t value) {
    return CheckFieldValueRange(d, fieldId, value, context);
}

// The paper seams work on the context's own image.
int PaperWithDefaultsSeam(SettingsContext* context, std::uint16_t fieldId, std::int32_t paper) {
    return ApplyPaperSizeWithDefaults(static_cast<std::int16_t>(paper), fieldId, context,
                                      context ? context->image : nullptr);
}

// Here the paper stays 32 bits wide, as the output paper functions take it.
int OutputPaperWithDefaultsSeam(SettingsContext* context, std::uint16_t fieldId, std::int32_t paper) {
    return ApplyOutputPaperSizeWithDefaults(paper, fieldId, context, context ? context->image : nullptr);
}

// The conversion yields an unsigned count but the seam answers a signed one, so larger results
// stop at INT32_MAX: 0x80000000 dots would otherwise turn negative.
std::int32_t UnitsToDotsSeam(std::uint32_t unit, std::uint32_t length, std::uint32_t dpi) {
    const std::uint32_t dots = UnitsToDotsEven(unit, length, dpi);
    return static_cast<std::int32_t>(dots > INT32_MAX ? INT32_MAX : dots);
}

} // namespace

// Plain assignments into the core's shared table, so a repeated call leaves the same state. The
// functions set without a wrapper already have the signature their seam expects.
void InstallChangePropagationSeams() {
    CoreSeams& seams = GetCoreSeams();
    seams.canSetFieldValue = CanSetSeam;
    seams.checkFieldValueRange = CheckRangeSeam;
    seams.applyPaperSizeWithDefaults = PaperWithDefaultsSeam;
    seams.applyOutputPaperSizeWithDefaults = OutputPaperWithDefaultsSeam;
    seams.applyOutputPaperSize = ApplyOutputPaperSize;
    seams.refreshAllFieldNodes = RefreshAllFieldNodes;
    seams.unitsToDotsEven = UnitsToDotsSeam;
}
