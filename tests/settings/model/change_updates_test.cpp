// The settings a change carries along, on the example model: paper geometry of the input and
// output paper, user sizes and the oversize limit, resolution fields, scale, public duplex and
// media type, the user macro's quality set and the transact refresh.
#include "propagation_fixture.h"
#include "settings_state_fixture.h"

#include "settings/store/named_lists/named_lists.h"
#include "settings/core/paths.h"
#include "settings/core/setting_rules.h"
#include "settings/model/field_node_index.h"
#include "settings/model/public_members.h"
#include "names/field_dictionary.h"
#include "settings/model/rule_eval.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

using gryn::test::ExampleContextTest;
using gryn::test::PaperSizeDots;
using gryn::test::UserSizeRecords;

namespace {

constexpr std::int32_t kA3 = 8;
constexpr std::int32_t kA4 = 9;
constexpr std::int32_t kA5 = 11;
constexpr std::int32_t kLetter = 1;
constexpr std::int32_t kPostcard = 43;

constexpr std::uint32_t kAllPaperBits = 0x2 | 0x4 | 0x8;

using Geometry = std::array<std::int32_t, 6>;

class ChangeUpdatesTest : public ExampleContextTest {
  protected:
    void SetUp() override {
        ExampleContextTest::SetUp();
        UserSizeRecords::Install();
    }
    SettingsImage* Image() { return context_->image; }
    // The six geometry fields from the first (40 input, 47 output).
    Geometry Read(std::uint16_t first) {
        Geometry g{};
        for (std::uint16_t i = 0; i < 6; ++i) {
            g[i] = static_cast<std::int32_t>(Value(first + i));
        }
        return g;
    }
    void Fill(std::uint16_t first, std::int32_t value) {
        for (std::uint16_t i = 0; i < 6; ++i) {
            Set(first + i, static_cast<std::uint32_t>(value + i));
        }
    }
    std::int16_t Member16(std::size_t offset) { return ReadMember16(Image(), offset); }
    std::uint32_t Fields() { return ReadMember32(Image(), kMemberFields); }
};

} // namespace

// A change of the paper carries to the input geometry and the public paper members.
TEST_F(ChangeUpdatesTest, PaperChangeCarriesToTheInputGeometry) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint16_t, std::uint64_t>> settings;
        std::int32_t paper;
        int applied;
        Geometry geometry; // 40-45
        std::int16_t dmLength;
        std::int16_t dmWidth;
    };
    const Geometry untouched{777, 778, 779, 780, 781, 782};
    const Case cases[] = {
        {"A4 portrait at 600 dpi", {}, kA4, 1, {7016, 4961, 6816, 4761, 100, 100}, 2970, 2100},
        {"A4 landscape at 600 dpi",
         {{FieldNumber(FieldId::dmOrientation), 2}},
         kA4,
         1,
         {4961, 7016, 4761, 6816, 100, 100},
         2100,
         2970},
        {"A3 portrait at 1200 dpi",
         {{FieldNumber(FieldId::vdmDstResolutionW), 1200}},
         kA3,
         1,
         {19843, 14031, 19443, 13631, 200, 200},
         4200,
         2970},
        {"Letter with the maximum print area",
         {{FieldNumber(FieldId::vdmExtPrintArea), 1}},
         kLetter,
         1,
         {6600, 5100, 6504, 5004, 48, 48},
         2794,
         2159},
        {"a paper the model does not have", {}, 20, 0, untouched, 11, 22},
        {"a paper a rule disables",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}},
         kPostcard,
         0,
         untouched,
         11,
         22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(FieldNumber(FieldId::dmOrientation), 1);
        Set(FieldNumber(FieldId::vdmDstResolutionW), 600);
        Set(FieldNumber(FieldId::vdmSourceOptionTypeManual), 1);
        SetOption(FieldNumber(FieldId::vdmExtPrintArea), "IDS_PRINTAREA_STANDARD");
        for (const auto& [field, value] : c.settings) {
            if (field == FieldNumber(FieldId::vdmExtPrintArea)) {
                SetOption(FieldNumber(FieldId::vdmExtPrintArea), "IDS_PRINTAREA_MAX");
            } else {
                Set(field, value);
            }
        }
        Set(FieldNumber(FieldId::dmPaperSize), static_cast<std::uint32_t>(c.paper));
        Fill(40, 777);
        Set(FieldNumber(FieldId::vdmFuncSelectFreeShortOver), 1);
        WriteMember16(Image(), kMemberPaperLength, 11);
        WriteMember16(Image(), kMemberPaperWidth, 22);
        WriteMember32(Image(), kMemberFields, 0x7F00 | 0x4 | 0x8);
        EXPECT_EQ(ApplyPaperSize(static_cast<std::int16_t>(c.paper), FieldId::dmPaperSize, context_, Image()),
                  c.applied);
        EXPECT_EQ(Read(40), c.geometry);
        EXPECT_EQ(Member16(kMemberPaperLength), c.dmLength);
        EXPECT_EQ(Member16(kMemberPaperWidth), c.dmWidth);
        EXPECT_EQ(Fields(), c.applied ? 0x7F00u | 0x2 : 0x7F00u | 0x4 | 0x8);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmFuncSelectFreeShortOver)), 0u);
    }
}

