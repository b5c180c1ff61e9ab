// The rule language: tokens, rule references and names, the Judge compiler and validator, and the
// list and Exclusive statements.
#include "rule_fixture.h"

#include "settings/core/environment.h"
#include "settings/core/public/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Replaces the placeholders $A, $B (model entries) and $S7, $S9 (symbols) by their names.
std::string Expand(std::string text) {
    // No placeholder is the beginning of another, so the order of the replacements does not
    // matter.
    const std::pair<const char*, const char*> kNames[] = {
        {"$S7", kSymbolSeven}, {"$S9", kSymbolNine}, {"$A", kEntryA}, {"$B", kEntryB}};
    for (const auto& [placeholder, name] : kNames) {
        // The search goes on from the start of the inserted name, not behind it. A name that
        // contained its own placeholder would therefore keep this loop running for ever.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at)) {
            text.replace(at, std::strlen(placeholder), name);
        }
    }
    return text;
}

// Copies a program up to and including its end cell. A null program gives an empty list, which is
// how the tables below write "no program"; a program that holds nothing but the end cell gives one
// cell instead.
Cells CellsOf(const JudgeCell* program) {
    Cells cells;
    // The bound stops the walk in a program whose end cell is missing.
    for (std::uint32_t i = 0; program && i < kMaxRuleCells; ++i) {
        cells.emplace_back(program[i].kind, program[i].value);
        if (program[i].kind == kCellOperator && program[i].value == kOpEnd) {
            break;
        }
    }
    return cells;
}

// Turns cells into text such as {1,5}{3,10}, so that a failed comparison prints both programs. The
// first number is the kind (1 field, 2 constant, 3 operator) and the second its value.
std::string Show(const Cells& cells) {
    std::string text;
    for (const auto& [kind, value] : cells) {
        text += "{" + std::to_string(kind) + "," + std::to_string(value) + "}";
    }
    return text;
}

// --- Tokens

TEST(RuleTokens, KindsAndTextsInOrder) {
    struct Case {
        const char* value;
        std::vector<std::pair<int, std::string>> tokens;
    };
    // Digits count as a number only if no word character follows, so 12abc and 7_ are words. A
    // minus sign is a token of its own and not part of the number. A run of operator characters is
    // one token, however senseless, while each bracket stands alone. The characters / @ [ ] ^ `
    // belong to words, and a byte outside ASCII comes back singly as another token.
    const Case kCases[] = {
        {"A==1", {{kTokenWord, "A"}, {kTokenOperator, "=="}, {kTokenNumber, "1"}}},
        {" \t\r\n12(x)",
         {{kTokenNumber, "12"}, {kTokenBracket, "("}, {kTokenWord, "x"}, {kTokenBracket, ")"}}},
        {"12abc 7_", {{kTokenWord, "12abc"}, {kTokenWord, "7_"}}},
        {"a/b@[c]^`", {{kTokenWord, "a/b@[c]^`"}}},
        {"-5,{}",
         {{kTokenOther, "-"},
          {kTokenNumber, "5"},
          {kTokenOther, ","},
          {kTokenBracket, "{"},
          {kTokenBracket, "}"}}},
        {"!&&|<=>x", {{kTokenOperator, "!&&|<=>"}, {kTokenWord, "x"}}},
        {"\xE9x", {{kTokenOther, "\xE9"}, {kTokenWord, "x"}}},
    };
    for (const Case& c : kCases) {
        TestStatement statement(c.value);
        TextBuffer* value = statement.value();
        // Set to 0 by hand before the first token, here and before CompileJudge. The statement
        // handlers, such as OnJudge, are called without this step.
        value->length = 0;
        char text[kRuleTokenBytes];
        // The buffer is reused for all tokens, so each text has to be compared before the next
        // call.
        for (const auto& [kind, expected] : c.tokens) {
            EXPECT_EQ(NextRuleToken(value, text, sizeof text), kind) << c.value << " at " << expected;
            EXPECT_EQ(std::string(text), expected) << c.value;
        }
        // The end gives kind 0 with an empty text, again and again; the value is used up.
        EXPECT_EQ(NextRuleToken(value, text, sizeof text), kTokenOther) << c.value;
        EXPECT_STREQ(text, "") << c.value;
        EXPECT_EQ(NextRuleToken(value, text, sizeof text), kTokenOther);
        // Reading uses the value up in place: nothing but blanks may be left in its bytes. A value
        // can therefore be read once, and a second pass needs a new TestStatement.
        EXPECT_EQ(std::string(value->bytes).find_first_not_of(" \t\r\n"), std::string::npos) << c.value;
    }
}

// The 16-byte buffer takes 15 characters and the terminating zero. The other 285 must be skipped
// with the token; left in the value, they would come back as the next token instead of "next".
TEST(RuleTokens, LongTokenIsCutToItsBufferAndConsumedWhole) {
    TestStatement statement(std::string(300, 'w') + " next");
    statement.value()->length = 0;
    char text[16];
    EXPECT_EQ(NextRuleToken(statement.value(), text, sizeof text), kTokenWord);
    EXPECT_EQ(std::string(text), std::string(15, 'w'));
    EXPECT_EQ(NextRuleToken(statement.value(), text, sizeof text), kTokenWord);
    EXPECT_STREQ(text, "next");
}

