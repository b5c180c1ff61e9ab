// Small questions and steps on settings that many parts share: the tray-valued fields, the
// characters a user may type into a text setting, the UI node of a setting, the chapter limits
// of the settings INI and the notifications to the feature modules.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/static_tables.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <cstdint>

// Number of tray-valued fields.
constexpr int kTrayFieldCount = 34;
// 1 for the 34 fields that hold a tray value (dmDefaultSource, the input trays of covers,
// inserts, free sizes, chapters and user sizes, and the default trays), else 0.
int IsTrayField(FieldId fieldId);
// The tray-valued fields in ascending order; *count (when given) receives kTrayFieldCount.
// Library data; never null.
const FieldId* GetTrayFields(int* count);

// Kinds of text setting for IsAllowedInputChar.
constexpr int kInputCharName = 1; // names: no double quote, no colon in the ASCII form
constexpr int kInputCharText = 2; // free text
constexpr WCHAR kInputBackspace = 0x08;
// 1 when the typed UTF-16 code unit is accepted in a text setting of the kind: the printable
// ASCII characters (0x20-0x7E; 0x20-0xFF while bit 2 of the driver's feature mask is set) and
// backspace, a name refusing the double quote and, in the ASCII form, the colon. 0 for any
// other character and for an unknown kind.
int IsAllowedInputChar(WCHAR character, int kind);
// 1 when bit 15 of the driver's feature mask is set, else 0. Bit 15 is the feature bit of the
// user's special function 16: it lets the user information file's switch 16 (wdmSpecial16) be
// read, and the stored-settings load copies it into wdmSpecial2Func7 (1200). It is off in this
// driver's mask.
int FeatureBit15();
// The row of the field-option link table whose field is the id; null when none. Library data.
const FieldOptionLink* FindFieldOptionLink(FieldId fieldId);

// Sets the field to the value (SetItemValue) and answers its result; the mode is not used.
int SetItemUnlessFlag(int mode, FieldId fieldId, std::uint64_t value, SettingsContext* context);

// Sets wdmChapterMax (994) and wdmChapterTrayMax (995) from the keys "ChapterMax" and
// "ChapterTrayMax" of the printer's section of the settings INI, each 0 when absent or when the
// number does not fit the field (a damaged INI never gives a chapter table beyond 16 bits).
// Nothing for a null context.
void ReadChapterLimits(SettingsContext* context);
// The feature event that asks the chapter module to load its limits once; its record is a 32-bit
// answer word.
// Sends FeatureEvent::kChapterLimits with the answer word preset to 1 and answers the word as the
// modules leave it (1 when no module answers).
std::int32_t SendFeatureEvent12(SettingsContext* context);
