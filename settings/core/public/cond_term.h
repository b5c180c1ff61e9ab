// One term of a static condition chain: "the field has the value".
#pragma once

#include <cstdint>

// Chains are static data. A chain is a conjunction of clauses, a clause a disjunction of
// AND-groups, a group a conjunction of terms; an empty (null) chain holds. The same records
// also serve as lists of companion settings (each term sets its field to its value).
struct CondTerm {
    const CondTerm* next;     // next term, null at the end of the chain
    std::uint32_t connective; // kCondSameGroup, kCondNextGroup or kCondEndClause
    std::int16_t field;       // the settings field tested or set
    std::uint32_t value;      // the value the field must have, or is given
};
static_assert(sizeof(CondTerm) == 24);

// Connectives of a term with the term that follows it.
constexpr std::uint32_t kCondNextGroup = 0; // this term ends an AND-group; an alternative follows
constexpr std::uint32_t kCondEndClause = 1; // this term ends its group and its clause
constexpr std::uint32_t kCondSameGroup = 2; // the next term belongs to the same AND-group
