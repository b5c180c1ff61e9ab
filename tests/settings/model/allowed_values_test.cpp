// The allowed values and value names of the driver API's variables on the example model: offer
// conditions, lock rules, the N-up kind lock, the caller's buffers, the sort types the core asks
// about, and the trial of a value, which leaves the whole settings state as it found it.
#include "propagation_fixture.h"
#include "settings_state_fixture.h"

#include "settings/core/setting_locks.h"
#include "settings/core/units.h"
#include "settings/model/allowed_values.h"
#include "names/field_dictionary.h"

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
constexpr std::uint16_t kBooklet = 724;
// Installed options of the example model and the fields of the locks.

using Settings = std::vector<std::pair<std::uint16_t, std::uint64_t>>;
using Values = std::vector<std::uint32_t>;

// Order counts here, because the lists are compared as whole vectors. Tray 2 is the value 3, not
// 2: with the names ALL, TRAY1, TRAY2 in the names test, the values are 7, 1 and 3. The manual
// tray, 4, comes last and drops out when that option is removed.
const Values kAllTrays = {7, 1, 3, 2, 256, 261, 4};
// Without the manual tray the list loses 262, 2 and 257; the seven other types keep their order.
const Values kAllMedia = {1, 260, 264, 258, 265, 262, 2, 257, 263, 271};
// 1024 stands first and means the same paper as the input. Of these 28 values, 14 remain without
// the manual tray: 70, 43, 88, 448 and the run 384 to 393 go.
const Values kAllPapers = {1024, 66, 8,   9,   11,  70,  43,  269, 12,  13,  88,  1,   5,   6,
                           3,    82, 518, 448, 384, 385, 386, 387, 388, 389, 390, 391, 392, 393};
// The trailing 0 is the off value. Locking the kind to 2 leaves the group 33, 37, 34, 38, and
// locking it with every kind allowed leaves the whole list except that 0.
const Values kAllNupTypes = {1, 2, 3, 33, 37, 34, 38, 65, 69, 66, 70, 97, 101, 98, 102, 0};

// The helpers check the calling protocol while they fetch, so a test that only compares a list has
// also checked that the counting call and the filling call agree.
class AllowedValuesTest : public ExampleContextTest {
  protected:
    // Applies the settings and answers what they replaced.
    Settings Apply(const Settings& settings) {
        // Built back to front, so that passing it to Apply again undoes the last setting first. If
        // a field occurs twice, its oldest value is then written last and wins.
        Settings previous;
        for (const auto& [field, value] : settings) {
            // The old value is read just before its own Set, after the earlier settings of the
            // list have taken effect, so undoing in reverse passes through the same states.
            previous.insert(previous.begin(), {field, Value(field)});
            Set(field, value);
        }
        return previous;
    }

    // The values through the two calls a caller makes: the count, then the values.
    Values List(std::uint16_t key) {
        // Starts non-zero so that a call which forgets to write the count cannot pass for an empty
        // list.
        std::uint32_t count = 0xFFFF;
        // With no buffer the call answers 1 and puts the needed count in the last argument; an
        // empty list needs no buffer, so it answers 0 at once.
        const int first = ItemListValues(context_, key, 0, nullptr, &count);
        if (count == 0) {
            EXPECT_EQ(first, 0);
            return {};
        }
        EXPECT_EQ(first, 1);
        Values values(count);
        // Starts at 0, which differs from the non-zero count here, so the comparison below holds
        // only if the filling call reports the count as well.
        std::uint32_t again = 0;
        EXPECT_EQ(ItemListValues(context_, key, count, values.data(), &again), 0);
        EXPECT_EQ(again, count);
        return values;
    }

