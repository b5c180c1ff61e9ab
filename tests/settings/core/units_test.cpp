// Display units and device lengths, user size limits and the sort-type predicate.
#include "context_fixture.h"

#include "settings/model/paper_geometry.h"
#include "settings/model/allowed_values.h"
#include "settings/core/hook_list.h"
#include "settings/core/pages.h"
#include "settings/core/units.h"
#include "settings/model/model_image.h"
#include "settings/store/modules/feature_modules.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The columns serve both directions: value is a length when dots are expected and a dot count when
// a length is. In unit, bit 1 means 0.1 mm and bit 2 means 0.01 inch; with both set 0.1 mm wins,
// and with neither the result is 0.
struct UnitCase {
    std::uint32_t unit;
    std::uint32_t value;
    std::uint32_t dpi;
    std::uint32_t expected;
};

} // namespace

TEST(UnitsTest, UnitsToDotsEvenIsAnEvenCountWithinTheLength) {
    // The count is made even at 1200 dpi and then scaled: 1000 tenths of a millimetre give 4724.4,
    // hence 4724, and half of that, 2362, at 600 dpi. This is also why the capped 0xFFFFFFFE
    // becomes the odd 0x7FFFFFFF at 600 dpi.
    const UnitCase cases[] = {
        {1, 1000, 1200, 4724}, // 0.1 mm
        {2, 1, 1200, 12},      // 0.01 inch
        {1, 1, 1200, 4},       // 4.72 dots rounded down to an even count
        {3, 1000, 1200, 4724}, // both bits: 0.1 mm
        {4, 1000, 1200, 0},    // no unit
        {1, 1000, 600, 2362},  // expressed at 600 dpi
        {1, 0, 1200, 0},
        {1, 1000, 0, 0}, // no resolution
        // Counts beyond 32 bits stay the largest even count.
        {1, 0xFFFFFFFFu, 1200, 0xFFFFFFFEu},
        {2, 0xFFFFFFFFu, 1200, 0xFFFFFFFEu},
        {2, 0xFFFFFFFFu, 600, 0x7FFFFFFFu},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.value << " " << c.dpi);
        const std::uint32_t dots = UnitsToDotsEven(c.unit, c.value, c.dpi);
        EXPECT_EQ(dots, c.expected);
    }
    // Every answer at 1200 dpi is even and converts back to no more than the length.
    for (std::uint32_t unit : {1u, 2u}) {
        for (std::uint32_t length = 0; length < 3000; ++length) {
            const std::uint32_t dots = UnitsToDotsEven(unit, length, 1200);
            ASSERT_EQ(dots % 2, 0u) << length;
            // Integer division drops the remainder: a length of one tenth gives 4 dots, and 4 *
            // 254 / 1200 is 0, within the length. A result above the length would mean that the
            // count had been rounded up.
            ASSERT_LE(unit == 1 ? dots * 254 / 1200 : dots / 12, length) << length;
        }
    }
}

TEST(UnitsTest, DotsToUnitsIsTheSmallestLengthReachingTheDots) {
    // Lengths are rounded up: 13 dots exceed the 12 in one hundredth of an inch, so the answer is
    // 2, and 14000 * 254 / 1200 is 2963.3, so 2964. 7000 dots at 600 dpi are that same length.
    const UnitCase cases[] = {
        {1, 4724, 1200, 1000}, {2, 13, 1200, 2},   {1, 14000, 1200, 2964},
        {1, 7000, 600, 2964},  {4, 4724, 1200, 0}, {1, 4724, 0, 0},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.value << " " << c.dpi);
        EXPECT_EQ(DotsToUnits(c.unit, c.value, c.dpi), c.expected);
    }
    // Large inputs neither overflow nor loop.
    EXPECT_EQ(DotsToUnits(2, 0xFFFFFFFFu, 1200), 0xFFFFFFFFu / 12 + 1);
}

