// The custom paper size module: the clamp of a custom size to the limits of its tray and
// orientation, the limits answered for the custom-size dialogs' controls, and the moves of the
// lengths between the dialogs, the inch fields and the public devmode.
#include "settings/model/paper_geometry.h"
#include "settings/store/modules/module_custom_paper.h"

#include "store_fixture.h"

#include "settings/core/hook_list.h"
#include "settings/core/units.h"
#include "settings/model/change_propagation.h"
#include "settings/model/model_desc.h"
#include "settings/model/public_members.h"
#include "settings/core/name_tables.h"
#include "settings/engine/public_devmode.h"
#include "settings/store/named_lists/named_lists.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kMetric = 0, kInch = 1;
// A model entry that no node of the example model has: controls without a value range.
constexpr std::int16_t kNoEntry = 32000;

// A context of the test printer with pages of our own in place of its (empty) page table, as the
// user-interface library gives them while its sheets are shown.
class CustomPaperTest : public gryn::test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        c = Create(CreateFlags::kModeWithoutStoredSettings);
        ASSERT_NE(c, nullptr);
        ownPages = c->pages;
    }
    void TearDown() override {
        if (c) {
            c->pages = ownPages;
            c->currentPage = 0;
        }
        StoreTest::TearDown();
    }

    // Shows page pageId with one control per id (entry kNoEntry unless given).
    void ShowPage(std::int16_t pageId, std::vector<ControlRecord> list) {
        controls = std::move(list);
        page = PageRecord{.pageId = pageId,
                          .name = "page",
                          .controls = controls.data(),
                          .controlCount = static_cast<std::int16_t>(controls.size())};
        vector = PageVector{1, &page};
        c->pages = &vector;
        c->currentPage = static_cast<std::uint32_t>(pageId);
    }

    // The custom paper size entered in the display unit unit on the custom-size dialog.
    void EnterCustomPaper(std::uint32_t unit) {
        SetItemValue(c, FieldId::vdmDspUnit, unit);
        SetItemValue(c, FieldId::dmPaperSize, 256);
        SetItemValue(c, FieldId::wdmInputFreeSizeType, 1);
    }

    std::uint64_t Value(std::uint16_t id) const { return GetItemValue(c, FieldIdOf(id)); }

    SettingsContext* c = nullptr;
    PageVector* ownPages = nullptr;
    std::vector<ControlRecord> controls;
    PageRecord page{};
    PageVector vector{};
};

TEST_F(CustomPaperTest, ACustomSizeOutsideItsTrayLimitsIsClampedForEachOrientation) {
    struct Case {
        const char* what;
        std::uint32_t inputType; // 1 the paper size (342, 343), 0 the print size (346, 347)
        std::uint32_t unit;
        std::int32_t tray;
        std::int32_t orientation;
        std::int32_t length; // device lengths, 1200-dpi dots
        std::int32_t width;
        std::uint64_t wantLength; // the inch fields afterwards, in the display unit
        std::uint64_t wantWidth;
    };
    const Case cases[] = {
        // Tray 4 portrait in inch: length 5.83-23.38 in, width 3.94-17.00 in.
        {"portrait, both too large", 1, kInch, 4, 1, 30000, 24000, 2338, 1700},
        {"portrait, both too small", 1, kInch, 4, 1, 1200, 1200, 583, 394},
        {"portrait, inside", 1, kInch, 4, 1, 12000, 6000, 1000, 500},
        // Landscape: the length keeps to the shorter range.
        {"landscape, length too large", 1, kInch, 4, 2, 24000, 6000, 1700, 500},
        {"landscape, length too small", 1, kInch, 4, 2, 2400, 6000, 394, 500},
        // Metric, in 0.1 mm: portrait length 148.1-593.8 mm; width, and landscape length, 100.1-431.8 mm.
        {"metric portrait, too large", 1, kMetric, 4, 1, 30000, 24000, 5938, 4318},
        {"metric landscape, too small", 1, kMetric, 4, 2, 1200, 1200, 1001, 1001},
        // The print size's tray and orientation when the dialog edits the print size.
        {"print size landscape", 0, kInch, 4, 2, 24000, 1200, 1700, 394},
        // No limits for tray 5: the lengths are only converted.
        {"tray without limits", 1, kInch, 5, 1, 30000, 1200, 2500, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ShowPage(kPageCustomSizeDialog, {{.entryId = kNoEntry, .controlId = 2682, .state = 0},
                                         {.entryId = kNoEntry, .controlId = 2689, .state = 0}});
        SetItemValue(c, FieldId::vdmDspUnit, k.unit);
        SetItemValue(c, FieldId::wdmInputFreeSizeType, k.inputType);
        SetItemValue(c, k.inputType == 1 ? FieldId::vdmPaperFreeSizeTray : FieldId::vdmPrintFreeSizeTray,
                     static_cast<std::uint32_t>(k.tray));
        SetItemValue(c, k.inputType == 1 ? FieldId::vdmPaperFreeSizeOrient : FieldId::vdmPrintFreeSizeOrient,
                     static_cast<std::uint32_t>(k.orientation));
        // The other size's tray has limits of its own orientation, so the wrong pair shows.
        SetItemValue(c, k.inputType == 1 ? FieldId::vdmPrintFreeSizeTray : FieldId::vdmPaperFreeSizeTray, 4);
        SetItemValue(c, k.inputType == 1 ? FieldId::vdmPrintFreeSizeOrient : FieldId::vdmPaperFreeSizeOrient,
                     k.orientation == 1 ? 2 : 1);
        SetItemValue(c, FieldId::vdmPaperFreeSizeLength, static_cast<std::uint32_t>(k.length));
        SetItemValue(c, FieldId::vdmPaperFreeSizeWidth, static_cast<std::uint32_t>(k.width));
        ClampCustomSizeInches(c);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), k.wantLength);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHWidth)), k.wantWidth);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperFreeSizeLength)), static_cast<std::uint64_t>(k.length))
            << "the device size stays";
    }
}

