// The model database INI "kesdb.ini" of the system directory: for each model of the printer's
// driver the libraries other programs of the package load ("LoadDll", "ResDll") and its version.
#pragma once

struct SettingsContext;

namespace gryn::ui {

// Records the models of the printer's driver (the list sections "Models1", "Models2", ... of the
// model INI, or else its section "Models") in "kesdb.ini": "LoadDll" and "Version" from the
// installer INI's "LoadDll32" and "Version32" of the model's section, "ResDll" from the model INI's
// "ResDll" of the model's section (list form) or the driver package's library name (single form);
// only when the driver names a package library, each value only when it is not empty. A library
// value is taken only as a plain file name with the extension "dll" (no folder, drive or device
// part, no "." or ".."); another is refused and reported (RefusedPaths) and not written. 1; 0 when
// no model is named, the context is null, or "kesdb.ini" is a link or no file of the system
// directory (refused and reported).
int RegisterModelDlls(SettingsContext* context);
// RegisterModelDlls, run only when a value of "kesdb.ini" differs (without regard to case) from
// the one the registration would write; 1, 0 when no model is named (single form) or for a null
// context. Nothing and 1 when the driver names no package library.
int RegisterAllModelDlls(SettingsContext* context);

} // namespace gryn::ui
