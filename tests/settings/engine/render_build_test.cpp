// The rendering library's build of the engine steps against the shared build, on the example
// model: contexts that share the template's page table, the default image from a stored devmode,
// item defaults under setting locks, the devmode merge (private part place, lock data, companion
// work bytes), the modules' page events, node lookups, the user sizes' names and orientation in the
// paper steps, the user macro's quality set and the merge after a restored settings file.
#include "settings/engine/devmode_family.h"

#include "devmode_bytes.h"
#include "machine_fixture.h"
#include "render_library_policy.h"

#include "platform/winfile.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/context_internal.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "settings/core/pages.h"
#include "settings/core/paths.h"
#include "settings/core/resource_strings.h"
#include "settings/core/units.h"
#include "settings/core/user_size_records.h"
#include "settings/engine/engine_start.h"
#include "settings/model/change_propagation.h"
#include "settings/model/public_members.h"
#include "settings/model/rule_eval.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/modules/module_custom_paper.h"
#include "settings/store/modules/module_text_checks.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/engine/render.h"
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

using gryn::test::kMarker;
using gryn::test::kMarkerAt;
constexpr std::size_t kDmSizeAt = 68;

const std::u16string kPrinterKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\GRYN Test Printer";

// The commands and events the feature modules were sent, in order.
std::vector<std::string> g_sent;
std::int32_t RecordEvent(SettingsContext*, FeatureEvent event, void*, void*) {
    g_sent.push_back("event " + std::to_string(static_cast<int>(event)));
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
        context = Create(CreateFlags::kModeWithoutStoredSettings);
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->image, nullptr);
    }
    void TearDown() override {
        ResetFeatureModuleHandlers();
        FailContextAllocation(0);
        DestroyContextEx(context, ReleaseType::kDestroy);
        FlushContextCaches(1);
        SelectEngineBuild(EngineBuild::Shared);
        EngineProcessDetach();
        ClosePrinter(printer);
    }

    SettingsContext* Create(CreateFlags flags) {
        return CreateContextEx(printer, printer, nullptr, flags, ContextKind::kRendering, 0, nullptr);
    }
    BYTE* Image() { return context->image->bytes; }
    // The context's devmode as an incoming buffer of exactly its bytes, with the marker.
    Bytes OwnDevmode() { return gryn::test::MarkedDevmode(context); }
    int Merge(const Bytes& devmode, DevmodeMergeFlags flags) {
        return gryn::test::MergeDevmodeBytes(DevmodeMerge, context, devmode, flags);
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

    // User size n (0-9) stored in its section of the settings INI with the name, size in 1200-dpi
    // dots and orientation; the user sizes are loaded into their rows again.
    void StoreUserSize(int n, const char16_t* name, std::uint32_t width, std::uint32_t length,
                       std::uint32_t orientation) {
        CreateDirectoryW(u"C:\\_gryn", nullptr);
        ASSERT_NE(SetFieldText(context, FieldId::wdmFreeSizeName, name), nullptr);
        SetItemValue(context, FieldId::wdmFreeSizeWidth, width);
        SetItemValue(context, FieldId::wdmFreeSizeLength, length);
        SetItemValue(context, FieldId::wdmFreeSizeOrient, orientation);
        ASSERT_EQ(SaveUserSize(context, n), 1);
        ClearChangeFlags(context, kChangeUserSizesLoaded);
        LoadAllUserSizes(context);
    }
    std::int16_t Member(std::size_t at) { return ReadMember16(context->image, at); }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
};

// A user size of 10000 x 14000 dots (narrower than long) in 0.1 mm.
constexpr std::uint32_t kUserWidthDots = 10000;
constexpr std::uint32_t kUserLengthDots = 14000;
const auto kUserWidth = static_cast<std::int16_t>(DotsToUnits(1, kUserWidthDots, 1200));
const auto kUserLength = static_cast<std::int16_t>(DotsToUnits(1, kUserLengthDots, 1200));
// User size 3, record 2.
constexpr std::int16_t kUserPaper = 386;
constexpr int kUserRow = 2;
constexpr std::int16_t kPortrait = 1;
constexpr std::int16_t kLandscape = 2;
constexpr std::int32_t kOutputFollowsInput = 1024;