TEST_F(ChangeUpdatesTest, OutputPaperChangeCarriesToTheOutputGeometry) {
    UserSizeRecords::Get().rows[0] = {10000, 14000};
    struct Case {
        const char* what;
        std::int32_t paper;
        std::int32_t outPaper;
        int applied;
        Geometry geometry; // 47-52
        std::int32_t lengthMm;
        std::int32_t widthMm;
    };
    const Geometry source{1, 2, 3, 4, 5, 6};
    const Case cases[] = {
        {"A3 output", kA4, kA3, 1, {9921, 7016, 9721, 6816, 100, 100}, 4200, 2970},
        {"same as the A4 input", kA4, 1024, 1, {7016, 4961, 6816, 4761, 100, 100}, 2970, 2100},
        {"same as a user size input: the input geometry", 384, 1024, 1, source, 2964, 2117},
        {"a paper the model does not have", kA4, 20, 0, {777, 778, 779, 780, 781, 782}, 777, 777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(FieldNumber(FieldId::dmPaperSize), static_cast<std::uint32_t>(c.paper));
        Set(FieldNumber(FieldId::vdmOutPaperSize), static_cast<std::uint32_t>(c.outPaper));
        WriteMember32(Image(), kMemberFields, 0x2);
        for (std::uint16_t i = 0; i < 6; ++i) {
            Set(40 + i, static_cast<std::uint32_t>(source[i]));
        }
        Fill(47, 777);
        Set(FieldNumber(FieldId::vdmDstPaperLengthMM), 777);
        Set(FieldNumber(FieldId::vdmDstPaperWidthMM), 777);
        EXPECT_EQ(ApplyOutputPaperSize(c.outPaper, FieldId::vdmOutPaperSize, context_, Image()), c.applied);
        EXPECT_EQ(Read(47), c.geometry);
        EXPECT_EQ(static_cast<std::int32_t>(Value(FieldNumber(FieldId::vdmDstPaperLengthMM))), c.lengthMm);
        EXPECT_EQ(static_cast<std::int32_t>(Value(FieldNumber(FieldId::vdmDstPaperWidthMM))), c.widthMm);
    }
}

// A user size of 10000 x 14000 dots at 600 dpi; the example model's user sizes have margins of
// 100 dots.
TEST_F(ChangeUpdatesTest, UserSizeInputGeometryAndPublicMembers) {
    UserSizeRecords& records = UserSizeRecords::Get();
    records.rows[0] = {10000, 14000};
    struct Case {
        const char* what;
        bool withDefaults;
        std::int16_t orientation;
        Geometry geometry;
    };
    const Case cases[] = {
        {"portrait", false, 1, {7000, 5000, 6800, 4800, 100, 100}},
        {"landscape without the defaults", false, 2, {7000, 5000, 6800, 4800, 100, 100}},
        {"landscape with the defaults: the sheet turns", true, 2, {5000, 7000, 4800, 6800, 100, 100}},
        {"portrait with the defaults", true, 1, {7000, 5000, 6800, 4800, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        records.calls.clear();
        Set(FieldNumber(FieldId::dmOrientation), static_cast<std::uint32_t>(c.orientation));
        Set(FieldNumber(FieldId::dmPaperSize), 384);
        WriteMember32(Image(), kMemberFields, 0x7F00);
        const int applied = c.withDefaults
                                ? ApplyPaperSizeWithDefaults(384, FieldId::dmPaperSize, context_, Image())
                                : ApplyPaperSize(384, FieldId::dmPaperSize, context_, Image());
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(Read(40), c.geometry);
        // The public members keep the paper's own sides, in 0.1 mm.
        EXPECT_EQ(Member16(kMemberPaperLength), 2964);
        EXPECT_EQ(Member16(kMemberPaperWidth), 2117);
        EXPECT_EQ(Fields(), 0x7F00u | kAllPaperBits);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmFuncSelectFreeShortOver)), 0u);
        EXPECT_EQ(records.calls, std::vector<std::string>{"loadAll"});
        // The record of the size is in the source free-size fields.
        EXPECT_EQ(GetItemOption(context_, FieldId::wdmSrcFreeSizeWidth), 10000u);
        EXPECT_EQ(GetItemOption(context_, FieldId::wdmSrcFreeSizeLength), 14000u);
    }
}