// --- Numbers, references and names

TEST(RuleNumbers, ParseDecimalIsDecimalTextAndTextAfterEquals) {
    // Digits are gathered across other characters, so 1x2 gives 12, and a minus sign negates even
    // between digits, so 1-2 gives -12. An equals sign or a blank ends the number, which keeps the
    // 7 of Name7 out of Judge12=Name7. Text without digits gives 0.
    const std::pair<const char*, int> kDecimals[] = {
        {"12", 12}, {"Judge12=Name7", 12}, {"1x2", 12}, {"1-2", -12}, {"-", 0}, {"7 8", 7}, {"", 0},
        {"NULL", 0}};
    for (const auto& [text, number] : kDecimals) {
        EXPECT_EQ(ParseDecimal(text), number) << text;
    }
    EXPECT_EQ(ParseDecimal(nullptr), 0);
    EXPECT_TRUE(IsDecimalText("0123"));
    // Empty text passes as decimal, so a caller that needs at least one digit has to check for
    // that itself.
    EXPECT_TRUE(IsDecimalText(""));
    EXPECT_FALSE(IsDecimalText("12a"));
    EXPECT_FALSE(IsDecimalText("-1"));
    // The split is at the first equals sign; later ones belong to the name. A caller can tell an
    // empty name, which gives an empty text, from a missing equals sign, which gives null.
    EXPECT_STREQ(TextAfterEquals("12=Name=x"), "Name=x");
    EXPECT_STREQ(TextAfterEquals("12="), "");
    EXPECT_EQ(TextAfterEquals("12"), nullptr);
}

TEST(RuleReferences, PrefixesNamesAndOtherKinds) {
    // The name table is shared by all tests in the process and does not belong to a parse, so this
    // test empties it first and frees it at the end.
    RuleNamesReset();
    ASSERT_EQ(RuleNameAdd("Paper", 7, kNamesJudge), 0);
    ASSERT_EQ(RuleNameAdd("Paper", 8, kNamesJudge), 0); // a second declaration is never found
    ASSERT_EQ(RuleNameAdd("Tray", 5, kNamesAlertAction), 0);
    struct Case {
        const char* word;
        std::uint32_t kind;
        // A prefixed word such as Judge7 is stored with its kind bits and the number, a declared
        // name as the bare number, and a word that cannot be resolved as 0.
        std::uint64_t stored;
    };
    // A word has to fit the kind its place asks for: Action7 where a Judge is wanted gives 0, and
    // so does the Judge name Paper where an Item is wanted. AlertAction3 must not be read as an
    // Alert, although it begins with that prefix.
    const Case kCases[] = {
        {"Judge7", kRefJudge, kRefJudge | 7},
        {"Paper", kRefJudge, 7},
        {"Unknown", kRefJudge, 0},
        {"Action7", kRefJudge, 0},
        {"NULL", kRefJudge, 0},
        {"Paper", kRefItem, 0},
        {"AlertAction3", kRefAlertAction, kRefAlertAction | 3},
        {"AlertAction3", kRefAlert, 0},
        {"Alert3", kRefAlert, kRefAlert | 3},
        {"Tray", kRefAlertAction, 5},
        {"Transact12", kRefTransact, kRefTransact | 12},
        {"Item2", kRefItem, kRefItem | 2},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(RuleReferenceFor(c.word, c.kind), c.stored) << c.word << " as " << std::hex << c.kind;
    }
    // RuleParseRef looks at the prefix alone: a word without a known prefix gives kRefName, and
    // looking the name up is a separate step.
    EXPECT_EQ(RuleParseRef("Paper"), kRefName);
    EXPECT_EQ(RuleParseRef("NULL"), 0u);
    // The number is cut to 16 bits, so -1 becomes 0xFFFF and cannot spill into the kind bits.
    EXPECT_EQ(RuleParseRef("Judge-1"), kRefJudge | 0xFFFFu);
    EXPECT_EQ(RuleParseRef(nullptr), 0u);
    RuleNamesReset();
    EXPECT_EQ(RuleNameLookup("Paper", kNamesJudge), 0);
    // RuleNameAdd returns 0 for an empty name and for the unknown kind 6 as well, so 0 does not
    // prove that anything was stored; the lookup below finds nothing.
    EXPECT_EQ(RuleNameAdd("", 3, kNamesJudge), 0);
    EXPECT_EQ(RuleNameAdd("Bad", 3, 6), 0);
    EXPECT_EQ(RuleNameLookup("Bad", 6), 0);
    RuleNamesFree();
}

// --- Compiling and validating Judges

class JudgeTest : public RuleParseTest {};

