// Every settings test program runs with the registries of the lower layers filled with the
// engine's own steps, as a library has them after attach; a test that fakes a step registers its
// fake through the same registration call.
#include "settings/engine/engine_start.h"

#include <gtest/gtest.h>

namespace {

class LayerStepsEnvironment : public ::testing::Environment {
public:
  void SetUp() override { RegisterLayerSteps(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LayerStepsEnvironment);

} // namespace