TEST_F(ChangeUpdatesTest, UserSizeOutsideTheLimitsAndTheOversizeLimit) {
    UserSizeRecords& records = UserSizeRecords::Get();
    Set(FieldNumber(FieldId::dmPaperSize), 385);
    // A user size beyond the driver's user size limits is cut to the limit (28062 dots long).
    records.rows[1] = {10000, 30000};
    ASSERT_EQ(ApplyPaperSize(385, FieldId::dmPaperSize, context_, Image()), 1);
    EXPECT_EQ(Value(40), 14031u);
    records.rows[1] = {100, 14000};
    ASSERT_EQ(ApplyPaperSize(385, FieldId::dmPaperSize, context_, Image()), 1);
    EXPECT_EQ(Value(41), 2362u) << "the width is raised to the minimum of 4724 dots";

    // With limits that admit them, sizes beyond 154771 dots are oversized.
    context_->driverRecord->slot[60] = 300000;
    context_->driverRecord->slot[62] = 300000;
    struct Case {
        PaperSizeDots size;
        std::uint64_t over;
        std::int16_t dmLength;
        std::int16_t dmWidth;
        std::uint32_t fields;
    };
    const Case cases[] = {
        {{10000, 154771}, 0, 32760, 2117, 0x7F00 | kAllPaperBits},
        {{10000, 154772}, 1, 0, 0, 0x7F00 | 0x2},
        {{154772, 14000}, 1, 0, 0, 0x7F00 | 0x2},
        {{154771, 154771}, 0, 32760, 32760, 0x7F00 | kAllPaperBits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.length);
        records.rows[1] = c.size;
        WriteMember32(Image(), kMemberFields, 0x7F00 | 0x4 | 0x8);
        ASSERT_EQ(ApplyPaperSize(385, FieldId::dmPaperSize, context_, Image()), 1);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmFuncSelectFreeShortOver)), c.over);
        EXPECT_EQ(Member16(kMemberPaperLength), c.dmLength);
        EXPECT_EQ(Member16(kMemberPaperWidth), c.dmWidth);
        EXPECT_EQ(Fields(), c.fields);
        EXPECT_EQ(Value(40), static_cast<std::uint32_t>(c.size.length / 2)) << "the geometry is kept";
    }
}

