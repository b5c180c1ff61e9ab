// The allowed values and value names of the driver API's variables on the example model: offer
// conditions, lock rules, the N-up kind lock, the caller's buffers, the sort types the core asks
// about, and the trial of a value, which leaves the whole settings state as it found it.
#include "propagation_fixture.h"
#include "settings_state_fixture.h"

#include "settings/core/setting_locks.h"
#include "settings/core/units.h"
#include "settings/model/allowed_values.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using gryn::test::CaptureSettingsState;
using gryn::test::ClearChangeMarks;
using gryn::test::DescribeStateChange;
using gryn::test::ExampleContextTest;

namespace {

// Keys of the variables (their field ids).
constexpr std::uint16_t kPaperSize = 8;
constexpr std::uint16_t kTray = 13;
constexpr std::uint16_t kColor = 15;
constexpr std::uint16_t kCopies = 12;
constexpr std::uint16_t kOutPaperSize = 46;
constexpr std::uint16_t kOutputBin = 53;
constexpr std::uint16_t kMediaType = 54;
constexpr std::uint16_t kDuplex = 58;
constexpr std::uint16_t kPunchHole = 62;
constexpr std::uint16_t kScaleType = 87;
constexpr std::uint16_t kScaleW = 89;
constexpr std::uint16_t kNupType = 92;
constexpr std::uint16_t kNupEnclosure = 93;
constexpr std::uint16_t kBinding = 94;
constexpr std::uint16_t kSimplexBinding = 95;
constexpr std::uint16_t kSortType = 119;
constexpr std::uint16_t kPunch = 120;
constexpr std::uint16_t kStaple = 121;
constexpr std::uint16_t kBooklet = 724;
constexpr std::uint16_t kTrayPaper1 = 10175;
// Installed options of the example model and the fields of the locks.
constexpr std::uint16_t kFuncSelectNup = 56;
constexpr std::uint16_t kOptionDuplex = 10014;
constexpr std::uint16_t kOptionManual = 10021;
constexpr std::uint16_t kOptionFinisher = 10058;
constexpr std::uint16_t kOptionHdd = 10070;
constexpr std::uint16_t kLogCodeUse = 10002; // a field of area 2
constexpr std::uint16_t kLockedTray = 1202;
constexpr std::uint16_t kLockedMedia = 1203;
constexpr std::uint16_t kLockedNupKind = 1204;
constexpr std::uint16_t kLockedDuplex = 1206;
constexpr std::uint16_t kLockedColor = 1209;

using Settings = std::vector<std::pair<std::uint16_t, std::uint64_t>>;
using Values = std::vector<std::uint32_t>;

const Values kAllTrays = {7, 1, 3, 2, 256, 261, 4};
const Values kAllMedia = {1, 260, 264, 258, 265, 262, 2, 257, 263, 271};
const Values kAllPapers = {1024, 66, 8,   9,   11,  70,  43,  269, 12,  13,  88,  1,   5,   6,
                           3,    82, 518, 448, 384, 385, 386, 387, 388, 389, 390, 391, 392, 393};
const Values kAllNupTypes = {1, 2, 3, 33, 37, 34, 38, 65, 69, 66, 70, 97, 101, 98, 102, 0};

class AllowedValuesTest : public ExampleContextTest {
  protected:
    // Applies the settings and answers what they replaced.
    Settings Apply(const Settings& settings) {
        Settings previous;
        for (const auto& [field, value] : settings) {
            previous.insert(previous.begin(), {field, Value(field)});
            Set(field, value);
        }
        return previous;
    }

    // The values through the two calls a caller makes: the count, then the values.
    Values List(std::uint16_t key) {
        std::uint32_t count = 0xFFFF;
        const int first = ItemListValues(context_, key, 0, nullptr, &count);
        if (count == 0) {
            EXPECT_EQ(first, 0);
            return {};
        }
        EXPECT_EQ(first, 1);
        Values values(count);
        std::uint32_t again = 0;
        EXPECT_EQ(ItemListValues(context_, key, count, values.data(), &again), 0);
        EXPECT_EQ(again, count);
        return values;
    }

    // The names as a list of texts, checked for the double-NUL form and its size.
    std::vector<std::string> Names(std::uint16_t key) {
        std::uint32_t size = 0xFFFF;
        const int first = ItemListOptionNames(context_, key, 0, nullptr, &size);
        if (size == 0) {
            EXPECT_EQ(first, 0);
            return {};
        }
        EXPECT_EQ(first, 1);
        std::string buffer(size, '\x7f');
        EXPECT_EQ(ItemListOptionNames(context_, key, size, buffer.data(), &size), 0);
        EXPECT_EQ(buffer.size(), size);
        EXPECT_EQ(buffer.back(), '\0');
        std::vector<std::string> names;
        for (std::size_t at = 0; at + 1 < buffer.size(); at += names.back().size() + 1) {
            names.emplace_back(buffer.c_str() + at);
        }
        return names;
    }
};

} // namespace

