// Condition chains on the example model: AND-groups, alternatives and clauses, the mapped form
// that tests the support fields in place of the installed options, and the driver's own chains.
#include "propagation_fixture.h"

#include "settings/core/pjl_tables.h"
#include "settings/model/cond_chains.h"
#include "names/field_dictionary.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using gryn::test::ExampleContextTest;

namespace {

// Builds condition chains from flat lists of terms and checks what the two evaluators make of them
// on the example model's context. A term's connective says how the next one joins: in the same
// AND-group, as an alternative group, or in a new clause, and every clause has to hold. The tests
// write settings into the context, link a chain and evaluate it, directly or in the mapped form.
// Settings stay in the context from one case to the next within a test, so a case must name the
// fields it depends on or put them back afterwards. The last test takes its chains from the PJL
// variable table.
struct Term {
    std::uint16_t field;
    std::uint32_t value;
    std::uint32_t connective;
};

// A chain linked from the terms, in order.
std::vector<CondTerm> Chain(const std::vector<Term>& terms) {
    // The vector gets its full size before any link is made. Growing it later would move the terms
    // and leave the next pointers aimed at freed memory.
    std::vector<CondTerm> chain(terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i) {
        // Each term points to its neighbour and the last one to null, so three terms link as 0, 1,
        // 2, null. The field is narrowed to a signed 16-bit number, which holds values up to 32767
        // unchanged; the 10000 range used below fits.
        chain[i] = {i + 1 < terms.size() ? &chain[i + 1] : nullptr, terms[i].connective,
                    static_cast<std::int16_t>(terms[i].field), terms[i].value};
    }
    return chain; // returned without a copy, so the links stay valid
}

using Settings = std::vector<std::pair<std::uint16_t, std::uint64_t>>;

// Adds a way to write a whole list of settings to the example context.
class CondChainsTest : public ExampleContextTest {
  protected:
    // Writes only the listed fields, in list order, and resets nothing else. An empty list
    // therefore leaves the context as it is.
    void Apply(const Settings& settings) {
        for (const auto& [field, value] : settings) {
            Set(field, value);
        }
    }
};

} // namespace

// Each case sets every field its chain reads, so values left by the case before cannot decide the
// result. For "(A or B), C: A without C" the first clause holds through its first group, but the
// second clause wants vdmFuncSelectStaple to be 1 and finds 0, so the chain gives 0.
TEST_F(CondChainsTest, GroupsAlternativesAndClauses) {
    // (A and B) or C, in one clause.
    const std::vector<Term> aAndBOrC = {{FieldNumber(FieldId::vdmFuncSelectSort), 1, kCondSameGroup},
                                        {FieldNumber(FieldId::vdmFuncSelectPunch), 1, kCondNextGroup},
                                        {FieldNumber(FieldId::vdmFuncSelectStaple), 1, kCondEndClause}};
    // A, and B: two clauses.
    const std::vector<Term> aThenB = {{FieldNumber(FieldId::vdmFuncSelectSort), 1, kCondEndClause},
                                      {FieldNumber(FieldId::vdmFuncSelectPunch), 1, kCondEndClause}};
    // (A or B) and C.
    const std::vector<Term> aOrBThenC = {{FieldNumber(FieldId::vdmFuncSelectSort), 1, kCondNextGroup},
                                         {FieldNumber(FieldId::vdmFuncSelectPunch), 1, kCondEndClause},
                                         {FieldNumber(FieldId::vdmFuncSelectStaple), 1, kCondEndClause}};
    // A or B, with the last term ending the chain on a group end.
    const std::vector<Term> aOrB = {{FieldNumber(FieldId::vdmFuncSelectSort), 1, kCondNextGroup},
                                    {FieldNumber(FieldId::vdmFuncSelectPunch), 1, kCondNextGroup}};
    // A number compared as a 32-bit value.
    const std::vector<Term> copies = {{FieldNumber(FieldId::dmCopies), 7, kCondEndClause}};
    struct Case {
        const char* what;
        // Points at one of the term lists above, which live until the end of the test, so several
        // cases can share a list.
        const std::vector<Term>* chain;
        Settings settings;
        int expected;
    };
    const Case cases[] = {
        {"(A and B) or C: A and B",
         &aAndBOrC,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 0}},
         1},
        {"(A and B) or C: only C",
         &aAndBOrC,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 0},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 0},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1}},
         1},
        {"(A and B) or C: A without B, no C",
         &aAndBOrC,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 0},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 0}},
         0},
        {"(A and B) or C: B without A, but C",
         &aAndBOrC,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 0},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1}},
         1},
        {"(A and B) or C: none",
         &aAndBOrC,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 0},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 0},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 0}},
         0},
        {"A, B: both",
         &aThenB,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1}, {FieldNumber(FieldId::vdmFuncSelectPunch), 1}},
         1},
        {"A, B: only A",
         &aThenB,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1}, {FieldNumber(FieldId::vdmFuncSelectPunch), 0}},
         0},
        {"A, B: only B",
         &aThenB,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 0}, {FieldNumber(FieldId::vdmFuncSelectPunch), 1}},
         0},
        {"(A or B), C: B and C",
         &aOrBThenC,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 0},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1}},
         1},
        {"(A or B), C: A and C",
         &aOrBThenC,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 0},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1}},
         1},
        {"(A or B), C: A without C",
         &aOrBThenC,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 0}},
         0},
        {"(A or B), C: only C",
         &aOrBThenC,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 0},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 0},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1}},
         0},
        {"A or B: B",
         &aOrB,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 0}, {FieldNumber(FieldId::vdmFuncSelectPunch), 1}},
         1},
        {"A or B: neither",
         &aOrB,
         {{FieldNumber(FieldId::vdmFuncSelectSort), 0}, {FieldNumber(FieldId::vdmFuncSelectPunch), 0}},
         0},
        {"copies 7", &copies, {{FieldNumber(FieldId::dmCopies), 7}}, 1},
        {"copies 8", &copies, {{FieldNumber(FieldId::dmCopies), 8}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.settings);
        // The linked chain is kept in a local for the whole evaluation, because the evaluator gets
        // only a bare pointer to its first term.
        const std::vector<CondTerm> chain = Chain(*c.chain);
        EXPECT_EQ(CondChainEval(context_, chain.data()), c.expected);
    }
}

