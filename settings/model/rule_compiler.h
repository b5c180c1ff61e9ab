// The rule language: Judge expressions compiled to postfix programs, rule references and the
// process-wide rule-name lists, and the command blocks of the command language.
#pragma once

#include "settings/model/desc_reader.h"

#include <cstdint>

// Rule-name lists, one per kind.
enum RuleNameKind : int {
    kNamesJudge = 0,
    kNamesItem,
    kNamesAction,
    kNamesTransact,
    kNamesAlertAction,
    kNamesAlert
};
// Empties the six lists (before a parse) / frees them (after).
void RuleNamesReset();
void RuleNamesFree();
// Declares a name with a number (an empty or null name declares nothing); 0, or kDescNoMemory.
int RuleNameAdd(const char* name, std::int16_t number, int kind);
// The number of the first declaration of the name, 0 when undeclared.
std::int16_t RuleNameLookup(const char* name, int kind);

// A word that names a rule record: tag | number for a prefixed word ("Judge7"), a name gives
// kRefName, "NULL" gives 0.
std::uint32_t RuleParseRef(const char* word);
// The reference a field expecting kind tag K stores for a word: the word's tagged number when it
// has K's prefix, the number declared for a name in K's list, else 0.
std::uint64_t RuleReferenceFor(const char* word, std::uint32_t kindTag);
// The decimal digits of text (others skipped) up to a blank, the end or '='; a '-' anywhere makes
// it negative.
std::int32_t ParseDecimal(const char* text);
bool IsDecimalText(const char* text);
// The text after the first '=', or null.
const char* TextAfterEquals(const char* text);

// Token kinds of the rule language.
constexpr int kTokenOther = 0, kTokenWord = 1, kTokenNumber = 2, kTokenOperator = 3, kTokenBracket = 4;
// The next token of value from its cursor (its characters overwritten with blanks, the cursor
// moved past it); text receives it, NUL-terminated and cut to capacity bytes. The end of the
// value gives kTokenOther with an empty text.
int NextRuleToken(TextBuffer* value, char* text, std::size_t capacity);

// Limits of a Judge: nested parenthesised parts (a part nested this deep fails the compilation),
// values on the evaluation stack (a program that would hold this many is invalid), and cells of a
// program, end cell included (a longer program fails: Judges copied by name could otherwise grow
// without bound).
constexpr int kMaxJudgeGroups = 128;
constexpr int kMaxRuleStackValues = 128;
constexpr std::uint32_t kMaxRuleCells = 65536;
// Cells of all the Judge programs of one description together. A Judge that names another copies
// its program, so a chain of Judges each naming the one before, or many naming one long program,
// grows with the square of the statements; a Judge that would pass this total fails the whole
// parse (parse->tooLarge), before its cells are copied. The compiled block could not hold more
// anyway (it is at most 64 MiB), so no description that compiles is refused by it, and reading
// any description takes work and memory bounded by its length and this total.
constexpr std::uint32_t kMaxJudgeCellsTotal = 16u * 1024 * 1024;

// Compiles a Judge expression from the value's cursor into a new program (free with FreeGlobal),
// or null: a word that names nothing, an unmatched or unclosed parenthesis, nesting or length
// beyond the limits, no memory (then parse->outOfMemory is set) or a program that would take the
// parse's Judge programs past kMaxJudgeCellsTotal (then parse->tooLarge is set). A null parse
// resolves no Judge names.
JudgeCell* CompileJudge(DescParseContext* parse, TextBuffer* value);
// 1 when the program keeps its stack below 128 values, uses only known operators and ends, within
// maxCells cells, with exactly one value (then *bytes, when given, receives RuleProgramBytes); 0
// otherwise and for null.
int ValidateRuleProgram(const JudgeCell* program, std::uint32_t maxCells = kMaxRuleCells,
                        std::uint32_t* bytes = nullptr);
// Bytes up to and including the end cell; 0 for null or when no end cell comes within maxCells.
std::uint32_t RuleProgramBytes(const JudgeCell* program, std::uint32_t maxCells = kMaxRuleCells);
// The first Judge record whose number the name declares / with that number.
JudgeRecord* FindJudgeByName(DescParseContext* parse, const char* name);
JudgeRecord* FindJudgeByNumber(DescParseContext* parse, std::int32_t number);

// Command blocks nested deeper than this (Command lines and ElseIf links together) fail the
// statement that holds them.
constexpr int kMaxCommandNesting = 256;

// Parses a command block from the value's cursor (just after its '{') through its '}'; null for
// an empty block, for nesting beyond kMaxCommandNesting, and when memory runs out (then
// parse->outOfMemory is set). conditional allows a following ElseIf / Else. The caller frees the
// block with FreeCommandBlock.
CommandBlock* ParseCommandBlock(DescParseContext* parse, TextBuffer* value, bool conditional);
// After a line's "Command:": a Judge reference and a block in braces, as an element of kind 3
// whose nested block has that Judge number; null when no '{' follows or the block is empty.
CommandElement* ParseCommandCondition(DescParseContext* parse, TextBuffer* value);
// After a line's "Type:": a GroupType (kind 1), StringType (kind 2) or FontType (kind 4)
// element, or null for anything else. Free either element with FreeCommandElements.
CommandElement* ParseCommandType(DescParseContext* parse, TextBuffer* value);
// Reads a line's word and the ':' after it: 1 for "Command", 2 for "Type", 0 for any other word,
// the end of the text or a missing ':'.
int ReadCommandLineKind(TextBuffer* value);
// Frees a command block with its elements and nested blocks; null is ignored.
void FreeCommandBlock(CommandBlock* block);
// Frees a chain of command elements with their nested blocks; null is ignored.
void FreeCommandElements(CommandElement* first);

// Releasing what the rule and command statements built (each a whole chain; null is ignored).
void FreeJudgeRecords(JudgeRecord* first);
void FreeRuleLists(RuleList* first);
void FreeExclusiveRecords(ExclusiveRecord* first);
void FreeCommandStrings(CommandStringRecord* first);
// An option command pair with its two texts.
void FreeOptionCommand(OptionCommandPair* pair);