// A program lists values before the operator that uses them. An operator waits for one operand and
// is then written, whatever follows. So $A == 1 && $B == 2 becomes A 1 == B && 2 ==, that is ((A
// == 1) && B) == 2. Parentheses are needed to compare B with 2 first.
TEST_F(JudgeTest, CompilesLeftToRightWithoutPrecedence) {
    const int a = FieldOf(kEntryA);
    const int b = FieldOf(kEntryB);
    struct Case {
        const char* expression;
        Cells cells; // empty: no program
        // Kept apart from the cells because an expression can compile and still be refused by the
        // validator.
        bool valid;
    };
    // An operator still waiting when the next one arrives is written at once. In $A && !$B the &&
    // therefore comes out before B and finds one value instead of two, while the parentheses in $A
    // && (!$B) hold it back. An operator waiting at the end is dropped, so $A == compiles to A
    // alone. Constants keep 16 bits: 70000 - 65536 = 4464. Unbalanced parentheses and undeclared
    // words give no program at all.
    const Case kCases[] = {
        {"$A == 1", {{1, a}, {2, 1}, {3, 1}, {3, 10}}, true},
        {"$A == 1 && $B == 2", {{1, a}, {2, 1}, {3, 1}, {1, b}, {3, 3}, {2, 2}, {3, 1}, {3, 10}}, true},
        {"($A == 1) && ($B == 2)", {{1, a}, {2, 1}, {3, 1}, {1, b}, {2, 2}, {3, 1}, {3, 3}, {3, 10}}, true},
        {"!($A)", {{1, a}, {3, 5}, {3, 10}}, true},
        {"!$A && $B", {{1, a}, {3, 5}, {1, b}, {3, 3}, {3, 10}}, true},
        {"$A && !$B", {{1, a}, {3, 3}, {1, b}, {3, 5}, {3, 10}}, false},
        {"$A && (!$B)", {{1, a}, {1, b}, {3, 5}, {3, 3}, {3, 10}}, true},
        {"$A != $S9 || $B >= $S7", {{1, a}, {2, 9}, {3, 2}, {1, b}, {3, 4}, {2, 7}, {3, 8}, {3, 10}}, true},
        {"$A <= 3 > 1 < 2", {{1, a}, {2, 3}, {3, 9}, {2, 1}, {3, 6}, {2, 2}, {3, 7}, {3, 10}}, true},
        {"70000", {{2, 4464}, {3, 10}}, true},
        // Not an operator: compiled as code 0, which no program may hold.
        {"$A => 1", {{1, a}, {2, 1}, {3, 0}, {3, 10}}, false},
        // Anything else, and braces, end the expression.
        {"$A == 1 , $B", {{1, a}, {2, 1}, {3, 1}, {3, 10}}, true},
        {"$A { $B }", {{1, a}, {3, 10}}, true},
        {"", {{3, 10}}, false},
        {"$A $B", {{1, a}, {1, b}, {3, 10}}, false},
        {"$A ==", {{1, a}, {3, 10}}, true},
        {"$A == 1 )", {}, false},
        {")", {}, false},
        {"($A == 1", {}, false},
        {"Undeclared == 1", {}, false},
        {"12abc", {}, false},
    };
    for (const Case& c : kCases) {
        std::string expression = Expand(c.expression);
        TestStatement statement(expression);
        statement.value()->length = 0;
        JudgeCell* program = CompileJudge(parse_, statement.value());
        // Compared as text, which keeps "no program" (empty) apart from the program of an empty
        // expression ({3,10}).
        EXPECT_EQ(Show(CellsOf(program)), Show(c.cells)) << c.expression;
        EXPECT_EQ(ValidateRuleProgram(program), c.valid ? 1 : 0) << c.expression;
        // OnJudge needs a statement of its own, because CompileJudge has used up the first one.
        // Every row uses Judge1, so accepted rows also show that a repeated number is not refused.
        EXPECT_EQ(OnJudge(parse_, TestStatement(expression, "Judge1").get()), c.valid ? 1 : 0)
            << c.expression;
        // The program belongs to the caller of CompileJudge and has to be released here; in the
        // rows without a program the pointer is null.
        FreeGlobal(program);
    }
    // A bad expression is an ordinary refusal and must not look like a failed allocation.
    EXPECT_FALSE(parse_->outOfMemory);
}

// The number is taken from the statement's key, with or without the word Judge. Of the five
// statements two are accepted, and the three refused ones must leave no record between or behind
// them.
TEST_F(JudgeTest, JudgeStatementKeepsNumberProgramAndLengthInFileOrder) {
    const int a = FieldOf(kEntryA);
    EXPECT_EQ(Run(OnJudge, "Judge12", Expand("$A == 1")), 1);
    EXPECT_EQ(Run(OnJudge, "3", Expand("$A")), 1);
    EXPECT_EQ(Run(OnJudge, "Judge", Expand("$A")), 0); // number 0
    EXPECT_EQ(Run(OnJudge, "65536", Expand("$A")), 0); // 0 in 16 bits
    EXPECT_EQ(Run(OnJudge, "4", Expand("$A && !$B")), 0);
    ASSERT_NE(parse_->judges, nullptr);
    EXPECT_EQ(parse_->judges->number, 12);
    // The length counts the end cell: 4 cells of 4 bytes are 16, and the 2 cells of the second
    // Judge are 8.
    EXPECT_EQ(parse_->judges->byteLength, 16u);
    EXPECT_EQ(Show(CellsOf(parse_->judges->program)), Show({{1, a}, {2, 1}, {3, 1}, {3, 10}}));
    ASSERT_NE(parse_->judges->next, nullptr);
    EXPECT_EQ(parse_->judges->next->number, 3);
    EXPECT_EQ(parse_->judges->next->byteLength, 8u);
    EXPECT_EQ(parse_->judges->next->next, nullptr);
    EXPECT_EQ(FindJudgeByNumber(parse_, 3), parse_->judges->next);
    EXPECT_EQ(FindJudgeByNumber(parse_, 4), nullptr);
}