std::string Ansi(const char* text) {
    return std::string(text, strnlen(text, 64));
}

// A rendering context points at the template's page table; destroyed at once, parked and flushed,
// or failing half-way through its creation, it leaves the table to the template. A shared one has a
// copy of its own.
TEST_F(RenderBuildTest, ContextsShareTheTemplatesPageTable) {
    const PageVector* table = GetTemplatePages();
    ASSERT_NE(table, nullptr);
    const PageVector before = *table;
    EXPECT_NE(context->pages, table);

    SelectRenderBuild(EngineBuild::Render);
    SettingsContext* now = Create(CreateFlags::kModeFull);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->pages, table);
    DestroyContextEx(now, ReleaseType::kDestroy);
    SettingsContext* parked = Create(CreateFlags::kModeFull);
    ASSERT_NE(parked, nullptr);
    DestroyContextEx(parked, ReleaseType::kPark);
    EXPECT_EQ(FlushContextCaches(1), 1);
    for (int nth = 1; nth <= 8; ++nth) {
        SCOPED_TRACE(nth);
        FailContextAllocation(nth);
        SettingsContext* failing = Create(CreateFlags::kModeFull);
        FailContextAllocation(0);
        DestroyContextEx(failing, ReleaseType::kDestroy);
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
        SelectRenderBuild(build);
        SettingsImage* previous = context->image;
        SettingsImage* built = DevmodeBuildDefault(context, CreateFlags::kModeFull);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->bytes[kMarkerAt], kMarker) << "the stored devmode";
        context->image = built;
        WCHAR text[16] = {};
        GetFieldText(context, FieldId::wdmDriverVersion, text, 16);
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
        {FieldNumber(FieldId::dmDefaultSource), FieldNumber(FieldId::vdmLock000InfoBitTray)},
        {FieldNumber(FieldId::vdmMediaType), FieldNumber(FieldId::vdmLock000InfoBitMedia)},
        {FieldNumber(FieldId::vdmNUPPOSTKind), FieldNumber(FieldId::vdmLock000InfoBitNupKind)},
        {FieldNumber(FieldId::vdmFuncSelectDuplex), FieldNumber(FieldId::vdmLock000InfoBitDuplex)},
        {FieldNumber(FieldId::vdmLockPrnMethod), FieldNumber(FieldId::vdmLock000InfoBitPrintType)},
        {FieldNumber(FieldId::dmColor), FieldNumber(FieldId::vdmLock001InfoBitColor)},
    };
    for (EngineBuild build : kBuilds) {
        SelectRenderBuild(build);
        DevmodeApplyItemDefaults(context);
        for (const Locked& l : kLocked) {
            SCOPED_TRACE(testing::Message() << NameOf(build) << " field " << l.field);
            const std::uint64_t byDefault = GetItemValue(context, FieldIdOf(l.field));
            const std::uint64_t other = byDefault ^ 1;
            SetItemValue(context, FieldIdOf(l.lockBit), 1);
            SetItemValue(context, FieldIdOf(l.field), other);
            ASSERT_EQ(GetItemValue(context, FieldIdOf(l.field)), other);
            DevmodeApplyItemDefaults(context);
            EXPECT_EQ(GetItemValue(context, FieldIdOf(l.field)),
                      build == EngineBuild::Render ? byDefault : other);
            SetItemValue(context, FieldIdOf(l.lockBit), 0);
            DevmodeApplyItemDefaults(context);
        }
    }
}

