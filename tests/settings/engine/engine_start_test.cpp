// Start-up and shut-down of the settings engine.
#include "machine_fixture.h"
#include "render_library_policy.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/context_internal.h"
#include "settings/core/context_steps.h"
#include "settings/core/feature_module.h"
#include "settings/engine/engine_start.h"
#include "settings/store/device/device_info.h"
#include "settings/store/modules/feature_modules.h"

#include <gtest/gtest.h>

#include <vector>

// Attach fills the registries through which the lower layers call up and plugs the feature
// modules into their rows; detach destroys every parked context, and a second detach finds nothing
// left to free.
TEST(EngineStartTest, AttachThenDetach) {
    gryn::test::PrinterMachine machine;
    // The registries empty and the table as the library ships it, as before a library's attach.
    RegisterContextSteps(ContextSteps{});
    RegisterFeatureModuleTable(FeatureModuleTable{});
    ResetFeatureModuleHandlers();
    std::int32_t count = 0;
    const FeatureModule* shipped = GetFeatureModules(&count);
    const std::vector<FeatureModule> defaults(shipped, shipped + count);

    EngineProcessAttach();
    const ContextSteps& steps = GetContextSteps();
    EXPECT_NE(steps.loadModel, nullptr);
    EXPECT_NE(steps.allocEvalStack, nullptr);
    EXPECT_NE(steps.freeEvalStack, nullptr);
    EXPECT_NE(steps.uiResourceLibraryName, nullptr);
    EXPECT_NE(steps.buildDefaultImage, nullptr);
    EXPECT_NE(steps.reloadStoredSettings, nullptr);
    EXPECT_NE(steps.refreshAllFieldNodes, nullptr);
    EXPECT_NE(steps.releaseJobCredentials, nullptr);
    std::int32_t registered = 0;
    const FeatureModule* rows = GetRegisteredFeatureModules(&registered);
    ASSERT_EQ(registered, kFeatureModuleCount);
    ASSERT_EQ(rows, GetFeatureModules(nullptr));
    // The engine's modules answer in their rows; the other rows keep their do-nothing handlers.
    for (int row = 0; row < kFeatureModuleCount; ++row) {
        SCOPED_TRACE(FeatureModuleName(row));
        const bool plugged = row != kModulePresets && row != kModuleOptionIcons && row != kModuleSummary;
        const bool changed =
            rows[row].OnCommand != defaults[row].OnCommand || rows[row].OnEvent != defaults[row].OnEvent;
        EXPECT_EQ(changed, plugged);
    }

    // A context of the printer, parked for reuse when it is released.
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    const int before = LiveContextCount();
    SettingsContext* context =
        CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
    ASSERT_NE(context, nullptr);
    DestroyContext(context);
    EXPECT_EQ(LiveContextCount(), before + 1);

    EngineProcessDetach();
    EXPECT_EQ(LiveContextCount(), 0);
    EngineProcessDetach();
    EXPECT_EQ(LiveContextCount(), 0);
    ClosePrinter(printer);
    // Attached again, as the other tests of the program expect the engine.
    EngineProcessAttach();
}

// The rendering library's policy registers its own steps with the lower layers: contexts that
// share the template's page table and a stored-settings refresh that writes nothing back. A later
// attach without a policy has the shared steps again.
TEST(EngineStartTest, RenderingPolicyRegistersTheRenderingSteps) {
    gryn::test::TempMachine machine;
    EngineProcessDetach();
    const EnginePolicy render = RenderLibraryPolicy(EngineBuild::Render);
    EngineDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr, &render);
    EXPECT_EQ(GetEnginePolicy().build, EngineBuild::Render);
    EXPECT_TRUE(GetContextSteps().policy->shareTemplatePages);
    EXPECT_EQ(GetContextSteps().policy->reloadStoredSettings, &gryn::render::RefreshAfterDeviceQueryRender);

    EngineDllMain(nullptr, DLL_PROCESS_DETACH, nullptr, nullptr);
    EngineDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr, nullptr);
    EXPECT_EQ(GetEnginePolicy().build, EngineBuild::Shared);
    EXPECT_FALSE(GetContextSteps().policy->shareTemplatePages);
    EXPECT_EQ(GetContextSteps().policy->reloadStoredSettings, &RefreshAfterDeviceQuery);
}
