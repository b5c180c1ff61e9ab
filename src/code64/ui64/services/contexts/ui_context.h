// The settings contexts of the user-interface library: their creation by the library's callers,
// the refresh after settings were loaded, and the one-line readers of a context's settings that
// the sheets use.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;
struct SettingsImage;
struct PRINTER_INFO_2W;

namespace gryn::ui {

// --- The install in progress on the calling thread.

// While an install scope is open on the thread, every settings context the thread creates
// (CreateContextExUi) carries the install kind bit, so its settings INI is the shared one.
bool InstallInProgress();
// Opens the install scope of the thread for its lifetime; scopes nest, the outer state comes back.
class InstallInProgressScope {
  public:
    InstallInProgressScope();
    ~InstallInProgressScope();
    InstallInProgressScope(const InstallInProgressScope&) = delete;
    InstallInProgressScope& operator=(const InstallInProgressScope&) = delete;

  private:
    bool previous_;
};

// --- Creation. Each answers the new or reused context, or null.

// A context for the printer (callers pass the printer handle again as the second handle and a
// null reserved pointer): a parked context of the same printer, kind and extra value, else a new
// one. The flags' mode (below CreateFlags::kModeWithoutImage: settings image and model;
// kModeFull reloads the stored settings and applies a pending install correction;
// kModeWithoutStoredSettings takes the language from the installed driver's help file). The printer
// information (level 2) is the caller's; null: fetched and freed here. A context made while an install is in
// progress on the thread carries the install kind bit (ContextKind::kSharedIni).
SettingsContext* CreateContextExUi(HANDLE printer, HANDLE secondHandle, void* reserved, CreateFlags flags,
                                   ContextKind kind, std::uint32_t extra = 0,
                                   const PRINTER_INFO_2W* info = nullptr);

// --- Release: the engine's DestroyContextEx. Type 5 (ReleaseType::kDestroy) destroys the context at
// once; types 0 (ReleaseType::kPark) and 4 park it for reuse (a context pushed out of its cache is
// destroyed); any other type destroys it. A destroyed context's sheet brushes are deleted with it.
// A context used for one scope is held in a ContextHold, which gives it back by its type on every
// return path.

// --- After a load.

// Brings the printer data and the user's lists up to date after settings were loaded: the device
// settings into printer data (not for a printer reached through a server), then the job-path
// keys, the preset, quality-set, stamp and user-size lists. Always 1.
int RefreshAfterLoad(HANDLE printer, SettingsContext* context);

// --- Readers.

// The one-byte work fields 709, 710, 711, 712 and 716 of a context are read with the engine's
// GetWorkField709 ... GetWorkField716 (settings/engine/ui.h).
// Settings of an image (0 for a null image): vdmDriverType; the byte of the machine type bits
// (vdmMachineTypeColor in bit 0, vdmMachineTypeFeed, vdmMachineType2 to 7); vdmNUPPOSTKind;
// dmColor (signed).
std::uint32_t GetStateDriverType(const SettingsImage* image);
std::uint32_t GetStateMachineTypeBits(const SettingsImage* image);
std::uint32_t GetStateNupPostKind(const SettingsImage* image);
std::int32_t GetStateColor(const SettingsImage* image);
// The private part of a devmode of bufferBytes bytes: behind its public part, at dmSize (220 for
// this library's own devmodes, less for the older forms), where the merge reads it too. Null when
// the devmode's header does not lie inside the buffer, or its public part and a whole private
// part (dmDriverExtra) do not.
const BYTE* DevmodePrivateArea(const DEVMODEW* devmode, std::size_t bufferBytes);

// The device-capabilities answer of a colour device: 0 when the image's vdmMachineTypeColor bit
// is clear, or when bit 0 of the lock bits (printer data "vdmLock001InfoBit") is set and the
// image's dmColor is 1 (monochrome); else 1. 0 for a null image.
int AnswerColorDevice(std::uint32_t lockBits, const SettingsImage* image);
// Bit n (0-7) of the byte: 0 or 1; 0 for a bit number out of range.
int GetFlagBit(BYTE value, int bit);

} // namespace gryn::ui