// The allowed values of every kind of variable, on the example model's defaults and with its
// installed options and locks changed.
TEST_F(AllowedValuesTest, ValuesOfTheExampleModel) {
    struct Case {
        const char* what;
        Settings settings;
        std::uint16_t key;
        Values expected;
    };
    const Case cases[] = {
        {"sort types without HDD or finisher: off only", {}, kSortType, {0}},
        {"sort types with the HDD", {{kOptionHdd, 1}}, kSortType, {1, 6, 0}},
        {"sort types with the finisher", {{kOptionFinisher, 1}}, kSortType, {4, 0}},
        {"output bins", {}, kOutputBin, {2, 0}},
        {"output bins with the finisher", {{kOptionFinisher, 1}}, kOutputBin, {2, 31, 32, 0}},
        {"trays with the manual tray", {}, kTray, kAllTrays},
        {"trays without the manual tray", {{kOptionManual, 0}}, kTray, {7, 1, 3, 2, 256, 261}},
        {"duplex with the unit", {}, kDuplex, {1, 0}},
        {"duplex without the unit", {{kOptionDuplex, 0}}, kDuplex, {0}},
        {"staple without the finisher", {}, kStaple, {0}},
        {"staple with the finisher", {{kOptionFinisher, 1}}, kStaple, {34, 33, 65, 67, 66, 50, 49, 0}},
        {"punch with the finisher", {{kOptionFinisher, 1}}, kPunch, {1, 2, 3, 0}},
        {"punch hole without the finisher", {}, kPunchHole, {}},
        {"input papers, all of them",
         {},
         kPaperSize,
         {66, 8, 9, 11, 70, 43, 269, 12, 13, 88, 1, 5, 6, 3, 82, 518, 393}},
        {"output papers with the manual tray", {}, kOutPaperSize, kAllPapers},
        {"output papers without the manual tray",
         {{kOptionManual, 0}},
         kOutPaperSize,
         {1024, 66, 8, 9, 11, 269, 12, 13, 1, 5, 6, 3, 82, 518}},
        {"media types", {}, kMediaType, kAllMedia},
        {"media types without the manual tray",
         {{kOptionManual, 0}},
         kMediaType,
         {1, 260, 264, 258, 265, 263, 271}},
        {"scale types", {}, kScaleType, {2, 1, 0}},
        {"binding while duplex is off", {}, kBinding, {}},
        {"binding while duplex is on", {{kDuplex, 1}}, kBinding, {3, 2, 1, 19, 18, 17, 22, 21, 20}},
        {"simplex binding while duplex is off", {}, kSimplexBinding, {3, 2, 1, 4}},
        {"simplex binding while duplex is on", {{kDuplex, 1}}, kSimplexBinding, {}},
        {"booklet while duplex is on", {{kDuplex, 1}}, kBooklet, {2, 1, 0}},
        {"N-up types", {}, kNupType, kAllNupTypes},
        {"N-up borders while N-up is off", {}, kNupEnclosure, {}},
        {"N-up borders while N-up is on", {{kFuncSelectNup, 1}}, kNupEnclosure, {1, 0}},
        {"colour", {}, kColor, {1}},
        // Variables that list nothing: a value key, number keys (their word holds a range), none.
        {"tray paper: a value key", {}, kTrayPaper1, {}},
        {"copies: a number", {}, kCopies, {}},
        {"scale width: a number with a range", {}, kScaleW, {}},
        {"no variable", {}, 5, {}},
        {"key 0", {}, 0, {}},
        // Lock rules: the locked value alone, when it is a value of the list.
        {"tray locked to tray 2", {{kLockBitTray, 1}, {kLockedTray, 3}}, kTray, {3}},
        {"tray locked to manual without the manual tray",
         {{kLockBitTray, 1}, {kLockedTray, 4}, {kOptionManual, 0}},
         kTray,
         {4}},
        {"tray lock to a value of no row", {{kLockBitTray, 1}, {kLockedTray, 99}}, kTray, kAllTrays},
        {"tray value without its lock bit", {{kLockedTray, 3}}, kTray, kAllTrays},
        {"media locked", {{kLockBitMedia, 1}, {kLockedMedia, 260}}, kMediaType, {260}},
        {"duplex locked off", {{kLockBitDuplex, 1}, {kLockedDuplex, 0}}, kDuplex, {0}},
        {"colour locked", {{kLockBitColor, 1}, {kLockedColor, 1}}, kColor, {1}},
        {"another lock leaves the trays alone", {{kLockBitMedia, 1}, {kLockedTray, 3}}, kTray, kAllTrays},
        // The N-up kind lock.
        {"N-up kind locked to 4-up", {{kLockBitNupKind, 1}, {kLockedNupKind, 2}}, kNupType, {33, 37, 34, 38}},
        {"N-up kind locked, every kind",
         {{kLockBitNupKind, 1}, {kLockBitNupKindAll, 1}, {kLockedNupKind, 2}},
         kNupType,
         {1, 2, 3, 33, 37, 34, 38, 65, 69, 66, 70, 97, 101, 98, 102}},
        {"N-up kind value without the lock", {{kLockedNupKind, 2}}, kNupType, kAllNupTypes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Settings previous = Apply(c.settings);
        EXPECT_EQ(List(c.key), c.expected);
        Apply(previous);
    }
}

TEST_F(AllowedValuesTest, NamesOfTheExampleModel) {
    using NameList = std::vector<std::string>;
    struct Case {
        const char* what;
        Settings settings;
        std::uint16_t key;
        NameList expected;
    };
    const Case cases[] = {
        {"duplex", {}, kDuplex, {"ON", "OFF"}},
        {"duplex without the unit", {{kOptionDuplex, 0}}, kDuplex, {"OFF"}},
        {"sort types with the HDD", {{kOptionHdd, 1}}, kSortType, {"SORT", "ROTATEALL", "OFF"}},
        {"a job key", {}, kScaleType, {"PAPERDEFSCALE", "PAPERSCALE", "OFF"}},
        {"no lock rule applies",
         {{kLockBitTray, 1}, {kLockedTray, 3}, {kOptionManual, 0}},
         kTray,
         {"ALL", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "TRAY5"}},
        {"a value key is not listed", {}, kTrayPaper1, {}},
        {"nothing allowed", {}, kBinding, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Settings previous = Apply(c.settings);
        EXPECT_EQ(Names(c.key), c.expected);
        Apply(previous);
    }
}

// Buffers: nothing is written into a buffer that is missing or too small, the count or size
// tells what is needed, and a large enough buffer is written only as far as the list goes.
TEST_F(AllowedValuesTest, CallerBuffersAreBoundedByTheirSize) {
    Set(kOptionHdd, 1);
    std::uint32_t values[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    std::uint32_t count = 0;
    EXPECT_EQ(ItemListValues(context_, kSortType, 2, values, &count), 1);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(values[0], 0xAAAAu);
    EXPECT_EQ(values[1], 0xAAAAu);
    EXPECT_EQ(ItemListValues(context_, kSortType, 4, values, nullptr), 0);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(values[2], 0u);
    EXPECT_EQ(values[3], 0xAAAAu);

    char names[12];
    std::memset(names, 'x', sizeof names);
    std::uint32_t size = 0;
    EXPECT_EQ(ItemListOptionNames(context_, kDuplex, 7, names, &size), 1);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::string(names, sizeof names), std::string(sizeof names, 'x'));
    EXPECT_EQ(ItemListOptionNames(context_, kDuplex, 8, names, nullptr), 0);
    EXPECT_EQ(std::string(names, sizeof names), std::string("ON\0OFF\0\0xxxx", 12));

    // No context: nothing listed.
    count = 5;
    EXPECT_EQ(ItemListValues(nullptr, kSortType, 4, values, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ItemListOptionNames(nullptr, kDuplex, 8, names, &size), 0);
    EXPECT_EQ(size, 0u);
}

TEST_F(AllowedValuesTest, VariablesAreFoundByKeyAndAccess) {
    EXPECT_EQ(FindPjlVariable(context_, 0, kPjlJobKey | kPjlOptionKey | kPjlValueKey), nullptr);
    EXPECT_EQ(FindPjlVariable(context_, 5, kPjlJobKey), nullptr);
    EXPECT_EQ(FindPjlVariable(nullptr, kTray, kPjlJobKey), nullptr);
    const PjlVariable* tray = FindPjlVariable(context_, kTray, kPjlJobKey);
    ASSERT_NE(tray, nullptr);
    EXPECT_STREQ(tray->name, "TRAY");
    EXPECT_EQ(FindPjlVariable(context_, kTrayPaper1, kPjlJobKey), nullptr);
    const PjlVariable* trayPaper = FindPjlVariable(context_, kTrayPaper1, kPjlValueKey);
    ASSERT_NE(trayPaper, nullptr);
    EXPECT_STREQ(trayPaper->name, "TRAYPAPER1");
    EXPECT_EQ(FindPjlVariable(context_, kPaperSize, kPjlOptionKey), nullptr)
        << "APLPAGESIZE is a job key only";
    EXPECT_EQ(IsPjlValueAllowed(context_, tray, nullptr), 0);
    EXPECT_EQ(IsPjlValueAllowed(context_, nullptr, &tray->values->values[0]), 0);
    EXPECT_EQ(IsPjlValueAllowed(nullptr, tray, &tray->values->values[0]), 0);
    EXPECT_EQ(GetLockRuleCount(), 8);
    EXPECT_EQ(GetLockRules()[3].key, 0) << "the all-kinds N-up lock has no variable";
}

// The sort-type question and the collation support follow the allowed sort types: a value other
// than OFF is needed.
TEST_F(AllowedValuesTest, SortTypesAnswerTheCore) {
    gryn::test::FieldContext withoutModel;
    EXPECT_EQ(HasSortTypeOptions(withoutModel.get()), 0) << "no values known";
    EXPECT_EQ(HasSortTypeOptions(nullptr), 0);
    EXPECT_EQ(HasSortTypeOptions(context_), 0) << "only OFF";
    EXPECT_EQ(IsCollateSupported(context_), 0);
    Set(kOptionHdd, 1);
    EXPECT_EQ(HasSortTypeOptions(context_), 1);
    EXPECT_EQ(IsCollateSupported(context_), 1);
    Set(kOptionHdd, 0);
    Set(kOptionFinisher, 1);
    EXPECT_EQ(HasSortTypeOptions(context_), 1);
}

namespace {

// A variable whose values are found by trial: duplex, whose ON value sets a field of area 2 as
// its companion, and whose default row (OFF) is not set.
const CondTerm kLogCodeOn = {nullptr, kCondEndClause, static_cast<std::int16_t>(kLogCodeUse), 1};
const CondTerm kScaleTypeZoom = {nullptr, kCondEndClause, static_cast<std::int16_t>(kScaleType), 2};
const PjlValue kTrialValues[] = {
    {0, 1, "ON", nullptr, &kLogCodeOn, nullptr, nullptr},
    {kPjlDefaultRow, 0, "OFF", nullptr, nullptr, nullptr, nullptr},
};
const PjlValueList kTrialList = {2, kTrialValues};
const PjlVariable kTrialDuplex = {kDuplex,
                                  0,
                                  kPjlHasValueList | kPjlTrialValues,
                                  kPjlJobKey,
                                  kPjlEnumeration,
                                  "DUPLEX",
                                  &kScaleTypeZoom,
                                  {&kTrialList},
                                  nullptr};

} // namespace

// A value is tried by setting it with its companions and recomputing; whatever the answer, the
// settings are left byte for byte as they were, with the rows' change states, the modified word
// and the change flags: the companions in the work areas too, not only the devmode.
TEST_F(AllowedValuesTest, TrialLeavesTheWholeSettingsStateAsItFoundIt) {
    struct Case {
        const char* what;
        Settings settings;
        const PjlValue* value;
        int expected;
    };
    const Case cases[] = {
        {"ON with the duplex unit", {}, &kTrialValues[0], 1},
        {"ON without the unit: the model's transacts turn duplex off",
         {{kOptionDuplex, 0}},
         &kTrialValues[0],
         0},
        {"OFF, the default row, is not set", {{kOptionDuplex, 0}}, &kTrialValues[1], 1},
        {"ON with duplex already on", {{kDuplex, 1}}, &kTrialValues[0], 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Settings previous = Apply(c.settings);
        ClearChangeMarks(context_);
        const auto before = CaptureSettingsState(context_);
        EXPECT_EQ(IsPjlValueAllowed(context_, &kTrialDuplex, c.value), c.expected);
        EXPECT_EQ(DescribeStateChange(context_, before, CaptureSettingsState(context_)), "");
        Apply(previous);
    }
}

// Every list of the example model leaves the settings as it found them.
TEST_F(AllowedValuesTest, ListsChangeNothing) {
    ClearChangeMarks(context_);
    const auto before = CaptureSettingsState(context_);
    const PjlVariableTable* table = GetPjlVariables(context_);
    for (std::int32_t i = 0; i < table->count; ++i) {
        const auto key = static_cast<std::uint16_t>(table->rows[i].id);
        List(key);
        Names(key);
    }
    EXPECT_EQ(DescribeStateChange(context_, before, CaptureSettingsState(context_)), "");
}
