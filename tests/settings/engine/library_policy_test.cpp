// Contexts of two libraries' builds in one process: each context holds the policy record of the
// library that created it, and every step, engine or lower layer, follows the record of the
// context it works on, whichever other contexts live beside it.
#include "settings/engine/build_variants.h"

#include "machine_fixture.h"
#include "render_library_policy.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/context_steps.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/pages.h"
#include "settings/engine/devmode_family.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/public_devmode.h"
#include "settings/model/model_desc.h"
#include "settings/model/change_propagation.h"
#include "settings/model/item_nodes.h"
#include "settings/store/modules/module_text_checks.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The compact settings block's mark of the header, as the user-interface build writes it.
constexpr std::size_t kMarkAt = 276;

class LibraryPolicyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineProcessAttach();
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        FlushContextCaches(1);
        EngineProcessDetach();
        ClosePrinter(printer);
    }
    SettingsContext* Create(const LibraryPolicy& library) {
        return CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0,
                               nullptr, &library.layers);
    }

    gryn::test::PrinterMachine machine;
    HANDLE printer = nullptr;
    // The records the two libraries hand their contexts, alive beside this image's own.
    const LibraryPolicy render{RenderLibraryPolicy(EngineBuild::Render)};
    const LibraryPolicy ui{EnginePolicy{.library = "PRNDV130", .build = EngineBuild::Ui}};
};

// What each build's steps answer on its context, asked of the rendering and the user-interface
// contexts in turn: the context's life (core), the value checks (model), a module's page events
// (store) and the devmode header (engine).
struct Observed {
    bool sharesTemplatePages;
    int passThroughMacro;
    std::int32_t fullTrayEvent;
    std::string compactMark;
};

Observed Observe(SettingsContext* context) {
    FieldDescriptor* macro = FindField(context, FieldId::vdmUserPrintMacro);
    // A list node that offers macros 32 and 33 only: 160 passes only where the build lets it.
    UiOption second{.next = nullptr, .value = 33};
    UiOption first{.next = &second, .value = 32};
    UiEntry node{.options = &first, .typeWord = kUiPickOne};
    StampHeaderStrings(context);
    const char* mark = reinterpret_cast<const char*>(context->image->bytes + kMarkAt);
    return Observed{
        .sharesTemplatePages = context->pages == GetTemplatePages(),
        .passThroughMacro = CanSetFieldValue(macro, FieldId::vdmUserPrintMacro, 160, context, &node),
        .fullTrayEvent = HandleTextCheckEvent(context, FeatureEvent::kFullTrayInformation, nullptr, nullptr),
        .compactMark = std::string(mark, strnlen(mark, 8)),
    };
}

TEST_F(LibraryPolicyTest, ContextsOfTwoBuildsStepEachByItsOwnPolicy) {
    // This image itself runs the shared build throughout.
    ASSERT_EQ(GetEnginePolicy().build, EngineBuild::Shared);
    SettingsContext* rendering = Create(render);
    SettingsContext* sheets = Create(ui);
    ASSERT_NE(rendering, nullptr);
    ASSERT_NE(sheets, nullptr);
    EXPECT_EQ(&LibraryPolicyOf(rendering), &render);
    EXPECT_EQ(&LibraryPolicyOf(sheets), &ui);

    // Asked in turn, and again after the other, each context keeps its own build's answers.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Observed r = Observe(rendering);
        const Observed u = Observe(sheets);
        EXPECT_TRUE(r.sharesTemplatePages);
        EXPECT_FALSE(u.sharesTemplatePages);
        EXPECT_EQ(r.passThroughMacro, 1);
        EXPECT_EQ(u.passThroughMacro, 0);
        EXPECT_EQ(r.fullTrayEvent, 0);
        EXPECT_EQ(u.fullTrayEvent, 1);
        EXPECT_EQ(r.compactMark, "");
        EXPECT_EQ(u.compactMark, "VCOMMON");
    }
    DestroyContextEx(rendering, ReleaseType::kDestroy);
    DestroyContextEx(sheets, ReleaseType::kDestroy);
}

// A parked context goes back only to a creation of the library whose record it holds.
TEST_F(LibraryPolicyTest, ParkedContextReturnsOnlyToItsOwnLibrary) {
    SettingsContext* rendering = Create(render);
    ASSERT_NE(rendering, nullptr);
    DestroyContextEx(rendering, ReleaseType::kPark);

    SettingsContext* sheets = Create(ui);
    ASSERT_NE(sheets, nullptr);
    EXPECT_NE(sheets, rendering);
    EXPECT_EQ(&LibraryPolicyOf(sheets), &ui);
    SettingsContext* shared =
        CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, rendering);
    EXPECT_EQ(&LibraryPolicyOf(shared), &GetLibraryPolicy());
    SettingsContext* again = Create(render);
    EXPECT_EQ(again, rendering);

    for (SettingsContext* context : {sheets, shared, again}) {
        DestroyContextEx(context, ReleaseType::kDestroy);
    }
}

// The steps of a context's life that a library's policy names run on that library's contexts only,
// each at its point of the context's life.
std::vector<std::pair<std::string, const SettingsContext*>> g_lifeSteps;

TEST_F(LibraryPolicyTest, ContextStepsOfALibraryRunOnItsContextsOnly) {
    g_lifeSteps.clear();
    const EngineContextSteps steps{
        .copyHelpLanguageCode = [](SettingsContext* c) { g_lifeSteps.emplace_back("help language", c); },
        .afterStoredSettingsReload = [](SettingsContext* c) { g_lifeSteps.emplace_back("after reload", c); },
        .releaseWorkAreaResources = [](SettingsContext* c) { g_lifeSteps.emplace_back("release", c); }};
    const LibraryPolicy withSteps{
        EnginePolicy{.library = "PRNDV130", .build = EngineBuild::Ui, .contextSteps = steps}};
    SettingsContext* own = Create(withSteps);
    SettingsContext* other = Create(render);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    DestroyContextEx(other, ReleaseType::kDestroy);
    DestroyContextEx(own, ReleaseType::kDestroy);
    using Step = std::pair<std::string, const SettingsContext*>;
    EXPECT_EQ(g_lifeSteps,
              (std::vector<Step>{{"help language", own}, {"after reload", own}, {"release", own}}));
}

// Whether a library's contexts share the template's page table and how their stored settings are
// reloaded is what the library's policy names, whatever build it runs.
std::vector<const SettingsContext*> g_reloaded;

TEST_F(LibraryPolicyTest, PageTableAndReloadOfContextsFollowThePolicyNotTheBuild) {
    g_reloaded.clear();
    const LibraryPolicy named{EnginePolicy{
        .library = "PRNDV100",
        .build = EngineBuild::Shared,
        .contextSteps = {.shareTemplatePages = true, .reloadStoredSettings = [](SettingsContext* c) {
                             g_reloaded.push_back(c);
                             return 1;
                         }}}};
    const LibraryPolicy buildOnly{EnginePolicy{.library = "PRNDV100", .build = EngineBuild::Render}};
    SettingsContext* own = Create(named);
    SettingsContext* other = Create(buildOnly);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(own->pages, GetTemplatePages());
    EXPECT_NE(other->pages, GetTemplatePages());
    EXPECT_EQ(g_reloaded, std::vector<const SettingsContext*>{own});
    DestroyContextEx(other, ReleaseType::kDestroy);
    DestroyContextEx(own, ReleaseType::kDestroy);
}

} // namespace
