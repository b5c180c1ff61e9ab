// Queries change nothing: on a few settings states of the example model, every computed rule
// field, the value checks of every item and option, the allowed-value lists, the capability
// queries and the paper-geometry queries leave the settings image byte for byte as they found
// it, with every row's flags, the modified word and the change flags. The one deliberate write of
// a check, the N-up adjustment of CanSetFieldValue for vdmNUPType, is tested on its own: it
// writes vdmNUPPOSTKind and vdmNUPType and nothing else.
#include "propagation_fixture.h"
#include "settings_state_fixture.h"

#include "settings/engine/engine_start.h"
#include "settings/core/name_tables.h"
#include "settings/core/pjl_tables.h"
#include "settings/engine/public_devmode.h"
#include "settings/core/units.h"
#include "settings/model/allowed_values.h"
#include "settings/model/capabilities.h"
#include "settings/model/computed_fields.h"
#include "settings/model/model_image.h"
#include "settings/model/paper_geometry.h"
#include "settings/model/rule_eval.h"
#include "settings/store/named_lists/named_lists.h"

#include "platform/winfile.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using gryn::test::CaptureSettingsState;
using gryn::test::ClearChangeMarks;
using gryn::test::DescribeStateChange;
using gryn::test::PrinterMachine;
using gryn::test::SettingsState;
using gryn::test::Symbol;

namespace {

// Field ids of the states and queries.
constexpr std::uint16_t kFirstComputedField = 723;
constexpr std::uint16_t kLastComputedField = 914;
constexpr std::uint16_t kFirstUserSize = 384;

// A context of the test printer on the example model (mode 1: the model's defaults) with the
// whole engine started, as a library has it.
class QueriesChangeNothingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineProcessAttach();
        ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
        gryn::machine::SetProcessIdentity(u"user", true);
        printer_ = machine_.Open();
        ASSERT_NE(printer_, nullptr);
        context_ = CreateContextEx(printer_, printer_, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                   ContextKind::kDuz, 0, nullptr);
        ASSERT_NE(context_, nullptr);
        ASSERT_NE(context_->model, nullptr);
    }
    void TearDown() override {
        DestroyContextEx(context_, ReleaseType::kDestroy);
        EngineProcessDetach();
        if (printer_) {
            ClosePrinter(printer_);
        }
        gryn::machine::ClearProcessIdentity();
    }

    // Brings the settings that follow from the ones a state set into line, as a change on the
    // sheet does, and marks nothing as changed, so that a query that records a change shows.
    void Settle() {
        SettingsImage* image = GetSettingsImage(context_);
        ApplyPaperSizeWithDefaults(static_cast<std::int16_t>(GetItemValue(context_, FieldId::dmPaperSize)),
                                   FieldId::dmPaperSize, context_, image);
        SettingsRecompute(context_);
        AfterDevmodeMerge(image, context_, MergeRecalcKind::kMerge);
        SettingsRecompute(context_);
        ClearChangeMarks(context_);
    }

    // Saves user size 1 (150 x 200 mm in 1200-dpi dots, named "Card") and selects it as the
    // paper; answers SaveUserSize's answer.
    int SelectUserSize() {
        SetFieldText(context_, FieldId::wdmFreeSizeName, u"Card");
        SetItemValue(context_, FieldId::wdmFreeSizeWidth, 7086);
        SetItemValue(context_, FieldId::wdmFreeSizeLength, 9448);
        const int saved = SaveUserSize(context_, 0);
        SetItemValue(context_, FieldId::dmPaperSize, kFirstUserSize);
        Settle();
        return saved;
    }

    // Runs the query and records what it changed, if anything, under its name.
    void Expect(const std::string& what, const std::function<void()>& query) {
        const SettingsState before = CaptureSettingsState(context_);
        query();
        const std::string change = DescribeStateChange(context_, before, CaptureSettingsState(context_));
        if (!change.empty()) {
            changes_.push_back(what + ":\n" + change);
            // The next query starts from the state again.
            std::memcpy(GetSettingsImage(context_)->bytes, before.image.data(), before.image.size());
            ClearChangeMarks(context_, before.changeFlags);
        }
    }

    void CustomPaperExtents(std::int16_t custom) {
        Expect("custom paper extents " + std::to_string(custom), [&] {
            PaperExtent extent{};
            GetCurrentCustomPaperExtent(context_, &extent, custom);
            GetOutputCustomPaperExtent(context_, &extent, custom);
        });
    }
    void ComputedFields();
    void ValueChecks();
    void AllowedValueLists();
    void Capabilities();
    void PaperGeometry();
    void AllQueries() {
        ComputedFields();
        ValueChecks();
        AllowedValueLists();
        Capabilities();
        PaperGeometry();
    }

    // The values a check is asked about for an entry: its options' stored values, or for a
    // Boolean 0, 1 and 2, for a Numeric the ends of its range, its default and one beyond each end.
    std::vector<std::uint32_t> CheckedValues(const UiEntry* e, FieldDescriptor* d);

    PrinterMachine machine_;
    HANDLE printer_ = nullptr;
    SettingsContext* context_ = nullptr;
    std::vector<std::string> changes_;
};

