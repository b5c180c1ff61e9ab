// The text-entry check module on the example model: the copy count carried into the separation
// cycle, the engine's general questions answered, the controls a UI-control plug-in replaces,
// the devmode's paper size flag, and the links to the device query and the colour-profile module.
#include "settings/store/modules/module_text_checks.h"

#include "store_fixture.h"

#include "settings/core/hook_list.h"
#include "settings/engine/public_devmode.h"
#include "settings/core/setting_rules.h"
#include "settings/store/modules/module_color_profiles.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a fresh context made without a driver name. The ASSERT in SetUp stops a test
// before its body when Create fails, so the bodies use the context without checking it.
class TextCheckModuleTest : public gryn::test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        context = Create(CreateFlags::kModeWithoutDriverName);
        ASSERT_NE(context, nullptr);
    }
    SettingsContext* context = nullptr;
};

TEST_F(TextCheckModuleTest, PositiveCopiesBecomeTheSeparationCycle) {
    // The expected cycles fit a count read as signed 16 bits. 3 and 99 are copied, while 0, -2 and
    // 0xFFFF (which is -1 in 16 bits) are not positive and leave the cycle at 5.
    for (auto [copies, cycle] : {std::pair{3, 3}, {0, 5}, {-2, 5}, {0xFFFF, 5}, {99, 99}}) {
        // The cycle goes back to 5 on each pass. Without this, the 3 copied by the first case
        // would still be there when the second expects an untouched 5.
        SetItemValue(context, FieldId::vdmSeparationSheetCycle, 5);
        SetItemValue(context, FieldId::dmCopies, static_cast<std::uint32_t>(copies));
        // The command answers 1 even when it copies nothing, so the answer alone does not tell
        // whether the cycle changed.
        EXPECT_EQ(SendFeatureCommand(context, kCommandCopyCopiesToSeparationCycle), 1) << copies;
        EXPECT_EQ(static_cast<std::int16_t>(GetItemValue(context, FieldId::vdmSeparationSheetCycle)), cycle)
            << copies;
    }
    // A command number the module does not know answers 0.
    EXPECT_EQ(SendFeatureCommand(context, 900), 0);
}

TEST_F(TextCheckModuleTest, TheEnginesGeneralQuestionsAreAnswered) {
    // The locale paper (event 54) is the small size: A4 in a metric locale.
    SetItemValue(context, FieldId::vdmDriverType, 0);
    SetItemValue(context, FieldId::vdmHiddenFunc16, 0);
    EXPECT_EQ(LocalePaper(context), 9);
    // The slot starts at 5, which is none of the expected answers, so an event that returns 1
    // without writing its answer is caught.
    for (auto [event, answer] : {std::pair{21, 1}, {54, 1}, {30, 0}}) {
        std::uint64_t slot = 5;
        EXPECT_EQ(SendFeatureEvent(context, static_cast<FeatureEvent>(event), &slot), 1) << event;
        // The comparison masks the slot to its low 32 bits, so the test does not fix what the
        // upper half holds.
        EXPECT_EQ(slot & 0xFFFFFFFF, static_cast<std::uint64_t>(answer)) << event;
        // A null slot still counts as handled: there is nowhere to put the answer, but the event
        // returns 1.
        EXPECT_EQ(SendFeatureEvent(context, static_cast<FeatureEvent>(event), nullptr), 1) << event;
    }
    // These events are left unanswered: the return is 0 and the slot keeps its 5.
    for (std::int32_t event : {18, 31, 33, 65, 68}) {
        std::uint64_t slot = 5;
        EXPECT_EQ(SendFeatureEvent(context, static_cast<FeatureEvent>(event), &slot), 0) << event;
        EXPECT_EQ(slot, 5u);
    }
}

TEST_F(TextCheckModuleTest, ARefusedValueTakesTheDefaultOfItsEntry) {
    // The defaults of the example model's entries are options, which the entries with a value map
    // store as values: dmPaperSize's option 41 is A4 (9), vdmDstResolutionW's option 86 is 600 dpi.
    // A field without entry answers 0.
    for (auto [id, value] : {std::pair<std::uint16_t, std::int32_t>{8, 9}, {38, 600}, {1260, 0}}) {
        // -7 is none of the expected defaults, so it would show up if the event left the value
        // alone.
        ResolutionEventRecord record{nullptr, FindField(context, FieldIdOf(id)), -7};
        ASSERT_NE(record.field, nullptr);
        EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kResolutionRefused, &record), 1) << id;
        EXPECT_EQ(record.value, value) << id;
    }
    // Without a field there is no entry to look up. The event still returns 1 and the value stays
    // -7.
    ResolutionEventRecord none{nullptr, nullptr, -7};
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kResolutionRefused, &none), 1);
    EXPECT_EQ(none.value, -7);
}