// A Judge named in an expression is not called at run time: its cells, without the end cell, are
// copied in place of its name. A later Judge therefore holds a full program of its own, and
// declarations must come before their use.
TEST_F(JudgeTest, DeclaredJudgeIsCopiedIntoLaterJudges) {
    const int a = FieldOf(kEntryA);
    const int b = FieldOf(kEntryB);
    EXPECT_EQ(Run(OnJudge, "13", "IsLong"), 0); // used before its declaration
    EXPECT_EQ(Run(OnJudge, "Judge12=IsLong", Expand("$A == 1")), 1);
    EXPECT_EQ(Run(OnJudge, "13=Both", Expand("IsLong && ($B == 2)")), 1);
    EXPECT_EQ(Run(OnJudge, "14", "!(Both)"), 1);
    // A failed Judge keeps its declared name, but there is nothing to copy.
    EXPECT_EQ(Run(OnJudge, "15=Broken", Expand("$A &&& 1")), 0);
    EXPECT_EQ(Run(OnJudge, "16", "Broken"), 0);

    EXPECT_EQ(FindJudgeByName(parse_, "IsLong"), FindJudgeByNumber(parse_, 12));
    JudgeRecord* both = FindJudgeByNumber(parse_, 13);
    ASSERT_NE(both, nullptr);
    // The first three cells are the copy of IsLong; the comparison with B and the && follow.
    EXPECT_EQ(Show(CellsOf(both->program)),
              Show({{1, a}, {2, 1}, {3, 1}, {1, b}, {2, 2}, {3, 1}, {3, 3}, {3, 10}}));
    JudgeRecord* negated = FindJudgeByNumber(parse_, 14);
    ASSERT_NE(negated, nullptr);
    // The copy of Both has 7 cells without its end cell. Adding the not at index 7 and a new end
    // cell makes 9 cells, or 36 bytes.
    EXPECT_EQ(negated->byteLength, 36u);
    EXPECT_EQ(negated->program[7].value, kOpNot);
    // The name is declared even though its expression was refused, so a name that can be looked up
    // does not guarantee a Judge record behind it.
    EXPECT_EQ(RuleNameLookup("Broken", kNamesJudge), 15);
    EXPECT_EQ(FindJudgeByNumber(parse_, 16), nullptr);
}

// Builds text such as ((x)) from two groups. Each copy of open has to hold exactly one opening
// parenthesis, because one closing parenthesis is added per group.
std::string Nested(int groups, const std::string& open, const std::string& inner) {
    std::string text;
    for (int i = 0; i < groups; ++i) {
        text += open;
    }
    text += inner;
    return text + std::string(groups, ')');
}

TEST_F(JudgeTest, NestingAndStackBounds) {
    const std::string a = kEntryA;
    // 127 nested parts are compiled; the 128th fails the compilation.
    EXPECT_EQ(Run(OnJudge, "1", Nested(127, "(", a)), 1);
    EXPECT_EQ(Run(OnJudge, "2", Nested(128, "(", a)), 0);
    // A depth this large has to end in the same plain refusal as 128, which requires the limit to
    // stop the descent and not the depth of the text.
    EXPECT_EQ(Run(OnJudge, "3", Nested(100000, "(", a)), 0);
    // A == (A == (... A)): 126 parts hold 127 values at once, 127 parts 128.
    EXPECT_EQ(Run(OnJudge, "4", Nested(126, a + " == (", a)), 1);
    // A nesting of 127 is allowed, as the first statement shows, so here it is the 128 values
    // waiting at once that cause the refusal.
    EXPECT_EQ(Run(OnJudge, "5", Nested(127, a + " == (", a)), 0);
    ASSERT_NE(FindJudgeByNumber(parse_, 4), nullptr);
    // 127 fields, 126 comparisons and the end cell, 4 bytes each.
    EXPECT_EQ(FindJudgeByNumber(parse_, 4)->byteLength, (127u + 126u + 1u) * 4u);
    EXPECT_EQ(FindJudgeByNumber(parse_, 5), nullptr);
}

// Judge 1 has 2 cells, the field and the end. Each further Judge holds two copies without their
// end cells, one && and a new end cell: 2 * (2^(k-1) - 1) + 2 = 2^k.
TEST_F(JudgeTest, CopiedJudgesStopAtTheProgramLengthLimit) {
    // Judge k names Judge k-1 twice: 2^k cells, end cell included.
    EXPECT_EQ(Run(OnJudge, "1=J1", kEntryA), 1);
    for (int k = 2; k <= 17; ++k) {
        std::string previous = "J" + std::to_string(k - 1);
        int accepted =
            Run(OnJudge, std::to_string(k) + "=J" + std::to_string(k), previous + " && " + previous);
        // Judge 16 has 2^16 cells and fills the limit exactly, so it is still accepted. Judge 17
        // would need twice that and is refused.
        EXPECT_EQ(accepted, k <= 16 ? 1 : 0) << k;
    }
    ASSERT_NE(FindJudgeByNumber(parse_, 16), nullptr);
    EXPECT_EQ(FindJudgeByNumber(parse_, 16)->byteLength, kMaxRuleCells * 4u);
    // Exceeding the length of one program refuses that Judge alone and is not reported as lack of
    // memory.
    EXPECT_FALSE(parse_->outOfMemory);
}

