// The job's settings reload at the start of a document: which user texts of the context survive
// it, the preview flag, the sort and output-size fix-ups of the job, and the log file name.
#include "gr64/job/job_settings.h"

#include "loaded_driver.h"
#include "machine_fixture.h"
#include "names/field_dictionary.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace gryn::render;

namespace {

using gryn::test::PrinterMachine;

// The output-size sets are named by their word; a bare set number does not build.
template <typename Set>
concept NamesOutputSizeSetsBy = requires(SettingsContext* c, Set set) {
    SaveOutputSizeSet(c, set);
    ClearOutputSizeSet(c, set);
    IsOutputSizeSetSaved(c, set);
    RestoreOutputSizeSet(c, set);
};
static_assert(NamesOutputSizeSetsBy<EngineOutputSizeSet>);
// The concept needs all four calls to compile, so its negated form holds as soon as one of them
// rejects the type. Signed and unsigned numbers are checked apart, since each could convert on its
// own.
static_assert(!NamesOutputSizeSetsBy<int> && !NamesOutputSizeSetsBy<unsigned>);

// Holds two sides of a reload: the live context and a job devmode kept as plain bytes. A test puts
// texts into either side, calls Prepare to merge the job into the context, then reads the context
// back.
class JobSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
        ASSERT_NE(context, nullptr);
        // The job starts as a copy of the context's own settings, cut to the devmode's size, so
        // the two differ only in what a test writes afterwards.
        const BYTE* image = ImageBytes(GetSettingsImage(context));
        job.assign(image, image + GetDevmodeSize());
    }
    // GoogleTest calls this even when an assertion in SetUp failed, so both handles may still hold
    // their initial null. The context goes first because it was created with the printer handle.
    void TearDown() override {
        DestroyContextEx(context, ReleaseType::kDestroy);
        ClosePrinter(printer);
    }

    // Writes a text into the job devmode's field.
    void PutJobText(FieldId id, const std::string& text) {
        DevmodeFieldPlace place{};
        ASSERT_TRUE(GetDevmodeFieldPlace(id, &place));
        // The whole field is cleared before the copy, so a shorter text leaves no tail of a longer
        // one. The copy stops at the field's size, and a text that fills the field therefore has
        // no terminator.
        std::memset(job.data() + place.offset, 0, place.size);
        std::memcpy(job.data() + place.offset, text.data(), std::min<std::size_t>(text.size(), place.size));
    }
    // Sets the context's text from exactly the bytes given (no terminator when they fill the field).
    void SetContextText(std::uint16_t id, const std::string& text) {
        // The text must not be longer than these 256 bytes, as the copy has no check of its own.
        // Whatever it leaves unused stays zero and ends the text.
        std::vector<char> bytes(256, 0);
        std::memcpy(bytes.data(), text.data(), text.size());
        // A text travels through the same 64-bit value as a number, as the address of its bytes.
        ASSERT_EQ(SetItemValue(context, FieldIdOf(id), reinterpret_cast<std::uint64_t>(bytes.data())), 1);
    }
    std::string ContextText(std::uint16_t id, std::size_t size) {
        const auto* place = reinterpret_cast<const char*>(GetItemValue(context, FieldIdOf(id), nullptr));
        return place ? std::string(place, strnlen(place, size)) : "<none>";
    }
    void Prepare() {
        EXPECT_EQ(GrPrepareJobSettings(context, reinterpret_cast<const DEVMODEW*>(job.data()),
                                       static_cast<std::uint32_t>(job.size()), kGrJobMergeFlags, printer, 7),
                  1);
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    std::vector<BYTE> job;
};

