// The administrator's lock data in printer data: the locked default settings image and the form
// in which a locked resolution applies.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

// The printer data value that holds the locked default settings image.
inline constexpr char16_t kLockDefaultDataValue[] = u"LockDefaultData";

// Reads printer data "LockDefaultData" into the context's default image (the lock-default image).
// The value is untrusted: a value larger than the settings image fails the read, a smaller one
// fills only the image's first bytes; the image then gets this platform's area bases, and its
// font-table places (10005, 10007, 10009, 10011), whose handles mean nothing outside the context
// that stored them, are cleared. 1 when read; 0 for a context without a default image or a failed
// read (the default image is unchanged then).
int LoadLockDefaultData(HANDLE printer, SettingsContext* context);
// Writes the context's default image, whole, into printer data "LockDefaultData" (REG_BINARY).
// 0 without a default image or when the write fails (a plain user may not write printer data;
// the stored value stays then); else 1.
int SaveLockDefaultData(HANDLE printer, SettingsContext* context);
// The form in which vdmDstResolutionW (38) takes a locked resolution, by its UI node: 0 chosen
// from a list (a PickOne node with options), 1 numeric (a Numeric node while the field is not 0),
// -1 not applicable (no node, a PickOne node without options, a Numeric node while the field
// reads 0, any other type, or a null context).
int GetLockedResolution(SettingsContext* context);

// Installs LoadLockDefaultData into the stored-settings seams (engine start-up).
void InstallLockDataSeams();