void QueriesChangeNothingTest::ComputedFields() {
    for (std::uint16_t field = kFirstComputedField; field <= kLastComputedField; ++field) {
        Expect("computed field " + std::to_string(field),
               [&] { CallBuiltInFunction(context_, FieldIdOf(field)); });
    }
}

std::vector<std::uint32_t> QueriesChangeNothingTest::CheckedValues(const UiEntry* e, FieldDescriptor* d) {
    std::vector<std::uint32_t> values;
    switch (e->typeWord & 0xFF) {
    case kUiBoolean:
        return {0, 1, 2};
    case kUiNumeric: {
        const auto* range = static_cast<const NumericValueRecord*>(e->options);
        if (!range) {
            return {0};
        }
        for (std::int32_t v :
             {range->minimum - 1, range->minimum, range->defaultValue, range->maximum, range->maximum + 1}) {
            values.push_back(static_cast<std::uint32_t>(v));
        }
        return values;
    }
    case kUiString:
        return {0};
    default:
        break;
    }
    for (const UiOption* o = static_cast<const UiOption*>(e->options); o; o = o->next) {
        values.push_back(static_cast<std::uint32_t>(MapOptionToValue(context_, d, o->value)));
    }
    return values;
}

void QueriesChangeNothingTest::ValueChecks() {
    for (const UiEntry* e = context_->model->header.entries; e; e = e->next) {
        FieldDescriptor* d = FindField(context_, FieldIdOf(e->itemId));
        if (!d) {
            continue;
        }
        for (std::uint32_t value : CheckedValues(e, d)) {
            const std::string what = std::to_string(e->itemId) + " = " + std::to_string(value);
            // The N-up adjustment is a deliberate write (tested below).
            if (e->itemId != FieldNumber(FieldId::vdmNUPType)) {
                Expect("CanSetFieldValueByNode " + what,
                       [&] { CanSetFieldValueByNode(d, FieldIdOf(e->itemId), value, context_); });
            }
            Expect("CheckFieldValueRange " + what,
                   [&] { CheckFieldValueRange(d, FieldIdOf(e->itemId), value, context_); });
        }
    }
}

void QueriesChangeNothingTest::AllowedValueLists() {
    const PjlVariableTable* table = GetPjlVariables(context_);
    for (std::int32_t i = 0; i < table->count; ++i) {
        const auto key = static_cast<std::uint16_t>(table->rows[i].id);
        Expect("ItemListValues " + std::to_string(key), [&] {
            std::uint32_t values[64];
            std::uint32_t count = 0;
            ItemListValues(context_, key, 0, nullptr, &count);
            ItemListValues(context_, key, 64, values, &count);
        });
        Expect("ItemListOptionNames " + std::to_string(key), [&] {
            char names[2048];
            std::uint32_t size = 0;
            ItemListOptionNames(context_, key, 0, nullptr, &size);
            ItemListOptionNames(context_, key, sizeof names, names, &size);
        });
    }
    Expect("HasSortTypeOptions", [&] { HasSortTypeOptions(context_); });
}

