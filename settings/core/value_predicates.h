// Predicates and readers of field values that need no model: the built-in ranges of the public
// members, the paper-size predicates, the user paper size rows of the paper fields, and the
// option mapping of the pick checks. They keep no state and allocate nothing.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"

#include <cstdint>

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
