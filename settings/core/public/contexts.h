// Settings contexts of a kind, their settings image and feature modules, pages and controls.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include "platform/winspool.h"
#include "platform/wintypes.h"
#include "settings/core/public/flag_words.h"

#include <cstdint>

struct SettingsContext;
struct SettingsImage;
struct PageRecord;
struct ControlRecord;

// The kind word of a context: what it is for, and the bits it carries. A creation asks for one
// kind (kRenderingRequest becomes kRendering); kSharedIni is a bit added to a kind.
enum class ContextKind : std::uint32_t {
    kNone = 0,
    kRenderingRequest = 0x10000, // the kind a caller asks for to get a rendering context
    kSharedIni = 0x40000,        // uses the shared data folder for its INI even on a terminal server
    kDuz = 0x100000,
    kDriverApi = 0x200000,
    kDeviceCaps = 0x1000000,
    kDocumentProperties = 0x2000000,
    kRendering = 0x20000000,
    kUserInterface = 0x80000000,
};
template <> inline constexpr bool kIsFlagWord<ContextKind> = true;

// The flags word of a devmode merge (DevmodeMerge, settings/engine/engine.h), kept in the context
// until the next merge. kReloadGroup and kRefreshGroup are groups: any of their bits reloads the
// lock data and the stored devmode settings, or refreshes the fields' nodes. The word's value
// travels unchanged with the merge event to the feature modules.
enum class DevmodeMergeFlags : std::uint32_t {
    kNone = 0,
    kWorkPrompt = 0x4, // wdmCtrlWorkPrompt := 1; AfterDevmodeMerge
    kDevmode = 0x8,    // merge at all (or kDevmodeAlso)
    kKeepPrintTypeLock = 0x10000,
    kImageFormJob = 0x20000,       // the image-form job's switches
    kOutputFromUserSize = 0x20000, // the output paper taken from the user size (same bit)
    kKeepDisabledValue = 0x80000,  // a refused field keeps a value that is only disabled
    kKeepJobNotify = 0x400000,
    kDevmodeAlso = 0x2000000,
    kNoStoredReload = 0x10000000,
    kAfterMerge = 0x40000000,
    kClampScale = 0x40000000, // a refused scale is clamped (same bit as kAfterMerge)
    kReloadGroup = 0xC220004,
    kRefreshGroup = 0x1D220004,
};
template <> inline constexpr bool kIsFlagWord<DevmodeMergeFlags> = true;

// What a recalculation after a merge (AfterDevmodeMerge) follows: a settings file restored, a
// stored devmode taken, a devmode merge or a change of settings, the OK of a sheet, the apply of
// the document sheet. The model code is derived again for every kind but kSettingsFile and kMerge.
enum class MergeRecalcKind : std::int32_t {
    kSettingsFile = 0,
    kStoredDevmode = 1,
    kMerge = 2,
    kSheetOk = 3,
    kDocumentApply = 4,
};

// Release types of DestroyContextEx: park in cache 2, park in cache 1, destroy at once freeing
// the font buffers; any other value (kDestroyKeepingFonts) destroys at once without freeing the
// font buffers.
enum class ReleaseType : std::uint16_t {
    kPark = 0,
    kDestroyKeepingFonts = 1,
    kParkDeviceCaps = 4,
    kDestroy = 5,
};

// The flags word of a context creation (CreateContextEx). The low byte is the mode, a number
// 0..255 that says what the new context is built with; the high byte holds flags. A creation
// combines one mode with flags: CreateFlags::kModeWithoutStoredSettings | CreateFlags::kNoGlobalMutex.
enum class CreateFlags : std::uint16_t {
    // The model and the image from the printer's stored default devmode, and the stored settings
    // reloaded over it.
    kModeFull = 0,
    // The model and the image from the stored default devmode, brought up to date as after a merge;
    // the stored settings only with kReloadStored. The user-interface library's contexts of this
    // mode take the help language of the installed driver.
    kModeWithoutStoredSettings = 1,
    // The model and the image from the stored default devmode taken as it is, without reading the
    // printer's driver name (the model capability word stays 0); the stored settings only with
    // kReloadStored.
    kModeWithoutDriverName = 2,
    // The model and an image built from the defaults (a stored default devmode is not read); the
    // stored settings only with kReloadStored.
    kModeFromDefaults = 3,
    // Neither model nor image: the first such mode; every higher mode (CreateMode) is one too.
    kModeWithoutImage = 4,
    kModeMask = 0xFF,
    kNoGlobalMutex = 0x100, // the context's operations do not take the global mutex
    kSkipAdminTest = 0x200, // the context does not test whether the user is an administrator
    kReloadStored = 0x400,  // reload the stored settings in modes 1-3 too
    // A creation with flags other than kModeFull may take a parked context (else only a creation
    // with kModeFull and nothing else does).
    kTakeParkedAnyFlags = 0x800,
    kTakeParkedAnyHandle = 0x1000, // a parked context of another handle of the printer may be taken
};
template <> inline constexpr bool kIsFlagWord<CreateFlags> = true;

// The document-properties mode of a context of the user-interface library: what the caller of
// the document properties asked the apply of the document sheet to do with the settings.
enum class DocPropertiesMode : std::uint32_t {
    kNone = 0,   // neither: the sheet's apply writes no devmode
    kUpdate = 1, // update the caller's output devmode
    kCopy = 2,   // copy the settings into the output devmode (and the compact block)
};
template <> inline constexpr bool kIsFlagWord<DocPropertiesMode> = true;