TEST_F(CustomPaperTest, TheClampNeedsTheCustomSizePageAndAUsableControlOfEachGroup) {
    EnterCustomPaper(kInch);
    SetItemValue(c, FieldId::vdmPaperFreeSizeTray, 4);
    SetItemValue(c, FieldId::vdmPaperFreeSizeOrient, 1);
    SetItemValue(c, FieldId::vdmPaperFreeSizeLength, 30000);
    SetItemValue(c, FieldId::vdmPaperFreeSizeWidth, 24000);
    SetItemValue(c, FieldId::vdmPaperINCHLength, 7);
    SetItemValue(c, FieldId::vdmPaperINCHWidth, 7);
    // No page at all, as in the settings and rendering libraries.
    ClampCustomSizeInches(c);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), 7u);
    // Hidden value controls (state bits 0-1) do not count; the first usable one of a group does.
    ShowPage(kPageCustomSizeDialog, {{.entryId = kNoEntry, .controlId = 2682, .state = 1},
                                     {.entryId = kNoEntry, .controlId = 2683, .state = 2},
                                     {.entryId = kNoEntry, .controlId = 2684, .state = 1},
                                     {.entryId = kNoEntry, .controlId = 2690, .state = 0}});
    ClampCustomSizeInches(c);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), 7u);
    EXPECT_EQ(FindCustomSizeLimitOption(c, &page, 1), nullptr);
    EXPECT_EQ(FindCustomSizeLimitOption(c, &page, 0), &controls[3]);
    EXPECT_TRUE(IsLimitControlUnusable(c, &page, 2691)) << "missing";
    EXPECT_FALSE(IsLimitControlUnusable(c, &page, 2690));
    EXPECT_TRUE(IsLimitControlUnusable(c, nullptr, 2690));
    // A disabled control (bits 2-3) is still usable; event 42 runs the clamp under the guard.
    controls[2].state = 4;
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kCustomSizeClamp, nullptr), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), 2338u);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHWidth)), 1700u);
    ClampCustomSizeInches(nullptr);
}

