// Private parts of the rule language and the command language shared by their source files.
#pragma once

#include "settings/model/rule_compiler.h"

#include <cstddef>
#include <cstdint>

// Bytes of a token's text, NUL included; a longer token is consumed whole and cut to fit.
constexpr std::size_t kRuleTokenBytes = 256;

// A zero-filled block for a rule or command record, a program or a text (AllocZeroed), or null.
void* RuleAlloc(std::size_t bytes);
// For tests: the next `successes` allocations of RuleAlloc succeed, then every one fails until
// the next call; a negative count lets every allocation through again.
void SetRuleAllocFailureForTests(int successes);

// The statement's number: ParseDecimal of its first qualifier taken in 16 bits, 0 when it has
// none. When the qualifier holds a '=', the text after it is declared a name of that kind with
// that number. Answers 0 when the statement must not be accepted (number 0, or memory ran out:
// then parse->outOfMemory is set).
std::int16_t DeclareStatementNumber(DescParseContext* parse, DescStatement* statement, int kind);

// The text of a buffer for reading: its bytes, or "" when it has none.
const char* BufferText(const TextBuffer* buffer);
