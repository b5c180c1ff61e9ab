// The devmode family: the default settings image of a context and the merge of an incoming
// devmode into a context, over the private devmode's layout (core/devmode.h).
#pragma once

#include "settings/core/devmode.h"

// --- Defaults.

// A new zero-filled image (a whole SettingsImage block, freed with FreeGlobal; the caller installs
// it as the context's image) with the defaults of the context: the printer's stored default
// devmode when the stored-settings code takes one and the mode is not 3, else the model's and the
// built-in defaults and then the spooler's default devmode. The context's image is this one for
// the time of the build and the previous one again afterwards. The rendering library's build
// leaves a stored default devmode as it is taken (no work-area defaults, no version text over it).
// Null for a null context, a context without a work area or no memory.
SettingsImage* DevmodeBuildDefault(SettingsContext* context, std::uint16_t mode);
// Fills the context's image with the model's and the built-in defaults (header, item defaults,
// version text, public devmode, environment work bytes, languages). Nothing without an image.
void DevmodeInitDefaults(SettingsContext* context);
// Stamps the header and gives every field its model default, then the languages, the default
// font names, the authentication character sets, the driver id and the character set. The shared
// build leaves a field under its setting lock as it is and narrows the device and form names on
// Windows 9x; the rendering and user-interface libraries' builds do neither, and the
// user-interface library's takes the languages from the installed driver's help file name
// instead of printer data. Nothing without an image.
void DevmodeApplyItemDefaults(SettingsContext* context);
// Every field of area 3 takes its model default; then SetDriverVersionText.
void ApplyWorkAreaDefaults(SettingsContext* context);
// wdmDriverVersion (1250) := the driver record's version text.
void SetDriverVersionText(SettingsContext* context);
// Sets the work bytes that describe the environment (operating system, terminal server,
// administrator, bidirectional printer, remote printer, UI mode, logging); the companion-tool
// bytes 717 and 705 are 0, or, in the user-interface library's build, whether the tools are
// installed.
void ContextDeriveFlags(SettingsContext* context);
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
// CopyPrinterDefaultDevmode, then the copy must pass DevmodeIsCurrent; 1 when a devmode was taken,
// 0 when nothing was copied.
int LoadPrinterDefaultDevmode(SettingsContext* context);

// --- Merge.

// Merges the incoming devmode of incomingBytes bytes (or none: null) into the context under the
// flags (kMerge...; nothing at all, answer 1, without kMergeDevmode or kMergeDevmodeAlso). The
// flags are kept in the work area until the next merge. The incoming devmode is untrusted: one
// whose public part does not lie inside the buffer (fewer bytes than the header, dmSize below
// the header or past the buffer) is not taken at all and the merge goes on as without one; of
// one whose private part does not fit the buffer only the public part is offered. Its private
// part is taken only when it is this model's (the signature and the identity tests, or an older
// version that the upgrade converts), never its area bases. A context whose own dmSize and
// dmDriverExtra do not describe a devmode inside the devmode area takes nothing of an incoming
// devmode (the other steps run). The rendering library's build finds every private part at the
// fixed public size (220) instead of at dmSize, loads the lock data on every platform when the
// flags ask for it, and leaves the companion work bytes 717 and 705 as the merged devmode brought
// them. The user-interface library's build finds the private parts at 220 as well, loads the lock
// data on every platform and, under kMergeWorkPrompt, reads the job credentials of the items
// 0x389F after the companion bytes. A library's step over the incoming devmode's converted copy
// (EnginePolicy::applyCompactBlock) runs before the copy's private part is taken; when it leaves
// kMergeAfterMerge in the kept flags, the rest of the merge runs as if the caller had passed it.
// Answers 1 on success, also when nothing was to be done; 0 for a
// null context, a context without work area or image (nothing changed), and when memory for the
// copies is short (then only the kept flags and wdmCtrlWorkPrompt are set).
int DevmodeMerge(SettingsContext* context, const DEVMODEW* incoming, std::size_t incomingBytes,
                 std::uint32_t flags);