TEST_F(ChangeUpdatesTest, UserSizeOutputAtTheDestinationResolutions) {
    UserSizeRecords& records = UserSizeRecords::Get();
    records.rows[2] = {10000, 14000};
    Set(FieldNumber(FieldId::vdmDstResolutionH), 1200);
    Set(FieldNumber(FieldId::vdmOutPaperSize), 386);
    ASSERT_EQ(ApplyOutputPaperSize(386, FieldId::vdmOutPaperSize, context_, Image()), 1);
    EXPECT_EQ(Read(47), (Geometry{14000, 5000, 13800, 4800, 100, 100}));
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmDstPaperLengthMM)), 2964u);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmDstPaperWidthMM)), 2117u);
    EXPECT_EQ(records.calls, (std::vector<std::string>{"load 2", "loadAll"}));
    // The record of the size is in the free-size fields.
    EXPECT_EQ(GetItemOption(context_, FieldId::wdmFreeSizeWidth), 10000u);
    EXPECT_EQ(GetItemOption(context_, FieldId::wdmFreeSizeLength), 14000u);
    // Landscape with the defaults turns the sheet.
    Set(FieldNumber(FieldId::dmOrientation), 2);
    ASSERT_EQ(ApplyOutputPaperSizeWithDefaults(386, FieldId::vdmOutPaperSize, context_, Image()), 1);
    EXPECT_EQ(Read(47), (Geometry{10000, 7000, 9800, 6800, 100, 100}));
}

TEST_F(ChangeUpdatesTest, ResolutionChangeCarriesToItsDependants) {
    // Print quality to the destination resolutions, the vertical resolution and the balance macro.
    Set(FieldNumber(FieldId::dmPrintQuality), 1200);
    RecalcResolution(Image(), context_);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmYResolution)), 1200u);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmDstResolutionW)), 1200u);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmDstResolutionH)), 1200u);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmBalanceMacro)), 18u);
    // The paper geometry then follows the new resolution.
    ASSERT_EQ(ApplyPaperSize(kA4, FieldId::dmPaperSize, context_, Image()), 1);
    EXPECT_EQ(Read(40), (Geometry{14031, 9921, 13631, 9521, 200, 200}));

    Set(FieldNumber(FieldId::dmPrintQuality), 600);
    RecalcResolution(Image(), context_);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmBalanceMacro)), 17u);
    // A user macro keeps its balance macro.
    Set(FieldNumber(FieldId::vdmUseUserMacro), 1);
    Set(FieldNumber(FieldId::vdmBalanceMacro), 5);
    Set(FieldNumber(FieldId::dmPrintQuality), 1200);
    RecalcResolution(Image(), context_);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmBalanceMacro)), 5u);

    // The destination resolution to the vertical one, the print quality and dmYResolution.
    Set(FieldNumber(FieldId::vdmDstResolutionW), 600);
    RecalcDstResolution(Image(), context_);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmDstResolutionH)), 600u);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmPrintQuality)), 600u);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmYResolution)), 600u);
}

// The recalculation after a paper change applies the papers and scales the page from the geometry
// they write.
TEST_F(ChangeUpdatesTest, ScaleFollowsThePaperGeometry) {
    struct Case {
        const char* what;
        std::int32_t outPaper;
        std::uint64_t scaleOn;
        std::uint64_t scaleType;
        std::uint64_t scale;
    };
    const Case cases[] = {
        {"A4 scaled to A3", kA3, 1, 2, 141},
        {"A4 scaled to A5", kA5, 1, 2, 70},
        {"same paper without scaling", 1024, 0, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(FieldNumber(FieldId::dmPaperSize), kA4);
        Set(FieldNumber(FieldId::vdmOutPaperSize), static_cast<std::uint32_t>(c.outPaper));
        Set(FieldNumber(FieldId::vdmFuncSelectScale), c.scaleOn);
        Set(FieldNumber(FieldId::vdmScaleType), c.scaleType);
        Set(FieldNumber(FieldId::vdmScaleH), 55);
        RecalcAfterPaperChange(context_, 1);
        EXPECT_EQ(Value(40), 7016u);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmScaleH)), c.scale);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmScaleV)), c.scale);
    }
}

