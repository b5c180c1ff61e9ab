// The user-interface library's feature-module table: the engine's ten rows with the library's own
// page handlers put in, reached by every context built after the library plugged them in.
#include "ui_services_fixture.h"

#include "features/modules/ui_feature_modules.h"
#include "features/presets/preset_page.h"
#include "lists/named_lists_ui.h"
#include "sheets/changes/value_changes.h"
#include "settings/store/public/feature_modules.h"

#include <gtest/gtest.h>

namespace gryn::test {
namespace {

using UiFeatureModulesTest = UiServicesTest;

TEST_F(UiFeatureModulesTest, TheLibraryTableIsTheEngineTableWithThePresetPages) {
    std::int32_t count = 0;
    const FeatureModule* rows = gryn::ui::GetUiFeatureModules(&count);
    ASSERT_EQ(count, kFeatureModuleCount);
    const FeatureModule* engine = GetFeatureModules(nullptr);
    EXPECT_EQ(rows[kModulePresets].OnMessage, &gryn::ui::HandlePresetPageMessage);
    EXPECT_EQ(rows[kModulePresets].OnEvent, &gryn::ui::HandlePresetPageEvent);
    EXPECT_EQ(rows[kModulePresets].OnCommand, &IgnoreModuleCommand);
    for (int i = 0; i < kFeatureModuleCount; ++i) {
        EXPECT_EQ(rows[i].data, nullptr) << i;
        EXPECT_EQ(rows[i].dataSize, engine[i].dataSize) << i;
        // The rows whose pages are not built keep the engine's handlers.
        if (i != kModulePresets) {
            EXPECT_EQ(rows[i].OnCommand, engine[i].OnCommand) << i;
            EXPECT_EQ(rows[i].OnMessage, engine[i].OnMessage) << i;
            EXPECT_EQ(rows[i].OnEvent, engine[i].OnEvent) << i;
        }
    }
    // Plugged in, the rows are the engine's table.
    for (int i = 0; i < kFeatureModuleCount; ++i) {
        EXPECT_EQ(engine[i].OnMessage, rows[i].OnMessage) << i;
        EXPECT_EQ(engine[i].OnEvent, rows[i].OnEvent) << i;
    }
}

// The focus request of a refused value is answered by the presets only on the pages with a preset
// name field; on any other page it walks on to the later modules, where the text-entry checks
// answer it on every page.
TEST_F(UiFeatureModulesTest, TheFocusRequestIsAnsweredOnlyOnThePagesWithANameField) {
    const struct {
        std::int16_t pageId;
        std::int64_t answer;
    } kPages[] = {{1032, 1}, {1002, 1}, {1003, 1}, {1001, 0}, {1007, 0}};
    for (const auto& row : kPages) {
        PageRecord* page = FindPageById(context, row.pageId);
        ASSERT_NE(page, nullptr) << row.pageId;
        EXPECT_EQ(gryn::ui::HandlePresetPageMessage(context, page, nullptr, gryn::ui::kFocusRequestMessage, 0,
                                                    0, nullptr),
                  row.answer)
            << row.pageId;
        EXPECT_EQ(
            gryn::ui::RunExtensionCallbacks(context, page, nullptr, gryn::ui::kFocusRequestMessage, 0, 0), 1)
            << row.pageId;
    }
}

} // namespace
} // namespace gryn::test