// On Windows 9x the shared item defaults narrow the device and form names to 8-bit texts; the
// rendering build keeps them wide.
TEST_F(RenderBuildTest, ItemDefaultsKeepWideNamesOnWindows9x) {
    machine.Set("System", "PlatformId", "1");
    ResetEnvironmentForTests();
    for (EngineBuild build : {EngineBuild::Render, EngineBuild::Shared}) {
        SCOPED_TRACE(NameOf(build));
        SelectRenderBuild(build);
        DevmodeApplyItemDefaults(context);
        const std::uint32_t wide = 2 * CCHDEVICENAME;
        const std::uint32_t expected = build == EngineBuild::Render ? wide : CCHDEVICENAME;
        EXPECT_EQ(FieldSize(FindField(context, FieldId::dmDeviceName)), expected);
        EXPECT_EQ(FieldSize(FindField(context, FieldId::dmFormName)), expected);
    }
    machine.Set("System", "PlatformId", "2");
    ResetEnvironmentForTests();
}

// The rendering build finds the private part at the fixed public size: a context image whose
// dmSize says otherwise still takes the incoming private part where its fields are. The shared
// build goes by dmSize and does not find this model's devmode there.
TEST_F(RenderBuildTest, MergeFindsThePrivatePartAtTheFixedOffset) {
    const Bytes incoming = OwnDevmode();
    const Bytes pristine(Image(), Image() + GetSettingsImageSize());
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectRenderBuild(build);
        std::copy(pristine.begin(), pristine.end(), Image());
        Image()[kDmSizeAt] = 212;
        ASSERT_EQ(Merge(incoming, DevmodeMergeFlags::kDevmode), 1);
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
        SelectRenderBuild(build);
        ASSERT_EQ(Merge(incoming, DevmodeMergeFlags::kDevmode), 1);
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
        ResetEnvironmentForTests();
        SelectRenderBuild(c.build);
        g_sent.clear();
        EXPECT_EQ(DevmodeMerge(context, nullptr, 0,
                               DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kWorkPrompt |
                                   DevmodeMergeFlags::kNoStoredReload),
                  1);
        EXPECT_EQ(std::count(g_sent.begin(), g_sent.end(), "command 312"), c.loaded ? 2 : 0);
    }
    machine.Set("System", "PlatformId", "2");
    ResetEnvironmentForTests();
}

// The page events of the custom paper and text check modules are the property pages' own: the
// rendering build leaves them unhandled.
TEST_F(RenderBuildTest, PageEventsOfTheModulesAnswerNothing) {
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectRenderBuild(build);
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
        SelectRenderBuild(build);
        EXPECT_EQ(GetFieldNodeType(FieldId::dmPaperSize, context),
                  build == EngineBuild::Render ? 0x05 : 0x0405);
    }
    paper->typeWord = oldType;
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectRenderBuild(build);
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

// A user size's row names: the shared build gives the two display names the size's resource string,
// the rendering build the size's own name, after a full restore of a settings file (the rows of the
// selected input and output sizes) and when the sizes are loaded.
TEST_F(RenderBuildTest, UserSizeRowsHoldTheirOwnNames) {
    StoreUserSize(3, u"Poster", 9000, 12000, kPortrait);
    StoreUserSize(5, u"Banner", 8000, 20000, kPortrait);
    SetItemValue(context, FieldId::dmPaperSize, 384 + 5);
    SetItemValue(context, FieldId::vdmOutPaperSize, 384 + 3);
    const std::u16string file = u"C:\\_gryn\\names.vst";
    ASSERT_EQ(SettingsFileSave(printer, file.c_str(), SettingsFileFlags::kWrite, context), 1);
    const auto expectRows = [this](bool ownNames) {
        for (const auto& [n, name] : {std::pair{3, "Poster"}, std::pair{5, "Banner"}}) {
            SCOPED_TRACE(n);
            FreeSizeRecord record{};
            ASSERT_EQ(GetUserSizeRecord(context, n, &record), 1);
            EXPECT_EQ(Ansi(record.name), name);
            WCHAR resource[300] = {};
            ResLoadString(context, 109 + static_cast<std::uint32_t>(n), resource, 300, 1);
            const std::string display =
                ownNames ? name : gryn::test::Utf8(std::u16string(resource).substr(0, 63));
            EXPECT_EQ(Ansi(record.displayName), display);
            EXPECT_EQ(Ansi(record.secondDisplayName), display);
        }
    };
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectRenderBuild(build);
        const bool render = build == EngineBuild::Render;
        for (int n : {3, 5}) {
            context->work->freeSizes[n] = FreeSizeRecord{};
        }
        SettingsFileRestore(printer, file.c_str(), kSettingsFileRead, context);
        ASSERT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
        {
            SCOPED_TRACE("restored");
            expectRows(render);
        }
        ClearChangeFlags(context, kChangeUserSizesLoaded);
        ASSERT_EQ(LoadAllUserSizes(context), 1);
        {
            SCOPED_TRACE("loaded");
            expectRows(render);
        }
    }
}

