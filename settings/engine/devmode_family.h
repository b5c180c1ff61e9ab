// The devmode family: the default settings image of a context and the merge of an incoming
// devmode into a context, over the private devmode's layout (core/devmode.h).
#pragma once

#include "settings/core/devmode.h"
#include "settings/engine/engine.h"
#include "settings/engine/ui.h"

// --- Defaults.

// A new zero-filled image (a whole SettingsImage block, freed with FreeGlobal; the caller installs
// it as the context's image) with the defaults of the context: the printer's stored default
// devmode when the stored-settings code takes one and the mode is not CreateFlags::kModeFromDefaults, else
// the model's and the built-in defaults and then the spooler's default devmode. The context's image is this
// one for the time of the build and the previous one again afterwards. The rendering library's build leaves a
// stored default devmode as it is taken (no work-area defaults, no version text over it). Null for a null
// context, a context without a work area or no memory.
SettingsImage* DevmodeBuildDefault(SettingsContext* context, CreateFlags mode);
// Every field of area 3 takes its model default; then SetDriverVersionText.
void ApplyWorkAreaDefaults(SettingsContext* context);
// wdmDriverVersion (1250) := the driver record's version text.
void SetDriverVersionText(SettingsContext* context);
// LoadSpoolerDevmode.
void DevmodeLoadPrinterDefault(SettingsContext* context);
// Which dmSize, dmDriverExtra and dmDriverVersion a spooler devmode must carry: those of the
// image's own header, or those of the driver's own layout (the public and private sizes of this
// platform and the driver record's driver version), for an image whose header is not built yet.
enum class SpoolerDevmodeLayout { kImageLayout, kOwnLayout };
// Takes the printer's default devmode from the spooler over the image's devmode when it lies
// whole inside the spooler's answer, has the expected dmSize, dmDriverExtra and dmDriverVersion
// (all non-zero, a devmode of the driver's layout), the signature, and passes
// DevmodeMatchesTemplate; the image keeps its own area bases, and the public members of the
// devmode taken are repaired (RepairPublicMembers). Answers 1 when taken, else 0 (nothing
// changed).
int LoadSpoolerDevmode(SettingsContext* context,
                       SpoolerDevmodeLayout layout = SpoolerDevmodeLayout::kImageLayout);
// SetFieldOption of the field with its model default (GetNodeDefaultValue). 0 for a null
// argument or a field without a place, else 1.
int ItemResetDefault(SettingsContext* context, FieldDescriptor* descriptor);

// The printer's default devmode from the spooler.
// Copies the printer's default devmode from the spooler over the first GetDevmodeSize() bytes of
// the context's image when it is of the driver's own layout: inside the spooler's answer, dmSize
// the public size (220, whose specification version 0x401 is known), dmDriverExtra the private
// size (1016), the driver record's driver version, the signature and this model's identity
// (DevmodeMatchesTemplate); the image keeps its area bases. 1 when taken; 0 otherwise (nothing
// changed), also for a context without an image. The printer information is freed in every case.
int CopyPrinterDefaultDevmode(SettingsContext* context);
// LoadPrinterDefaultDevmode (CopyPrinterDefaultDevmode, then the copy must pass DevmodeIsCurrent) is
// declared in the user-interface face (settings/engine/ui.h).

// --- Merge: DevmodeMerge is declared in the engine's face (settings/engine/engine.h).
