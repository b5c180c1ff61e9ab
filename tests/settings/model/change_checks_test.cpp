// The change checks on the example model and on hand-made entries: option lists, ranges, rules,
// the guards of the function switches, the pass-through values and the N-up adjustment.
#include "propagation_fixture.h"

#include "settings/engine/validators.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

#include <string>
#include <utility>
#include <vector>

using gryn::test::EntryBuilder;
using gryn::test::ExampleContextTest;
using gryn::test::Symbol;

namespace {

// Stored values of the example model's options.
constexpr std::uint32_t kA3 = 8;
constexpr std::uint32_t kA4 = 9;
constexpr std::uint32_t kA5 = 11;
constexpr std::uint32_t kB5 = 13; // small, but the finisher staples it
constexpr std::uint32_t kPostcard = 43;
constexpr std::uint32_t kStapleRightSlant = 33; // hidden on long papers
constexpr std::uint32_t kStapleLeftTwo = 67;    // disabled on small papers

// Both helpers look up the field's descriptor in the shared context_ and pass it on with the same
// field id, so the full check and the range check can be compared on identical input. They return
// the raw answer code, not the allowed/refused result of the validators.
class ChangeChecksTest : public ExampleContextTest {
  protected:
    int Check(std::uint16_t field, std::uint32_t value) {
        return CanSetFieldValueByNode(FindField(context_, FieldIdOf(field)), FieldIdOf(field), value,
                                      context_);
    }
    int Range(std::uint16_t field, std::uint32_t value) {
        return CheckFieldValueRange(FindField(context_, FieldIdOf(field)), FieldIdOf(field), value, context_);
    }
};

} // namespace

TEST_F(ChangeChecksTest, AnswersOfTheExampleModel) {
    struct Case {
        const char* what;
        // Written on top of the baseline at the start of the loop; an empty list means the case
        // runs on the baseline alone.
        std::vector<std::pair<std::uint16_t, std::uint64_t>> settings;
        std::uint16_t field;
        std::uint32_t value;
        // The answers used here are 0 for a value outside the list or range, 1 for an accepted
        // one, 4 for an option disabled by a rule and 5 for one hidden by a rule.
        int full;  // CanSetFieldValueByNode
        // In these cases the range check answers just 0 or 1, so the two rule answers fold
        // differently: the disabled postcard gives 4 and 0, the hidden 1200 dpi gives 5 and 1.
        int range; // CheckFieldValueRange
    };
    const Case cases[] = {
        {"no entry: any value", {}, FieldNumber(FieldId::vdmSrcPaperLengthDot), 123456, 1, 1},
        {"Boolean 0", {}, FieldNumber(FieldId::vdmFuncSelectDuplex), 0, 1, 1},
        {"Boolean 1", {}, FieldNumber(FieldId::vdmFuncSelectDuplex), 1, 1, 1},
        {"Boolean 2", {}, FieldNumber(FieldId::vdmFuncSelectDuplex), 2, 0, 0},
        {"Numeric below the range", {}, FieldNumber(FieldId::dmCopies), 0, 0, 0},
        {"Numeric at the minimum", {}, FieldNumber(FieldId::dmCopies), 1, 1, 1},
        {"Numeric at the maximum", {}, FieldNumber(FieldId::dmCopies), 999, 1, 1},
        {"Numeric above the range", {}, FieldNumber(FieldId::dmCopies), 1000, 0, 0},
        {"mapped paper in the list", {}, FieldNumber(FieldId::dmPaperSize), kA4, 1, 1},
        {"paper the value map does not know", {}, FieldNumber(FieldId::dmPaperSize), 20, 0, 0},
        {"paper disabled by a rule",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}},
         FieldNumber(FieldId::dmPaperSize),
         kPostcard,
         4,
         0},
        {"1200 dpi hidden while toner save is on",
         {{FieldNumber(FieldId::vdmFuncSelectTonerSave), 1}},
         FieldNumber(FieldId::dmPrintQuality),
         1200,
         5,
         1},
        {"1200 dpi offered", {}, FieldNumber(FieldId::dmPrintQuality), 1200, 1, 1},
        {"print quality not offered", {}, FieldNumber(FieldId::dmPrintQuality), 300, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // context_ keeps its values from one case to the next, so both switches go back to a
        // baseline first. Without this, the toner save value 1 of the "1200 dpi hidden" case would
        // still be set in the "1200 dpi offered" case, which would then answer 5 instead of 1.
        Set(FieldNumber(FieldId::vdmSourceOptionTypeManual), 1);
        Set(FieldNumber(FieldId::vdmFuncSelectTonerSave), 0);
        // Has to follow the baseline, or the baseline would overwrite what the case asks for.
        for (const auto& [field, value] : c.settings) {
            Set(field, value);
        }
        EXPECT_EQ(Check(c.field, c.value), c.full);
        EXPECT_EQ(Range(c.field, c.value), c.range);
    }
}