// The quality set of the user macro: the rendering build also takes macro 160 (the set under
// QualityList128) and never loads the set's name; macro 40 selects nothing in either build.
TEST_F(RenderBuildTest, UserMacroSelectsItsQualitySet) {
    CreateDirectoryW(u"C:\\_gryn", nullptr);
    const std::string ini = machine.Host(IniPathOf(context));
    ASSERT_TRUE(machine.WriteHostFile(ini, "[GRYN Test Printer]\r\nQualityCount=9\r\n"
                                           "QualityList0=C:\\_gryn\\set0.vst\r\nQualityList0Name=Fine\r\n"
                                           "QualityList8=C:\\_gryn\\set8.vst\r\nQualityList8Name=Eight\r\n"
                                           "QualityList128=C:\\_gryn\\set128.vst\r\n"
                                           "QualityList128Name=Top\r\n"));
    // Each set's file gives the colour balance its own value.
    for (const auto& [path, value] :
         {std::pair{u"C:\\_gryn\\set0.vst", 3}, std::pair{u"C:\\_gryn\\set8.vst", 8},
          std::pair{u"C:\\_gryn\\set128.vst", 5}}) {
        SetItemValue(context, FieldId::wdmColorBalanceBText, static_cast<std::uint64_t>(value));
        ASSERT_EQ(SettingsFileSave(printer, path, SettingsFileFlags::kQuality, context), 1);
    }
    struct Case {
        EngineBuild build;
        std::uint64_t macro;
        std::uint64_t restored; // the colour balance afterwards (0: nothing restored)
        std::u16string name;    // the set's name under merge flag 0x80000
    } const kCases[] = {
        {EngineBuild::Shared, 32, 3, u"Fine"}, {EngineBuild::Render, 32, 3, u""},
        {EngineBuild::Shared, 160, 0, u""},    {EngineBuild::Render, 160, 5, u""},
        {EngineBuild::Shared, 40, 0, u""},     {EngineBuild::Render, 40, 0, u""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.build) << " macro " << c.macro);
        SelectRenderBuild(c.build);
        SetItemValue(context, FieldId::wdmColorBalanceBText, 0);
        SetFieldText(context, FieldId::wdmUserSetName, u"");
        SetItemValue(context, FieldId::vdmUseUserMacro, 1);
        SetItemValue(context, FieldId::vdmUserPrintMacro, c.macro);
        context->work->mergeFlags = DevmodeMergeFlags::kKeepDisabledValue;
        ApplyUserMacroSelection(context);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmColorBalanceBText), c.restored);
        WCHAR name[64] = {};
        GetFieldText(context, FieldId::wdmUserSetName, name, 64);
        EXPECT_EQ(std::u16string(name), c.name);
    }
}