// The control's value range (that of its Numeric node) bounds the clamp: a device length above
// its top is not pulled down to the page's maximum, one below its bottom not up to the minimum.
TEST_F(CustomPaperTest, ADeviceLengthOutsideTheControlsValueRangeIsNotClampedOnThatSide) {
    // The example model's Numeric nodes: copies 1-999, scale 25-400.
    const ModelEntry* copies = ModelEntryByName(c, "VPD_IDC_PRESET_EDIT_COPIES");
    const ModelEntry* scale = ModelEntryByName(c, "VPD_IDC_PRESET_EDIT_SCALE");
    ASSERT_NE(copies, nullptr);
    ASSERT_NE(scale, nullptr);
    EnterCustomPaper(kInch);
    SetItemValue(c, FieldId::vdmPaperFreeSizeTray, 4);
    SetItemValue(c, FieldId::vdmPaperFreeSizeOrient, 1);
    struct Case {
        std::int32_t length;
        std::int32_t width;
        std::uint64_t wantLength;
        std::uint64_t wantWidth;
    };
    // 30000 dots (25.00 inch) lie above 999 and 10 dots below 25: both stay as they are. 500 dots
    // (0.42 inch) and 300 dots lie within the ranges and come up to the page's minimums.
    for (const Case& k : {Case{30000, 10, 2500, 1}, Case{500, 300, 583, 394}}) {
        SCOPED_TRACE(k.length);
        ShowPage(kPageCustomSizeDialog, {{copies->entryId, 2682, 0}, {scale->entryId, 2689, 0}});
        SetItemValue(c, FieldId::vdmPaperFreeSizeLength, static_cast<std::uint32_t>(k.length));
        SetItemValue(c, FieldId::vdmPaperFreeSizeWidth, static_cast<std::uint32_t>(k.width));
        ClampCustomSizeInches(c);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), k.wantLength);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHWidth)), k.wantWidth);
    }
}

TEST_F(CustomPaperTest, Event46AnswersTheLimitsOfTheShownPagesTrayAndOrientation) {
    SetItemValue(c, FieldId::vdmDspUnit, kMetric);
    struct Case {
        const char* what;
        std::int16_t pageId;
        std::uint32_t inputType;
        std::int16_t controlId;
        std::int64_t found;
        std::int64_t maximum;
        std::int64_t minimum;
    };
    // Page 1017 edits a user size (918, 919: tray 4, landscape); page 1041 the custom paper size
    // (342, 343: tray 4, portrait) or the custom print size (346, 347: tray 5, no limits).
    SetItemValue(c, FieldId::wdmFreeSizeTray, 4);
    SetItemValue(c, FieldId::wdmFreeSizeOrient, 2);
    SetItemValue(c, FieldId::vdmPaperFreeSizeTray, 4);
    SetItemValue(c, FieldId::vdmPaperFreeSizeOrient, 1);
    SetItemValue(c, FieldId::vdmPrintFreeSizeTray, 5);
    SetItemValue(c, FieldId::vdmPrintFreeSizeOrient, 1);
    const Case cases[] = {
        {"user size, length", kPageUserSizeDialog, 1, 2220, 1, 20400, 4728},
        {"user size, width set control", kPageUserSizeDialog, 1, 2692, 1, 20400, 4728},
        {"custom paper, length", kPageCustomSizeDialog, 1, 2682, 1, 28052, 6996},
        {"custom paper, width", kPageCustomSizeDialog, 1, 2399, 1, 20400, 4728},
        {"custom print size on tray 5", kPageCustomSizeDialog, 0, 2682, 0, -1, -1},
        {"not a size control", kPageCustomSizeDialog, 1, 2017, 0, -1, -1},
        {"another page", 1000, 1, 2682, 0, -1, -1},
        {"no page current", 0, 1, 2682, 0, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ShowPage(k.pageId, {{kNoEntry, k.controlId, 0}});
        SetItemValue(c, FieldId::wdmInputFreeSizeType, k.inputType);
        CustomSizeLimitsEvent event{&controls[0], -1, -1, 0};
        EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kCustomSizeLimits, &event), 1);
        EXPECT_EQ(event.found, k.found);
        EXPECT_EQ(event.maximum, k.maximum);
        EXPECT_EQ(event.minimum, k.minimum);
    }
    // The display limits of a control come from the shown page.
    ShowPage(kPageCustomSizeDialog, {{.entryId = kNoEntry, .controlId = 2682, .state = 0}});
    SetItemValue(c, FieldId::wdmInputFreeSizeType, 1);
    SetItemValue(c, FieldId::vdmDspUnit, kInch);
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    EXPECT_EQ(NodeSizeLimits(c, &controls[0], &minimum, &maximum), 1);
    EXPECT_EQ(maximum, 2338);
    EXPECT_EQ(minimum, 583);
    CustomSizeLimitsEvent none{nullptr, -1, -1, 0};
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kCustomSizeLimits, &none), 1);
    EXPECT_EQ(none.found, 0);
}

