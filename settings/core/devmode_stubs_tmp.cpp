// TEMPORARY stand-ins of the validator and field-default operations that the devmode code calls;
// deleted when the real ones are part of this build.
#include "settings/core/devmode_stubs_tmp.h"

#include "settings/core/field_dictionary.h"

namespace {
constexpr std::uint16_t kFieldMachineId = 35;
constexpr int kSlotModelKind = 36;
} // namespace

int IsFormIndexKnown(std::int16_t value, const SettingsContext*) {
    return (value >= 384 && value <= 393) || value == 256 || value == 448 ? 1 : 0;
}

// Only the handler that a built image's identity depends on: vdmMachineID, which the model does
// not describe, takes the model kind number of the driver record unless, in validation mode, it
// already holds the template's.
void ItemFixupWalk(SettingsImage*, SettingsContext* context, std::int32_t mode) {
    if (!context || !context->driverRecord) {
        return;
    }
    const std::uint64_t value = GetItemValue(context, kFieldMachineId);
    if (mode == 2 && value == GetTemplateDriverRecord()->slot[kSlotModelKind]) {
        return;
    }
    SetItemValue(context, kFieldMachineId, context->driverRecord->slot[kSlotModelKind]);
}