TEST_F(JudgeTest, CopiesPastTheTotalOfAllProgramsFailTheParseBeforeCopying) {
    // Judges 1..16 double their program up to kMaxRuleCells; each Judge naming Judge 16 then adds
    // kMaxRuleCells cells, as many as fit in what the first 16 left of the total.
    EXPECT_EQ(Run(OnJudge, "1=J1", kEntryA), 1);
    // The 2 cells of Judge 1. The loop adds 2^k for each further one, which gives 2^17 - 2 =
    // 131070 cells after Judge 16.
    std::uint64_t cells = 2;
    for (int k = 2; k <= 16; ++k) {
        std::string previous = "J" + std::to_string(k - 1);
        ASSERT_EQ(Run(OnJudge, std::to_string(k) + "=J" + std::to_string(k), previous + " && " + previous),
                  1);
        cells += std::uint64_t{1} << k;
    }
    // The division rounds down, since a copy is accepted whole or not at all.
    const std::uint64_t fitting = (kMaxJudgeCellsTotal - cells) / kMaxRuleCells;
    std::uint64_t accepted = 0;
    // The loop ends with the first refusal. The bound of 300 rounds makes the test fail, not hang,
    // should the total never be enforced.
    for (int k = 17; k < 17 + 300 && !parse_->tooLarge; ++k) {
        accepted += Run(OnJudge, std::to_string(k), "J16");
    }
    EXPECT_EQ(accepted, fitting);
    EXPECT_TRUE(parse_->tooLarge);
    // The refused copy must not be counted, so the total stays at what was accepted.
    EXPECT_EQ(parse_->judgeCells, cells + fitting * kMaxRuleCells);
    // Accepted numbers run from 17 to 17 + fitting - 1; this is the first refused one.
    EXPECT_EQ(FindJudgeByNumber(parse_, static_cast<std::int32_t>(17 + fitting)), nullptr);
    EXPECT_FALSE(parse_->outOfMemory);
}

TEST(RuleProgramValidation, BadCellsAndMissingEnds) {
    // Kind 4 has no place in a finished program, although a value stands before it and an end cell
    // behind it.
    const JudgeCell kGroupEnd[] = {{1, 1}, {4, 0}, {3, 10}};
    const JudgeCell kNotWithoutValue[] = {{3, 5}, {2, 1}, {3, 10}};
    // Two values are ready, so the refusal comes from the code 11 alone, one past the end operator
    // 10.
    const JudgeCell kUnknownOperator[] = {{2, 1}, {2, 1}, {3, 11}, {3, 10}};
    const JudgeCell kKindZero[] = {{0, 0}, {2, 1}, {3, 10}};
    const JudgeCell kNoEnd[] = {{2, 1}, {2, 1}, {3, 1}};
    const JudgeCell kGood[] = {{2, 1}, {2, 1}, {3, 1}, {3, 10}};
    EXPECT_EQ(ValidateRuleProgram(nullptr), 0);
    EXPECT_EQ(ValidateRuleProgram(kGroupEnd), 0);
    EXPECT_EQ(ValidateRuleProgram(kNotWithoutValue), 0);
    EXPECT_EQ(ValidateRuleProgram(kUnknownOperator), 0);
    EXPECT_EQ(ValidateRuleProgram(kKindZero), 0);
    // This array has no end cell, so its size has to be passed along; it keeps the validator from
    // reading past the third cell.
    EXPECT_EQ(ValidateRuleProgram(kNoEnd, 3), 0);
    EXPECT_EQ(RuleProgramBytes(kNoEnd, 3), 0u);
    EXPECT_EQ(ValidateRuleProgram(kGood), 1);
    // With a limit of 3 the end cell in fourth place is out of reach, so a program that is
    // otherwise good is refused.
    EXPECT_EQ(ValidateRuleProgram(kGood, 3), 0);
    EXPECT_EQ(RuleProgramBytes(kGood), 16u);
    EXPECT_EQ(RuleProgramBytes(nullptr), 0u);
}

TEST_F(JudgeTest, RunningOutOfMemoryFailsTheParse) {
    // A long expression grows the program; every allocation in turn is made to fail.
    std::string expression = kEntryA;
    // This gives 1 field, 100 constants, 100 operators and the end cell, 202 cells in all.
    for (int i = 0; i < 100; ++i) {
        expression += " == " + std::to_string(i);
    }
    bool sawSuccess = false;
    // Each round lets one more allocation succeed before the failure, until a round has enough of
    // them. The bound of 12 keeps the loop finite.
    for (int successes = 0; successes < 12 && !sawSuccess; ++successes) {
        // Every round starts with a new parse and an empty name table, because the failure flag
        // and the declared name of the round before would distort the checks.
        DescFreeParse(parse_);
        RuleNamesReset();
        parse_ = DescNewParse();
        ASSERT_NE(parse_, nullptr);
        SetRuleAllocFailureForTests(successes);
        int accepted = Run(OnJudge, "1=Long", expression);
        // Switch the failures off before anything else allocates; the setting would otherwise stay
        // in force for the checks and the next round.
        SetRuleAllocFailureForTests(-1);
        // The flag and the refusal must go together: a round that fails without setting it would
        // pass for a mere syntax error.
        EXPECT_EQ(parse_->outOfMemory, accepted == 0) << successes;
        EXPECT_EQ(parse_->judges != nullptr, accepted == 1) << successes;
        sawSuccess = accepted == 1;
    }
    // Without a successful round the failure checks would not have covered all allocations of the
    // statement.
    EXPECT_TRUE(sawSuccess);
}