TEST_F(CustomPaperTest, ValueEventsMoveTheLengthsOnlyWhileACustomPaperIsEnteredInInch) {
    const ControlRecord lengthValue{.entryId = kNoEntry, .controlId = 2683, .state = 0},
        widthValue{.entryId = kNoEntry, .controlId = 2691, .state = 0};
    const ControlRecord lengthSet{.entryId = kNoEntry, .controlId = 2686, .state = 0},
        widthSet{.entryId = kNoEntry, .controlId = 2692, .state = 0},
        other{.entryId = kNoEntry, .controlId = 2220, .state = 0};
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmInputFreeSizeType)), 0u)
        << "only the custom-size dialog edits a custom paper";
    for (std::uint32_t unit : {kInch, kMetric}) {
        SCOPED_TRACE(unit);
        EnterCustomPaper(unit);
        const bool guard = unit == kInch;
        EXPECT_EQ(IsMetricCustomPaper(c), guard ? 1 : 0);
        SetItemValue(c, FieldId::vdmPaperINCHLength, 1100);
        SetItemValue(c, FieldId::vdmPaperINCHWidth, 850);

        CustomSizeValueEvent shown{&lengthValue, -1};
        EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kCustomSizeShow, &shown), 1);
        EXPECT_EQ(shown.value, guard ? 1100 : -1);
        CustomSizeValueEvent old{&widthValue, -1};
        EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kCustomSizeOld, &old), 1);
        EXPECT_EQ(old.value, guard ? 850 : -1);
        CustomSizeValueEvent notMapped{&other, -1};
        SendFeatureEvent(c, FeatureEvent::kCustomSizeShow, &notMapped);
        EXPECT_EQ(notMapped.value, -1);

        CustomSizeValueEvent typed{&lengthValue, 1400};
        SendFeatureEvent(c, FeatureEvent::kCustomSizeTyped, &typed);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), guard ? 1400u : 1100u);
        CustomSizeValueEvent negative{&lengthValue, -5};
        SendFeatureEvent(c, FeatureEvent::kCustomSizeTyped, &negative);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), guard ? 1400u : 1100u)
            << "no length is negative";
        // The set controls of event 43; a value control does not set there.
        CustomSizeValueEvent spun{&widthSet, 900};
        SendFeatureEvent(c, FeatureEvent::kCustomSizeSpin, &spun);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHWidth)), guard ? 900u : 850u);
        CustomSizeValueEvent spunValue{&widthValue, 950};
        SendFeatureEvent(c, FeatureEvent::kCustomSizeSpin, &spunValue);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHWidth)), guard ? 900u : 850u);
        CustomSizeValueEvent spunLength{&lengthSet, 1500};
        SendFeatureEvent(c, FeatureEvent::kCustomSizeSpin, &spunLength);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), guard ? 1500u : 1100u);
        // Dots in the display unit: 12000 dots are 10.00 inch.
        CustomSizeDotsEvent dots{&lengthValue, 12000};
        SendFeatureEvent(c, FeatureEvent::kCustomSizeDots, &dots);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), guard ? 1000u : 1100u);
        CustomSizeDotsEvent spinDots{&widthValue, 6000};
        SendFeatureEvent(c, FeatureEvent::kCustomSizeSpinDots, &spinDots);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHWidth)), guard ? 500u : 850u);
    }
    // The custom print size, or a standard paper, is not entered here either.
    EnterCustomPaper(kInch);
    SetItemValue(c, FieldId::wdmInputFreeSizeType, 0);
    EXPECT_EQ(IsMetricCustomPaper(c), 1);
    CustomSizeValueEvent typed{&lengthValue, 1234};
    SendFeatureEvent(c, FeatureEvent::kCustomSizeTyped, &typed);
    EXPECT_NE(Value(FieldNumber(FieldId::vdmPaperINCHLength)), 1234u);
    SetItemValue(c, FieldId::dmPaperSize, 9);
    EXPECT_EQ(IsMetricCustomPaper(c), 0);
    EXPECT_EQ(IsMetricCustomPaper(nullptr), 0);
}