TEST_F(CondChainsTest, EmptyChainsAndUnknownFields) {
    // A chain without terms sets no condition and so holds, in both forms.
    EXPECT_EQ(CondChainEval(context_, nullptr), 1);
    EXPECT_EQ(CondChainEvalMapped(context_, nullptr), 1);
    // A field that does not exist reads 0.
    const std::vector<CondTerm> zero = Chain({{2000, 0, kCondEndClause}});
    // With the field reading 0, the term that wants 0 holds and this one, which wants 1, does not.
    // Testing both shows that an unknown field takes part as a value and is not passed over.
    const std::vector<CondTerm> one = Chain({{2000, 1, kCondEndClause}});
    EXPECT_EQ(CondChainEval(context_, zero.data()), 1);
    EXPECT_EQ(CondChainEval(context_, one.data()), 0);
    // Without settings every field reads 0.
    EXPECT_EQ(CondChainEval(nullptr, zero.data()), 1);
}

// The first half pins the number mapping by itself, the second half shows its effect on whole
// chains.
TEST_F(CondChainsTest, MappedTermsTestTheSupportFields) {
    struct MapCase {
        // Signed like the field of a chain term, so that -1 can be tried as well.
        std::int16_t term;
        std::uint16_t field;
    };
    // The pairs sit on both sides of each range limit. From 10014 to 10109 the result is the term
    // less 9770 (10045 gives 275), from 10290 to 10321 it is less 9878 (10321 gives 443), and from
    // 10322 to 10353 less 9843 (10322 gives 479). The neighbours 10013, 10110, 10289 and 10354
    // give 0, the answer for a term that maps to no field.
    const MapCase maps[] = {
        {10013, 0},   {10014, 244}, {10045, 275}, {10046, 276}, {10077, 307}, {10078, 308},
        {10109, 339}, {10110, 0},   {10289, 0},   {10290, 412}, {10321, 443}, {10322, 479},
        {10353, 510}, {10354, 0},   {10500, 0},   {61, 0},      {-1, 0},
    };
    for (const MapCase& m : maps) {
        EXPECT_EQ(MapCondTermField(m.term), m.field) << m.term;
    }

    // The installed option says no, the support field yes: the mapped chain follows the support.
    Set(FieldNumber(FieldId::vdmOutputOptionTypeHDD), 0);
    // The two fields are set to opposite values, so the result tells which of them was read.
    Set(FieldNumber(FieldId::vdmOutOptionSupportHDD), 1);
    const std::vector<CondTerm> hdd =
        Chain({{FieldNumber(FieldId::vdmOutputOptionTypeHDD), 1, kCondEndClause}});
    // The same chain is given to both forms. It names the installed option; the mapped form swaps
    // in the support field while evaluating.
    EXPECT_EQ(CondChainEval(context_, hdd.data()), 0);
    EXPECT_EQ(CondChainEvalMapped(context_, hdd.data()), 1);
    // Now both fields are 0, and the mapped chain changes from 1 to 0 although only the support
    // field was touched.
    Set(FieldNumber(FieldId::vdmOutOptionSupportHDD), 0);
    EXPECT_EQ(CondChainEvalMapped(context_, hdd.data()), 0);

    // A term in no range is passed over, wherever it stands.
    const std::vector<CondTerm> only = Chain({{10500, 1, kCondEndClause}});
    // The term asks for 1 but is skipped, which leaves nothing to fail, so the chain holds just
    // like an empty one.
    EXPECT_EQ(CondChainEvalMapped(context_, only.data()), 1);
    Set(FieldNumber(FieldId::vdmInOptionSupportDuplex), 1);
    // The one term that maps stands between two that do not. That shows skipping works at the
    // start and at the end of a chain and does not hide the term in the middle.
    const std::vector<CondTerm> around =
        Chain({{FieldNumber(FieldId::vdmFuncSelectSort), 1, kCondEndClause},
               {FieldNumber(FieldId::vdmSourceOptionTypeDuplex), 1, kCondEndClause},
               {10500, 5, kCondEndClause}});
    // Read directly, this first term would fail, since it wants 1. The mapped result below is
    // still 1, so it was passed over and the duplex support field alone decides.
    Set(FieldNumber(FieldId::vdmFuncSelectSort), 0);
    EXPECT_EQ(CondChainEvalMapped(context_, around.data()), 1) << "vdmFuncSelectSort is in no range";
    Set(FieldNumber(FieldId::vdmInOptionSupportDuplex), 0);
    EXPECT_EQ(CondChainEvalMapped(context_, around.data()), 0);
}