TEST_F(TextCheckModuleTest, ThePluginControlsOfTheEditPageGoOutOfUse) {
    // Copy guard takes controls 2928 and 2974 out of use, and the watermark takes 2407 and 2092,
    // in both cases on page 1003. The other rows show a control of neither list, another page, no
    // page and both flags off, where the state stays 0xFF.
    struct Case {
        std::uint64_t copyGuard;
        std::uint64_t waterMark;
        std::int32_t page;
        std::int16_t control;
        std::uint16_t state;
    } const kCases[] = {
        {1, 0, 1003, 2928, 0xFD}, {1, 0, 1003, 2974, 0xFD}, {1, 0, 1003, 2088, 0xFF},
        {0, 1, 1003, 2407, 0xFD}, {0, 1, 1003, 2092, 0xFD}, {0, 1, 1003, 2929, 0xFF},
        {1, 1, 1002, 2928, 0xFF}, {1, 1, 0, 2928, 0xFF},    {0, 0, 1003, 2928, 0xFF},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(testing::Message() << k.copyGuard << k.waterMark << " " << k.page << " " << k.control);
        SetItemValue(context, FieldId::vdmFunc2SelectUICtrlCopyGuard, k.copyGuard);
        SetItemValue(context, FieldId::vdmFunc2SelectUICtrlWaterMark, k.waterMark);
        // Starting with all eight bits set shows exactly what is cleared: 0xFF becomes 0xFD, so
        // bit 0x02 goes and the rest stay.
        ModuleControlState control{k.control, 0xFF};
        PageRecord page{.pageId = static_cast<std::int16_t>(k.page),
                        .name = "page",
                        .controls = nullptr,
                        .controlCount = 0};
        // Page 0 in the table stands for a record with a null page, which must be accepted and
        // leaves the control as it is.
        PageRefreshEventRecord record{k.page ? &page : nullptr, &control};
        EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kPageRefresh, &record), 1);
        EXPECT_EQ(control.state, k.state);
    }
    PageRecord edit{.pageId = 1003, .name = "edit", .controls = nullptr, .controlCount = 0};
    PageRefreshEventRecord noControl{&edit, nullptr};
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kPageRefresh, &noControl), 1);
}

TEST_F(TextCheckModuleTest, AHandedOutDevmodeSaysItHasAPaperSize) {
    DEVMODEW devmode{};
    // A flag set beforehand shows that the paper size bit is added and not assigned: 0x1 | 0x2
    // gives 0x3.
    devmode.dmFields = 0x1;
    DevmodeEventRecord record{&devmode};
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kDevmodePaperSize, &record), 1);
    EXPECT_EQ(devmode.dmFields, 0x1u | DM_PAPERSIZE);
    DevmodeEventRecord none{nullptr};
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kDevmodePaperSize, &none), 1);
}

TEST_F(TextCheckModuleTest, TheDeviceQueryEventOfAPrinterWithoutBidiKnowsNothing) {
    // The answer starts at 9, so the 0 expected below must have been written by the event.
    DeviceInfoEventRecord query{42, 9};
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kDeviceInfoQuery, &query), 1);
    EXPECT_EQ(query.answer, 0);
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kDeviceInfoQuery, nullptr), 1);
}

// The device query of event 17 asks the device for the context's own settings.
class TextCheckDeviceQueryTest : public gryn::test::StoreTest {
  protected:
    void SetUp() override {
        // The bidi printer has to be installed first, so that it is already there when the base
        // set-up runs.
        InstallBidiPrinter();
        StoreTest::SetUp();
    }
};

TEST_F(TextCheckDeviceQueryTest, TheDeviceQueryEventQueriesTheDevice) {
    // The device reports memory 524288 and the field is expected to hold 512, which is that number
    // divided by 1024.
    BidiDevice("model tallix Pro Q710\ntray 3 9 1 0x5\nmemory 524288\n");
    SettingsContext* context = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(context, nullptr);
    // If the field already held 512 here, the last check would pass without any query.
    ASSERT_NE(GetItemValue(context, FieldId::vdmPrinterMemory), 512u);
    DeviceInfoEventRecord query{42, 9};
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kDeviceInfoQuery, &query), 1);
    EXPECT_EQ(query.answer, 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPrinterMemory), 512u);
}

TEST_F(TextCheckModuleTest, SubDialogEventsReachTheRememberedColourMatchingValues) {
    UiState* work = context->work;
    // The remembered value 3 differs from the current 5, so reading the field tells whether a
    // restore took place.
    work->cmmRemembered[0] = 3;
    work->cmmRememberedFlags = 1;
    SetItemValue(context, FieldId::vdmColorMatchingMode, 5);

    // Cancelling a page without the user-quality flag restores nothing.
    PageRecord edit{.pageId = 1003, .name = "edit", .controls = nullptr, .controlCount = 0};
    PageEventRecord record{&edit};
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kSubDialogCancelled, &record), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmColorMatchingMode), 5u);
    EXPECT_EQ(work->cmmRememberedFlags, 1);

    // Cancelling a user quality sub-dialog writes the remembered value back; the acceptance it
    // sends forgets it.
    PageRecord quality{.pageId = 1021,
                       .flags = kPageFlagUserQuality,
                       .name = "quality",
                       .controls = nullptr,
                       .controlCount = 0};
    // The same record now points to a page that carries kPageFlagUserQuality. This time the field
    // goes from 5 back to 3 and the remembered flag is cleared.
    record.page = &quality;
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kSubDialogCancelled, &record), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmColorMatchingMode), 3u);
    EXPECT_EQ(work->cmmRememberedFlags, 0);

    // The cancellation has just cleared the flag, so it is set again to test acceptance by itself.
    // A null record returns 1 but forgets nothing; the quality page's record clears the flag.
    work->cmmRememberedFlags = 1;
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kSubDialogAccepted, nullptr), 1);
    EXPECT_EQ(work->cmmRememberedFlags, 1);
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kSubDialogAccepted, &record), 1);
    EXPECT_EQ(work->cmmRememberedFlags, 0);
}

} // namespace
