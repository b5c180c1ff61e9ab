// The user information file that switches special functions on per user, driver or printer
// (wdmSpecial1-16), and the per-user registry switch of the driver's settings.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// Sets wdmSpecial1 ... wdmSpecial16 (1169-1184). Switch n is read only when bit n - 1 of the
// driver's feature mask is set (FeatureBit); every other switch becomes 0. The
// file is named by "UserInfomationFile" in the printer's section of the model INI (a drive path or
// one beginning with "%SYSTEMDRIVE%" or "%SYSTEMROOT%", at most 259 characters); its section
// "Common" key "SectionName" names the section of the switches: "User" (the current user's name),
// "Driver" (the driver's name) or "Printer" (the printer's name), in any case; switch n is its
// integer key "Function<n>" (0 when absent). The files are read as outside input through the
// bounded profile functions. When the file or its section cannot be found at switch n (no value,
// a value too long, a path of another form, no or an unknown section name, no user name), switches
// n to 16 are 0 and those before keep what they got. Nothing for a null context.
void LoadUserInformationFile(SettingsContext* context);

// Reads HKCU "SOFTWARE\KESMO\DRIVER\SETTINGS" "Enabled" (a 4-byte number) into *value mapped: 1
// gives 2, 0 gives 1, any other number 0. Answers 1 when the key opened and a value of exactly 4
// bytes was read; else 0 with *value 0. Nothing is written for a null value (answer 0).
int ReadDriverSettingsEnabled(std::uint32_t* value);

// With bit 1 of the driver's feature mask (clear in this driver): wdmSpecial2 (1170) :=
// ReadDriverSettingsEnabled's value (0 when it cannot be read). Nothing otherwise or for a null
// context.
void LoadDriverSettingsFlag(SettingsContext* context);