// Kinds 3 and 4 load the user size of the input or of the output paper (through the user size
// steps); kind 1 with a locale output paper scales the page by the geometry, here on a context
// without a model, whose paper updates write no geometry.
TEST(RecalcAfterPaperChangeTest, LoadsUserSizesAndScales) {
    gryn::test::TempMachine machine;
    gryn::test::ContextShell shell(nullptr);
    shell.WithImages();
    SettingsContext* c = shell.get();
    static std::vector<int> loaded;
    loaded.clear();
    RegisterUserSizeSteps(UserSizeSteps{.loadUserSize =
                                            [](SettingsContext*, int index) {
                                                loaded.push_back(index);
                                                return 1;
                                            },
                                        .loadAllUserSizes = [](SettingsContext*) { return 1; }});
    SetItemValue(c, FieldId::dmPaperSize, 386);
    RecalcAfterPaperChange(c, 3);
    SetItemValue(c, FieldId::vdmOutPaperSize, 393);
    RecalcAfterPaperChange(c, 4);
    SetItemValue(c, FieldId::dmPaperSize, 9);
    RecalcAfterPaperChange(c, 3);
    RecalcAfterPaperChange(c, 2);
    RecalcAfterPaperChange(nullptr, 3);
    EXPECT_EQ(loaded, (std::vector<int>{2, 9}));

    // Kind 1 with a locale output paper: the zoom is destination over source in percent.
    SetItemValue(c, FieldId::vdmOutPaperSize, 1025);
    SetItemValue(c, FieldId::vdmSrcPaperWidthDot, 4000);  // source width
    SetItemValue(c, FieldId::vdmSrcPaperLengthDot, 6000); // source length
    SetItemValue(c, FieldId::vdmDstPaperWidthDot, 3000);  // destination width
    SetItemValue(c, FieldId::vdmDstPaperLengthDot, 4200); // destination length
    RecalcAfterPaperChange(c, 1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmScaleH), 70u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmScaleV), 70u);
    SetItemValue(c, FieldId::vdmOutPaperSize, 1024);
    RecalcAfterPaperChange(c, 1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmScaleH), 100u);
    RegisterLayerSteps();
}

TEST_F(ChangeUpdatesTest, CustomSizeGeometryFromThePublicMembers) {
    // 2100 x 2970 (0.1 mm) at 600 dpi: the even dot counts within the lengths, the custom size's
    // margins of the model.
    WriteMember16(Image(), kMemberPrintQuality, 600);
    WriteMember16(Image(), kMemberPaperLength, 2970);
    WriteMember16(Image(), kMemberPaperWidth, 2100);
    RecalcPaperGeometry(Image(), context_);
    EXPECT_EQ(Read(40), (Geometry{7015, 4960, 6815, 4760, 100, 100}));
    // A negative length from an outside devmode counts as 0.
    WriteMember16(Image(), kMemberPaperLength, -5);
    RecalcPaperGeometry(Image(), context_);
    EXPECT_EQ(Value(40), 0u);
}

