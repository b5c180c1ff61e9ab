// Settings of older driver versions brought up to date, and the printer's default section.
//
// Every private devmode carries a version key, major * 100 + minor (322 as delivered). A devmode
// or settings file of the same model and an older minor version is converted by the model itself:
// its conversion entry "VPD_ConvertDevmode" names the UI entry whose Transact rules perform one
// step, run once per version step with the step in wdmConvertVersion (1020).
//
// The default section is the section "<printer name>.DefaultSection" of the context's settings
// INI: the settings of a settings file plus the fields 10001-10434 and 1453-1543, under their
// field names. It counts as present when its key "vdmMachineID" has a non-empty value.
// RefreshDefaultDevmode reconciles it with the administrator's locked default data and the
// context's default image.
#pragma once

#include "settings/core/devmode_steps.h"

#include "settings/core/context.h"
#include "settings/core/image.h"
#include "settings/engine/ui.h"

#include <cstdint>

// wdmConvertVersion: the version step being converted to while the conversion rules run.
// The model entry whose Transact rules convert one version step.
inline constexpr char kConvertDevmodeEntry[] = "VPD_ConvertDevmode";
// What the default section's name adds to the printer name.
inline constexpr char16_t kDefaultSectionSuffix[] = u".DefaultSection";

// Answers of the version comparisons: kVersionNotOlder, kVersionOlder, kVersionNotComparable
// (core/devmode_steps.h).

// --- Versions and the upgrade.

// Compares two version keys (major = key / 100, minor = key % 100), first rule that applies:
// both majors below 3: kVersionNotComparable; same major: kVersionOlder when a's minor is below
// b's, else kVersionNotOlder; a's major above b's: kVersionNotOlder; otherwise (a's major below
// b's) kVersionNotComparable.
int CompareVersionNumbers(std::uint32_t a, std::uint32_t b);
// CompareDevmodeVersions and UpgradeDevmode are declared in the user-interface face
// (settings/engine/ui.h).
// Runs the conversion entry once per version step v = from + 1 ... to: wdmConvertVersion := v,
// then the entry's Transact rules; a rule that writes to (or more) into wdmConvertVersion ends
// the conversion after its step. Steps run only from an older to a newer minor version of the
// same major version (CompareVersionNumbers (from, to) answers kVersionOlder), so never more than
// 99. Answers 0 when the model has no conversion entry (or its entry id is 0) and for a null
// context, else 1.
int RunConversionSteps(std::uint32_t from, std::uint32_t to, SettingsContext* context);

// --- The default section.

// RefreshDefaultDevmode (settings/engine/ui.h) reconciles the default section.
// Checks every existing field from first to last with its own value (CheckFieldValueEx), which
// resets a refused value to its model default. Nothing for a null context.
void RevalidateRange(SettingsContext* context, std::uint16_t first, std::uint16_t last);
// Reads the default section into the context's image: the settings of a plain settings-file read
// (SettingsFileItems with flag 1, under the section's name), then the fields 10001-10434 and
// 1453-1543 (SettingsFileItemRange, flags 9; the log-code fields 10001-10003 and the font-table
// fields are never taken). 1 when the section was present and read; 0 when its "vdmMachineID" key
// is missing or empty (nothing read), the section name does not fit a name slot, or for a context
// without a work area or dictionary. The printer-name slot is the printer's name again afterwards.
int LoadDefaultSection(SettingsContext* context);
// Writes the context's image into the default section: a plain settings-file write
// (SettingsFileItems with flag 2, which also writes the printer-section transfer file), then the
// fields 10001-10434 and 1453-1543 (flags 10). 1 when written (a failed INI write is not
// reported); 0 when the section name does not fit a name slot, or for a context without a work
// area or dictionary (nothing written).
int SaveDefaultSection(SettingsContext* context);
