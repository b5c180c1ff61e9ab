// Start-up and shut-down of the settings engine.
#include "machine_fixture.h"

#include "settings/engine/engine_start.h"

TEST(EngineStartTest, AttachThenDetach) {
    EngineProcessAttach();
    EngineProcessDetach();
    EngineProcessDetach();
}