// A user size narrower than long applied as the input paper: the shared build turns the geometry
// only in the form with defaults and writes dmPaperLength and dmPaperWidth from the size's own
// sides; the rendering build turns both, in either form, whenever the page is landscape.
TEST_F(RenderBuildTest, InputUserSizeTurnsWithTheOrientation) {
    StoreUserSize(kUserRow, u"Tall", kUserWidthDots, kUserLengthDots, kPortrait);
    struct Case {
        EngineBuild build;
        bool withDefaults;
        std::int16_t orientation;
        bool membersTurned;
        bool geometryTurned;
    } const kCases[] = {
        {EngineBuild::Shared, false, kLandscape, false, false},
        {EngineBuild::Shared, true, kLandscape, false, true},
        {EngineBuild::Render, false, kLandscape, true, true},
        {EngineBuild::Render, true, kLandscape, true, true},
        {EngineBuild::Render, false, kPortrait, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.build) << (c.withDefaults ? " with defaults" : " plain")
                                        << " orientation " << c.orientation);
        SelectRenderBuild(c.build);
        SetItemValue(context, FieldId::dmOrientation, static_cast<std::uint64_t>(c.orientation));
        const auto apply = c.withDefaults ? ApplyPaperSizeWithDefaults : ApplyPaperSize;
        ASSERT_EQ(apply(kUserPaper, FieldId::dmPaperSize, context, context->image), 1);
        EXPECT_EQ(Member(kMemberPaperLength), c.membersTurned ? kUserWidth : kUserLength);
        EXPECT_EQ(Member(kMemberPaperWidth), c.membersTurned ? kUserLength : kUserWidth);
        EXPECT_EQ(ReadMember32(context->image, kMemberFields) & (DM_PAPERLENGTH | DM_PAPERWIDTH),
                  static_cast<std::uint32_t>(DM_PAPERLENGTH | DM_PAPERWIDTH));
        const std::uint64_t length = GetItemValue(context, FieldId::vdmSrcPaperLengthDot);
        const std::uint64_t width = GetItemValue(context, FieldId::vdmSrcPaperWidthDot);
        EXPECT_EQ(length < width, c.geometryTurned) << length << " x " << width;
    }
}

// A user size as the output paper: the shared build turns its geometry with a landscape page in the
// form with defaults and never its extent; the rendering build turns both with the orientation of
// the size's own row, whatever the page and the form.
TEST_F(RenderBuildTest, OutputUserSizeTurnsWithItsRow) {
    struct Case {
        EngineBuild build;
        std::uint32_t rowOrientation;
        std::int16_t pageOrientation;
        bool withDefaults;
        bool geometryTurned;
        bool extentTurned;
    } const kCases[] = {
        {EngineBuild::Shared, kLandscape, kPortrait, false, false, false},
        {EngineBuild::Shared, kPortrait, kLandscape, true, true, false},
        {EngineBuild::Render, kLandscape, kPortrait, false, true, true},
        {EngineBuild::Render, kLandscape, kPortrait, true, true, true},
        {EngineBuild::Render, kPortrait, kLandscape, true, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.build) << " row " << c.rowOrientation << " page "
                                        << c.pageOrientation << (c.withDefaults ? " with defaults" : ""));
        SelectRenderBuild(c.build);
        StoreUserSize(kUserRow, u"Tall", kUserWidthDots, kUserLengthDots, c.rowOrientation);
        SetItemValue(context, FieldId::dmOrientation, static_cast<std::uint64_t>(c.pageOrientation));
        SetItemValue(context, FieldId::vdmOutPaperSize, static_cast<std::uint64_t>(kUserPaper));
        const auto apply = c.withDefaults ? ApplyOutputPaperSizeWithDefaults : ApplyOutputPaperSize;
        ASSERT_EQ(apply(kUserPaper, FieldId::vdmOutPaperSize, context, context->image), 1);
        const std::uint64_t length = GetItemValue(context, FieldId::vdmDstPaperLengthDot);
        const std::uint64_t width = GetItemValue(context, FieldId::vdmDstPaperWidthDot);
        EXPECT_EQ(length < width, c.geometryTurned) << length << " x " << width;
        EXPECT_EQ(GetItemValue(context, FieldId::vdmDstPaperLengthMM),
                  static_cast<std::uint64_t>(c.extentTurned ? kUserWidth : kUserLength));
        EXPECT_EQ(GetItemValue(context, FieldId::vdmDstPaperWidthMM),
                  static_cast<std::uint64_t>(c.extentTurned ? kUserLength : kUserWidth));
    }
}