    // The names as a list of texts, checked for the double-NUL form and its size.
    std::vector<std::string> Names(std::uint16_t key) {
        // The size counts characters with their terminators, not names, and an empty list has size
        // 0 rather than a lone NUL.
        std::uint32_t size = 0xFFFF;
        const int first = ItemListOptionNames(context_, key, 0, nullptr, &size);
        if (size == 0) {
            EXPECT_EQ(first, 0);
            return {};
        }
        EXPECT_EQ(first, 1);
        // The filler is not NUL, so a NUL at the end of the buffer must have been written by the
        // call. The string's length covers the terminators too.
        std::string buffer(size, '\x7f');
        // The size goes in by value and comes back through the pointer, so one variable can serve
        // both; the next check compares it with the unchanged buffer length.
        EXPECT_EQ(ItemListOptionNames(context_, key, size, buffer.data(), &size), 0);
        EXPECT_EQ(buffer.size(), size);
        EXPECT_EQ(buffer.back(), '\0');
        std::vector<std::string> names;
        // Each step skips a name and its NUL, and the loop stops at the closing NUL. For ON, OFF
        // in 8 characters it reads at 0 and 3, then ends because 7 + 1 is not below 8.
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
    // One row of the table: the settings are applied on top of the defaults, the list of the key
    // is compared, and the settings are undone.
    struct Case {
        const char* what;
        Settings settings;
        std::uint16_t key;
        // Compared in order. An empty list and {0} are different answers: without the finisher the
        // staple type still offers 0, while the punch hole offers nothing.
        Values expected;
    };
    // Two kinds of rule meet here. Offer conditions drop rows: the HDD brings sort types 1 and 6,
    // the finisher brings 4. A lock then narrows the list to its value, and it wins over the offer
    // condition: a lock to tray 4 answers {4} even without the manual tray. A lock to 99, which no
    // row has, is ignored and the full list stays. The lock bit and the lock value are separate
    // fields, and the value alone does nothing.
    const Case cases[] = {
        {"sort types without HDD or finisher: off only", {}, FieldNumber(FieldId::vdmSortType), {0}},
        {"sort types with the HDD",
         {{FieldNumber(FieldId::vdmOutputOptionTypeHDD), 1}},
         FieldNumber(FieldId::vdmSortType),
         {1, 6, 0}},
        {"sort types with the finisher",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}},
         FieldNumber(FieldId::vdmSortType),
         {4, 0}},
        {"output bins", {}, FieldNumber(FieldId::vdmOutputTrayID), {2, 0}},
        {"output bins with the finisher",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}},
         FieldNumber(FieldId::vdmOutputTrayID),
         {2, 31, 32, 0}},
        {"trays with the manual tray", {}, FieldNumber(FieldId::dmDefaultSource), kAllTrays},
        {"trays without the manual tray",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}},
         FieldNumber(FieldId::dmDefaultSource),
         {7, 1, 3, 2, 256, 261}},
        {"duplex with the unit", {}, FieldNumber(FieldId::vdmFuncSelectDuplex), {1, 0}},
        {"duplex without the unit",
         {{FieldNumber(FieldId::vdmSourceOptionTypeDuplex), 0}},
         FieldNumber(FieldId::vdmFuncSelectDuplex),
         {0}},
        {"staple without the finisher", {}, FieldNumber(FieldId::vdmStapleType), {0}},
        {"staple with the finisher",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}},
         FieldNumber(FieldId::vdmStapleType),
         {34, 33, 65, 67, 66, 50, 49, 0}},
        {"punch with the finisher",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}},
         FieldNumber(FieldId::vdmPunchType),
         {1, 2, 3, 0}},
        {"punch hole without the finisher", {}, FieldNumber(FieldId::vdmFuncSelectPunch), {}},
        {"input papers, all of them",
         {},
         FieldNumber(FieldId::dmPaperSize),
         {66, 8, 9, 11, 70, 43, 269, 12, 13, 88, 1, 5, 6, 3, 82, 518, 393}},
        {"output papers with the manual tray", {}, FieldNumber(FieldId::vdmOutPaperSize), kAllPapers},
        {"output papers without the manual tray",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}},
         FieldNumber(FieldId::vdmOutPaperSize),
         {1024, 66, 8, 9, 11, 269, 12, 13, 1, 5, 6, 3, 82, 518}},
        {"media types", {}, FieldNumber(FieldId::vdmMediaType), kAllMedia},
        {"media types without the manual tray",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}},
         FieldNumber(FieldId::vdmMediaType),
         {1, 260, 264, 258, 265, 263, 271}},
        {"scale types", {}, FieldNumber(FieldId::vdmScaleType), {2, 1, 0}},
        {"binding while duplex is off", {}, FieldNumber(FieldId::vdmDuplexType), {}},
        {"binding while duplex is on",
         {{FieldNumber(FieldId::vdmFuncSelectDuplex), 1}},
         FieldNumber(FieldId::vdmDuplexType),
         {3, 2, 1, 19, 18, 17, 22, 21, 20}},
        {"simplex binding while duplex is off", {}, FieldNumber(FieldId::vdmShiftDir), {3, 2, 1, 4}},
        {"simplex binding while duplex is on",
         {{FieldNumber(FieldId::vdmFuncSelectDuplex), 1}},
         FieldNumber(FieldId::vdmShiftDir),
         {}},
        {"booklet while duplex is on", {{FieldNumber(FieldId::vdmFuncSelectDuplex), 1}}, kBooklet, {2, 1, 0}},
        {"N-up types", {}, FieldNumber(FieldId::vdmNUPType), kAllNupTypes},
        {"N-up borders while N-up is off", {}, FieldNumber(FieldId::vdmNUPLine), {}},
        {"N-up borders while N-up is on",
         {{FieldNumber(FieldId::vdmFuncSelectNup), 1}},
         FieldNumber(FieldId::vdmNUPLine),
         {1, 0}},
        {"colour", {}, FieldNumber(FieldId::dmColor), {1}},
        // Variables that list nothing: a value key, number keys (their word holds a range), none.
        {"tray paper: a value key", {}, FieldNumber(FieldId::vdmTray1Paper), {}},
        {"copies: a number", {}, FieldNumber(FieldId::dmCopies), {}},
        {"scale width: a number with a range", {}, FieldNumber(FieldId::vdmScaleH), {}},
        {"no variable", {}, 5, {}},
        {"key 0", {}, 0, {}},
        // Lock rules: the locked value alone, when it is a value of the list.
        {"tray locked to tray 2",
         {{FieldNumber(FieldId::vdmLock000InfoBitTray), 1}, {FieldNumber(FieldId::wdmLock001Info), 3}},
         FieldNumber(FieldId::dmDefaultSource),
         {3}},
        {"tray locked to manual without the manual tray",
         {{FieldNumber(FieldId::vdmLock000InfoBitTray), 1},
          {FieldNumber(FieldId::wdmLock001Info), 4},
          {FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}},
         FieldNumber(FieldId::dmDefaultSource),
         {4}},
        {"tray lock to a value of no row",
         {{FieldNumber(FieldId::vdmLock000InfoBitTray), 1}, {FieldNumber(FieldId::wdmLock001Info), 99}},
         FieldNumber(FieldId::dmDefaultSource),
         kAllTrays},
        {"tray value without its lock bit",
         {{FieldNumber(FieldId::wdmLock001Info), 3}},
         FieldNumber(FieldId::dmDefaultSource),
         kAllTrays},
        {"media locked",
         {{FieldNumber(FieldId::vdmLock000InfoBitMedia), 1}, {FieldNumber(FieldId::wdmLock002Info), 260}},
         FieldNumber(FieldId::vdmMediaType),
         {260}},
        {"duplex locked off",
         {{FieldNumber(FieldId::vdmLock000InfoBitDuplex), 1}, {FieldNumber(FieldId::wdmLock005Info), 0}},
         FieldNumber(FieldId::vdmFuncSelectDuplex),
         {0}},
        {"colour locked",
         {{FieldNumber(FieldId::vdmLock001InfoBitColor), 1}, {FieldNumber(FieldId::wdmLock008Info), 1}},
         FieldNumber(FieldId::dmColor),
         {1}},
        {"another lock leaves the trays alone",
         {{FieldNumber(FieldId::vdmLock000InfoBitMedia), 1}, {FieldNumber(FieldId::wdmLock001Info), 3}},
         FieldNumber(FieldId::dmDefaultSource),
         kAllTrays},
        // The N-up kind lock.
        {"N-up kind locked to 4-up",
         {{FieldNumber(FieldId::vdmLock000InfoBitNupKind), 1}, {FieldNumber(FieldId::wdmLock003Info), 2}},
         FieldNumber(FieldId::vdmNUPType),
         {33, 37, 34, 38}},
        {"N-up kind locked, every kind",
         {{FieldNumber(FieldId::vdmLock000InfoBitNupKind), 1},
          {FieldNumber(FieldId::vdmLock000InfoBitNupKindAll), 1},
          {FieldNumber(FieldId::wdmLock003Info), 2}},
         FieldNumber(FieldId::vdmNUPType),
         {1, 2, 3, 33, 37, 34, 38, 65, 69, 66, 70, 97, 101, 98, 102}},
        {"N-up kind value without the lock",
         {{FieldNumber(FieldId::wdmLock003Info), 2}},
         FieldNumber(FieldId::vdmNUPType),
         kAllNupTypes},
    };
    // The cases share one context, so each relies on the one before having put its settings back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Settings previous = Apply(c.settings);
        EXPECT_EQ(List(c.key), c.expected);
        // Undone after the comparison and even when it failed, since EXPECT_EQ does not leave the
        // loop; a failing case does not change the start of the next.
        Apply(previous);
    }
}