// --- List statements

class RuleListTest : public RuleParseTest {
  protected:
    // Collects the records of a list in order; a null list gives none. The cast requires each
    // record type to begin with its RuleRecordLink. The pointers still belong to the list and must
    // not be used after the parse is freed.
    template <class Record> static std::vector<Record*> Records(const RuleList* list) {
        std::vector<Record*> records;
        for (RuleRecordLink* link = list ? list->first : nullptr; link; link = link->next) {
            records.push_back(reinterpret_cast<Record*>(link));
        }
        return records;
    }
};

TEST_F(RuleListTest, ItemWithSixTokensMakesOneFullAndOnePartialRecord) {
    ASSERT_EQ(RuleNameAdd("Busy", 4, kNamesJudge), 0);
    // Four words make a record: the option value and three Judges. The inner braces do not count
    // and do not start a record, so the six words split into four and two.
    EXPECT_EQ(Run(OnItem, "Item2=Langs", Expand("{ $S7 Judge1 Busy Judge3 { $S9 Judge5 } }")), 1);
    ASSERT_NE(parse_->itemLists, nullptr);
    EXPECT_EQ(parse_->itemLists->number, 2);
    EXPECT_EQ(RuleNameLookup("Langs", kNamesItem), 2);
    auto items = Records<ItemRecord>(parse_->itemLists);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->optionValue, 7);
    EXPECT_EQ(items[0]->disabledJudge, kRefJudge | 1);
    // Busy is a declared name and is stored as its bare number 4, unlike Judge1 with its kind
    // bits.
    EXPECT_EQ(items[0]->hiddenJudge, 4u);
    EXPECT_EQ(items[0]->thirdJudge, kRefJudge | 3);
    EXPECT_EQ(items[1]->optionValue, 9);
    EXPECT_EQ(items[1]->disabledJudge, kRefJudge | 5);
    // Places for which no word was left stay 0, which means no reference.
    EXPECT_EQ(items[1]->hiddenJudge, 0u);
    EXPECT_EQ(items[1]->thirdJudge, 0u);
}

// The lists are linked as 3, 1, 2, in the order of the statements and not by number. A key without
// digits gives number 0 and is refused, while empty braces still make a list, one without records.
TEST_F(RuleListTest, ListsAppendInStatementOrderAndNumberZeroIsDropped) {
    EXPECT_EQ(Run(OnTransact, "Transact3", "{ Judge7 Action1 }"), 1);
    EXPECT_EQ(Run(OnTransact, "Transact", "{ Judge7 Action1 }"), 0);
    EXPECT_EQ(Run(OnTransact, "1", "{ Judge8 Action2 }"), 1);
    EXPECT_EQ(Run(OnTransact, "2", "{ }"), 1);
    ASSERT_NE(parse_->transactLists, nullptr);
    EXPECT_EQ(parse_->transactLists->number, 3);
    ASSERT_NE(parse_->transactLists->next, nullptr);
    EXPECT_EQ(parse_->transactLists->next->number, 1);
    ASSERT_NE(parse_->transactLists->next->next, nullptr);
    EXPECT_EQ(parse_->transactLists->next->next->first, nullptr);
}

// Words are taken in pairs, a Judge and an Action. A word that does not fit its place is stored as
// 0 but still uses the place, so the words behind it do not shift. That is why Seven, a Judge
// name, gives 0 when it stands in an Action's place.
TEST_F(RuleListTest, TransactReferencesByNumberNameOrNothing) {
    ASSERT_EQ(RuleNameAdd("Seven", 7, kNamesJudge), 0);
    ASSERT_EQ(RuleNameAdd("Apply", 9, kNamesAction), 0);
    EXPECT_EQ(Run(OnTransact, "5", "{ Judge7 Action2 Seven Apply Unknown Seven NULL Item4 Action3 Judge2 }"),
              1);
    auto transacts = Records<TransactRecord>(parse_->transactLists);
    ASSERT_EQ(transacts.size(), 5u);
    const std::pair<std::uint64_t, std::uint64_t> kExpected[] = {
        {kRefJudge | 7, kRefAction | 2}, {7, 9}, {0, 0}, {0, 0}, {0, 0}};
    for (std::size_t i = 0; i < transacts.size(); ++i) {
        EXPECT_EQ(transacts[i]->judge, kExpected[i].first) << i;
        EXPECT_EQ(transacts[i]->actionList, kExpected[i].second) << i;
    }
}