// Each row sets one text in the context, reloads the job over it and checks which side won.
TEST_F(JobSettingsTest, ContextTextsWinOnlyWhenTheyFitAndAreNotEmpty) {
    struct Case {
        const char* what;
        std::uint16_t id;
        // The field's size in bytes with its terminator: 8 characters fit a size of 9, while 9
        // characters fill it and leave no room for the zero, so the job's text is expected.
        std::size_t size;
        std::string held; // the context's text before the reload
        std::string expected;
    };
    const Case cases[] = {
        {"user id of 8 characters is kept", FieldNumber(FieldId::vdmUserID), 9, "ABCDEFGH", "ABCDEFGH"},
        {"user id of 9 characters is not saved", FieldNumber(FieldId::vdmUserID), 9, "ABCDEFGHI", "JOBUSER"},
        {"owner name is kept", FieldNumber(FieldId::vdmOwnerName), 17, "Ctx Owner", "Ctx Owner"},
        {"empty owner name is not written back", FieldNumber(FieldId::vdmOwnerName), 17, "", "Job Owner"},
        {"telephone number of 64 characters is kept", FieldNumber(FieldId::vdmTelNo), 65,
         std::string(64, '5'), std::string(64, '5')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The job's three texts differ from every text a row puts into the context, so the result
        // shows which side it came from.
        PutJobText(FieldId::vdmUserID, "JOBUSER");
        PutJobText(FieldId::vdmOwnerName, "Job Owner");
        PutJobText(FieldId::vdmTelNo, "0123");
        // Must come before Prepare, because the reload decides between the text already in the
        // context and the job's.
        SetContextText(c.id, c.held);
        Prepare();
        EXPECT_EQ(ContextText(c.id, c.size), c.expected);
    }
    EXPECT_EQ(GetItemValue(context, FieldId::vdmFunc2SelectPreviewFlag, nullptr), 1u);
}

TEST_F(JobSettingsTest, CopiesUserTextsIntoAnotherContext) {
    SettingsContext* other = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
    ASSERT_NE(other, nullptr);
    SetContextText(FieldNumber(FieldId::vdmUserCode), "4711");
    SetContextText(FieldNumber(FieldId::wdmAuthenticationUserName), "alice");
    FieldDescriptor* telLine = nullptr;
    // The read is made for its third argument, which hands out the field's descriptor.
    // SetFieldValue takes that descriptor instead of an id.
    GetItemValue(context, FieldId::vdmTelLine, &telLine);
    ASSERT_NE(telLine, nullptr);
    ASSERT_EQ(SetFieldValue(context, telLine, 2), 1);
    // The destination comes first and the source second.
    GrCopyUserStrings(other, context);
    const auto* code = reinterpret_cast<const char*>(GetItemValue(other, FieldId::vdmUserCode, nullptr));
    const auto* name =
        reinterpret_cast<const char*>(GetItemValue(other, FieldId::wdmAuthenticationUserName, nullptr));
    ASSERT_NE(code, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(code, "4711");
    EXPECT_STREQ(name, "alice");
    // The telephone line is copied as its stored value, not as its option number.
    EXPECT_EQ(GetItemValue(other, FieldId::vdmTelLine, nullptr), 2u);
    // The fixture knows only its own context, so this one is destroyed here, after the last read
    // through the pointers obtained from it and before TearDown closes the printer.
    DestroyContextEx(other, ReleaseType::kDestroy);
}

TEST_F(JobSettingsTest, LogFileNameFromPrinterData) {
    WCHAR buffer[64] = {};
    // A null buffer, a size of zero and a missing value each give 0. The third check has to run
    // before the value is written below.
    EXPECT_EQ(GetLogFileName(nullptr, sizeof(buffer), context), 0);
    EXPECT_EQ(GetLogFileName(buffer, 0, context), 0);
    EXPECT_EQ(GetLogFileName(buffer, sizeof(buffer), context), 0); // no such value yet
    machine.Set("Identity", "Administrator", "1");
    const std::u16string name = u"C:\\logs\\print.log";
    // The size of a REG_SZ value is counted in bytes and includes the terminator: 17 characters
    // make (17 + 1) * 2 = 36.
    ASSERT_EQ(SetPrinterDataW(printer, u"LogFileName", REG_SZ,
                              reinterpret_cast<LPBYTE>(const_cast<char16_t*>(name.c_str())),
                              static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    // The buffer's size is passed in bytes too, 128 for 64 characters.
    ASSERT_EQ(GetLogFileName(buffer, sizeof(buffer), context), 1);
    EXPECT_EQ(std::u16string(buffer), name);
}

// The locale rules of the fix-up tests: the delivered locale paper list is empty, so the engine's
// rules never let an output paper differ; these answer what a case asks.
int g_differs = 0;
int g_inLocaleList = 0;
// The rule functions have no argument for a test's own data, so a case passes its answers through
// the two globals.
int TestOutputSizeDiffers(SettingsContext*) {
    return g_differs;
}
// The paper asked about is ignored: the answer is the same for whichever paper the fix-up passes.
int TestIsPaperInLocaleList(SettingsContext*, std::int32_t) {
    return g_inLocaleList;
}
// SetUp hands out the address of this table, so it needs static storage to outlive each test.
constexpr GrOutputSizeRules kTestRules = {TestOutputSizeDiffers, TestIsPaperInLocaleList};

// Runs the fix-ups with the test's rules in place. The rules are process-wide rather than part of
// the context, so each test installs them, resets both answers and withdraws them at its end.
class JobFixupsTest : public gryn::test::RenderContextTest {
  protected:
    void SetUp() override {
        RenderContextTest::SetUp();
        GrSetOutputSizeRules(&kTestRules);
        g_differs = 0;
        g_inLocaleList = 0;
    }
    void TearDown() override {
        GrSetOutputSizeRules(nullptr);
        RenderContextTest::TearDown();
    }

    std::uint64_t Get(std::uint16_t id) { return GetItemValue(context, FieldIdOf(id), nullptr); }
    void Set(std::uint16_t id, std::uint64_t value) {
        ASSERT_EQ(SetItemValue(context, FieldIdOf(id), value), 1) << id;
    }

    // The settings a fix-up case starts from: A5 in, the output following it, no scaling.
    void Start(std::uint32_t frontFunc, std::uint64_t outPaperSize) {
        // The front functions choose the fix-up in the cases below: 0x8 leads to set A, 0x20 to
        // set B and 0 to neither.
        Set(FieldNumber(FieldId::vdmFrontFunc), frontFunc);
        Set(FieldNumber(FieldId::dmPaperSize), 11);
        Set(FieldNumber(FieldId::vdmOutPaperSize), outPaperSize);
        Set(FieldNumber(FieldId::vdmFuncSelectScale), 0);
        Set(FieldNumber(FieldId::vdmScaleType), 0);
        Set(FieldNumber(FieldId::vdmFuncSelectNup), 0);
        Set(FieldNumber(FieldId::vdmFuncSelectDuplex), 0);
        Set(FieldNumber(FieldId::vdmDuplexType), 1);
        // Cleared so that a length other than zero after the fix-ups shows that they applied a
        // paper's geometry.
        Set(FieldNumber(FieldId::vdmDstPaperLengthMM), 0);
    }
};

TEST_F(JobFixupsTest, SortFollowsTheCollation) {
    struct Case {
        bool collateField;
        std::uint64_t collate;
        std::uint64_t sortBefore;
        std::uint64_t sortAfter;
    };
    // The last two rows differ only in the sort chosen before, 1 and 0, and both keep it. One row
    // alone could not tell "left as chosen" from "forced to that value".
    const Case cases[] = {
        {false, 1, 1, 0}, // no DM_COLLATE: off, whatever dmCollate says
        {true, 1, 0, 1},  // collated: on
        {true, 0, 1, 1},  // not collated: the sort stays as chosen
        {true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.collateField << " " << c.collate << " " << c.sortBefore);
        const auto fields = static_cast<std::uint32_t>(Get(FieldNumber(FieldId::dmFields)));
        // Only the collate bit changes. The other bits are carried over, as they mark which
        // further devmode fields are valid.
        Set(FieldNumber(FieldId::dmFields), c.collateField ? fields | DM_COLLATE : fields & ~DM_COLLATE);
        Set(FieldNumber(FieldId::dmCollate), c.collate);
        Set(FieldNumber(FieldId::vdmFuncSelectSort), c.sortBefore);
        GrApplyJobFixups(context);
        EXPECT_EQ(Get(FieldNumber(FieldId::vdmFuncSelectSort)), c.sortAfter);
    }
}

TEST_F(JobFixupsTest, OutputSizeFixups) {
    // Each case: the front functions, the output paper, what the rules answer and the page's other
    // settings; then which set is saved, whether the locale paper was applied, and the scale.
    struct Case {
        const char* what;
        std::uint32_t frontFunc;
        std::uint64_t outPaperSize;
        int differs;
        int inLocaleList;
        std::uint64_t nup, duplex, duplexType, scale, scaleType;
        // No row expects both sets, which lets the restore at the end of the loop pick the one to
        // check.
        int savedA, savedB;
        bool localePaper;
        std::uint64_t scaleAfter, scaleTypeAfter;
    };
    // Set A needs a following output paper (1024 or 1028) and an output that differs; it then
    // scales with type 2 unless N-up or duplex type 4 is on. Set B needs an output that does not
    // differ, and changes the paper only for an input in the locale list. It scales with type 1,
    // turning type 2 into 1 but keeping type 3. With an input outside the list, B is saved
    // although nothing changes.
    const Case cases[] = {
        {"A: output must differ", 0x8, 1024, 1, 0, 0, 0, 1, 0, 0, 1, 0, true, 1, 2},
        {"A: locale output 1028", 0x8, 1028, 1, 0, 0, 0, 1, 0, 0, 1, 0, true, 1, 2},
        {"A: N-up keeps the scale", 0x8, 1024, 1, 0, 1, 0, 1, 0, 0, 1, 0, true, 0, 0},
        {"A: duplex of type 4 keeps the scale", 0x8, 1024, 1, 0, 0, 1, 4, 0, 0, 1, 0, true, 0, 0},
        {"A: duplex of type 3 is scaled", 0x8, 1024, 1, 0, 0, 1, 3, 0, 0, 1, 0, true, 1, 2},
        {"A: output need not differ", 0x8, 1024, 0, 1, 0, 0, 1, 0, 0, 0, 0, false, 0, 0},
        {"A: a fixed output paper", 0x8, 9, 1, 0, 0, 0, 1, 0, 0, 0, 0, false, 0, 0},
        {"A: 1029 is no following paper", 0x8, 1029, 1, 0, 0, 0, 1, 0, 0, 0, 0, false, 0, 0},
        {"B: input of the locale list", 0x20, 1024, 0, 1, 0, 0, 1, 0, 0, 0, 1, true, 1, 1},
        {"B: scaled by type 2 already", 0x20, 1024, 0, 1, 0, 0, 1, 1, 2, 0, 1, true, 1, 1},
        {"B: another scaling is kept", 0x20, 1024, 0, 1, 0, 0, 1, 1, 3, 0, 1, true, 1, 3},
        {"B: N-up keeps the scale", 0x20, 1024, 0, 1, 1, 0, 1, 0, 0, 0, 1, true, 0, 0},
        {"B: input outside the list", 0x20, 1024, 0, 0, 0, 0, 1, 0, 0, 0, 1, false, 0, 0},
        {"B: output must differ", 0x20, 1024, 1, 1, 0, 0, 1, 0, 0, 0, 0, false, 0, 0},
        {"B: a fixed output paper", 0x20, 13, 0, 1, 0, 0, 1, 0, 0, 0, 0, false, 0, 0},
        {"no front function", 0, 1024, 1, 1, 0, 0, 1, 0, 0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one context, so a set saved by an earlier row would still count as saved
        // here.
        ClearOutputSizeSet(context, EngineOutputSizeSet::kA);
        ClearOutputSizeSet(context, EngineOutputSizeSet::kB);
        // Start resets every setting a row depends on, so it has to run before the row's own
        // values are written over its defaults.
        Start(c.frontFunc, c.outPaperSize);
        Set(FieldNumber(FieldId::vdmFuncSelectNup), c.nup);
        Set(FieldNumber(FieldId::vdmFuncSelectDuplex), c.duplex);
        Set(FieldNumber(FieldId::vdmDuplexType), c.duplexType);
        Set(FieldNumber(FieldId::vdmFuncSelectScale), c.scale);
        Set(FieldNumber(FieldId::vdmScaleType), c.scaleType);
        g_differs = c.differs;
        g_inLocaleList = c.inLocaleList;
        GrApplyJobFixups(context);
        EXPECT_EQ(IsOutputSizeSetSaved(context, EngineOutputSizeSet::kA), c.savedA);
        EXPECT_EQ(IsOutputSizeSetSaved(context, EngineOutputSizeSet::kB), c.savedB);
        // The locale paper is asked from the context, so the test does not depend on one paper
        // number.
        const std::uint64_t locale = static_cast<std::uint64_t>(LocalePaper(context));
        EXPECT_EQ(Get(FieldNumber(FieldId::vdmOutPaperSize)), c.localePaper ? locale : c.outPaperSize);
        // The output paper's geometry was applied: its length in millimetres is written.
        EXPECT_EQ(Get(FieldNumber(FieldId::vdmDstPaperLengthMM)) != 0, c.localePaper);
        EXPECT_EQ(Get(FieldNumber(FieldId::vdmFuncSelectScale)), c.scaleAfter);
        EXPECT_EQ(Get(FieldNumber(FieldId::vdmScaleType)), c.scaleTypeAfter);
        // A saved set holds the values from before the fix-up.
        if (c.savedA || c.savedB) {
            // Restoring changes the context, so it comes after the checks of the fixed-up values.
            // For the row already scaled by type 2, the scale type goes from 1 back to 2.
            ASSERT_EQ(
                RestoreOutputSizeSet(context, c.savedA ? EngineOutputSizeSet::kA : EngineOutputSizeSet::kB),
                1);
            EXPECT_EQ(Get(FieldNumber(FieldId::vdmOutPaperSize)), c.outPaperSize);
            EXPECT_EQ(Get(FieldNumber(FieldId::vdmFuncSelectScale)), c.scale);
            EXPECT_EQ(Get(FieldNumber(FieldId::vdmScaleType)), c.scaleType);
        }
    }
}

// Follows one saved set through its life: the fix-up saves it, the restore brings the old values
// back for the block, and the reapply sets the fixed-up values again and leaves the set unsaved.
TEST_F(JobFixupsTest, SettingsBlockCarriesTheSavedValuesThenTheFixupHoldsAgain) {
    Start(0x8, 1024);
    g_differs = 1;
    GrApplyJobFixups(context);
    const std::uint64_t locale = static_cast<std::uint64_t>(LocalePaper(context));
    ASSERT_EQ(Get(FieldNumber(FieldId::vdmOutPaperSize)), locale);

    // While the block is written the context holds the values from before the fix-up.
    GrRestoreOutputSizes(context);
    EXPECT_EQ(Get(FieldNumber(FieldId::vdmOutPaperSize)), 1024u);
    EXPECT_EQ(Get(FieldNumber(FieldId::vdmFuncSelectScale)), 0u);
    EXPECT_EQ(Get(FieldNumber(FieldId::vdmScaleType)), 0u);
    GrReapplyOutputSizeFixups(context);
    EXPECT_EQ(Get(FieldNumber(FieldId::vdmOutPaperSize)), locale);
    EXPECT_EQ(Get(FieldNumber(FieldId::vdmFuncSelectScale)), 1u);
    EXPECT_EQ(Get(FieldNumber(FieldId::vdmScaleType)), 2u);
    EXPECT_EQ(IsOutputSizeSetSaved(context, EngineOutputSizeSet::kA), 0);

    // With the set no longer saved, a later block restores nothing.
    GrRestoreOutputSizes(context);
    // Had anything been written back, the paper would be 1024 again.
    EXPECT_EQ(Get(FieldNumber(FieldId::vdmOutPaperSize)), locale);
    // A set the front functions no longer ask for is not written back.
    Set(FieldNumber(FieldId::vdmOutPaperSize), 1024);
    g_differs = 1;
    GrApplyJobFixups(context);
    // Makes sure a saved set exists, so that the restore below can leave the paper alone only
    // because of the front functions.
    ASSERT_EQ(IsOutputSizeSetSaved(context, EngineOutputSizeSet::kA), 1);
    Set(FieldNumber(FieldId::vdmFrontFunc), 0);
    GrRestoreOutputSizes(context);
    // The saved set holds 1024, so finding the locale paper here shows that it was not written
    // back.
    EXPECT_EQ(Get(FieldNumber(FieldId::vdmOutPaperSize)), locale);
}

} // namespace
