// Evaluation of the driver's static condition chains on a context's settings.
#include "settings/model/cond_chains.h"

#include "settings/core/field_dictionary.h"

namespace {

// The installed-option fields and the support fields a mapped chain tests in their place.
struct TermRange {
    FieldId first; // first term id of the range
    FieldId last;  // last term id of the range
    FieldId field; // the field tested for the first id
};
constexpr TermRange kTermRanges[] = {
    {FieldId::vdmSourceOptionTypeDuplex, FieldId::vdmSourceOptionType31, FieldId::vdmInOptionSupportDuplex},
    {FieldId::vdmOutputOptionTypeSimple, FieldId::vdmOutputOptionTypeFin2000NoPunch,
     FieldId::vdmOutOptionSupportSimple},
    {FieldId::vdmOutputOption2TypeFin3000NA2, FieldId::vdmOutputOption2TypeLCOT,
     FieldId::vdmOutOption2SupportFin3000NA2},
    {FieldId::vdmOutputOption3TypeFoldingUnit, FieldId::vdmOutputOption3Type31,
     FieldId::vdmOutOption3SupportFoldingUnit},
    {FieldId::vdmOutputOption4Type0, FieldId::vdmOutputOption4Type31, FieldId::vdmOutOption4Support0},
};

// The term after the end of the clause that term belongs to (the first term from term on whose
// connective ends the clause); null when the chain ends first.
const CondTerm* AfterClause(const CondTerm* term) {
    while (term && (term->connective == kCondNextGroup || term->connective == kCondSameGroup)) {
        term = term->next;
    }
    return term ? term->next : nullptr;
}

// The last term of the AND-group that term belongs to; null when the chain ends first.
const CondTerm* GroupEnd(const CondTerm* term) {
    while (term && term->connective == kCondSameGroup) {
        term = term->next;
    }
    return term;
}

int EvalChain(const SettingsContext* context, const CondTerm* chain, bool mapped) {
    int answer = 1;
    const CondTerm* term = chain;
    while (term) {
        const std::uint16_t field =
            mapped ? MapCondTermField(term->field) : static_cast<std::uint16_t>(term->field);
        if (mapped && field == 0) {
            term = term->next;
            continue;
        }
        if (static_cast<std::uint32_t>(GetItemValue(context, FieldIdOf(field))) == term->value) {
            // The group goes on; or it holds, and with it its clause: go on after the clause.
            answer = 1;
            term = term->connective == kCondSameGroup ? term->next : AfterClause(term);
            continue;
        }
        // The group failed: so does its clause, unless an alternative group follows.
        answer = 0;
        const CondTerm* end = GroupEnd(term);
        if (!end || end->connective != kCondNextGroup) {
            return 0;
        }
        term = end->next;
    }
    return answer;
}

} // namespace

std::uint16_t MapCondTermField(std::int16_t field) {
    const auto id = static_cast<std::uint16_t>(field);
    for (const TermRange& range : kTermRanges) {
        if (id >= FieldNumber(range.first) && id <= FieldNumber(range.last)) {
            return static_cast<std::uint16_t>(id - FieldNumber(range.first) + FieldNumber(range.field));
        }
    }
    return 0;
}

int CondChainEval(const SettingsContext* context, const CondTerm* chain) {
    return EvalChain(context, chain, false);
}

int CondChainEvalMapped(const SettingsContext* context, const CondTerm* chain) {
    return EvalChain(context, chain, true);
}