TEST(UnitsTest, PlainConversionsRoundDivideByZeroAndSaturate) {
    constexpr std::uint32_t kMax = 0xFFFFFFFFu;
    // Captureless lambdas convert to plain function pointers, which lets functions of one, two and
    // three arguments share this column; the one-argument ones ignore b. A zero divisor gives 0,
    // and a result too large for 32 bits gives kMax.
    const struct {
        const char* name;
        std::uint32_t (*convert)(std::uint32_t, std::uint32_t);
        std::uint32_t a;
        std::uint32_t b;
        std::uint32_t expected;
    } cases[] = {
        {"InchToMm", [](std::uint32_t a, std::uint32_t) { return InchToMm(a); }, 100, 0, 254},
        {"InchToMm", [](std::uint32_t a, std::uint32_t) { return InchToMm(a); }, 1, 0, 3}, // 2.54 up
        {"InchToMm", [](std::uint32_t a, std::uint32_t) { return InchToMm(a); }, 0, 0, 0},
        {"InchToMm", [](std::uint32_t a, std::uint32_t) { return InchToMm(a); }, kMax, 0, kMax},
        {"MmToInch", [](std::uint32_t a, std::uint32_t) { return MmToInch(a); }, 254, 0, 100},
        {"MmToInch", [](std::uint32_t a, std::uint32_t) { return MmToInch(a); }, 2, 0, 0},
        {"MmToInch", [](std::uint32_t a, std::uint32_t) { return MmToInch(a); }, kMax, 0, 1690932005u},
        {"MulDiv254", MulDiv254, 4724, 1200, 999},
        {"MulDiv254", MulDiv254, 4724, 0, 0},
        {"MulDiv254", MulDiv254, kMax, 1, kMax},
        {"Div100", Div100, 1300, 1200, 108},
        {"Div100", Div100, 1300, 99, 0}, // below 100 dpi: no hundredth of an inch
        {"Mul254Div", Mul254Div, 1000, 1200, 4724},
        {"Mul254Div", Mul254Div, kMax, kMax, kMax},
        {"Mul100", Mul100, 1, 1200, 12},
        {"Mul100", Mul100, 7, 99, 0},
        {"Mul100", Mul100, kMax, 1200, kMax},
        {"MulDivSafe 600", [](std::uint32_t a, std::uint32_t b) { return MulDivSafe(a, b, 600); }, 14000,
         1200, 7000},
        {"MulDivSafe 7", [](std::uint32_t a, std::uint32_t b) { return MulDivSafe(a, b, 7); }, kMax, kMax,
         7}, // no overflow of the product
        {"MulDivSafe 2", [](std::uint32_t a, std::uint32_t b) { return MulDivSafe(a, b, 2); }, kMax, 1, kMax},
        {"MulDivSafe 3", [](std::uint32_t a, std::uint32_t b) { return MulDivSafe(a, b, 3); }, 5, 0, 0},
        {"MulDivSafe 0", [](std::uint32_t a, std::uint32_t b) { return MulDivSafe(a, b, 0); }, 5, 3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.convert(c.a, c.b), c.expected) << c.name << "(" << c.a << ", " << c.b << ")";
    }
    // InchToMm is the smallest 0.1-mm length that MmToInch brings back to at least the inches.
    for (std::uint32_t inches = 1; inches < 5000; ++inches) {
        const std::uint32_t mm = InchToMm(inches);
        ASSERT_GE(MmToInch(mm), inches) << inches;
        ASSERT_LT(MmToInch(mm - 1), inches) << inches;
    }
}

