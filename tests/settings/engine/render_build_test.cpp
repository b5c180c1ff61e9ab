// The rendering library's build of the engine steps against the shared build, on the example
// model: contexts that share the template's page table, the default image from a stored devmode,
// item defaults under setting locks, and the devmode merge (private part place, lock data,
// companion work bytes).
#include "settings/engine/devmode_family.h"

#include "machine_fixture.h"

#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/context_internal.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "settings/core/pages.h"
#include "settings/engine/engine_start.h"
#include "settings/model/rule_eval.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/modules/module_custom_paper.h"
#include "settings/store/modules/module_text_checks.h"
#include "settings/engine/services.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::PrinterMachine;
using Bytes = std::vector<BYTE>;

constexpr EngineBuild kBuilds[] = {EngineBuild::Shared, EngineBuild::Render};
const char* NameOf(EngineBuild build) {
    return build == EngineBuild::Render ? "render" : "shared";
}

// A reserved byte of the private part that no field covers: what a merge copies there shows
// whether and where it took the incoming private part.
constexpr std::size_t kMarkerAt = 1200;
constexpr BYTE kMarker = 0xA5;
constexpr std::size_t kDmSizeAt = 68;

const std::u16string kPrinterKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\GRYN Test Printer";

// The commands and events the feature modules were sent, in order.
std::vector<std::string> g_sent;
std::int32_t RecordEvent(SettingsContext*, std::int32_t event, void*, void*) {
    g_sent.push_back("event " + std::to_string(event));
    return 0;
}
std::int32_t RecordCommand(SettingsContext*, std::uint16_t command, void*) {
    g_sent.push_back("command " + std::to_string(command));
    return 0;
}

class RenderBuildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineProcessAttach();
        g_sent.clear();
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = Create(1);
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->image, nullptr);
    }
    void TearDown() override {
        ResetFeatureModuleHandlers();
        FailContextAllocation(0);
        DestroyContextEx(context, kReleaseDestroy);
        FlushContextCaches(1);
        SelectEngineBuild(EngineBuild::Shared);
        EngineProcessDetach();
        ClosePrinter(printer);
    }

    SettingsContext* Create(std::uint16_t flags) {
        return CreateContextEx(printer, printer, nullptr, flags, kKindRendering, 0, nullptr);
    }
    BYTE* Image() { return context->image->bytes; }
    // The context's devmode as an incoming buffer of exactly its bytes, with the marker.
    Bytes OwnDevmode() {
        Bytes dm(Image(), Image() + GetDevmodeSize());
        dm[kMarkerAt] = kMarker;
        return dm;
    }
    int Merge(const Bytes& devmode, std::uint32_t flags) {
        return DevmodeMerge(context, reinterpret_cast<const DEVMODEW*>(devmode.data()), devmode.size(),
                            flags);
    }
    void SetStoredDevmode(const Bytes& devmode) {
        machine.Set("Identity", "Administrator", "1");
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrinterKey.c_str(), 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, devmode.data(),
                                 static_cast<DWORD>(devmode.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        machine.Set("Identity", "Administrator", "0");
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
};

// A rendering context points at the template's page table; destroyed at once, parked and flushed,
// or failing half-way through its creation, it leaves the table to the template. A shared one has a
// copy of its own.
TEST_F(RenderBuildTest, ContextsShareTheTemplatesPageTable) {
    const PageVector* table = GetTemplatePages();
    ASSERT_NE(table, nullptr);
    const PageVector before = *table;
    EXPECT_NE(context->pages, table);

    SelectEngineBuild(EngineBuild::Render);
    SettingsContext* now = Create(0);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->pages, table);
    DestroyContextEx(now, kReleaseDestroy);
    SettingsContext* parked = Create(0);
    ASSERT_NE(parked, nullptr);
    DestroyContextEx(parked, kReleasePark);
    EXPECT_EQ(FlushContextCaches(1), 1);
    for (int nth = 1; nth <= 8; ++nth) {
        SCOPED_TRACE(nth);
        FailContextAllocation(nth);
        SettingsContext* failing = Create(0);
        FailContextAllocation(0);
        DestroyContextEx(failing, kReleaseDestroy);
    }
    EXPECT_EQ(GetTemplatePages(), table);
    EXPECT_EQ(table->pages, before.pages);
    EXPECT_EQ(table->count, before.count);
}

