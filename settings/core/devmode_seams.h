// The core's answers for the operations that the private devmode's defaults and merge call in
// parts of the engine that are not part of this build yet (the seams of seams.h). Used by the
// seams' initializer only.
#pragma once

#include "settings/core/context.h"

#include <cstddef>
#include <cstdint>

// Takes a devmode only when it is of the destination's own layout: the same dmSize, dmDriverExtra
// and dmDriverVersion, with a private part of this platform's size. Then the public members and
// the private part are copied, the destination keeps its header words (dmSpecVersion,
// dmDriverVersion, dmSize, dmDriverExtra) and its area bases are stamped, and the answer is the
// bytes taken. Any other devmode (a shorter or longer public part, another driver version, no or
// another private part) is not converted: nothing is copied, -1.
int ConvertOwnLayoutOnly(const DEVMODEW* source, DEVMODEW* destination);
// Without the public devmode code the members keep the model defaults that the item defaults
// gave them; only the header words that describe the layout are written: dmSpecVersion and
// dmDriverVersion from the driver record (slots 0 and 1), dmSize and dmDriverExtra the public
// and private sizes of this platform.
void StampPublicHeaderOnly(SettingsImage* image, int mode, SettingsContext* context);
// The public members are not merged.
void NoPublicMerge(SettingsImage* destination, SettingsImage* source, SettingsContext* context);
// No recalculation.
void NoRecalcAfterMerge(SettingsImage* image, SettingsContext* context, int kind);
// No version is known to be older: 2 (not comparable), so an older devmode gives only its public
// part; -1 for null.
int VersionsNotComparable(const SettingsImage* devmode);
// Nothing converted: 0.
int NoDevmodeUpgrade(SettingsImage* devmode, SettingsContext* context);
// No stored default devmode: 0.
int NoStoredDefaultDevmode(SettingsContext* context);
// No companion tool: 0.
int NoCompanionTool(int which, SettingsContext* context);
// No stored settings to reload: nothing, 1.
int NoStoredSettings(HANDLE printer, SettingsContext* context, int area, int mode);
// No setting locks: nothing, 1.
int NoLockData(HANDLE printer, SettingsContext* context);
// No user code: nothing, 1.
int NoUserCode(SettingsContext* context);
// No node is refreshed: 0.
int NoNodeRefresh(SettingsContext* context);
// The output paper is left as it is: 0.
int NoOutputPaper(std::int32_t paper, std::uint16_t fieldId, SettingsContext* context, SettingsImage* image);
// "Arial", the name of every language but Japanese (cut to the buffer); its length.
int LatinDefaultFont(SettingsContext* context, LPWSTR buffer, std::size_t capacity);
// No user paper sizes: 0 (for the record index: no record).
int NoUserSizes(SettingsContext* context);
int NoUserSizeOfPaper(std::int32_t paper, SettingsContext* context);
int NoUserSizeFromCustom(SettingsContext* context, std::int32_t paper, int index);
int NoUserSizeRecord(SettingsContext* context, int index);
// No setting is locked: 0.
int NoSettingLock(SettingsContext* context, std::uint16_t lockField);
// The help file's language cannot be read: 1 (the answer for an unreadable help file name).
std::uint16_t HelpLanguageUnread(SettingsContext* context);
