// The job's settings in the rendering context: the reload at the start of a document, the user
// texts that survive it, the device-information flag and the log file name.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

struct SettingsContext;

// Flags of the reload at the start of a document (merge the devmode; stored-settings class 2).
inline constexpr std::uint32_t kGrJobMergeFlags = 0x20008;

// Reloads the context for a document: the user texts the context holds are saved, the stored
// settings and the device-query results reloaded, the job devmode (jobBytes bytes, or none)
// merged and the job-time steps run; then the saved texts that are not empty are written back
// over the reloaded ones. Always 1 (the reloads do not stop it); nothing for a null context.
int GrPrepareJobSettings(SettingsContext* context, const DEVMODEW* jobDevmode, std::uint32_t jobBytes,
                         std::uint32_t flags, HANDLE printer, DWORD jobId);

// Copies the user texts (user code, owner, passwords, user id, document name, telephone number
// and line, authentication names) of the old context into the new one. Null contexts: nothing.
void GrCopyUserStrings(SettingsContext* newContext, const SettingsContext* oldContext);

// Sets the context's device-information flag (1 when the device information was obtained).
void RefreshDeviceInfoFlag(SettingsContext* context);

// Reads the printer data value "LogFileName" of the context's printer into the buffer
// (bufferBytes bytes, UTF-16); 1, or 0 for a null buffer or context, a size of 0 or a value that
// cannot be read.
int GetLogFileName(LPWSTR buffer, DWORD bufferBytes, SettingsContext* context);
