// The stamp module (row 1 of the feature-module table): saves the selected stamp when the rule
// language asks for it.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// BUILT_IN_FUNC_STAMP_WRITE_FILE: save the selected stamp.
constexpr std::uint16_t kCommandStampWriteFile = 327;

// For kCommandStampWriteFile: when the watermark is selected (option of vdmFuncSelectWaterMark
// non-zero) and the option of vdmWmID names a stored stamp (below StampCount), saves the current
// watermark settings as that stamp (SaveStamp). Answers 1 for that id, whether or not anything
// was saved; 0 for every other id and for a null context.
std::int32_t RunStampCommand(SettingsContext* context, std::uint16_t command, void* data);

// Plugs the module into its row. Run at process attach.
void InstallStampModule();