// Default has to be resolved through the entry's option list, so the test builds an entry with
// three options and hangs it into the parse's header.
TEST_F(RuleListTest, ActionTargetsAndValues) {
    // The item's entry with its PickOne options; its default is the third option.
    const ModelEntry* entry = ModelEntryByName(nullptr, kEntryA);
    ASSERT_NE(entry, nullptr);
    auto* ui = static_cast<UiEntry*>(AllocZeroed(sizeof(UiEntry)));
    ASSERT_NE(ui, nullptr);
    ui->key = entry->entryId;
    ui->itemId = FieldNumber(entry->fieldId);
    ui->typeWord = kUiPickOne;
    // An index counted from 0, not an option value: it selects the third option, whose value is
    // 33.
    ui->defaultValue = 2;
    // Points at the place where the next option goes, first the head of the list and then the next
    // member of the last option. This keeps the options in the order 11, 22, 33, on which the
    // default index depends.
    UiOption** link = reinterpret_cast<UiOption**>(&ui->options);
    for (std::uint64_t value : {11u, 22u, 33u}) {
        auto* option = static_cast<UiOption*>(AllocZeroed(sizeof(UiOption)));
        ASSERT_NE(option, nullptr);
        option->value = value;
        *link = option;
        link = &option->next;
    }
    parse_->header->entries = ui;
    // Low item numbers have a table of their own, indexed from itemId 1, so the entry is put there
    // as well when its number is in range.
    if (ui->itemId >= 1 && ui->itemId <= kLowItemSlots) {
        parse_->header->lowItems[ui->itemId - 1] = ui;
    }

    const int a = FieldOf(kEntryA);
    const int b = FieldOf(kEntryB);
    // Target and value alternate. The unknown value Other gives 0, and the unknown target
    // NoSuchPage gives target 0 but keeps its value 5. The last target has neither a value nor a
    // closing brace and is still recorded, with value 0.
    EXPECT_EQ(Run(OnAction, "1", Expand("{ $A Default $B 42 $A $S9 $B Other NoSuchPage 5 $A")), 1);
    auto actions = Records<ActionRecord>(parse_->actionLists);
    ASSERT_EQ(actions.size(), 6u);
    const std::pair<int, int> kExpected[] = {{a, 33}, {b, 42}, {a, 9}, {b, 0}, {0, 5}, {a, 0}};
    for (std::size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->target, kExpected[i].first) << i;
        EXPECT_EQ(actions[i]->targetKind, 0) << i;
        EXPECT_EQ(actions[i]->value, kExpected[i].second) << i;
    }
}

// An Alert record takes six words: Judge, message, icon, buttons, timing and follow-up. The icon
// and button words are stored as the numbers that Windows gives to these MB_ constants.
TEST_F(RuleListTest, AlertCodesMessagesAndFollowUps) {
    EXPECT_EQ(
        Run(OnAlert, "Alert4=Warn",
            std::string("{ Judge1 ") + kMessage + " MB_ICONSTOP MB_YESNOCANCEL AlertDialog AlertAction2 }"),
        1);
    EXPECT_EQ(Run(OnAlert, "5", "{ Judge1 NoMessage MB_ICONHAND MB_OK AlertAtOnce NULL }"), 1);
    EXPECT_EQ(Run(OnAlert, "6", "{ Judge1 X MB_ICONQUESTION MB_RETRYCANCEL AlertOkApply }"), 1);
    auto first = Records<AlertRecord>(parse_->alertLists);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->judge, kRefJudge | 1);
    EXPECT_EQ(first[0]->messageId, 334);
    EXPECT_EQ(first[0]->icon, 16);
    EXPECT_EQ(first[0]->buttons, 3);
    EXPECT_EQ(first[0]->timing, 3);
    EXPECT_EQ(first[0]->alertActionList, kRefAlertAction | 2);
    auto second = Records<AlertRecord>(parse_->alertLists->next);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->messageId, 0);
    // An icon word that is not recognised gives -1 and not 0, as MB_ICONHAND shows. An unknown
    // message gives id 0.
    EXPECT_EQ(second[0]->icon, -1);
    EXPECT_EQ(second[0]->buttons, 0);
    EXPECT_EQ(second[0]->timing, 0);
    EXPECT_EQ(second[0]->alertActionList, 0u);
    auto third = Records<AlertRecord>(parse_->alertLists->next->next);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0]->icon, 32);
    EXPECT_EQ(third[0]->buttons, 5);
    EXPECT_EQ(third[0]->timing, 2);
    EXPECT_EQ(RuleNameLookup("Warn", kNamesAlert), 4);
}

// A record takes four words: entry, Transact, page and control.
TEST_F(RuleListTest, AlertActionKeysAndUnknownPagesAndControls) {
    ASSERT_EQ(RuleNameAdd("Fix", 6, kNamesTransact), 0);
    // The $B stands in the control's place of the first record, so it is read as a control and
    // does not begin a new record. The second record starts at Unknown and has only two words.
    EXPECT_EQ(Run(OnAlertAction, "2", Expand("{ $A Fix NoPage $B Unknown Transact3 }")), 1);
    auto records = Records<AlertActionRecord>(parse_->alertActionLists);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->key, static_cast<std::uint64_t>(EntryOf(kEntryA)));
    EXPECT_EQ(records[0]->transactList, 6u);
    EXPECT_EQ(records[0]->pageId, 0);
    EXPECT_EQ(records[0]->controlId, 0); // the library keeps no page table: no control
    // An unknown entry gives key 0 but does not drop the record; its Transact reference is still
    // stored.
    EXPECT_EQ(records[1]->key, 0u);
    EXPECT_EQ(records[1]->transactList, kRefTransact | 3);
}