// The printer's stored default devmode is taken as it is by the rendering build: its work area
// keeps no model defaults and no driver version text.
TEST_F(RenderBuildTest, StoredDefaultDevmodeIsTakenAsItIs) {
    SetStoredDevmode(OwnDevmode());
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectEngineBuild(build);
        SettingsImage* previous = context->image;
        SettingsImage* built = DevmodeBuildDefault(context, 0);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->bytes[kMarkerAt], kMarker) << "the stored devmode";
        context->image = built;
        WCHAR text[16] = {};
        GetFieldText(context, FindField(context, FieldId::wdmDriverVersion), text, 16);
        const BYTE* area3 = built->bytes + ImageAreaBase(built, 3);
        const BYTE* imageEnd = built->bytes + GetSettingsImageSize();
        const bool area3Empty = std::all_of(area3, imageEnd, [](BYTE b) { return b == 0; });
        if (build == EngineBuild::Render) {
            EXPECT_EQ(std::u16string(text), u"");
            EXPECT_TRUE(area3Empty);
        } else {
            EXPECT_EQ(std::u16string(text), u"6.62");
            EXPECT_FALSE(area3Empty);
        }
        context->image = previous;
        FreeGlobal(built);
    }
}

// Under a setting lock the shared item defaults leave the locked field's value; the rendering
// build gives it its default like every other field.
TEST_F(RenderBuildTest, ItemDefaultsIgnoreSettingLocks) {
    struct Locked {
        std::uint16_t field;
        std::uint16_t lockBit;
    } const kLocked[] = {
        {FieldId::dmDefaultSource, FieldId::vdmLock000InfoBitTray},
        {FieldId::vdmMediaType, FieldId::vdmLock000InfoBitMedia},
        {FieldId::vdmNUPPOSTKind, FieldId::vdmLock000InfoBitNupKind},
        {FieldId::vdmFuncSelectDuplex, FieldId::vdmLock000InfoBitDuplex},
        {FieldId::vdmLockPrnMethod, FieldId::vdmLock000InfoBitPrintType},
        {FieldId::dmColor, FieldId::vdmLock001InfoBitColor},
    };
    for (EngineBuild build : kBuilds) {
        SelectEngineBuild(build);
        DevmodeApplyItemDefaults(context);
        for (const Locked& l : kLocked) {
            SCOPED_TRACE(testing::Message() << NameOf(build) << " field " << l.field);
            const std::uint64_t byDefault = GetItemValue(context, l.field);
            const std::uint64_t other = byDefault ^ 1;
            SetItemValue(context, l.lockBit, 1);
            SetItemValue(context, l.field, other);
            ASSERT_EQ(GetItemValue(context, l.field), other);
            DevmodeApplyItemDefaults(context);
            EXPECT_EQ(GetItemValue(context, l.field), build == EngineBuild::Render ? byDefault : other);
            SetItemValue(context, l.lockBit, 0);
            DevmodeApplyItemDefaults(context);
        }
    }
}

// On Windows 9x the shared item defaults narrow the device and form names to 8-bit texts; the
// rendering build keeps them wide.
TEST_F(RenderBuildTest, ItemDefaultsKeepWideNamesOnWindows9x) {
    machine.Set("System", "PlatformId", "1");
    for (EngineBuild build : {EngineBuild::Render, EngineBuild::Shared}) {
        SCOPED_TRACE(NameOf(build));
        SelectEngineBuild(build);
        DevmodeApplyItemDefaults(context);
        const std::uint32_t wide = 2 * CCHDEVICENAME;
        const std::uint32_t expected = build == EngineBuild::Render ? wide : CCHDEVICENAME;
        EXPECT_EQ(FieldSize(FindField(context, FieldId::dmDeviceName)), expected);
        EXPECT_EQ(FieldSize(FindField(context, FieldId::dmFormName)), expected);
    }
    machine.Set("System", "PlatformId", "2");
}

// The rendering build finds the private part at the fixed public size: a context image whose
// dmSize says otherwise still takes the incoming private part where its fields are. The shared
// build goes by dmSize and does not find this model's devmode there.
TEST_F(RenderBuildTest, MergeFindsThePrivatePartAtTheFixedOffset) {
    const Bytes incoming = OwnDevmode();
    const Bytes pristine(Image(), Image() + GetSettingsImageSize());
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectEngineBuild(build);
        std::copy(pristine.begin(), pristine.end(), Image());
        Image()[kDmSizeAt] = 212;
        ASSERT_EQ(Merge(incoming, kMergeDevmode), 1);
        if (build == EngineBuild::Render) {
            EXPECT_EQ(Image()[kMarkerAt], kMarker);
            EXPECT_EQ(DevmodeMatchesTemplate(context->image), 1);
        } else {
            EXPECT_NE(Image()[kMarkerAt], kMarker);
        }
    }
}

