// The job credentials of a document: at the start of each document the rendering library asks the
// job-credential library of the driver folder for the user's credentials and writes them into the
// settings of its rendering context, where the job text finds them.
#pragma once

#include "platform/wintypes.h"
#include "settings/store/public/job_credentials.h"

#include <cstdint>

struct SettingsContext;

namespace gryn::render {

// The items the rendering library reads: user code, owner name, job password, user id, document
// name, stored password, and the authentication user name, password and network key.
inline constexpr JobCredentialItems kGrJobCredentialMask = JobCredentialItems::kJobItems;

// Runs GrFetchJobCredentials for the items of kGrJobCredentialMask; answers 1.
int GrFetchJobCredentialsIfEnabled(SettingsContext* context, HANDLE printer, DWORD jobId);

// Binds the job-credential library ("VELDA64.DLL" of the printer's driver folder) for this one
// call, and when a user name can be found for the job (the job's own, unless missing or
// "UNKNOWN", else the calling thread's user), reads the masked items into their fields; the
// authentication password goes through the library's transform interface first. 1 when the
// printer was opened with the library and the items were processed; 0 when the library, one of
// its exports or interfaces, a user name or the printer's connection is missing (no field is
// touched then). An item without a value leaves its field as it was; a password whose transform
// fails leaves wdmAuthenticationPassword empty. Every buffer that carried a credential is wiped;
// nothing is kept after the call.
int GrFetchJobCredentials(SettingsContext* context, HANDLE printer, DWORD jobId, JobCredentialItems mask);

} // namespace gryn::render
