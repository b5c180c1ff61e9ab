// Field value validators: whether the model description allows a value for a field, the forms
// that repair a refused field on the spot, the validators of the public devmode members with
// their built-in fallback ranges, and small paper-size predicates and readers.
//
// The validators keep no state and allocate nothing. A null context answers as a field that does
// not exist (2 from the field validators, the built-in range from the member validators).
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"

#include <cstdint>

struct UiEntry;

// Answers of the four field validators.
constexpr int kFieldValueRefused = 0;    // not offered, out of range, or disabled by a rule
constexpr int kFieldValueAllowed = 1;    // allowed (or, for a repairing form, refused and repaired)
constexpr int kFieldNotInVocabulary = 2; // no such field, or its model key is 0
constexpr int kFieldNoEntry = 3;         // no UI entry, or an entry whose type word is TypeUnknown

// Answers of the full value check (the canSetFieldValue seam).
constexpr int kCanSetRefused = 0;
constexpr int kCanSetAllowed = 1;
constexpr int kCanSetDisabled = 4;
constexpr int kCanSetHidden = 5;

// Bits of the merge flags word (UiState::mergeFlags) that steer the repair.
constexpr std::uint32_t kMergeKeepDisabledValue = 0x80000;
constexpr std::uint32_t kMergeClampScale = 0x40000000;

// Model code c with kPresetCodeBase <= c <= kPresetCodeBase + 15 stands for preset c - 119; the
// code kPresetCodeBase - 1 for preset 255.
constexpr std::uint16_t kPresetCodeBase = 119;

// --- Field validators (field id, value, context): the answers above.

// Whether the model allows the value (the full check with the field's entry); a value that a
// rule only hides is allowed.
int IsFieldValueAllowed(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context);
// IsFieldValueAllowed; a refused value is repaired (vdmPresetNo's preset rule, the kept disabled
// value of merge flag 0x80000, the scale clamp of merge flag 0x40000000, else the model default)
// and 1 is answered.
int CheckFieldValueEx(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context);
// Whether the value is among the entry's options or inside its range and not disabled by a rule
// (the plain check without the special cases of single fields).
int IsFieldValueInRange(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context);
// IsFieldValueInRange; for a refused value of a pick field with a value map, whether the map
// knows the value (nothing changed); else the field is repaired (preset rule or model default)
// and 1 is answered.
int CheckFieldValueRangeEx(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context);

// For vdmScaleH (89) and vdmScaleV (90) under a Numeric entry with a range: a value below the
// minimum takes the minimum, one above the maximum the maximum (signed 32-bit comparisons), one
// inside the range the model default; any other field takes its model default. Nothing for a
// null descriptor.
void ClampScaleOrResetDefault(SettingsContext* context, FieldDescriptor* d, std::uint16_t fieldId,
                              std::uint32_t value);

// Whether the model offers the value for the field at all: among the entry's options (through the
// field's value map) or inside its range, 0 or 1 for a Boolean entry. The rules are not asked, so
// the answer does not depend on other settings (which may not be loaded yet). Answers as the
// field validators: 1, 0, or 2 and 3 when the model does not describe the field.
int IsFieldValueOffered(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context);
// Whether the value of a public devmode member (field ids 1-34; 16-bit members as signed numbers)
// is one the driver can take: IsFieldValueOffered, and, where the model does not describe the
// member, the built-in range of its member validator (dmPaperSize: IsPaperSizeBuiltIn). 1 or 0;
// 1 for a member without a validator.
int IsPublicMemberOffered(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context);

// --- Member validators of the public devmode (value, context): 1 valid, 0 not. The model decides
// when it describes the member; otherwise the built-in range does.