// Exclusive statements have no number, so their records go into a single list across statements. A
// record takes eight words: the entry and seven references.
TEST_F(RuleListTest, ExclusiveStatementsShareOneListInFileOrder) {
    ASSERT_EQ(RuleNameAdd("Rules", 3, kNamesItem), 0);
    const std::string first = Expand("{ $A Judge1 Judge2 Rules Alert4 Transact5 Transact6 Judge7 }");
    // NULL keeps the first Judge's place empty, so that Judge9 lands in the second. The inner
    // braces are skipped, and the places after Item1 stay 0.
    const std::string second = Expand("{ $B NULL Judge9 { Item1 } }");
    EXPECT_EQ(Run(OnExclusive, "", first), 1);
    EXPECT_EQ(Run(OnExclusive, "", second), 1);
    ExclusiveRecord* a = parse_->exclusives;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->key, EntryOf(kEntryA));
    EXPECT_EQ(a->disabledJudge, kRefJudge | 1);
    EXPECT_EQ(a->hiddenJudge, kRefJudge | 2);
    EXPECT_EQ(a->itemList, 3u);
    EXPECT_EQ(a->alertList, kRefAlert | 4);
    EXPECT_EQ(a->transactList, kRefTransact | 5);
    EXPECT_EQ(a->secondTransactList, kRefTransact | 6);
    EXPECT_EQ(a->lastJudge, kRefJudge | 7);
    ExclusiveRecord* b = a->next;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->key, EntryOf(kEntryB));
    EXPECT_EQ(b->disabledJudge, 0u);
    EXPECT_EQ(b->hiddenJudge, kRefJudge | 9);
    EXPECT_EQ(b->itemList, kRefItem | 1);
    EXPECT_EQ(b->alertList, 0u);
    EXPECT_EQ(b->lastJudge, 0u);
    EXPECT_EQ(b->next, nullptr);
}

// Three words make two Transact records, the second with a Judge and no Action, just as they would
// inside braces.
TEST_F(RuleListTest, ValueWithoutBracesKeepsItsRecordsAndStopsAtItsEnd) {
    EXPECT_EQ(Run(OnTransact, "1", "Judge1 Action2 Judge3"), 1);
    EXPECT_EQ(Records<TransactRecord>(parse_->transactLists).size(), 2u);
    EXPECT_EQ(Run(OnExclusive, "", Expand("$A Judge1")), 1);
    ASSERT_NE(parse_->exclusives, nullptr);
    EXPECT_EQ(parse_->exclusives->disabledJudge, kRefJudge | 1);
    // A '}' that closes the value ends it; what follows is not read.
    EXPECT_EQ(Run(OnTransact, "2", "{ Judge1 Action2 } Judge3 Action4"), 1);
    // Judge3 and Action4 would have made a second record if reading had gone on behind the closing
    // brace.
    EXPECT_EQ(Records<TransactRecord>(parse_->transactLists->next).size(), 1u);
}

TEST_F(RuleListTest, RunningOutOfMemoryDropsTheStatementAndFailsTheParse) {
    // The list head, then the first record, then the second record fail in turn.
    for (int successes = 0; successes < 3; ++successes) {
        SetRuleAllocFailureForTests(successes);
        EXPECT_EQ(Run(OnTransact, "1", "{ Judge1 Action2 Judge3 Action4 }"), 0) << successes;
        SetRuleAllocFailureForTests(-1);
        EXPECT_TRUE(parse_->outOfMemory);
        // A statement is kept whole or not at all: even when the first record was built, the
        // unfinished list must not be linked into the parse.
        EXPECT_EQ(parse_->transactLists, nullptr);
        // Cleared by hand, so that the check in the next round shows a failure of that round.
        parse_->outOfMemory = false;
    }
    // A declared name that cannot be stored fails the parse as well.
    SetRuleAllocFailureForTests(1);
    EXPECT_EQ(Run(OnItem, "1=Name", "{ }"), 0);
    SetRuleAllocFailureForTests(-1);
    EXPECT_TRUE(parse_->outOfMemory);
    parse_->outOfMemory = false;
    // Exclusive: the records of earlier statements are released with the failing one.
    EXPECT_EQ(Run(OnExclusive, "", Expand("{ $A }")), 1);
    SetRuleAllocFailureForTests(1);
    // The entry and seven J words fill one record, using the single allocation allowed. The $B
    // then asks for a second record, which fails.
    EXPECT_EQ(Run(OnExclusive, "", Expand("{ $A J J J J J J J $B }")), 0);
    SetRuleAllocFailureForTests(-1);
    EXPECT_TRUE(parse_->outOfMemory);
    EXPECT_EQ(parse_->exclusives, nullptr);
}

} // namespace
