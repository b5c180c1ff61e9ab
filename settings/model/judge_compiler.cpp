// The Judge compiler: expressions of the rule language to postfix programs, their validation,
// and the Judge statement.
#include "settings/core/environment.h"
#include "settings/core/name_tables.h"
#include "settings/model/rule_internal.h"
#include "settings/model/statement_handlers.h"

#include <cstring>

namespace {

struct RuleOperator {
    const char* text;
    std::int16_t code;
    std::uint8_t operands;
};

constexpr RuleOperator kRuleOperators[] = {
#include "tables/rule_operators.inc"
};
static_assert(sizeof kRuleOperators / sizeof kRuleOperators[0] == 9);

constexpr std::int16_t kNoOperator = 0;
constexpr std::int16_t kNonePending = -1;

// The code of an operator text; kNoOperator for a run of operator characters not in the table.
std::int16_t OperatorCode(const char* text) {
    for (const RuleOperator& row : kRuleOperators) {
        if (std::strcmp(row.text, text) == 0) {
            return row.code;
        }
    }
    return kNoOperator;
}

// The values each operator code takes from the stack (0 for a code that is not an operator),
// from the table of operators, for the codes a cell can hold that are small enough to index.
constexpr int kOperandCodes = 64;
struct OperandTable {
    std::uint8_t operands[kOperandCodes] = {};
    constexpr OperandTable() {
        for (const RuleOperator& row : kRuleOperators) {
            if (row.code > 0 && row.code < kOperandCodes) {
                operands[row.code] = row.operands;
            }
        }
    }
};
constexpr OperandTable kOperandTable;
static_assert([] {
    for (const RuleOperator& row : kRuleOperators) {
        if (row.code <= 0 || row.code >= kOperandCodes || row.code == kOpEnd) {
            return false;
        }
    }
    return true;
}());

int OperatorOperands(std::int16_t code) {
    return code > 0 && code < kOperandCodes ? kOperandTable.operands[code] : 0;
}

// The program being built: cells that grow by doubling up to kMaxRuleCells, and never past the
// cells the parse has left of kMaxJudgeCellsTotal (budget).
struct ProgramBuilder {
    JudgeCell* cells = nullptr;
    std::uint32_t count = 0;
    std::uint32_t room = 0;
    std::uint64_t budget = kMaxJudgeCellsTotal;
    bool tooLong = false;
    bool overBudget = false;
    bool noMemory = false;

    bool Reserve(std::uint32_t more) {
        if (more > kMaxRuleCells - count) {
            tooLong = true;
            return false;
        }
        if (count + more > budget) {
            overBudget = true;
            return false;
        }
        std::uint32_t needed = count + more;
        if (needed <= room) {
            return true;
        }
        std::uint32_t grown = room ? room : 64;
        while (grown < needed) {
            grown *= 2;
        }
        if (grown > kMaxRuleCells) {
            grown = kMaxRuleCells;
        }
        auto* bigger = static_cast<JudgeCell*>(RuleAlloc(std::size_t{grown} * sizeof(JudgeCell)));
        if (!bigger) {
            noMemory = true;
            return false;
        }
        if (count) {
            std::memcpy(bigger, cells, std::size_t{count} * sizeof(JudgeCell));
        }
        FreeGlobal(cells);
        cells = bigger;
        room = grown;
        return true;
    }

    bool Add(std::int16_t kind, std::int16_t value) {
        if (!Reserve(1)) {
            return false;
        }
        cells[count++] = JudgeCell{kind, value};
        return true;
    }

    bool Append(const JudgeCell* from, std::uint32_t n) {
        if (!Reserve(n)) {
            return false;
        }
        if (n) {
            std::memcpy(cells + count, from, std::size_t{n} * sizeof(JudgeCell));
        }
        count += n;
        return true;
    }