TEST_F(ChangeUpdatesTest, EffectiveDuplexOfThePublicDevmode) {
    struct Case {
        const char* what;
        std::uint64_t duplexOn;
        std::uint64_t type;
        std::int16_t orientation;
        std::uint64_t customFunc;
        std::int16_t before;
        std::int16_t expected;
    };
    const Case cases[] = {
        {"duplex off", 0, 17, 1, 0, 3, 1},
        {"short-edge type in portrait", 1, 17, 1, 0, 1, 3},
        {"short-edge type in landscape", 1, 17, 2, 0, 1, 2},
        {"long-edge type in portrait", 1, 2, 1, 0, 1, 2},
        {"long-edge type in landscape", 1, 2, 2, 0, 1, 3},
        {"no type", 1, 0, 1, 0, 2, 1},
        {"custom function keeps a simplex devmode", 1, 17, 1, 1, 1, 1},
        {"custom function recomputes a duplex devmode", 1, 17, 1, 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(FieldNumber(FieldId::vdmFuncSelectDuplex), c.duplexOn);
        Set(FieldNumber(FieldId::vdmDuplexType), c.type);
        Set(FieldNumber(FieldId::dmOrientation), static_cast<std::uint32_t>(c.orientation));
        Set(FieldNumber(FieldId::wdmCustomFunc0), c.customFunc);
        WriteMember16(Image(), kMemberDuplex, c.before);
        GetEffectiveDuplex(Image(), context_);
        EXPECT_EQ(Member16(kMemberDuplex), c.expected);
    }
}

TEST_F(ChangeUpdatesTest, MediaTypeAndCollation) {
    Set(FieldNumber(FieldId::vdmMediaType), 260);
    CopyMediaTypeToPublic(Image(), context_);
    EXPECT_EQ(ReadMember32(Image(), kMemberMediaType), 260u);
    EXPECT_EQ(IsCollateSupported(context_), 0) << "no sort type but OFF";
    Set(FieldNumber(FieldId::vdmOutputOptionTypeHDD), 1); // the hard disk offers the sort types
    EXPECT_EQ(IsCollateSupported(context_), 1);
}

// A user macro of the quality sets restores its set's settings file (QualityList2 for macro 34).
TEST_F(ChangeUpdatesTest, UserMacroLoadsItsQualitySet) {
    // The printer's section of the settings INI names the quality set's file, which sets one
    // setting of the quality sets.
    const std::u16string iniPath = IniPathOf(context_);
    ASSERT_TRUE(machine_.WriteHostFile(machine_.Host(iniPath),
                                       "[GRYN Test Printer]\r\nQualityList2=C:\\_gryn\\Fine.vsr\r\n"));
    ASSERT_TRUE(machine_.WriteHostFile(
        machine_.Host(u"C:\\_gryn\\Fine.vsr"),
        "[GRYN Test Printer]\r\nVstVersion=322\r\nVstMachine=150\r\nVstLanguage=" +
            std::to_string(Value(169)) + "\r\nVstOSKind=0\r\nwdmColorBalanceBText=3\r\n"));
    struct Case {
        const char* what;
        std::uint64_t useMacro;
        std::uint64_t macro;
        DevmodeMergeFlags mergeFlags;
        std::uint64_t restored; // the quality setting afterwards
    };
    const Case cases[] = {
        {"macro 34 selects quality set 2", 1, 34, DevmodeMergeFlags::kNone, 3},
        {"and with merge flag 0x80000", 1, 34, DevmodeMergeFlags::kKeepDisabledValue, 3},
        {"a set without a file restores nothing", 1, 35, DevmodeMergeFlags::kKeepDisabledValue, 0},
        {"macro 160 is no quality set", 1, 160, DevmodeMergeFlags::kKeepDisabledValue, 0},
        {"macro 40 is no quality set", 1, 40, DevmodeMergeFlags::kKeepDisabledValue, 0},
        {"user macros off", 0, 34, DevmodeMergeFlags::kKeepDisabledValue, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(FieldNumber(FieldId::wdmColorBalanceBText), 0);
        Set(FieldNumber(FieldId::vdmUseUserMacro), c.useMacro);
        Set(FieldNumber(FieldId::vdmUserPrintMacro), c.macro);
        context_->work->mergeFlags = c.mergeFlags;
        ApplyUserMacroSelection(context_);
        EXPECT_EQ(Value(FieldNumber(FieldId::wdmColorBalanceBText)), c.restored);
        // The set's name is taken by the store's quality list (QualityListTest).
    }
}

TEST_F(ChangeUpdatesTest, TransactsOfEveryFieldRunAgain) {
    // With toner save on, 1200 dpi falls back to 600 dpi by the print quality's transact.
    Set(68, 1);
    Set(FieldNumber(FieldId::dmPrintQuality), 1200);
    EXPECT_EQ(RefreshAllFieldNodes(context_), 1992);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmPrintQuality)), 600u);
    Set(FieldNumber(FieldId::dmPrintQuality), 1200);
    EXPECT_EQ(RefreshFieldNode(context_, FieldId::vdmSrcPaperLengthDot), 0) << "no entry";
    EXPECT_EQ(RefreshFieldNode(context_, FieldIdOf(5000)), 0) << "no field";
    EXPECT_EQ(Value(FieldNumber(FieldId::dmPrintQuality)), 1200u);
    RefreshFieldNode(context_, FieldId::dmPrintQuality);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmPrintQuality)), 600u);
    EXPECT_EQ(RefreshAllFieldNodes(nullptr), 0);
}

