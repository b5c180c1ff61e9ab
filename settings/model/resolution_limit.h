// The page-size limit of high resolutions: whether a resolution above 600 dpi can be kept for the
// current page size, and which resolution to force when it cannot.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// Resolutions above this many dpi have their page size tested; a page too large forces it.
constexpr std::int32_t kPageTestResolutionDpi = 600;
// Largest page (dots each way) in the load-share modes 16-18 (the other values than 0-2).
constexpr std::int32_t kPageLimitDots = 30708;
// Largest page (dots each way) in the load-share modes 0-2.
constexpr std::int32_t kWidePageLimitDots = 32124;

// The resolution field that ResolutionForPageSize works on, and how it compares.
constexpr int kResolutionOfPrintQuality = 0;  // dmPrintQuality
constexpr int kResolutionOfDstResolution = 1; // vdmDstResolutionW
constexpr int kResolutionTestEqual = 0;
constexpr int kResolutionTestAtMost = 1;

// The resolution in dpi to force so that the page fits, 0 when nothing needs to change. With the
// administrator's resolution lock in force the locked resolution is first written into the
// chosen field (which 0 dmPrintQuality, 1 vdmDstResolutionW); then the resolution and paper
// geometry fields are recomputed from the settings, the page is tested and the answer compared
// with the old value by the test (0 equality, 1 at-most). Changes the settings as described: for
// callers that go on to write the answer (the devmode merge and the recomputation of derived
// settings). 0 for a null context or one without settings.
std::uint16_t ResolutionForPageSize(SettingsContext* context, int which, int test);
// ResolutionForPageSize with dmPrintQuality and the equality test; callers write a non-zero
// answer into dmPrintQuality (the devmode merge and the recomputation of derived settings).
std::int32_t PrintQualityForPageSize(SettingsContext* context);
// ResolutionForPageSize with vdmDstResolutionW and the at-most test, asked as a question: the
// settings are put back as they were found (image, change states, modified word and change
// flags). 0 (nothing to force) when the settings cannot be copied first, or for a null context.
std::uint16_t DstResolutionForPageSize(SettingsContext* context);
// True when DstResolutionForPageSize answers 0 without its trial: a destination resolution of at
// most 600 dpi, which without a resolution lock no page test follows (as dmPrintQuality takes it)
// and under a lock satisfies whatever the test answers. False when the trial has to tell.
bool AnswerIsNothingToForce(SettingsContext* context);
// DstResolutionForPageSize by its trial on a copy of the settings, whatever the early answer.
std::uint16_t DstResolutionTrial(SettingsContext* context);

// 1 when vdmDstPaperWidthDot and vdmDstPaperLengthDot are both at most kPageLimitDots; else 0.
int IsDstPaperWithinLimit(SettingsContext* context);
// 1 when both destination sizes are at most kWidePageLimitDots; else 0.
int IsDstPaperWithinWideLimit(SettingsContext* context);
// 1 when vdmSrcPaperWidthDot and vdmSrcPaperLengthDot are both at most kWidePageLimitDots.
int IsSrcPaperWithinWideLimit(SettingsContext* context);
// 1 when the source size after zoom (scale types 1 and 3) or poster enlargement (N-up kind 9,
// types above 0x8000) is below kPageLimitDots + 1 both ways; else 0. The products are taken
// without overflow.
int IsScaledPaperWithinLimit(SettingsContext* context);