    // Adds the pending operator of a level, if any, and clears it.
    bool Flush(std::int16_t& pending) {
        std::int16_t code = pending;
        pending = kNonePending;
        return code == kNonePending || Add(kCellOperator, code);
    }
};

// The cells of a word: a field, a symbol's constant, or the program of a declared Judge without
// its end cell. False when the word names nothing.
bool AddWord(DescParseContext* parse, ProgramBuilder& out, const char* word) {
    if (const ModelEntry* entry = ModelEntryByName(nullptr, word)) {
        return out.Add(kCellField, static_cast<std::int16_t>(entry->fieldId));
    }
    if (const SymbolRow* symbol = FindSymbolByName(nullptr, word)) {
        return out.Add(kCellConstant, static_cast<std::int16_t>(symbol->value));
    }
    const JudgeRecord* judge = parse ? FindJudgeByName(parse, word) : nullptr;
    if (!judge || !judge->program || judge->byteLength < sizeof(JudgeCell) ||
        judge->byteLength % sizeof(JudgeCell) != 0) {
        return false;
    }
    return out.Append(judge->program, judge->byteLength / sizeof(JudgeCell) - 1);
}

// --- The parse's Judge records: appended at the end of the list, and indexed by number.

constexpr std::uint32_t kFirstJudgeSlots = 64;

std::uint32_t JudgeSlotOf(const DescParseContext* parse, std::int32_t number) {
    return (static_cast<std::uint32_t>(number) * 0x9E3779B1u) & (parse->judgeSlotCount - 1);
}

// Puts a record into the index unless a record of its number is there; the index has a free slot.
void IndexJudge(DescParseContext* parse, JudgeRecord* judge) {
    std::uint32_t slot = JudgeSlotOf(parse, judge->number);
    while (parse->judgeSlots[slot]) {
        if (parse->judgeSlots[slot]->number == judge->number) {
            return;
        }
        slot = (slot + 1) & (parse->judgeSlotCount - 1);
    }
    parse->judgeSlots[slot] = judge;
    ++parse->judgeIndexed;
}

// Rebuilds the index over the whole list, in order, with at least twice the slots that the
// indexed records and one more need; when there is no memory for it the index is dropped and
// lookups walk the list.
void GrowJudgeIndex(DescParseContext* parse) {
    std::uint32_t slots = parse->judgeSlotCount ? parse->judgeSlotCount : kFirstJudgeSlots;
    while (slots / 2 < parse->judgeIndexed + 1) {
        slots *= 2;
    }
    FreeGlobal(parse->judgeSlots);
    parse->judgeSlots = static_cast<JudgeRecord**>(AllocZeroed(slots * sizeof(JudgeRecord*)));
    parse->judgeSlotCount = parse->judgeSlots ? slots : 0;
    parse->judgeIndexed = 0;
    for (JudgeRecord* judge = parse->judgeSlots ? parse->judges : nullptr; judge; judge = judge->next) {
        IndexJudge(parse, judge);
    }
}

// Appends a record to the parse's list, counts its cells and indexes it.
void AppendJudge(DescParseContext* parse, JudgeRecord* record) {
    JudgeRecord** tail = parse->lastJudge ? &parse->lastJudge->next : &parse->judges;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = record;
    parse->lastJudge = record;
    parse->judgeCells += record->byteLength / sizeof(JudgeCell);
    if (parse->judgeSlots && parse->judgeIndexed + 1 <= parse->judgeSlotCount / 2) {
        IndexJudge(parse, record);
        return;
    }
    GrowJudgeIndex(parse);
}

} // namespace