TEST_F(CustomPaperTest, TheDevmodeCarriesTheInchLengthsExactly) {
    auto image = std::make_unique<SettingsImage>();
    std::memset(image->bytes, 0, sizeof image->bytes);
    // Event 44: a devmode of 279.4 x 215.9 mm is 11.00 x 8.50 inch.
    EnterCustomPaper(kInch);
    WriteMember16(image.get(), kMemberPaperLength, 2794);
    WriteMember16(image.get(), kMemberPaperWidth, 2159);
    UserPaperEventRecord merged{image.get()};
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kUserDefinedPaper, &merged), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), 1100u);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHWidth)), 850u);

    // Event 45: the inch lengths back as 0.1 mm, rounded up so that they read back the same.
    SetItemValue(c, FieldId::vdmPaperINCHLength, 1169);
    SetItemValue(c, FieldId::vdmPaperINCHWidth, 827);
    UserSizePublicRecord shown{image.get(), 0};
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kUserSizePublic, &shown), 1);
    EXPECT_EQ(shown.answer, 1u);
    EXPECT_EQ(ReadMember16(image.get(), kMemberPaperLength), 2970);
    EXPECT_EQ(MmToInch(2970), 1169u);
    EXPECT_EQ(ReadMember16(image.get(), kMemberPaperWidth), 2101);
    // Inch fields never filled give no paper of length 0: the sender converts on its own.
    SetItemValue(c, FieldId::vdmPaperINCHWidth, 0);
    UserSizePublicRecord empty{image.get(), 0};
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kUserSizePublic, &empty), 1);
    EXPECT_EQ(empty.answer, 0u);
    EXPECT_EQ(ReadMember16(image.get(), kMemberPaperLength), 2970);
    SetItemValue(c, FieldId::vdmPaperINCHWidth, 827);
    // A length beyond what the member holds stays at its largest value.
    SetItemValue(c, FieldId::vdmPaperINCHLength, 20000);
    SendFeatureEvent(c, FeatureEvent::kUserSizePublic, &shown);
    EXPECT_EQ(ReadMember16(image.get(), kMemberPaperLength), 32767);

    // With millimetres neither event changes anything and the sender converts on its own.
    EnterCustomPaper(kMetric);
    SetItemValue(c, FieldId::vdmPaperINCHLength, 1100);
    WriteMember16(image.get(), kMemberPaperLength, 1000);
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kUserDefinedPaper, &merged), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmPaperINCHLength)), 1100u);
    UserSizePublicRecord unanswered{image.get(), 0};
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kUserSizePublic, &unanswered), 1);
    EXPECT_EQ(unanswered.answer, 0u);
    EXPECT_EQ(ReadMember16(image.get(), kMemberPaperLength), 1000);
}

TEST_F(CustomPaperTest, TheModuleAnswersItsOwnEventsAndTheControlsWithLimits) {
    for (std::int16_t id : {2220, 2224, 2392, 2394, 2398, 2400, 2682, 2683, 2684, 2689, 2690, 2691}) {
        const ControlRecord control{kNoEntry, id, 0};
        CustomSizeControlQuery query{&control, 0};
        EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kCustomSizeHasLimits, &query), 1);
        EXPECT_EQ(query.answer, 1) << id;
    }
    for (std::int16_t id : {2221, 2225, 2685, 2692, 2017}) {
        const ControlRecord control{kNoEntry, id, 0};
        CustomSizeControlQuery query{&control, 0};
        HandleCustomPaperEvent(c, FeatureEvent::kCustomSizeHasLimits, &query, nullptr);
        EXPECT_EQ(query.answer, 0) << id;
    }
    // The events it answers, whatever the guard; none of 48-50, 52-54.
    for (std::int32_t event = 36; event <= 57; ++event) {
        const bool own = (event >= 38 && event <= 47) || event == 51 || event == 55;
        CustomSizeLimitsEvent record{nullptr, 0, 0, 0}; // large enough for every record
        EXPECT_EQ(HandleCustomPaperEvent(c, static_cast<FeatureEvent>(event), &record, nullptr), own ? 1 : 0)
            << event;
    }
    // A record the event needs that is missing: nothing happens and nothing is answered.
    EXPECT_EQ(HandleCustomPaperEvent(c, FeatureEvent::kCustomSizeTyped, nullptr, nullptr), 0);
    EXPECT_EQ(HandleCustomPaperEvent(c, FeatureEvent::kCustomSizeLimits, nullptr, nullptr), 0);
    EXPECT_EQ(HandleCustomPaperEvent(nullptr, FeatureEvent::kCustomSizeClamp, nullptr, nullptr), 0);
    EXPECT_EQ(HandleCustomPaperEvent(c, FeatureEvent::kCustomSizeClamp, nullptr, nullptr), 1);
}

