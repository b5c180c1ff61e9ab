// The driver's static condition chains: each term asks whether a settings field has a value; a
// chain is a conjunction of clauses, a clause a disjunction of AND-groups (settings/core/cond_term.h).
#pragma once

#include "settings/core/cond_term.h"
#include "settings/core/context.h"
#include "settings/model/public/pjl_support.h"

#include <cstdint>

// The support field that CondChainEvalMapped tests for a term's field id; 0 for an id in no range.
std::uint16_t MapCondTermField(std::int16_t field);