JudgeCell* CompileJudge(DescParseContext* parse, TextBuffer* value) {
    if (!value) {
        return nullptr;
    }
    // One pending operator per open level: the expression itself and each parenthesised part.
    // A part's cells go straight to the output; when it closes, its own pending operator is added,
    // then the one that waited for the part as an operand.
    std::int16_t pending[kMaxJudgeGroups];
    int depth = 0;
    pending[0] = kNonePending;
    ProgramBuilder out;
    if (parse) {
        out.budget = parse->judgeCells < kMaxJudgeCellsTotal ? kMaxJudgeCellsTotal - parse->judgeCells : 0;
    }
    char token[kRuleTokenBytes];
    bool ok = true;
    bool finished = false;
    while (ok && !finished) {
        int kind = NextRuleToken(value, token, sizeof token);
        switch (kind) {
        case kTokenWord:
            ok = AddWord(parse, out, token) && out.Flush(pending[depth]);
            break;
        case kTokenNumber:
            ok = out.Add(kCellConstant, static_cast<std::int16_t>(ParseDecimal(token))) &&
                 out.Flush(pending[depth]);
            break;
        case kTokenOperator:
            ok = out.Flush(pending[depth]);
            pending[depth] = OperatorCode(token);
            break;
        case kTokenBracket:
            if (token[0] == '(') {
                ok = depth + 1 < kMaxJudgeGroups;
                if (ok) {
                    pending[++depth] = kNonePending;
                }
            } else if (token[0] == ')') {
                // A ')' without its '(' would end the expression in a group end: never valid.
                ok = depth > 0 && out.Flush(pending[depth]);
                if (ok) {
                    --depth;
                    ok = out.Flush(pending[depth]);
                }
            } else {
                finished = true;
            }
            break;
        default:
            finished = true;
            break;
        }
    }
    // The end cell; a part still open at the end leaves the expression incomplete.
    ok = ok && depth == 0 && out.Add(kCellOperator, kOpEnd);
    if (out.noMemory && parse) {
        parse->outOfMemory = true;
    }
    if (out.overBudget && parse) {
        parse->tooLarge = true;
    }
    if (!ok) {
        FreeGlobal(out.cells);
        return nullptr;
    }
    return out.cells;
}

int ValidateRuleProgram(const JudgeCell* program, std::uint32_t maxCells, std::uint32_t* bytes) {
    if (!program) {
        return 0;
    }
    int values = 0;
    for (std::uint32_t i = 0; i < maxCells; ++i) {
        const JudgeCell& cell = program[i];
        if (cell.kind == kCellField || cell.kind == kCellConstant) {
            if (++values >= kMaxRuleStackValues) {
                return 0;
            }
            continue;
        }
        if (cell.kind != kCellOperator) {
            return 0;
        }
        if (cell.value == kOpEnd) {
            if (values == 1 && bytes) {
                *bytes = (i + 1) * static_cast<std::uint32_t>(sizeof(JudgeCell));
            }
            return values == 1 ? 1 : 0;
        }
        int operands = OperatorOperands(cell.value);
        if (operands == 0 || values < operands) {
            return 0;
        }
        values -= operands - 1;
    }
    return 0;
}

std::uint32_t RuleProgramBytes(const JudgeCell* program, std::uint32_t maxCells) {
    if (!program) {
        return 0;
    }
    for (std::uint32_t i = 0; i < maxCells; ++i) {
        if (program[i].kind == kCellOperator && program[i].value == kOpEnd) {
            return (i + 1) * static_cast<std::uint32_t>(sizeof(JudgeCell));
        }
    }
    return 0;
}

JudgeRecord* FindJudgeByName(DescParseContext* parse, const char* name) {
    std::int16_t number = RuleNameLookup(name, kNamesJudge);
    return number ? FindJudgeByNumber(parse, number) : nullptr;
}

JudgeRecord* FindJudgeByNumber(DescParseContext* parse, std::int32_t number) {
    if (!parse) {
        return nullptr;
    }
    if (parse->judgeSlots) {
        for (std::uint32_t slot = JudgeSlotOf(parse, number);;
             slot = (slot + 1) & (parse->judgeSlotCount - 1)) {
            JudgeRecord* judge = parse->judgeSlots[slot];
            if (!judge || judge->number == number) {
                return judge;
            }
        }
    }
    for (JudgeRecord* judge = parse->judges; judge; judge = judge->next) {
        if (judge->number == number) {
            return judge;
        }
    }
    return nullptr;
}

int OnJudge(DescParseContext* parse, DescStatement* statement) {
    if (!parse || !statement) {
        return 0;
    }
    std::int16_t number = DeclareStatementNumber(parse, statement, kNamesJudge);
    if (number == 0) {
        return 0;
    }
    statement->value.length = 0;
    JudgeCell* program = CompileJudge(parse, &statement->value);
    if (!program || !ValidateRuleProgram(program)) {
        FreeGlobal(program);
        return 0;
    }
    auto* record = static_cast<JudgeRecord*>(RuleAlloc(sizeof(JudgeRecord)));
    if (!record) {
        FreeGlobal(program);
        parse->outOfMemory = true;
        return 0;
    }
    record->number = number;
    record->program = program;
    record->byteLength = RuleProgramBytes(program);
    AppendJudge(parse, record);
    return 1;
}
