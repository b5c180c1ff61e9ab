// The administrator's lock data in printer data: the locked default settings image, the locked
// values of single settings and the form in which a locked resolution applies.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstdint>

// The printer data value that holds the locked default settings image.
inline constexpr char16_t kLockDefaultDataValue[] = u"LockDefaultData";

// Reads printer data "LockDefaultData" into the context's default image (the lock-default image).
// The value is untrusted: a value larger than the settings image fails the read, a smaller one
// fills only the image's first bytes; the image then gets this platform's area bases, and its
// font-table places (10005, 10007, 10009, 10011), whose handles mean nothing outside the context
// that stored them, are cleared. The secret fields (IsLockDataSecret) keep what the default image
// held: the stored value never carries them. 1 when read; 0 for a context without a default image
// or a failed read (the default image is unchanged then).
int LoadLockDefaultData(HANDLE printer, SettingsContext* context);
// Writes the context's default image into printer data "LockDefaultData" (REG_BINARY), whole but
// with the places of the secret fields zero-filled, since every user of the printer may read its
// data. 0 without a default image or when the write fails (a plain user may not write printer
// data; the stored value stays then); else 1.
int SaveLockDefaultData(HANDLE printer, SettingsContext* context);
// 1 for the fields that the lock-default image never stores: the job, stored, save-print and
// print-and-save passwords (207, 208, 610, 682), the authentication password and network key
// (1113, 1114) and the user codes (vdmUserCode 203, wdmDllLogCode 990, vdmLogCode 10003,
// vdmDllLogCode 10273); 0 for every other id.
int IsLockDataSecret(std::uint16_t id);
// The form in which vdmDstResolutionW (38) takes a locked resolution, by its UI node: 0 chosen
// from a list (a PickOne node with options), 1 numeric (a Numeric node while the field is not 0),
// -1 not applicable (no node, a PickOne node without options, a Numeric node while the field
// reads 0, any other type, or a null context).
int GetLockedResolution(SettingsContext* context);

// Applies the administrator's setting locks of the printer to the context. For each lock whose
// lock bit is on (tray, media, print method, colour, N-up kind, duplex, in that order) the locked
// value is read from its 4-byte printer data value ("LockTrayData", "LockMediaData",
// "LockPrnMethodData", "LockColorData", "LockNUPPOSTKindData" and "LockNUPTypeData",
// "LockDuplexTypeData") and set; the N-up and duplex locks switch their function on first. A
// locked resolution comes from vdmLockDstResolutionBoth (10434) through the resolution table.
// Then the setting-lock module fills the lock-information fields (feature command 312). The
// stored values are untrusted: a value that is missing or not exactly 4 bytes long, a resolution
// form of -1 or a resolution code without table row ends the operation with 0 before command 312
// (the locks applied before it stay, a lock with two values is applied only when both were read).
// 1 when every lock on was applied; 0 also for a null context.
int LoadLockData(HANDLE printer, SettingsContext* context);
