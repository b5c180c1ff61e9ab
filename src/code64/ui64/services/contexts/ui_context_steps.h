// The user-interface library's own steps of a context's life: the help-language code by the
// context's mode, the install correction of a new context and the sheets' brushes that go with
// the context. The library's policy hands them to the engine (kUiContextSteps), which runs them on
// the contexts the library creates.
#pragma once

#include "platform/wintypes.h"
#include "settings/engine/engine.h"
#include "settings/engine/ui.h"

#include <cstdint>

namespace gryn::ui {

// The key of the install INI (and of the done-mark in the settings INI) and its values.
inline constexpr WCHAR kDrvInstSetKey[] = u"DrvInstSet";
inline constexpr WCHAR kDrvInstSetDoneKey[] = u"DrvInstSetDone";
inline constexpr WCHAR kInstallIniName[] = u"GRYN.ini";
// What the read of "DrvInstSet" answers when the key is missing.
inline constexpr std::int32_t kDrvInstSetMissing = 32767;

// The context's help-language code: for mode 1 from the installed driver's help file name, else
// from the help file name in printer data; "us" when neither names a language.
void CopyHelpLanguageCodeByMode(SettingsContext* context);
// The install correction of a new context of mode 0: when "DrvInstSet" of the printer's section
// of "GRYN.ini" in the system directory is set (neither 0 nor missing), the job-credential fields
// of the items 0x389E are reloaded from printer data under their own names and sent to the
// job-credential library, then vdmUserCode likewise (sent with the item 0x1 when it was read),
// and "DrvInstSet" becomes "0". Where "GRYN.ini" cannot be written (a plain user), the mark
// "DrvInstSetDone" = "1" in the printer's section of the first settings INI the process may
// write (the context's settings INI, else that of the user's data folder) says so instead, and
// a later context that sees the mark does not run the correction again. Nothing for a null context
// or one without a work area or image.
void ApplyInstallCorrection(SettingsContext* context);
// Deletes the dialog-face and white brushes kept in the work area (those set) and clears their
// slots. Nothing for a null context or one without a work area.
void DeleteSheetBrushes(SettingsContext* context);

// The steps above as the library's policy names them.
inline constexpr EngineContextSteps kUiContextSteps{.pageTable = SheetPageControlTable,
                                                    .copyHelpLanguageCode = CopyHelpLanguageCodeByMode,
                                                    .afterStoredSettingsReload = ApplyInstallCorrection,
                                                    .releaseWorkAreaResources = DeleteSheetBrushes};

} // namespace gryn::ui
