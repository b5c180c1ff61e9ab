// What the settings library's PJL command-block engine asks of the model: the static condition
// chains of the PJL tables, the recompute after a change, the feed orientation a finisher needs,
// and read-only views of the model's entries (their option commands and value records). A public
// header of its layer.
#pragma once

#include "settings/core/public/pjl_tables.h"

#include <cstdint>

struct SettingsContext;
struct UiEntry;
struct FieldDescriptor;

// 1 when the chain holds on the context's settings, else 0. Each term compares the field's value
// (GetItemValue) with its value as 32-bit numbers; a field that does not exist reads 0. An empty
// (null) chain holds. The chain is static data and is not changed.
int CondChainEval(const SettingsContext* context, const CondTerm* chain);
// CondChainEval with the installed-option terms mapped to the model's support fields: a term of
// vdmSourceOptionType..., vdmOutputOptionType..., vdmOutputOption2Type..., vdmOutputOption3Type...
// or vdmOutputOption4Type... tests the matching vdmInOptionSupport... or vdmOut...Support... field;
// a term in none of these ranges is passed over.
int CondChainEvalMapped(const SettingsContext* context, const CondTerm* chain);

// Recomputes the settings that follow from paper and resolution: the print quality the page
// size allows (PrintQualityForPageSize), DM_PRINTQUALITY in dmFields, the resolutions, the input
// and output paper geometry and the transacts of every field's node. Answers 0 (also for a null
// context or one without an image, which is left alone).
int SettingsRecompute(SettingsContext* context);

// Answers of RequiredFeedOrientation.
constexpr int kFeedNone = 0;      // no finisher, or a paper or position it does not take
constexpr int kFeedPortrait = 1;  // the paper must be fed with orientation bit 0
constexpr int kFeedLandscape = 2; // the paper must be fed with orientation bit 1
constexpr int kFeedEither = 3;

// The feed orientation of the first installed finisher family (in the order Fin2250, Fin1000,
// FinBF11, FinType14, FinTalon, FinMF, Fin50, Fin50FIN2, FIN3, FIN4) for the output paper and the
// punch or staple position chosen; kFeedNone without a finisher and for a null context. Changes
// nothing.
int RequiredFeedOrientation(SettingsContext* context);

// --- Model entries as the PJL engine reads them.

// One entry: its setting, alternative number and UI type; the option command's two texts (null
// when the entry has none); and, by type, the Numeric record's numbers (limits, step, divisor,
// multiplier) or the Boolean texts.
struct CommandNodeView {
    std::uint16_t itemId;
    std::int16_t alternative;
    std::int16_t key; // the entry id, the key of the entry's field (FindFieldByKey)
    std::uint16_t uiType;
    const char* prefix;
    const char* suffix;
    bool hasNumericRecord;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int16_t step;
    std::uint16_t divisor;
    std::uint16_t multiplier;
    bool hasBooleanRecord;
    const char* trueText;
    const char* falseText;
};

// The first entry of the context's model, and the entry after one; null at the end or without a
// model.
const UiEntry* FirstModelEntry(const SettingsContext* context);
const UiEntry* NextModelEntry(const UiEntry* entry);
// Fills the view of the entry; 0 for null (the view untouched), else 1.
int ReadCommandNode(const UiEntry* entry, CommandNodeView* view);
// The name of the entry's first option whose value is the 16-bit value; null when none, or when
// the entry is not a list.
const char* CommandNodeOptionName(const UiEntry* entry, std::uint16_t value);
// The special class of the field behind the entry (the field of its key); 0 when there is none.
int CommandNodeSpecialClass(const SettingsContext* context, const UiEntry* entry);
// The field behind the entry (FindFieldByKey of its key); null when none.
FieldDescriptor* CommandNodeField(const SettingsContext* context, const UiEntry* entry);
