// The stamp module: the built-in function that saves the selected stamp.
#include "settings/store/modules/module_stamps.h"

#include "settings/core/field_dictionary.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/named_lists/named_lists_internal.h"
#include "names/field_dictionary.h"

// Handles one rule-language command by storing the current watermark settings as the stamp that
// vdmWmID selects, and still reports it as handled when nothing is saved.
std::int32_t RunStampCommand(SettingsContext* context, std::uint16_t command, void*) {
    if (!context || command != kCommandStampWriteFile) {
        return 0;
    }
    if (GetItemOption(context, FieldId::vdmFuncSelectWaterMark) == 0) {
        return 1;
    }
    const std::uint64_t stamp = GetItemOption(context, FieldId::vdmWmID);
    // The comparison is made unsigned and before the narrowing to int, so only an existing index
    // reaches SaveStamp: with 3 stamps, 0 to 2 pass.
    if (stamp < static_cast<std::uint64_t>(StampCount(context))) {
        SaveStamp(context, static_cast<int>(stamp));
    }
    return 1;
}

void InstallStampModule() {
    SetFeatureModuleHandlers(kModuleStamps, RunStampCommand, nullptr, nullptr);
}