TEST(UnitsTest, UserSizeLimitsRoundInwardsInTheDisplayUnit) {
    gryn::test::FieldContext shell;
    SettingsContext* context = shell.get();
    // The inch rows are the metric ones rounded towards the middle: 1000 tenths are 393.7
    // hundredths of an inch, so the minimum goes up to 394, and 4320 are 1700.8, so the maximum
    // goes down to 1700.
    struct Case {
        std::uint32_t dspUnit;
        std::uint16_t field;
        std::int32_t minimum;
        std::int32_t maximum;
    } cases[] = {{0, 916, 1000, 4320}, {0, 917, 1000, 5940}, {1, 916, 394, 1700}, {1, 917, 394, 2338}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dspUnit << " " << c.field);
        SetItemValue(context, FieldId::vdmDspUnit, c.dspUnit);
        std::int32_t minimum = -1;
        std::int32_t maximum = -1;
        ASSERT_EQ(UserSizeLimits(context, FieldIdOf(c.field), &minimum, &maximum), 1);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
    }
    std::int32_t minimum = -1;
    std::int32_t maximum = -1;
    // A field without user size limits answers 0, and the -1 marks show that neither output was
    // written.
    EXPECT_EQ(UserSizeLimits(context, FieldId::wdmFreeSizeTray, &minimum, &maximum), 0);
    EXPECT_EQ(minimum, -1);
    EXPECT_EQ(maximum, -1);
}

namespace {

// A model of one Numeric entry (a custom-size control's value range in 1200-dpi dots).
struct NumericModel {
    // The model points at entry and entry at range, both members of this object, so it must stay
    // in place and outlive the context's use of the model. That is why copying is deleted below.
    NumericModel(std::int16_t key, std::int32_t minimum, std::int32_t maximum,
                 std::uint16_t type = kUiNumeric) {
        model = static_cast<ModelDescription*>(std::calloc(1, sizeof(ModelDescription)));
        range.minimum = minimum;
        range.maximum = maximum;
        entry.key = key;
        entry.typeWord = type;
        entry.options = &range;
        model->header.entries = &entry;
    }
    ~NumericModel() { std::free(model); }
    NumericModel(const NumericModel&) = delete;
    NumericModel& operator=(const NumericModel&) = delete;

    ModelDescription* model = nullptr;
    UiEntry entry{};
    NumericValueRecord range{};
};

// The custom paper size module's answer for the shown page: tray 4, orientation 1, metric length.
std::int32_t PageLimits(SettingsContext*, FeatureEvent event, void* argument, void*) {
    // The argument's type depends on the event, so other events are answered before the cast
    // below.
    if (event != FeatureEvent::kCustomSizeLimits) {
        return 0;
    }
    auto* limits = static_cast<CustomSizeLimitsEvent*>(argument);
    limits->maximum = 28056;
    limits->minimum = 6996;
    limits->found = 1;
    return 1;
}

} // namespace

TEST(UnitsTest, NodeSizeLimitsFromTheNodeRangeRoundInwards) {
    gryn::test::FieldContext shell;
    SettingsContext* context = shell.get();
    NumericModel numeric(700, 4724, 28062);
    context->model = numeric.model;
    const ControlRecord control{700, 2682};
    // A maximum is kept if its length does not overshoot the dots: 5940 tenths convert back to
    // 28062, exactly the limit. In inches 2339 would give 28068 dots, over the limit, so the
    // answer is 2338.
    struct Case {
        std::uint32_t dspUnit;
        std::int32_t minimum;
        std::int32_t maximum;
    } cases[] = {{0, 1000, 5940}, {1, 394, 2338}};
    for (const Case& c : cases) {
        SetItemValue(context, FieldId::vdmDspUnit, c.dspUnit);
        std::int32_t minimum = -1;
        std::int32_t maximum = -1;
        ASSERT_EQ(NodeSizeLimits(context, &control, &minimum, &maximum), 1) << c.dspUnit;
        EXPECT_EQ(minimum, c.minimum) << c.dspUnit;
        EXPECT_EQ(maximum, c.maximum) << c.dspUnit;
    }
    // A control without a Numeric node, or missing arguments, leave the outputs alone.
    std::int32_t minimum = -1;
    std::int32_t maximum = -1;
    const ControlRecord other{701, 2683};
    EXPECT_EQ(NodeSizeLimits(context, &other, &minimum, &maximum), 0);
    // The key 700 still matches, so here the type alone makes the call answer 0.
    numeric.entry.typeWord = kUiPickOne;
    EXPECT_EQ(NodeSizeLimits(context, &control, &minimum, &maximum), 0);
    EXPECT_EQ(NodeSizeLimits(context, nullptr, &minimum, &maximum), 0);
    EXPECT_EQ(NodeSizeLimits(nullptr, &control, &minimum, &maximum), 0);
    EXPECT_EQ(minimum, -1);
    EXPECT_EQ(maximum, -1);
}