int IsDefaultSourceValid(std::int16_t value, SettingsContext* context);
// The only member validator on the repairing range form: a refused orientation of a pick entry
// with a value map counts as valid when the map knows it; under another entry dmOrientation is
// reset to its model default and 1 is answered.
int IsOrientationValid(std::int16_t value, SettingsContext* context);
// 0 for every value when the model does not describe dmPaperSize.
int IsPaperSizeInModel(std::int16_t value, SettingsContext* context);
int IsPrintQualityValid(std::int16_t value, SettingsContext* context);
int IsDuplexValid(std::int16_t value, SettingsContext* context);
int IsColorValid(std::int16_t value, SettingsContext* context);
int IsTTOptionValid(std::int16_t value, SettingsContext* context);
int IsICMMethodValid(std::uint32_t value, SettingsContext* context);
int IsICMIntentValid(std::uint32_t value, SettingsContext* context);
int IsMediaTypeValid(std::uint32_t value, SettingsContext* context);
int IsDitherTypeValid(std::uint32_t value, SettingsContext* context);

// --- Built-in ranges (1 or 0).

// 1 <= value <= 15, or listed for dmDefaultSource in the field enumeration table.
int IsDefaultSourceBuiltIn(std::int16_t value);
// 1 <= value <= 118, or listed for dmPaperSize in the field enumeration table.
int IsPaperSizeBuiltIn(std::int16_t value);

// --- Paper-size predicates and derived readers.

// 1 for the print-quality constants -4 to -1.
int IsPrintQualityConstant(std::int16_t value);
// 1 for 1024 (the output paper follows the input paper).
int IsUserPaperSize(std::int16_t value);
// 1 for the user sizes 384-393, the custom print size 448 and the custom paper size 256.
int IsCustomPaperSize(std::int16_t value);
// 1 when the value is not 0 and is the paper id of one of the twelve user paper size rows (384-393,
// 256, 448). The paper ids are the same for every model; the context is not used.
int IsFormIndexKnown(std::int16_t value, const SettingsContext* context = nullptr);
// The user paper size row (0-9) of dmPaperSize / vdmOutPaperSize when it holds a user size id
// (384-393); else -1 (also for a null context).
int GetPaperSizeIndex(const SettingsContext* context);
int GetOutputPaperSizeIndex(const SettingsContext* context);
// 1 for any value (an application's form name is taken unchanged).
int AlwaysValid(std::uint32_t value);
// vdmWmID (118) when vdmFuncSelectWaterMark (60) is non-zero, else -1.
int GetWatermarkIdIfSelected(const SettingsContext* context);
// The option of vdmUserPrintMacro (179) minus 135 when vdmUseUserMacro (176) reads exactly 1,
// else -1.
int GetUserMacroIndex(const SettingsContext* context);

// 1 when the field has a value map.
bool HasValueMap(const FieldDescriptor* d);
// Option mapping of the pick checks: with a value map the value becomes its option number; a
// value the map does not know is refused. Answers false for a refused value; *mapped receives the
// option number (0 without a map).
bool MapPickValue(const SettingsContext* context, const FieldDescriptor* d, std::uint32_t& value,
                  std::uint64_t* mapped);

// --- The core's own value checks, the defaults of the canSetFieldValue and
// checkFieldValueRange seams until the change propagation installs its full checks.

// The value against the entry (null: no entry): Boolean 0 or 1; Numeric inside the range; the
// pick types (PickOne, PickMany, PickPage, PickSlot) through the field's value map and the option
// list, then 4 when a rule disables the option, 5 when a rule hides it; any other type, and no
// entry, 1. Without the special cases of single fields (function switches and their detail
// fields, N-up, colour-matching pass-through values).
int CanSetFieldValueCore(SettingsContext* context, FieldDescriptor* d, std::uint16_t fieldId,
                         std::uint32_t value, UiEntry* entry);
// The plain check with the field's entry: as CanSetFieldValueCore, except that a hide rule does
// not refuse and a disabled option answers 0; 1 or 0.
int CheckFieldValueRangeCore(SettingsContext* context, FieldDescriptor* d, std::uint16_t fieldId,
                             std::uint32_t value);