void QueriesChangeNothingTest::Capabilities() {
    for (FieldId field : {FieldId::dmPaperSize, FieldId::vdmOutPaperSize}) {
        const std::string of = " of " + std::to_string(FieldNumber(field));
        Expect("ListPaperSizes" + of, [&] {
            std::vector<std::uint16_t> papers(std::max(0, ListPaperSizes(context_, nullptr, 0, field)));
            ListPaperSizes(context_, papers.data(), static_cast<std::int32_t>(papers.size()), field);
        });
        Expect("ListPaperNames" + of, [&] {
            const std::int32_t n = std::max(0, ListPaperNames(context_, nullptr, kPaperNameChars, 0, field));
            std::vector<WCHAR> slots(n * kPaperNameChars + 1);
            ListPaperNames(context_, slots.data(), kPaperNameChars, n, field);
        });
        Expect("ListPaperExtents" + of, [&] {
            std::vector<PaperExtent> extents(std::max(0, ListPaperExtents(context_, nullptr, 0, field)));
            ListPaperExtents(context_, extents.data(), static_cast<std::int32_t>(extents.size()), field);
        });
    }
    Expect("ListTrayBins", [&] {
        std::vector<std::uint16_t> bins(std::max(0, ListTrayBins(context_, nullptr, 0)));
        ListTrayBins(context_, bins.data(), static_cast<std::int32_t>(bins.size()));
    });
    Expect("ListTrayNames", [&] {
        const std::int32_t n = std::max(0, ListTrayNames(context_, nullptr, kBinNameChars, 0));
        std::vector<WCHAR> slots(n * kBinNameChars + 1);
        ListTrayNames(context_, slots.data(), kBinNameChars, n);
    });
    Expect("paper extent limits", [&] {
        ExtentLimit limit{};
        PaperExtent pair{};
        GetPaperExtentLimit(context_, &limit, kExtentLimitMinimum);
        GetPaperExtentLimit(context_, &limit, kExtentLimitMaximum);
        GetPaperExtentLimitPair(context_, &pair, 0);
        GetPaperExtentLimitPair(context_, &pair, 1);
    });
    Expect("resolutions", [&] {
        const std::int32_t n =
            std::max(1, BuildResolutionList(context_, nullptr, 0, ResolutionListForm::kPairs));
        std::vector<ResolutionPair> pairs(n);
        BuildResolutionList(context_, pairs.data(), n, ResolutionListForm::kPairs);
        std::vector<std::int32_t> codes(std::max(1, GetResolutionList(context_, nullptr, 0)));
        GetResolutionList(context_, codes.data(), static_cast<std::int32_t>(codes.size()));
    });
    Expect("numbers and ranges", [&] {
        ScalePair low{};
        ScalePair high{};
        std::int32_t a = 0, b = 0, c = 0, d = 0;
        GetMaxCopies(context_);
        GetScaleRange(context_, &low, &high);
        GetMarginRange(context_, &a, &b, &c, &d);
        GetShiftMarginRange(context_, &a, &b, &c, &d);
        GetCreepMarginRange(context_, &a, &b, &c, &d);
        HasDuplexUnit(context_);
        GetLandscapeAngle(context_);
    });
}

void QueriesChangeNothingTest::PaperGeometry() {
    const UiEntry* paper = LookupFieldNode(FieldId::dmPaperSize, context_);
    ASSERT_NE(paper, nullptr);
    for (const UiOption* o = static_cast<const UiOption*>(paper->options); o; o = o->next) {
        Expect("GetPaperInfo " + std::to_string(o->value), [&] {
            PaperRect rect{};
            PaperExtent size{};
            GetPaperInfo(context_, &rect, &size, static_cast<std::uint32_t>(o->value));
        });
    }
    Expect("current and output paper extents", [&] {
        PaperExtent extent{};
        GetPaperExtentById(context_, &extent, FieldId{});
        GetPaperExtentById(context_, &extent, FieldId::dmPaperSize);
        GetPaperExtentById(context_, &extent, FieldId::vdmOutPaperSize);
        ComputeCurrentPaperExtent(context_, &extent);
        GetOutputPaperExtent(context_, &extent);
    });
    // The user sizes 384-393 are asked about in their own test below.
    for (std::int16_t custom : {256, 448}) {
        CustomPaperExtents(custom);
    }
    Expect("FindPaperEntry", [&] {
        for (int tolerant : {0, 1}) {
            FindPaperEntry(context_, 2100, 2970, tolerant);
            FindPaperEntry(context_, 2970, 2100, tolerant);
            FindPaperEntry(context_, 2110, 2980, tolerant);
            FindPaperEntry(context_, 1234, 1234, tolerant);
        }
    });
}

std::string Joined(const std::vector<std::string>& changes) {
    std::string text;
    for (const std::string& c : changes) {
        text += c;
    }
    return text;
}

} // namespace

TEST_F(QueriesChangeNothingTest, Defaults) {
    Settle();
    AllQueries();
    EXPECT_EQ(Joined(changes_), "");
}

TEST_F(QueriesChangeNothingTest, FinisherInstalledAndStapling) {
    SetItemValue(context_, FieldId::vdmOutputOptionTypeFin2000, 1);
    Settle();
    SetItemValue(context_, FieldId::vdmFuncSelectStaple, 1);
    SetItemOption(context_, FieldId::vdmStapleType, Symbol("IDB_E_STP_2L_P"));
    SetItemOption(context_, FieldId::vdmOutputTrayID, Symbol("IDS_OUTPUT_FINISHERLOWERSHIFT"));
    Settle();
    ASSERT_EQ(GetItemValue(context_, FieldId::vdmFuncSelectStaple), 1u)
        << "stapling stays on with the finisher";
    AllQueries();
    EXPECT_EQ(Joined(changes_), "");
}

TEST_F(QueriesChangeNothingTest, UserPaperSize) {
    ASSERT_EQ(SelectUserSize(), 1);
    ASSERT_EQ(GetItemValue(context_, FieldId::dmPaperSize), kFirstUserSize);
    PaperExtent extent{};
    ASSERT_EQ(ComputeCurrentPaperExtent(context_, &extent), 1);
    EXPECT_EQ(extent.width, 1500);
    AllQueries();
    EXPECT_EQ(Joined(changes_), "");
}

