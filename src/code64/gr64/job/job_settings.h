// The job's settings in the rendering context: the reload at the start of a document, the user
// texts that survive it, the device-information flag and the log file name.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"

#include <cstdint>

struct SettingsContext;

namespace gryn::render {

// Flags of the reload at the start of a document (merge the devmode; the image-form job).
inline constexpr DevmodeMergeFlags kGrJobMergeFlags =
    DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kImageFormJob;
static_assert(static_cast<std::uint32_t>(kGrJobMergeFlags) == 0x20008);

// Reloads the context for a document: the user texts the context holds are saved, the stored
// settings and the device-query results reloaded, the job devmode (jobBytes bytes, or none)
// merged and the job-time steps run; then the saved texts that are not empty are written back
// over the reloaded ones. Always 1 (the reloads do not stop it); nothing for a null context.
int GrPrepareJobSettings(SettingsContext* context, const DEVMODEW* jobDevmode, std::uint32_t jobBytes,
                         DevmodeMergeFlags flags, HANDLE printer, DWORD jobId);

// The job-time steps of the reload: the sort follows the devmode's collation, then the output-size
// fix-ups that vdmFrontFunc asks for (bit 3: a following output paper that must differ from the
// input becomes the locale paper, the page scaled onto it; bit 5: an input paper of the locale
// list puts the output on the locale paper), each saving the values it replaces in its set; then
// feature event kJobFixupsDone. Nothing for a null context.
void GrApplyJobFixups(SettingsContext* context);
// Around the settings block of a job: writes back the saved sets that vdmFrontFunc asks for (the
// block carries the settings from before the fix-ups) ...
void GrRestoreOutputSizes(SettingsContext* context);
// ... then runs the fix-ups of the saved sets again and clears their saved marks. Null context:
// nothing.
void GrReapplyOutputSizeFixups(SettingsContext* context);

// The locale rules the output-size fix-ups ask (the engine's OutputSizeDiffers and
// IsPaperInLocaleList by default). The delivered locale paper list is empty, so with the engine's
// rules the fix-ups never change the output paper; tests put rules of their own in with this.
// Null, or a record with a null member, puts the engine's back. The record must outlive its use.
struct GrOutputSizeRules {
    int (*outputSizeDiffers)(SettingsContext* context);
    int (*isPaperInLocaleList)(SettingsContext* context, std::int32_t paper);
};
void GrSetOutputSizeRules(const GrOutputSizeRules* rules);

// Copies the user texts (user code, owner, passwords, user id, document name, telephone number
// and line, authentication names) of the old context into the new one. Null contexts: nothing.
void GrCopyUserStrings(SettingsContext* newContext, const SettingsContext* oldContext);

// Sets the context's device-information flag (1 when the device information was obtained).
void RefreshDeviceInfoFlag(SettingsContext* context);

// Reads the printer data value "LogFileName" of the context's printer into the buffer
// (bufferBytes bytes, UTF-16); 1, or 0 for a null buffer or context, a size of 0 or a value that
// cannot be read.
int GetLogFileName(LPWSTR buffer, DWORD bufferBytes, SettingsContext* context);

} // namespace gryn::render