// Names follow the offer conditions of the values but ignore the locks, so the two lists of one
// variable can differ in length.
TEST_F(AllowedValuesTest, NamesOfTheExampleModel) {
    using NameList = std::vector<std::string>;
    struct Case {
        const char* what;
        Settings settings;
        std::uint16_t key;
        NameList expected;
    };
    // The tray case sets the lock to 3 and still expects six names, where the value list under the
    // same lock has one entry. The missing manual tray does shorten the names, which shows that
    // conditions are applied and locks are not. With the HDD, SORT, ROTATEALL and OFF are the
    // names of 1, 6 and 0.
    const Case cases[] = {
        {"duplex", {}, FieldNumber(FieldId::vdmFuncSelectDuplex), {"ON", "OFF"}},
        {"duplex without the unit",
         {{FieldNumber(FieldId::vdmSourceOptionTypeDuplex), 0}},
         FieldNumber(FieldId::vdmFuncSelectDuplex),
         {"OFF"}},
        {"sort types with the HDD",
         {{FieldNumber(FieldId::vdmOutputOptionTypeHDD), 1}},
         FieldNumber(FieldId::vdmSortType),
         {"SORT", "ROTATEALL", "OFF"}},
        {"a job key", {}, FieldNumber(FieldId::vdmScaleType), {"PAPERDEFSCALE", "PAPERSCALE", "OFF"}},
        {"no lock rule applies",
         {{FieldNumber(FieldId::vdmLock000InfoBitTray), 1},
          {FieldNumber(FieldId::wdmLock001Info), 3},
          {FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}},
         FieldNumber(FieldId::dmDefaultSource),
         {"ALL", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "TRAY5"}},
        {"a value key is not listed", {}, FieldNumber(FieldId::vdmTray1Paper), {}},
        {"nothing allowed", {}, FieldNumber(FieldId::vdmDuplexType), {}},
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
    // With the HDD the sort types are 1, 6 and 0: three values, one too many for a room of 2 and
    // one fewer than a room of 4.
    Set(FieldNumber(FieldId::vdmOutputOptionTypeHDD), 1);
    // A pattern that is not one of the sort types, so an element the call has not touched can be
    // told from one it wrote.
    std::uint32_t values[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    std::uint32_t count = 0;
    // Too little room answers 1 and reports 3, and the values that would have fitted are not
    // written either.
    EXPECT_EQ(ItemListValues(context_, FieldNumber(FieldId::vdmSortType), 2, values, &count), 1);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(values[0], 0xAAAAu);
    EXPECT_EQ(values[1], 0xAAAAu);
    // The count pointer may be null when the buffer is large enough.
    EXPECT_EQ(ItemListValues(context_, FieldNumber(FieldId::vdmSortType), 4, values, nullptr), 0);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(values[2], 0u);
    EXPECT_EQ(values[3], 0xAAAAu);

    // Twelve characters: eight for the list and four to show a write past its end.
    char names[12];
    std::memset(names, 'x', sizeof names);
    std::uint32_t size = 0;
    // ON and OFF take 3 and 4 characters with their terminators, and the closing NUL makes 8, so a
    // room of 7 is one short.
    EXPECT_EQ(ItemListOptionNames(context_, FieldNumber(FieldId::vdmFuncSelectDuplex), 7, names, &size), 1);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::string(names, sizeof names), std::string(sizeof names, 'x'));
    EXPECT_EQ(ItemListOptionNames(context_, FieldNumber(FieldId::vdmFuncSelectDuplex), 8, names, nullptr), 0);
    // The length is given explicitly because the expected text contains NULs, at which a plain C
    // string would end.
    EXPECT_EQ(std::string(names, sizeof names), std::string("ON\0OFF\0\0xxxx", 12));

    // No context: nothing listed.
    count = 5;
    // The outputs are still written without a context: the count falls from 5 to 0, so a caller
    // that ignores the return value sees an empty list.
    EXPECT_EQ(ItemListValues(nullptr, FieldNumber(FieldId::vdmSortType), 4, values, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ItemListOptionNames(nullptr, FieldNumber(FieldId::vdmFuncSelectDuplex), 8, names, &size), 0);
    // The size still held 8 from the first names call, since the second passed no pointer, so 0
    // here was written by the call without a context.
    EXPECT_EQ(size, 0u);
}

// The lookup needs both a matching key and an access kind in the mask that the variable carries.
TEST_F(AllowedValuesTest, VariablesAreFoundByKeyAndAccess) {
    // Key 0 finds nothing even with three access kinds in the mask.
    EXPECT_EQ(FindPjlVariable(context_, 0, kPjlJobKey | kPjlOptionKey | kPjlValueKey), nullptr);
    EXPECT_EQ(FindPjlVariable(context_, 5, kPjlJobKey), nullptr);
    EXPECT_EQ(FindPjlVariable(nullptr, FieldNumber(FieldId::dmDefaultSource), kPjlJobKey), nullptr);
    const PjlVariable* tray = FindPjlVariable(context_, FieldNumber(FieldId::dmDefaultSource), kPjlJobKey);
    ASSERT_NE(tray, nullptr);
    EXPECT_STREQ(tray->name, "TRAY");
    // The same key is tried with two masks: as a job key the tray paper is not found, as a value
    // key it is.
    EXPECT_EQ(FindPjlVariable(context_, FieldNumber(FieldId::vdmTray1Paper), kPjlJobKey), nullptr);
    const PjlVariable* trayPaper =
        FindPjlVariable(context_, FieldNumber(FieldId::vdmTray1Paper), kPjlValueKey);
    ASSERT_NE(trayPaper, nullptr);
    EXPECT_STREQ(trayPaper->name, "TRAYPAPER1");
    EXPECT_EQ(FindPjlVariable(context_, FieldNumber(FieldId::dmPaperSize), kPjlOptionKey), nullptr)
        << "APLPAGESIZE is a job key only";
    // A missing value, variable or context each answers 0. The ASSERT_NE on the tray above has to
    // come first, because the next two calls read its value list.
    EXPECT_EQ(IsPjlValueAllowed(context_, tray, nullptr), 0);
    EXPECT_EQ(IsPjlValueAllowed(context_, nullptr, &tray->values->values[0]), 0);
    EXPECT_EQ(IsPjlValueAllowed(nullptr, tray, &tray->values->values[0]), 0);
    EXPECT_EQ(GetLockRuleCount(), 8);
    // The rules are checked by position, so inserting or reordering a rule changes what index 3
    // means here.
    EXPECT_EQ(GetLockRules()[3].key, kNoField) << "the all-kinds N-up lock has no variable";
}

// The sort-type question and the collation support follow the allowed sort types: a value other
// than OFF is needed.
TEST_F(AllowedValuesTest, SortTypesAnswerTheCore) {
    gryn::test::FieldContext withoutModel;
    EXPECT_EQ(HasSortTypeOptions(withoutModel.get()), 0) << "no values known";
    EXPECT_EQ(HasSortTypeOptions(nullptr), 0);
    EXPECT_EQ(HasSortTypeOptions(context_), 0) << "only OFF";
    EXPECT_EQ(IsCollateSupported(context_), 0);
    Set(FieldNumber(FieldId::vdmOutputOptionTypeHDD), 1);
    EXPECT_EQ(HasSortTypeOptions(context_), 1);
    EXPECT_EQ(IsCollateSupported(context_), 1);
    // The HDD is taken out first, so the answer rests on the finisher's sort type 4 alone and not
    // on 1 and 6.
    Set(FieldNumber(FieldId::vdmOutputOptionTypeHDD), 0);
    Set(FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1);
    EXPECT_EQ(HasSortTypeOptions(context_), 1);
}

namespace {

// A variable whose values are found by trial: duplex, whose ON value sets a field of area 2 as
// its companion, and whose default row (OFF) is not set.
const CondTerm kLogCodeOn = {nullptr, kCondEndClause, static_cast<std::int16_t>(FieldId::vdmLogCodeUse), 1};
const CondTerm kScaleTypeZoom = {nullptr, kCondEndClause, static_cast<std::int16_t>(FieldId::vdmScaleType),
                                 2};
// The rows answer in different ways: ON has to be set and survive the recomputing, while the row
// flagged as default is accepted without being set.
const PjlValue kTrialValues[] = {
    {0, 1, "ON", nullptr, &kLogCodeOn, nullptr, nullptr},
    {kPjlDefaultRow, 0, "OFF", nullptr, nullptr, nullptr, nullptr},
};
// The leading 2 is the row count and has to change together with the array.
const PjlValueList kTrialList = {2, kTrialValues};
// The trial flag makes the check set the value instead of reading an offer condition. The scale
// type term hangs on the variable itself, the log code term on its ON row. The variable is handed
// to the check directly and needs no row in the model's table.
const PjlVariable kTrialDuplex = {FieldNumber(FieldId::vdmFuncSelectDuplex),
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
    // Without the unit, ON is set, the recomputing turns duplex off again and the answer is 0. OFF
    // answers 1 in the same state. In the last case the field already holds the value tried, and
    // the state must still come back unchanged.
    const Case cases[] = {
        {"ON with the duplex unit", {}, &kTrialValues[0], 1},
        {"ON without the unit: the model's transacts turn duplex off",
         {{FieldNumber(FieldId::vdmSourceOptionTypeDuplex), 0}},
         &kTrialValues[0],
         0},
        {"OFF, the default row, is not set",
         {{FieldNumber(FieldId::vdmSourceOptionTypeDuplex), 0}},
         &kTrialValues[1],
         1},
        {"ON with duplex already on", {{FieldNumber(FieldId::vdmFuncSelectDuplex), 1}}, &kTrialValues[0], 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Settings previous = Apply(c.settings);
        // Cleared after the case's settings are applied: a row they had already marked as changed
        // would hide a mark the trial leaves behind.
        ClearChangeMarks(context_);
        const auto before = CaptureSettingsState(context_);
        EXPECT_EQ(IsPjlValueAllowed(context_, &kTrialDuplex, c.value), c.expected);
        // The description of the difference is empty when the states agree, so a failure prints
        // what changed.
        EXPECT_EQ(DescribeStateChange(context_, before, CaptureSettingsState(context_)), "");
        Apply(previous);
    }
}

// Every list of the example model leaves the settings as it found them.
TEST_F(AllowedValuesTest, ListsChangeNothing) {
    ClearChangeMarks(context_);
    const auto before = CaptureSettingsState(context_);
    const PjlVariableTable* table = GetPjlVariables(context_);
    // Goes through the whole table, including variables of kinds that list nothing; for those the
    // helpers expect a size of 0 and the answer 0.
    for (std::int32_t i = 0; i < table->count; ++i) {
        const auto key = static_cast<std::uint16_t>(table->rows[i].id);
        // The returned lists are dropped, but the helper's own checks still run, so every
        // variable's counting and filling calls are compared here too.
        List(key);
        Names(key);
    }
    EXPECT_EQ(DescribeStateChange(context_, before, CaptureSettingsState(context_)), "");
}