// The creation flags of mode n without other flags, for modes without a name of their own.
constexpr CreateFlags CreateMode(std::uint8_t n) {
    return static_cast<CreateFlags>(n);
}
// The mode of the flags (their low byte): ModeOf(flags) < CreateFlags::kModeWithoutImage is a
// creation with model and image.
constexpr CreateFlags ModeOf(CreateFlags flags) {
    return flags & CreateFlags::kModeMask;
}

// CreateContextEx with flags CreateFlags::kModeFull, extra 0 and no printer information.
SettingsContext* CreateContext(HANDLE printer, HANDLE secondHandle, void* reserved, ContextKind kind);

// A context for the printer: a matching parked context unchanged, else a new one built from the
// template (own dictionary, pages, driver record and work area; in modes 0-3 the model and the
// default image, with the stored settings reloaded in mode 0 or with kReloadStored). A kind
// of kRenderingRequest becomes kRendering. The printer information is the caller's (it is
// fetched and freed here when null). Null when memory for the context, its dictionary, pages,
// driver record, work area, image or evaluation stack is short, or when the model cannot be
// loaded; nothing is left behind then. A missing undo, saved or default image is tolerated. The
// caller gives the context back with DestroyContext or DestroyContextEx.
// The context follows the record registered as the default of new contexts (ContextSteps::policy).
SettingsContext* CreateContextEx(HANDLE printer, HANDLE secondHandle, void* reserved, CreateFlags flags,
                                 ContextKind kind, std::uint32_t extra, const PRINTER_INFO_2W* info);

// Parks the context (types 0 and 4) or destroys it; a context pushed out of a full cache is
// destroyed. Types 0, 4 and 5 free the font buffers of the destroyed context's image. A context
// without an image, or whose job-binder word (field 704) has bit 0 set, is never parked. A parked
// context keeps a job-credential connection and library it holds; a destroyed one (here, when
// pushed out, flushed or aged out) has them closed and freed. Null is ignored.
void DestroyContextEx(SettingsContext* context, ReleaseType type);

// Destroys (type 5) every parked context older than kContextMaxAgeMs, or every one when all is 1;
// answers how many. The contexts are taken out under the locks and destroyed after leaving them.
int FlushContextCaches(int all);

// The bytes of the private part, and of the whole devmode (public and private part), of this
// build's devmode (the Windows 9x sizes when the platform is Windows 9x).
std::uint32_t GetPrivateDevmodeSize();
std::uint32_t GetDevmodeSize();

// The context's current image; null without one.
SettingsImage* GetSettingsImage(const SettingsContext* context);

// The feature events (names/feature_event_codes.h, generated from the table of event codes).
enum class FeatureEvent : std::int32_t;

// The same broadcast with OnEvent, the event code and its record (null for none).
std::int32_t SendFeatureEvent(SettingsContext* context, FeatureEvent event, void* argument);

// The page of the context with that id; null when none.
PageRecord* FindPageById(const SettingsContext* context, std::int16_t pageId);

// Control n of the page; null for a null page or an index outside its controls.
ControlRecord* GetPageControl(PageRecord* page, int index);

// The first control with that dialog control id in the page, or with a null page in all pages of
// the context in order; null when none.
ControlRecord* FindControlById(const SettingsContext* context, PageRecord* page, std::int16_t controlId);

// The number of rows of the field option links (the page and dialog control that show a field).
int GetFieldOptionLinkCount();

// 1 for the model features 0-5, 0 for every other number.
int HasModelFeature(std::uint16_t feature);

// Fills the print-notification fields of the context from the library: the support fields
// vdmSupportFunc2SelectJobComplete (562) and vdmSupportFunc2SelectJobErr (563) from the
// capability export, and, when bit 0 of the mode is clear and the value export succeeds, the
// settings vdmFunc2SelectJobComplete (530) and vdmFunc2SelectJobErr (531). A library or export
// that is missing, a printer name that does not convert to 8 bits in 260 bytes, or a failed
// capability call counts as a printer without notification support: 562 and 563 become 0 and
// 530 and 531 keep their values. The library is loaded for the call and freed again. Answers 1
// when the library reported the capabilities, else 0 (also for a null context).
int ReadPrintNotificationCaps(SettingsContext* context, int mode);

// 1 when the lock bit of the default settings (vdmLock000InfoBitDefault) is non-zero, else 0; 0
// for a null context or one without settings.
int IsDefaultLocked(const SettingsContext* context);

// 1 when any of the sixteen lock-bit fields 10418-10433 is non-zero, else 0.
int IsAnyLockBitSet(const SettingsContext* context);

// Moves levels 1 and 0 down to 2 and 1 (the oldest of three pushes is dropped with its font
// blocks), copies the current image with its own copies of its font tables and the change-flag
// word into level 0, and sends the feature event FeatureEvent::kUndoPushed. A font table that
// cannot be copied (no memory, full font-block table) is left out of the level with count 0.
// Without an image or undo image only the change-flag word is kept. Nothing for a null context or
// one without a work area.
void PushUndo(SettingsContext* context);

// With restore non-zero: frees the current image's font blocks and the pending font table
// (except blocks that level 0 refers to itself), copies level 0 over the current image (the image
// takes over the level's font blocks), sets the change-flag word to level 0's copy, clears the
// modified word and every dictionary row's change state, and sends FeatureEvent::kUndoRestored.
// With restore 0: frees the pending font table (unless the current image refers to it) and level
// 0's font blocks. Then drops level 0 (levels 1 and 2 move up). Nothing when no level is in use,
// or for a null context or one without a work area.
void PopUndo(SettingsContext* context, int restore);
