// The rendering library's own steps of a context's life: its contexts share the template's page
// table (they show no property pages) and reload their stored settings without writing anything
// back. The library's policy hands them to the engine (kRenderContextSteps), which runs them on the
// contexts the library creates.
#pragma once

#include "settings/engine/engine.h"

namespace gryn::render {

// A new context's stored settings: ReloadPersistentSettings of everything, then, for a context
// that is not a client connection (work field 714 not 1) and whose printer's section of the
// common INI holds a set "BidiFlag", ReloadBidiSettings. It reads only: nothing is written to
// printer data and the common INI's section stays. Answers 1; 1 and nothing done for a null
// context.
int RefreshAfterDeviceQueryRender(SettingsContext* context);

// The shared page table and the step above as the library's policy names them.
inline constexpr EngineContextSteps kRenderContextSteps{
    .shareTemplatePages = true, .reloadStoredSettings = RefreshAfterDeviceQueryRender};

} // namespace gryn::render