TEST_F(QueriesChangeNothingTest, Landscape) {
    SetItemValue(context_, FieldId::dmOrientation, 2);
    Settle();
    ASSERT_EQ(GetItemValue(context_, FieldId::dmOrientation), 2u);
    AllQueries();
    EXPECT_EQ(Joined(changes_), "");
}

TEST_F(QueriesChangeNothingTest, HighResolutionOnALargePaper) {
    SetItemValue(context_, FieldId::dmPrintQuality, 1200);
    SetItemOption(context_, FieldId::dmPaperSize, Symbol("IDS_PAPERSIZE_A3"));
    Settle();
    AllQueries();
    EXPECT_EQ(Joined(changes_), "");
}

// The extent of a user size is read by loading the size into the free-size fields (915-919),
// which marks them and the size's own fields as changed; the query puts all that back, so asking
// for the extent of user size 2 while user size 1 is the paper leaves the free-size fields the
// paper was set up from. The answer is still the stored size.
TEST_F(QueriesChangeNothingTest, CustomPaperExtentsOfUserSizes) {
    // User size 2: 127 x 152.4 mm (6000 x 7200 dots at 1200 dpi).
    SetItemValue(context_, FieldId::wdmFreeSizeWidth, 6000);
    SetItemValue(context_, FieldId::wdmFreeSizeLength, 7200);
    ASSERT_EQ(SaveUserSize(context_, 1), 1);
    ASSERT_EQ(SelectUserSize(), 1);
    for (std::int16_t custom = kFirstUserSize; custom < kFirstUserSize + 10; ++custom) {
        CustomPaperExtents(custom);
    }
    EXPECT_EQ(Joined(changes_), "");

    PaperExtent output{};
    ASSERT_EQ(GetOutputCustomPaperExtent(context_, &output, kFirstUserSize + 1), 1);
    EXPECT_EQ(output.width, 1270);
    EXPECT_EQ(output.length, 1524);
    PaperExtent current{};
    ASSERT_EQ(GetCurrentCustomPaperExtent(context_, &current, kFirstUserSize + 1), 1);
    EXPECT_EQ(current.width, 1270);
    EXPECT_EQ(current.length, 1524);
    EXPECT_EQ(GetItemValue(context_, FieldId::wdmFreeSizeWidth), 7086u)
        << "the free-size fields keep user size 1";
    EXPECT_EQ(GetItemValue(context_, FieldId::wdmFreeSizeLength), 9448u);
}

// The N-up adjustment of CanSetFieldValue: checking an N-up type of another kind while N-up is on
// brings vdmNUPPOSTKind and vdmNUPType into line, and writes nothing else.
TEST_F(QueriesChangeNothingTest, NupAdjustmentWritesOnlyTheNupFields) {
    SetItemValue(context_, FieldId::vdmFuncSelectNup, 1);
    SetItemOption(context_, FieldId::vdmNUPPOSTKind, Symbol("IDS_NUP_4IN1"));
    Settle();
    const std::uint64_t kindBefore = GetItemValue(context_, FieldId::vdmNUPPOSTKind);
    FieldDescriptor* d = FindField(context_, FieldId::vdmNUPType);
    const UiEntry* e = LookupFieldNode(FieldId::vdmNUPType, context_);
    ASSERT_NE(e, nullptr);
    int adjusted = 0;
    for (const UiOption* o = static_cast<const UiOption*>(e->options); o; o = o->next) {
        const auto value = static_cast<std::uint32_t>(MapOptionToValue(context_, d, o->value));
        SCOPED_TRACE(value);
        const SettingsState before = CaptureSettingsState(context_);
        CanSetFieldValueByNode(d, FieldId::vdmNUPType, value, context_);
        const std::string change = DescribeStateChange(context_, before, CaptureSettingsState(context_));
        std::istringstream lines(change);
        for (std::string line; std::getline(lines, line);) {
            const bool nupField = line.find("field 91)") != std::string::npos ||
                                  line.find("field 92)") != std::string::npos ||
                                  line.find("change state of field 91:") != std::string::npos ||
                                  line.find("change state of field 92:") != std::string::npos ||
                                  line.find("modified word") != std::string::npos;
            EXPECT_TRUE(nupField) << line;
        }
        adjusted += GetItemValue(context_, FieldId::vdmNUPPOSTKind) != kindBefore ? 1 : 0;
        // Back to 4-up for the next option.
        std::memcpy(GetSettingsImage(context_)->bytes, before.image.data(), before.image.size());
        ClearChangeMarks(context_, before.changeFlags);
    }
    EXPECT_GT(adjusted, 0) << "a type of another kind brings the kind along";
}