TEST_F(ChangeChecksTest, ValidatorsAskTheFullCheck) {
    // A value only a rule hides is allowed; a disabled one is refused.
    Set(FieldNumber(FieldId::vdmFuncSelectTonerSave), 1);
    // The full check's code 5 for this setting becomes "allowed" here, while its code 4 for the
    // postcard below becomes "refused".
    EXPECT_EQ(IsFieldValueAllowed(FieldId::dmPrintQuality, 1200, context_), kFieldValueAllowed);
    Set(FieldNumber(FieldId::vdmSourceOptionTypeManual), 0);
    EXPECT_EQ(IsFieldValueAllowed(FieldId::dmPaperSize, kPostcard, context_), kFieldValueRefused);
    EXPECT_EQ(IsFieldValueInRange(FieldId::dmPaperSize, kPostcard, context_), kFieldValueRefused);
    EXPECT_EQ(IsPaperSizeInModel(static_cast<std::int16_t>(kA4), context_), 1);
}

// The staple type's options answer through the guard of the staple switch: disabled only while
// the switch is usable and on, never hidden.
TEST_F(ChangeChecksTest, DetailOfAFunctionSwitchAnswersFourOrOne) {
    struct Case {
        const char* what;
        std::uint32_t paper;
        std::uint64_t stapleSwitch;
        std::uint64_t finisher;
        std::uint32_t value;
        int expected;
    };
    // The first case meets all the conditions for a 4: switch on, finisher present, a paper it
    // staples, and an option disabled on that paper. The next three each take away one of the
    // first three conditions and expect 1. The last case shows that a value missing from the value
    // map is still refused with 0 while the switch is on and usable.
    const Case cases[] = {
        {"disabled option while the switch is on and usable", kB5, 1, 1, kStapleLeftTwo, 4},
        {"disabled option while the switch is off", kB5, 0, 1, kStapleLeftTwo, 1},
        {"disabled option while the switch itself is disabled", kB5, 1, 0, kStapleLeftTwo, 1},
        {"disabled option on a paper the finisher does not staple", kA5, 1, 1, kStapleLeftTwo, 1},
        {"option allowed on this paper", kA4, 1, 1, kStapleLeftTwo, 1},
        {"hidden option while the switch is on", kA3, 1, 1, kStapleRightSlant, 1},
        {"staple type the value map does not know", kA4, 1, 1, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three inputs are written for each case, so no case depends on what the one before it
        // left behind.
        Set(FieldNumber(FieldId::dmPaperSize), c.paper);
        Set(FieldNumber(FieldId::vdmFuncSelectStaple), c.stapleSwitch);
        Set(FieldNumber(FieldId::vdmOutputOptionTypeFin2000), c.finisher);
        EXPECT_EQ(Check(FieldNumber(FieldId::vdmStapleType), c.value), c.expected);
    }
    // The rules themselves do disable and hide these options.
    const UiEntry* entry = LookupFieldNode(FieldId::vdmStapleType, context_);
    // Only the paper changes here; the staple switch and the finisher keep the value 1 from the
    // last case. These are therefore the settings of the "hidden option" case above, where the
    // guarded check answered 1.
    Set(FieldNumber(FieldId::dmPaperSize), kA3);
    EXPECT_EQ(IsOptionHidden(entry, Symbol("IDB_E_STP_1SR_P"), context_), 1);
    // Calls the core check directly with the entry, which bypasses the guard of the staple switch
    // and shows the bare answer of the rules.
    EXPECT_EQ(CanSetFieldValueCore(context_, FindField(context_, FieldId::vdmStapleType),
                                   FieldId::vdmStapleType, kStapleRightSlant,
                                   LookupFieldNode(FieldId::vdmStapleType, context_)),
              5)
        << "without the guard the hidden option would answer 5";
}

TEST_F(ChangeChecksTest, PassThroughValuesOfColourMatchingColourModeAndUserMacro) {
    EntryBuilder entries;
    // The first list holds the offered values, the second those that are disabled. Here both are
    // disabled, so an answer of 1 can come only from a pass-through.
    UiEntry* matching = entries.PickOne({207, 216}, {207, 216});
    UiEntry* colorMode = entries.PickOne({1, 2});
    // The macro options carry other numbers than the stored values, so these cases need the
    // field's descriptor to translate them: stored 33 reaches the disabled option 136 and answers
    // 4. The other cases pass a null descriptor, and their value is compared with the options as
    // it is.
    UiEntry* macro = entries.PickOne({135, 136}, {136});
    FieldDescriptor* macroField = FindField(context_, FieldId::vdmUserPrintMacro);
    struct Case {
        const char* what;
        FieldDescriptor* d;
        std::uint16_t field;
        std::uint32_t value;
        UiEntry* entry;
        int expected;
    };
    // Each exception is paired with a near miss, to pin it to one value and its fields: 207 passes
    // for the two matching fields but not for the colour mode, 255 passes for the colour mode but
    // 3 does not, and macro 160 passes where 40 is refused.
    const Case cases[] = {
        {"matching mode 207 passes although disabled", nullptr, FieldNumber(FieldId::vdmColorMatchingMode),
         207, matching, 1},
        {"matching mode 216 follows the rules", nullptr, FieldNumber(FieldId::vdmColorMatchingMode), 216,
         matching, 4},
        {"text matching 207 passes", nullptr, FieldNumber(FieldId::wdmColorMatchingText), 207, matching, 1},
        {"another field with 207 follows the rules", nullptr, FieldNumber(FieldId::vdmColorMode), 207,
         matching, 4},
        {"colour mode 255 outside the list", nullptr, FieldNumber(FieldId::vdmColorMode), 255, colorMode, 1},
        {"colour mode 3 outside the list", nullptr, FieldNumber(FieldId::vdmColorMode), 3, colorMode, 0},
        {"user macro 160 the map does not know", macroField, FieldNumber(FieldId::vdmUserPrintMacro), 160,
         macro, 1},
        {"user macro 40 the map does not know", macroField, FieldNumber(FieldId::vdmUserPrintMacro), 40,
         macro, 0},
        {"user macro 33 disabled", macroField, FieldNumber(FieldId::vdmUserPrintMacro), 33, macro, 4},
        {"user macro 32 allowed", macroField, FieldNumber(FieldId::vdmUserPrintMacro), 32, macro, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the entry as an argument, which lets the hand-made entries stand in for the
        // model's own.
        EXPECT_EQ(CanSetFieldValue(c.d, FieldIdOf(c.field), c.value, context_, c.entry), c.expected);
    }
}

TEST(MapNupKindTest, KindOfEveryCode) {
    // The last row collects codes that belong to no kind, many of them right beside valid ones: 35
    // and 36 fall in the gap between 34 and 37. 0x10001 has 1 in its low 16 bits and still gives
    // 0, so the code is compared in full width, unlike the option values in the list test below.
    const std::pair<std::vector<std::uint32_t>, std::uint32_t> rows[] = {
        {{1, 2, 3}, 1},
        {{33, 34, 37, 38}, 2},
        {{65, 66, 69, 70}, 3},
        {{97, 98, 101, 102}, 4},
        {{32769, 32770, 32771}, 9},
        {{161, 162, 163, 164}, 10},
        {{129, 130}, 11},
        {{0, 4, 32, 35, 36, 131, 165, 32768, 32772, 0x10001}, 0},
    };
    for (const auto& [codes, kind] : rows) {
        for (std::uint32_t code : codes) {
            // The code is streamed into the failure message because a row holds several codes and
            // there is no trace to tell them apart.
            EXPECT_EQ(MapNupKind(code), kind) << code;
        }
    }
}

TEST(ValueListTest, Predicates) {
    // Built before the option that links to it. Its low 16 bits are 5, so the search for 5 has to
    // walk past the first option and ignore the upper half.
    UiOption second{nullptr, 0x10005, nullptr, 0, 0, nullptr, nullptr};
    UiOption first{&second, 3, nullptr, 0, 0, nullptr, nullptr};
    EXPECT_EQ(IsValueInValueList(&first, 5), 1) << "option values compare in their low 16 bits";
    EXPECT_EQ(IsValueInValueList(&first, 0x20003), 1) << "so do the values asked for";
    EXPECT_EQ(IsValueInValueList(&first, 4), 0);
    EXPECT_EQ(IsValueInValueList(nullptr, 0), 0);
    NumericValueRecord range{};
    // A negative minimum shows that the bounds are compared as signed numbers; -5 itself is
    // accepted, so the minimum is inclusive.
    range.minimum = -5;
    range.maximum = 10;
    EXPECT_EQ(IsValueInNodeRange(&range, -5), 1);
    EXPECT_EQ(IsValueInNodeRange(&range, -6), 0);
    EXPECT_EQ(IsValueInNodeRange(&range, 11), 0);
    EXPECT_EQ(IsValueInNodeRange(nullptr, 0), 0);
    EXPECT_EQ(IsBinaryValue(1), 1);
    // All bits set would be -1 as a signed number; it must not count as a Boolean just because it
    // is not zero.
    EXPECT_EQ(IsBinaryValue(0xFFFFFFFFu), 0);
}

// The N-up type brings the N-up kind and type into line while the N-up switch is on. The entry is
// hand-made (the model offers no kind 10 and 11 layouts); the N-up switch is the model's.
TEST_F(ChangeChecksTest, NupTypeBringsKindAndTypeIntoLine) {
    EntryBuilder entries;
    // The second list disables one code each of kinds 1, 2, 11 and 10: 2, 34, 130 and 162. Code 37
    // is left out on purpose, for the case that is not offered.
    UiEntry* nup = entries.PickOne({1, 2, 3, 33, 34, 65, 129, 130, 161, 162, 163, 32772}, {2, 34, 130, 162});
    // A marker that is no code in the entry. It is stored as the type before each check, so
    // reading it back proves that the check did not write the type.
    constexpr std::uint64_t kUnchanged = 999;
    struct Case {
        const char* what;
        std::uint64_t nupSwitch;
        std::uint64_t kind;        // vdmNUPPOSTKind before
        std::uint64_t orientation; // dmOrientation
        std::uint32_t value;
        std::uint64_t expectedKind;
        std::uint64_t expectedType;
        int answer;
    };
    // Example: with kind 10, landscape and code 2, the kind follows the code and becomes 1; since
    // 2 is disabled, the type becomes 3, where portrait would give 1. A disabled code still
    // answers 1. Code 32772 maps to kind 0 and leaves the stored kind alone, and code 37 is
    // refused before anything is written, although it maps to kind 2.
    const Case cases[] = {
        {"kind 1, a 4-up code: kind 2", 1, 1, 1, 33, 2, kUnchanged, 1},
        {"kind 1, a disabled 2-up code in portrait", 1, 1, 1, 2, 1, 1, 1},
        {"kind 1, a disabled 2-up code in landscape", 1, 1, 2, 2, 1, 3, 1},
        {"kind 1, an allowed 2-up code", 1, 1, 1, 3, 1, kUnchanged, 1},
        {"kind 10, a 2-up code in landscape", 1, 10, 2, 2, 1, 3, 1},
        {"kind 10, a disabled kind-10 code in landscape", 1, 10, 2, 162, 10, 163, 1},
        {"kind 10, a disabled kind-10 code in portrait", 1, 10, 1, 162, 10, 161, 1},
        {"kind 10, an allowed kind-10 code", 1, 10, 1, 161, 10, kUnchanged, 1},
        {"kind 11, a disabled kind-11 code in portrait", 1, 11, 1, 130, 11, 129, 1},
        {"kind 2, a 9-up code: kind 3", 1, 2, 1, 65, 3, kUnchanged, 1},
        {"kind 2, a disabled 4-up code stays", 1, 2, 1, 34, 2, kUnchanged, 1},
        {"kind 2, a code of no kind", 1, 2, 1, 32772, 2, kUnchanged, 1},
        {"kind 5 is left alone", 1, 5, 1, 33, 5, kUnchanged, 1},
        {"N-up switched off", 0, 1, 1, 33, 1, kUnchanged, 1},
        {"code not offered", 1, 1, 1, 37, 1, kUnchanged, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(FieldNumber(FieldId::vdmFuncSelectNup), c.nupSwitch);
        Set(FieldNumber(FieldId::vdmNUPPOSTKind), c.kind);
        // Field 7 is the orientation: 1 for portrait, 2 for landscape.
        Set(7, c.orientation);
        Set(FieldNumber(FieldId::vdmNUPType), kUnchanged);
        // This check also writes to context_, so the kind and the type are read back after it, and
        // all four inputs must be set again for each case.
        EXPECT_EQ(CanSetFieldValue(nullptr, FieldId::vdmNUPType, c.value, context_, nup), c.answer);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmNUPPOSTKind)), c.expectedKind);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmNUPType)), c.expectedType);
    }
}

TEST_F(ChangeChecksTest, NupTypeOfTheModelThroughTheValidator) {
    // A 4-up layout chosen while the kind is 2-up turns the kind to 4-up.
    Set(FieldNumber(FieldId::vdmFuncSelectNup), 1);
    Set(FieldNumber(FieldId::vdmNUPPOSTKind), 1);
    // Unlike the test above, this uses the model's own entry and goes through the validator,
    // showing that the write also happens on that path.
    EXPECT_EQ(IsFieldValueAllowed(FieldId::vdmNUPType, 33, context_), kFieldValueAllowed);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmNUPPOSTKind)), 2u);
    // The plain range check writes nothing.
    Set(FieldNumber(FieldId::vdmNUPPOSTKind), 1);
    EXPECT_EQ(IsFieldValueInRange(FieldId::vdmNUPType, 33, context_), kFieldValueAllowed);
    // The kind was put back to 1 after the full check had raised it to 2; otherwise this could not
    // tell an untouched kind from a rewritten one.
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmNUPPOSTKind)), 1u);
}