// The offer conditions of the driver's own value rows, on the example model's installed options.
TEST_F(CondChainsTest, OfferConditionsOfTheDriverTables) {
    const PjlVariableTable* table = GetPjlVariables(context_);
    // The lambda below reads the table without a check of its own, so the test must stop here when
    // there is none.
    ASSERT_NE(table, nullptr);
    // Finds a value row by the name of its variable and its text, and returns a pointer into the
    // table, not a copy. If a row of the right name lacks the text, the search goes on to later
    // rows.
    auto valueOf = [&](const char* variable, const char* text) -> const PjlValue* {
        for (std::int32_t i = 0; i < table->count; ++i) {
            const PjlVariable& v = table->rows[i];
            // The flag is tested before the value list is touched, so a row without one is skipped
            // and its list pointer is not followed.
            if (std::string(v.name) != variable || !(v.flags & kPjlHasValueList)) {
                continue;
            }
            for (std::uint64_t j = 0; j < v.values->count; ++j) {
                if (std::string(v.values->values[j].text) == text) {
                    return &v.values->values[j];
                }
            }
        }
        // A missing row is reported with both names here, and the null result then makes the
        // caller's ASSERT end the test.
        ADD_FAILURE() << variable << " " << text;
        return nullptr;
    };
    struct Case {
        const char* variable;
        const char* value;
        Settings settings;
        int expected;
    };
    // Cases with no settings run on the options the example model has installed. The pairs show
    // which option each value hangs on: SORT turns from 0 to 1 with the hard disk, while SHIFT
    // stays 0 with it and needs the finisher. Field 58 makes LEFT available for BINDING, but with
    // the same setting LEFT is refused for SIMPLEXBINDING.
    const Case cases[] = {
        {"COLLATE", "SORT", {}, 0},
        {"COLLATE", "SORT", {{FieldNumber(FieldId::vdmOutputOptionTypeHDD), 1}}, 1},
        {"COLLATE", "SHIFT", {{FieldNumber(FieldId::vdmOutputOptionTypeHDD), 1}}, 0},
        {"COLLATE", "SHIFT", {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}}, 1},
        {"COLLATE", "OFF", {}, 1},
        {"TRAY", "MANUAL", {}, 1},
        {"TRAY", "MANUAL", {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}}, 0},
        {"DUPLEX", "ON", {}, 1},
        {"DUPLEX", "ON", {{FieldNumber(FieldId::vdmSourceOptionTypeDuplex), 0}}, 0},
        {"STAPLE", "TOP2", {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}}, 1},
        {"STAPLE", "TOP2", {}, 0},
        {"BINDING", "LEFT", {}, 0},
        {"BINDING", "LEFT", {{58, 1}}, 1},
        {"SIMPLEXBINDING", "LEFT", {{58, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + c.value);
        Apply(c.settings);
        const PjlValue* value = valueOf(c.variable, c.value);
        ASSERT_NE(value, nullptr);
        // The condition is evaluated in the direct form, so the installed options count here and
        // not the support fields.
        EXPECT_EQ(CondChainEval(context_, value->condition), c.expected);
        // Put the example model's installed options back for the next case.
        Apply({{FieldNumber(FieldId::vdmOutputOptionTypeHDD), 0},
               {FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 0},
               {FieldNumber(FieldId::vdmSourceOptionTypeManual), 1},
               {FieldNumber(FieldId::vdmSourceOptionTypeDuplex), 1},
               {58, 0}});
    }
}
