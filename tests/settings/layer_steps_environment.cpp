// Every settings test program runs with the registries of the lower layers filled with the
// engine's own steps, as a library has them after attach; a test that fakes a step registers its
// fake through the same registration call.
#include "settings/core/seams.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/field_defaults.h"
#include "settings/model/value_checks.h"

#include <gtest/gtest.h>

namespace {

class LayerStepsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        RegisterLayerSteps();
        // The value checks and the field default walks that the core's seams answer with until
        // the engine's start-up installs the full ones.
        CoreSeams& seams = GetCoreSeams();
        seams.canSetFieldValue = CanSetFieldValueCore;
        seams.checkFieldValueRange = CheckFieldValueRangeCore;
        seams.syncPublicDevmodeAll = [](SettingsImage* image, SettingsContext* context) {
            ItemFixupWalk(image, context, 1);
        };
        seams.mergePublicDevmodeExtra = [](SettingsImage* destination, SettingsImage* source,
                                           SettingsContext* context) {
            if (destination && source) {
                ItemFixupWalk(destination, context, 2);
            }
        };
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LayerStepsEnvironment);

} // namespace
