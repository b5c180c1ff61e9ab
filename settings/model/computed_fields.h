// The computed rule fields (ids 723 to 914): judgements about the current paper that the rules of
// the model test like settings but that hold no value of their own. The rule evaluator asks for a
// field's value when a rule pushes it. A walk that runs only the reached steps keeps the values it
// got until the settings are written (ComputedFieldValue, transact_walk.h); outside such a walk
// nothing is kept between calls.
#pragma once

#include "settings/core/context.h"
#include "names/field_dictionary.h"

#include <cstdint>
#include <span>

// Computed fields that the tables of other parts name.
constexpr std::uint16_t kFirstComputedField = 723;
constexpr std::uint16_t kLastComputedField = 914;

// The value of the computed field: finisher judgements (723-817), the sheet orientation (819,
// IsSheetLandscape of core/field_readers.h), tray paper matches (820-833), the forced feed
// orientation (827, 828), the page-size check of the resolution (835), the insert-tray papers
// (836-840), the output paper (841) and its size classes (842-846). 0 for every other id, and for
// a null context. A question only: the settings are as they were afterwards (field 835 tries the
// resolution on a copy it puts back).
std::int32_t CallBuiltInFunction(SettingsContext* context, FieldId fieldId);

// What the value of a computed field is read from, so that a rule that tests one need run again
// only when one of those settings changed. True when the field's inputs are listed: then they are
// the fields of every cached reader (ReaderFieldId of each ReaderSlot, reader_slots.tsv) and the
// fields of ComputedFieldReads. False for an id outside the computed fields and for the page-size
// check of the resolution (835), which recomputes the paper geometry from the model's page values
// and option rules on a copy of the settings: the walk asks it again after every write.
bool HasComputedFieldReads(FieldId fieldId);
// The fields the computed fields read other than through the cached readers, grouped by the
// function that reads them (computed_fields.cpp).
std::span<const FieldId> ComputedFieldReads();