TEST_F(CustomPaperTest, AnAcceptedUserSizeDialogAppliesTheUserSizes) {
    // Record 2 holds a size that its fields (user size 3) do not show yet.
    SetItemValue(c, FieldId::wdmFreeSizeWidth, 4800);
    SetItemValue(c, FieldId::wdmFreeSizeLength, 9600);
    SetItemValue(c, FieldId::wdmFreeSizeTray, 4);
    SetItemValue(c, FieldId::wdmFreeSizeOrient, 1);
    ASSERT_EQ(ItemsToUserSize(c, 2), 1);
    const FieldId lengthField = UserSizeFieldTable()[2][1];
    SetItemValue(c, lengthField, 1);
    ShowPage(kPageUserSizeDialog, {{.entryId = kNoEntry, .controlId = 2220, .state = 0}});
    CustomSizeRuleEvent event{&page, nullptr};

    // The sub-dialog was cancelled: nothing is applied.
    c->work->subDialogAccepted = 0;
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kCustomSizeRule, &event), 1);
    EXPECT_EQ(Value(FieldNumber(lengthField)), 1u);
    // Accepted, but on another page.
    c->work->subDialogAccepted = 1;
    page.pageId = kPageCustomSizeDialog;
    SendFeatureEvent(c, FeatureEvent::kCustomSizeRule, &event);
    EXPECT_EQ(Value(FieldNumber(lengthField)), 1u);
    page.pageId = kPageUserSizeDialog;
    SendFeatureEvent(c, FeatureEvent::kCustomSizeRule, &event);
    EXPECT_EQ(Value(FieldNumber(lengthField)), 9600u);
}

// A changed paper choice loads the user size it selects: the input paper's control (2017) that of
// dmPaperSize, the output paper's (2023, 2053) that of vdmOutPaperSize. Loading clears the
// edited size's fields before it reads the size's INI section (none here).
TEST_F(CustomPaperTest, AChangedPaperChoiceLoadsTheUserSizeItSelects) {
    constexpr std::int16_t kInputEntry = 31001, kOutputEntry = 31002, kOtherEntry = 31003;
    ShowPage(1000, {{.entryId = kInputEntry, .controlId = 2017, .state = 0},
                    {.entryId = kOutputEntry, .controlId = 2053, .state = 0},
                    {.entryId = kOtherEntry, .controlId = 2220, .state = 0}});
    struct Case {
        std::int16_t entry;
        std::uint32_t paper;    // dmPaperSize
        std::uint32_t outPaper; // vdmOutPaperSize
        bool loads;
    };
    for (const Case& k : {Case{kInputEntry, 384, 9, true}, Case{kInputEntry, 9, 385, false},
                          Case{kOutputEntry, 9, 385, true}, Case{kOutputEntry, 384, 9, false},
                          Case{kOtherEntry, 384, 385, false}, Case{kNoEntry, 384, 385, false}}) {
        SCOPED_TRACE(k.entry);
        SetItemValue(c, FieldId::dmPaperSize, k.paper);
        SetItemValue(c, FieldId::vdmOutPaperSize, k.outPaper);
        SetItemValue(c, FieldId::wdmFreeSizeWidth, 4800);
        UiEntry node{};
        node.key = k.entry;
        CustomSizeRuleEvent event{nullptr, &node};
        EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kCustomSizeRule, &event), 1);
        EXPECT_EQ(Value(FieldNumber(FieldId::wdmFreeSizeWidth)), k.loads ? 0u : 4800u);
    }
}

} // namespace
