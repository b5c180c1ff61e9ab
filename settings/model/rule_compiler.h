// The rule language: Judge expressions compiled to postfix programs, rule references and the
// process-wide rule-name lists, and the command blocks of the command language.
#pragma once

#include "settings/model/desc_reader.h"

#include <cstdint>

// Rule-name lists, one per kind.
enum RuleNameKind : int { kNamesJudge = 0, kNamesItem, kNamesAction, kNamesTransact, kNamesAlertAction, kNamesAlert };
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
// The next token of value (its characters overwritten with blanks); text receives it,
// NUL-terminated, within capacity bytes.
int NextRuleToken(TextBuffer* value, char* text, std::size_t capacity);

// Compiles a Judge expression into a new program (free with FreeGlobal), or null.
JudgeCell* CompileJudge(DescParseContext* parse, TextBuffer* value);
// 1 when the program keeps its stack within 127 values and ends with exactly one.
int ValidateRuleProgram(const JudgeCell* program);
// Bytes up to and including the end cell.
std::uint32_t RuleProgramBytes(const JudgeCell* program);
// The first Judge record whose number the name declares / with that number.
JudgeRecord* FindJudgeByName(DescParseContext* parse, const char* name);
JudgeRecord* FindJudgeByNumber(DescParseContext* parse, std::int32_t number);

// Parses a command block from text (after its '{'); null for an empty block. conditional allows
// a following ElseIf / Else.
CommandBlock* ParseCommandBlock(DescParseContext* parse, TextBuffer* value, bool conditional);
// Frees a command block with its elements and nested blocks.
void FreeCommandBlock(CommandBlock* block);