TEST(UnitsTest, NodeSizeLimitsOfTheShownPageAreNotRoundedAgain) {
    gryn::test::FieldContext shell;
    SettingsContext* context = shell.get();
    NumericModel numeric(700, 4724, 28062);
    context->model = numeric.model;
    // Registered before BuildHookList so that the list can contain the handler. The node's own
    // range would give 1000 to 5940, so the values expected below come from the module's answer.
    ASSERT_EQ(SetFeatureModuleHandlers(kModuleCustomPaper, nullptr, nullptr, PageLimits), 1);
    BuildHookList(context);
    SetItemValue(context, FieldId::vdmDspUnit, 0);
    const ControlRecord control{700, 2682};
    std::int32_t minimum = -1;
    std::int32_t maximum = -1;
    ASSERT_EQ(NodeSizeLimits(context, &control, &minimum, &maximum), 1);
    // 28056 dots need 5939 tenths of a millimetre, which convert back to 28058 dots: the page's
    // limits are shown as the module gives them, not pulled inwards.
    EXPECT_EQ(maximum, 5939);
    EXPECT_EQ(minimum, 1481);
    // The hook list belongs to this context, but the handlers are set without one, so they are
    // reset to keep PageLimits from answering in later tests.
    FreeHookList(context);
    ResetFeatureModuleHandlers();
}

TEST(UnitsTest, DisplayConversionsReadAndStoreFields) {
    gryn::test::FieldContext shell;
    SettingsContext* context = shell.get();
    SetItemValue(context, FieldId::vdmDspUnit, 0);
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 4724);
    // With a field given, its stored dots are converted; with kNoField the third argument is
    // itself the dot count, and a negative one answers 0.
    EXPECT_EQ(ToDisplayUnit(context, FieldId::wdmFreeSizeWidth, 0), 1000);
    EXPECT_EQ(ToDisplayUnit(context, kNoField, -5), 0);
    // 2970 tenths are 14031.5 dots, cut to 14031 and then to the even 14030. The same number is
    // returned and stored in the field.
    EXPECT_EQ(FromDisplayUnit(context, FieldId::wdmFreeSizeLength, 2970), 14030);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmFreeSizeLength), 14030u);
    EXPECT_EQ(FromDisplayUnit(context, FieldId::wdmFreeSizeLength, -1), 0);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmFreeSizeLength), 14030u)
        << "a negative length stores nothing";
    SetItemValue(context, FieldId::vdmDspUnit, 1);
    EXPECT_EQ(ToDisplayUnit(context, kNoField, 13), 2);
}

TEST(UnitsTest, CustomFuncBitOnlyForTheCustomFunctionFields) {
    gryn::test::FieldContext shell;
    SettingsContext* context = shell.get();
    // 0 and 31 are the two ends of the range. The field after it is given 3, so its answer of 0
    // comes from the range check and not from an empty value.
    SetItemValue(context, FieldId::wdmCustomFunc0, 1);
    SetItemValue(context, FieldId::wdmCustomFunc31, 1);
    SetItemValue(context, FieldId::wdmCustomMediaMaxNum, 3); // the field after the custom functions
    EXPECT_EQ(GetCustomFuncBit(context, FieldId::wdmCustomFunc0), 1u);
    EXPECT_EQ(GetCustomFuncBit(context, FieldId::wdmCustomFunc1), 0u);
    EXPECT_EQ(GetCustomFuncBit(context, FieldId::wdmCustomFunc31), 1u);
    EXPECT_EQ(GetCustomFuncBit(context, FieldId::wdmCustomMediaMaxNum), 0u);
}