// The output paper that follows the input paper: the shared build copies the source geometry for an
// input user size and computes a model paper's own; the rendering build always copies it, answers 0
// for a model paper, and puts an input user size's row into the free-size fields.
TEST_F(RenderBuildTest, OutputPaperFollowingTheInput) {
    StoreUserSize(kUserRow, u"Tall", kUserWidthDots, kUserLengthDots, kPortrait);
    constexpr std::int16_t kA4 = 9;
    constexpr std::uint64_t kUntouched = 77;
    struct Case {
        EngineBuild build;
        std::int16_t input;
        int answer;
        bool copied;
        std::uint64_t freeSizeWidth;
    } const kCases[] = {
        {EngineBuild::Shared, kA4, 1, false, kUntouched},
        {EngineBuild::Render, kA4, 0, true, kUntouched},
        {EngineBuild::Shared, kUserPaper, 1, true, kUntouched},
        {EngineBuild::Render, kUserPaper, 1, true, kUserWidthDots},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.build) << " input " << c.input);
        SelectRenderBuild(c.build);
        SetItemValue(context, FieldId::dmOrientation, static_cast<std::uint64_t>(kPortrait));
        SetItemValue(context, FieldId::dmPaperSize, static_cast<std::uint64_t>(c.input));
        for (std::uint16_t i = 0; i < 6; ++i) {
            SetItemValue(context, FieldIdAfter(FieldId::vdmSrcPaperLengthDot, i), 11 + i);
        }
        SetItemValue(context, FieldId::wdmFreeSizeWidth, kUntouched);
        EXPECT_EQ(
            ApplyOutputPaperSize(kOutputFollowsInput, FieldId::vdmOutPaperSize, context, context->image),
            c.answer);
        for (std::uint16_t i = 0; i < 6; ++i) {
            const bool same =
                GetItemValue(context, FieldIdAfter(FieldId::vdmDstPaperLengthDot, i)) == 11u + i;
            EXPECT_EQ(same, c.copied) << "field " << FieldNumber(FieldId::vdmDstPaperLengthDot) + i;
        }
        EXPECT_EQ(GetItemValue(context, FieldId::wdmFreeSizeWidth), c.freeSizeWidth);
    }
}

// The merge after a full restore: the shared build runs it with vdmAdjustMode 1 cleared, the
// rendering build with the adjustment as it is; both end with it set.
TEST_F(RenderBuildTest, RestoreMergeKeepsTheAdjustMode) {
    CreateDirectoryW(u"C:\\_gryn", nullptr);
    const std::u16string file = u"C:\\_gryn\\adjust.vst";
    SetItemValue(context, FieldId::vdmAdjustMode, 1);
    ASSERT_EQ(SettingsFileSave(printer, file.c_str(), SettingsFileFlags::kWrite, context), 1);
    static SettingsContext* watched = nullptr;
    static std::vector<std::uint64_t> seen;
    watched = context;
    SetFeatureModuleHandlers(kModulePresets, nullptr, nullptr,
                             [](SettingsContext*, FeatureEvent event, void*, void*) -> std::int32_t {
                                 if (event == FeatureEvent::kDevmodeMerged) {
                                     seen.push_back(GetItemValue(watched, FieldId::vdmAdjustMode));
                                 }
                                 return 0;
                             });
    BuildHookList(context);
    for (EngineBuild build : kBuilds) {
        SCOPED_TRACE(NameOf(build));
        SelectRenderBuild(build);
        seen.clear();
        SettingsFileRestore(printer, file.c_str(), kSettingsFileRead, context);
        ASSERT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
        EXPECT_EQ(seen, std::vector<std::uint64_t>{build == EngineBuild::Render ? 1u : 0u});
        EXPECT_EQ(GetItemValue(context, FieldId::vdmAdjustMode), 1u);
    }
}

} // namespace