// The walk through the model's index of entries with transact rules leaves the settings exactly as
// the walk over every row of the dictionary does, for changes of every field that has such rules
// and of the settings their rules read.
TEST_F(ChangeUpdatesTest, IndexedTransactWalkEqualsTheWalkOverEveryRow) {
    const std::vector<FieldNodeStep>* steps = GetFieldNodeSteps(context_);
    ASSERT_NE(steps, nullptr);
    ASSERT_FALSE(steps->empty());
    // A change: settings given by value (option 0) or by one of the item's options (option 1).
    struct Setting {
        std::uint16_t field;
        std::uint64_t value;
        bool option;
    };
    std::vector<std::vector<Setting>> changes = {
        {{68, 1, false}, {FieldNumber(FieldId::dmPrintQuality), 1200, false}},
        {{68, 0, false}, {FieldNumber(FieldId::dmPrintQuality), 1200, false}},
        {{FieldNumber(FieldId::dmPaperSize), 9, false}},
        {{FieldNumber(FieldId::dmPaperSize), 256, false}},
        {{1019, 1, false}, {340, 2000, false}},
        {{121, 1, false}}};
    // Every option of every item with transact rules, and a few plain values of the others (an
    // entry whose list runs one record a step once).
    for (std::size_t i = 0; i < steps->size(); ++i) {
        const FieldNodeStep& step = (*steps)[i];
        if (step.record && i > 0 && (*steps)[i - 1].node == step.node) {
            continue;
        }
        const UiEntry* node = step.node ? step.node : GetFieldNode(FieldIdOf(step.field), context_);
        if (node && (node->typeWord & 3) && node->options) {
            for (const UiOption* o = static_cast<const UiOption*>(node->options); o; o = o->next) {
                changes.push_back({{step.field, o->value, true}});
            }
            continue;
        }
        for (std::uint64_t value : {0u, 1u, 2u, 3u, 600u}) {
            changes.push_back({{step.field, value, false}});
        }
    }
    // Every change starts from the context's settings as created, with no row marked as changed
    // (so that a row the walk marks shows).
    gryn::test::ClearChangeMarks(context_);
    const gryn::test::SettingsState start = gryn::test::CaptureSettingsState(context_);
    auto restore = [&] {
        std::memcpy(context_->image->bytes, start.image.data(), start.image.size());
        for (int i = 0; i < context_->dictionary->count; ++i) {
            context_->dictionary->rows[i].flags =
                (context_->dictionary->rows[i].flags & ~kFieldChangeMask) | start.changeStates[i];
        }
        context_->work->modified = start.modified;
        context_->work->changeFlags = start.changeFlags;
    };
    auto apply = [&](const std::vector<Setting>& change, bool indexed) {
        restore();
        for (const Setting& setting : change) {
            if (setting.option) {
                SetItemOption(context_, FieldIdOf(setting.field), static_cast<std::uint32_t>(setting.value));
            } else {
                Set(setting.field, setting.value);
            }
        }
        if (indexed) {
            RefreshAllFieldNodes(context_);
        } else {
            RefreshFieldNodesOfEveryRow(context_);
        }
        return gryn::test::CaptureSettingsState(context_);
    };
    for (const auto& change : changes) {
        const gryn::test::SettingsState byIndex = apply(change, true);
        const gryn::test::SettingsState byRows = apply(change, false);
        EXPECT_EQ(gryn::test::DescribeStateChange(context_, byRows, byIndex), "")
            << "change of field " << change.front().field << " to " << change.front().value;
    }
}

TEST_F(ChangeUpdatesTest, NullArgumentsChangeNothing) {
    EXPECT_EQ(ApplyPaperSize(kA4, FieldId::dmPaperSize, nullptr, Image()), 0);
    EXPECT_EQ(ApplyPaperSize(kA4, FieldId::dmPaperSize, context_, nullptr), 0);
    EXPECT_EQ(ApplyOutputPaperSize(kA4, FieldId::vdmOutPaperSize, context_, nullptr), 0);
    RecalcResolution(nullptr, nullptr);
    RecalcDstResolution(nullptr, nullptr);
    RecalcPaperGeometry(nullptr, context_);
    GetEffectiveDuplex(nullptr, context_);
    CopyMediaTypeToPublic(Image(), nullptr);
    ApplyUserMacroSelection(nullptr);
    EXPECT_EQ(IsCollateSupported(nullptr), 0);
}
