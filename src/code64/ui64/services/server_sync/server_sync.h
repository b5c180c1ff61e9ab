// Terminal-server settings synchronisation through the status-communication library: the
// printer's server kind, the clear of the server's saved information, the full synchronisation
// of a new connection and the refresh before the document sheets.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;

namespace gryn::ui {

// Server kinds the status service answers.
inline constexpr std::uint8_t kServerKindClient = 17;
inline constexpr std::uint8_t kServerKindServer = 18;
inline constexpr std::uint8_t kServerKindClearOnly = 19;

// Mode 7 runs SyncServerConfigMode7; any other mode gives 0.
int CheckServerSyncMode(int mode, SettingsContext* context);
int SyncServerConfigMode7(SettingsContext* context);
int ClearServerSavedInformation(SettingsContext* context);
int RefreshFromServer(SettingsContext* context);
// Fetches the server's devmode into devmode (GetDevmodeSize bytes) and the kind into *kind.
int SyncServerConfigForConvert(SettingsContext* context, void* devmode, std::uint8_t* kind);
// The server kind of the printer into kindRecord[0]; 1 when stored.
int QueryServerType(HANDLE printer, LPCWSTR printerName, std::uint8_t* kindRecord);
int IsServerSyncAvailable(SettingsContext* context);
int IsServerSyncAvailableForPrinter(HANDLE printer);
// Removes the characters a folder name may not hold (" * / < > ? \ | and :) from the text of
// capacity characters, in place. 1; 0 (text unchanged) for a null text or one not terminated
// within its capacity.
int StripPathCharacters(LPWSTR text, std::size_t capacity);

} // namespace gryn::ui