// Work bytes 717 (job binder) and 705 (preview) come from the installed companions in the shared
// build (none here) and stay as the devmode brought them in the rendering build.
TEST_F(RenderBuildTest, MergeLeavesTheCompanionBytesOfTheDevmode) {
    Bytes incoming = OwnDevmode();
    incoming[kWorkBytesOffset + (705 - 705)] = 1;
    incoming[kWorkBytesOffset + (717 - 705)] = 1;
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectEngineBuild(build);
        ASSERT_EQ(Merge(incoming, kMergeDevmode), 1);
        const BYTE expected = build == EngineBuild::Render ? 1 : 0;
        EXPECT_EQ(GetWorkByte(context->image, 705), expected);
        EXPECT_EQ(GetWorkByte(context->image, 717), expected);
    }
}

// On Windows 9x the shared merge does not load the lock data (the lock module's command 312); the
// rendering build loads it whenever the flags ask for it.
TEST_F(RenderBuildTest, MergeLoadsTheLockDataOnEveryPlatform) {
    SetFeatureModuleHandlers(kModulePresets, RecordCommand, nullptr, RecordEvent);
    BuildHookList(context);
    struct Case {
        const char* platform;
        EngineBuild build;
        bool loaded;
    } const kCases[] = {
        {"2", EngineBuild::Shared, true},
        {"1", EngineBuild::Shared, false},
        {"1", EngineBuild::Render, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.build) << " platform " << c.platform);
        machine.Set("System", "PlatformId", c.platform);
        SelectEngineBuild(c.build);
        g_sent.clear();
        EXPECT_EQ(DevmodeMerge(context, nullptr, 0, kMergeDevmode | kMergeWorkPrompt | kMergeNoStoredReload),
                  1);
        EXPECT_EQ(std::count(g_sent.begin(), g_sent.end(), "command 312"), c.loaded ? 2 : 0);
    }
    machine.Set("System", "PlatformId", "2");
}

// The page events of the custom paper and text check modules are the property pages' own: the
// rendering build leaves them unhandled.
TEST_F(RenderBuildTest, PageEventsOfTheModulesAnswerNothing) {
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectEngineBuild(build);
        const std::int32_t expected = build == EngineBuild::Render ? 0 : 1;
        CustomSizeRuleEvent rule{};
        EXPECT_EQ(HandleCustomPaperEvent(context, FeatureEvent::kCustomSizeRule, &rule, nullptr), expected);
        EXPECT_EQ(HandleTextCheckEvent(context, FeatureEvent::kDeviceInfoQuery, nullptr, nullptr), expected);
        EXPECT_EQ(HandleTextCheckEvent(context, FeatureEvent::kFullTrayInformation, nullptr, nullptr),
                  expected);
        // The module's other events stay answered in both builds.
        EXPECT_EQ(HandleTextCheckEvent(context, FeatureEvent::kAllResolutions, nullptr, nullptr), 1);
    }
}

// Node lookups of the rendering build: the node type keeps only its low byte, and the option items
// of command groups find the entry of their alternative.
TEST_F(RenderBuildTest, NodeTypeAndCommandEntryLookups) {
    UiEntry* paper = LookupFieldNode(FieldId::dmPaperSize, context);
    ASSERT_NE(paper, nullptr);
    const std::uint16_t oldType = paper->typeWord;
    paper->typeWord = 0x2405;
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectEngineBuild(build);
        EXPECT_EQ(GetFieldNodeType(FieldId::dmPaperSize, context),
                  build == EngineBuild::Render ? 0x05 : 0x0405);
    }
    paper->typeWord = oldType;
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectEngineBuild(build);
        CommandOptionView view{};
        ASSERT_EQ(ResolveCommandOption(context, paper->key, 0, &view), 1);
        ASSERT_NE(view.prefix, nullptr);
        // The model lists the item's alternative 2 (" PAPER=") before its own entry.
        EXPECT_EQ(std::string(view.prefix), build == EngineBuild::Render ? "@PJL SET PAPER=" : " PAPER=");
        ASSERT_EQ(ResolveCommandOption(context, paper->key, 2, &view), 1);
        EXPECT_EQ(std::string(view.prefix), " PAPER=");
        EXPECT_EQ(ResolveCommandOption(context, 0x7FF0, 0, &view), 0);
    }
}

} // namespace
