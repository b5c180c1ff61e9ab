// The public devmode: its versions and their conversion into and out of the driver's layout, its
// synchronisation with the model when defaults are built, and its merge into the private settings.
//
// The public devmode is the published DEVMODEW at the start of a devmode; the driver's private
// part (devmode.h) follows it at dmSize. The operations on a settings image work on the context's
// image: an image that is not the context's is made the context's for the time of the call, so
// that the members written directly and the fields written by id are those of one image.
#pragma once

#include "settings/core/context.h"
#include "settings/core/image.h"
#include "settings/engine/ui.h"

#include <cstdint>

struct FieldDescriptor;

// --- Versions and conversion.

// dmSpecVersion of the three public sizes the driver knows.
constexpr std::uint16_t kDevmodeSpecVersion320 = 0x320; // dmSize 188, up to dmDisplayFrequency
constexpr std::uint16_t kDevmodeSpecVersion400 = 0x400; // dmSize 212, up to dmICCModel
constexpr std::uint16_t kDevmodeSpecVersion401 = 0x401; // dmSize 220, up to dmPanningHeight

// The dmSpecVersion that the devmode's dmSize stands for (188: 0x320, 212: 0x400, 220:
// 0x401), or its own dmSpecVersion for any other size; 0 for null. The devmode must hold its
// header words (the first 72 bytes).
std::uint16_t GetDevmodeSpecVersion(const DEVMODEW* devmode);

// Takes what a devmode of another version holds into a devmode of the destination's layout. The
// destination's header words (dmSpecVersion := its own version, dmDriverVersion, dmSize,
// dmDriverExtra) survive; its public members are overwritten up to the shorter of the two public
// parts; its private part (at its own dmSize) takes the source's private part (at the source's
// dmSize), up to the shorter of the two, only when the source's dmDriverExtra is the driver's
// private size and its dmDriverVersion is the destination's; a whole private part gets its area
// bases stamped at its own place. A source of version 0x320 goes to ConvertDevmodeLegacy.
// Each block must hold its dmSize + dmDriverExtra bytes (callers check untrusted devmodes; the
// sizes are compared as unsigned 16-bit numbers and no copy exceeds either block). Answers the
// bytes taken (public plus private); -1 for a missing devmode, a devmode whose dmSize does not
// hold its header (below kDevmodeHeaderBytes: nothing is copied), and a private part that is not
// the driver's own (the public members have been taken, the destination's private part is as it
// was). Nothing is allocated.
int ConvertDevmodeVersion(const DEVMODEW* source, DEVMODEW* destination);
// ConvertDevmodeLegacy (settings/engine/ui.h) converts a source of version 0x320.

// --- Synchronisation (defaults being built).

// Sets each public member of the image from the model where the model describes its field and
// accepts its value, else from the driver record's built-in default, and the dmFields bits that go
// with them (SyncPublicDevmodeFromModel). The mode is always 1. Nothing for a null image or
// context or a context without a driver record.
void SyncPublicDevmode(SettingsImage* image, int mode, SettingsContext* context);
void SyncPublicDevmodeFromModel(SettingsImage* image, SettingsContext* context);
// RunItemFixups in defaulting mode, RecalcAfterMerge of kind kStoredDevmode, then StampHeaderStrings.
void SyncPublicDevmodeAll(SettingsImage* image, SettingsContext* context);

// --- Public members taken from outside.

