// Small settings rules on top of typed access: units, locale paper, the output paper and a few
// model switches.
#pragma once

#include "settings/core/context.h"
#include "settings/core/public/locale.h"
#include "names/field_dictionary.h"

#include <cstdint>

// 1 when vdmDspUnit (171) is 0 (display in 0.1 mm), else 0.
int IsMetricUnit(const SettingsContext* context);
// a * b / c in 32-bit signed arithmetic, truncated toward zero; -1 when c is 0.
std::int32_t MulDivSigned(std::int32_t a, std::int32_t b, std::int32_t c);
// vdmDriverID (684) := integer key "DriverID" of the driver's section of the model INI, default 0;
// 0 (nothing written) when the model INI path is empty or has no drive.
int ReadDriverId(SettingsContext* context);
// 1 when vdmDriverType (242) and vdmLocaleID (172) are both non-zero; inverted when
// vdmHiddenFunc16 (365) is 1.
int UseInchPaper(const SettingsContext* context);
// The effective output paper size.
std::int32_t ResolveOutputPaper(SettingsContext* context);
// Unless vdmUseUserMacro (176) is non-zero: vdmBalanceMacro (178) := 17 for 200-600 dpi, else 18.
void SetBalanceMacroByResolution(std::int32_t resolution, SettingsContext* context);
// Writes the model code of vdmDriverType into vdmOther (10274), marking it changed.
void SetModelCodeField(SettingsContext* context);
// Called by the device query after it set an installed-option field; nothing to do in this driver.
void OnInstalledOption(FieldId fieldId, std::uint32_t deviceValue, void* callerValue,
                       SettingsContext* context);

// Sets the field to the character set of the ANSI code page (CharsetOfCodePage).
int SetCharsetItem(SettingsContext* context, FieldId fieldId);
// flags bit 0: SetCharsetItem of vdmAuthUserNameCharSet (613); bit 1: of vdmAuthPasswordCharSet (614).
void SetAuthCharsets(SettingsContext* context, std::uint32_t flags);
