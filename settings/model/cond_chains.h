// The driver's static condition chains: each term asks whether a settings field has a value; a
// chain is a conjunction of clauses, a clause a disjunction of AND-groups (settings/core/cond_term.h).
#pragma once

#include "settings/core/cond_term.h"
#include "settings/core/context.h"

#include <cstdint>

// 1 when the chain holds on the context's settings, else 0. Each term compares the field's value
// (GetItemValue) with its value as 32-bit numbers; a field that does not exist reads 0. An empty
// (null) chain holds. The chain is static data and is not changed.
int CondChainEval(const SettingsContext* context, const CondTerm* chain);
// CondChainEval with the installed-option terms mapped to the model's support fields: a term of
// vdmSourceOptionType..., vdmOutputOptionType..., vdmOutputOption2Type..., vdmOutputOption3Type...
// or vdmOutputOption4Type... tests the matching vdmInOptionSupport... or vdmOut...Support... field;
// a term in none of these ranges is passed over.
int CondChainEvalMapped(const SettingsContext* context, const CondTerm* chain);
// The support field that CondChainEvalMapped tests for a term's field id; 0 for an id in no range.
std::uint16_t MapCondTermField(std::int16_t field);