// Brings every public member of the image back to a value the driver can take, whatever road the
// devmode came by (the printer's default devmode, a merged devmode, a settings file, the default
// section): a member that IsPublicMemberOffered refuses, dmScale and dmCopies outside their ranges
// (the built-in ones, or those of the field's Numeric entry), a negative dmPaperLength or
// dmPaperWidth take the model's default where the model describes the field, else the built-in
// one, except that a refused dmPrintQuality takes the destination resolution stored with it
// (vdmDstResolutionW) when that is offered; a user paper size (384-393, 256, 448) stays;
// dmYResolution takes dmPrintQuality when that was repaired or when the model does not offer it; a dmCollate
// other than 0 or 1 follows the sort setting; dmDeviceName and dmFormName are terminated inside their 32
// characters. The N-up, duplex, staple and punch types then follow the orientation as repaired
// (FollowSheetOrientation): a stored layout without a picture for it takes the same layout for it
// where the item has that option, else its model default. The rules are not asked: members that a rule
// disables stay (the merge's own checks refuse those). Nothing for a null image or context or a context
// without driver record or dictionary.
void RepairPublicMembers(SettingsImage* image, SettingsContext* context);

// --- Merge of a converted incoming devmode (the source) into the context's image.

// Takes over the public members that the source's dmFields names, each checked by its validator
// and replaced by the model's or the built-in default when refused; dmYResolution follows
// dmPrintQuality, DM_SCALE ends cleared, the collation follows the model. The rendering library's
// build also takes a user size (both lengths) that comes with DM_PAPERSIZE and a custom paper code
// (a code that is not custom becomes the user-defined code), exchanges the destination's lengths
// on a landscape page each time it takes a user size, a stored user size's extent, or only the
// orientation over a user size or a user size id, and sets the free-size fields from them. A
// source that is a copy of the destination's own image (sourceIsOwnImage: a merge without an
// incoming devmode) holds lengths already exchanged for its page: they are not exchanged again.
// Nothing when an argument is missing.
void MergePublicDevmode(SettingsImage* destination, SettingsImage* source, SettingsContext* context,
                        bool sourceIsOwnImage = false);
// The print-quality part of MergePublicDevmode: dmPrintQuality from the source's value, repaired
// against the model's resolutions, the user macro's quality set and the page-size limit; sets
// DM_PRINTQUALITY. Nothing when an argument is missing.
void MergePrintQuality(SettingsImage* destination, SettingsImage* source, SettingsContext* context);
// The second merge pass: the merged public members carried into the private settings (duplex,
// media type), the modules' share, resolution and paper geometry recalculated, the environment
// work bytes, then the field default table in validation mode. Nothing when an argument is
// missing.
void MergePublicDevmodeExtra(SettingsImage* destination, SettingsImage* source, SettingsContext* context);
// RecalcAfterMerge, then the public dmDuplex and dmMediaType from the private settings.
void AfterDevmodeMerge(SettingsImage* image, SettingsContext* context, MergeRecalcKind kind);
// The recalculation after a merge, a stored devmode taken or a sheet's save (MergeRecalcKind): the N-up,
// duplex, staple and punch types that the sheet's orientation shows no picture for take the same layout for
// it (CarryToActiveSegment) when the model offers that, else their model default; destination resolution,
// input and output paper, the environment work bytes, the model code (kinds kStoredDevmode, kSheetOk,
// kDocumentApply), wdmUIStart 0, feature event 53 and vdmExtOutputEMFSpool 1.
void RecalcAfterMerge(SettingsImage* image, SettingsContext* context, MergeRecalcKind kind);
// ItemFixupWalk of the image in a mode (1 defaulting, 2 validation).
void RunItemFixups(SettingsImage* image, SettingsContext* context, int mode);

// --- Resolution fields of the context (0 / nothing for a null context). The setters go through
// SetFieldValue and answer its result.

std::int16_t GetPrintQualityValue(const SettingsContext* context);
int SetPrintQualityValue(SettingsContext* context, std::int16_t value);
int SetYResolutionValue(SettingsContext* context, std::int16_t value);
std::uint16_t GetDstResolutionW(const SettingsContext* context);
int SetDstResolutionW(SettingsContext* context, std::uint16_t value);
std::uint16_t GetDstResolutionH(const SettingsContext* context);
int SetDstResolutionH(SettingsContext* context, std::uint16_t value);

// The records of the feature events the merge sends are in core/feature_module.h.
