// The exchange of a user's job credentials (user code, owner, passwords, authentication, ...)
// with the job-credential library of the driver folder, item by item between the library and the
// settings fields of a context. The library keeps the credentials; the engine only carries them
// into the context's settings before a job and back to the library when they change.
#pragma once

#include "settings/store/public/job_credentials.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "contracts/job_credential_api.h"

#include <cstdint>
#include <string>

// The feature event sent before the driver version is handed to the library: its record holds
// the UTF-16 text (terminated within capacity characters), which a feature module may change.
struct JobCredentialVersionEvent {
    LPWSTR text;
    std::uint32_t capacity;
};

// Loads "VELDA64.DLL" from the driver folder into the binding (when it holds none) and binds the
// first accepted interface version. 0 when bound; else the error (ERROR_MOD_NOT_FOUND,
// ERROR_PROC_NOT_FOUND, the library's answer to the last version, or ERROR_BAD_FORMAT for a
// table that lacks an operation), with everything unloaded again.
DWORD LoadJobCredentialLibrary(JobCredentialBinding* binding, SettingsContext* context);
// Disposes the interface and frees the library; the connection is left as it is. Answers 0.
DWORD UnloadJobCredentialLibrary(JobCredentialBinding* binding, SettingsContext* context);
// 0 when a connection is open already; else the library's Open of the context's printer name
// (the connection is kept on success). ERROR_INVALID_HANDLE when no library is bound.
DWORD OpenJobCredentialPrinter(SettingsContext* context);
// The library's Close of an open connection (the connection is cleared whatever it answers);
// 0 when none is open.
DWORD CloseJobCredentialPrinter(SettingsContext* context);

// Reads one item (1-11) into its field: only when the item's state says it may be read, its
// size is not 0 and the read succeeds with a text that is not empty. A value longer than the
// field is cut to it; item 7 (vdmTelLine) is a decimal number and is kept only when it is one
// the field allows. Answers the result of the last read (0 when the state ends the read or no
// connection is open), kJobCredentialMoreData for any other item number, ERROR_NOT_ENOUGH_MEMORY
// when the library asks for a block larger than any item can need or memory is short (the field
// is then unchanged), ERROR_INVALID_PARAMETER when the context's dictionary lacks the field.
DWORD JobCredentialItemToField(SettingsContext* context, DWORD item);
// Sends one item (1-11, 256-258) to the library; mode kJcClearAndSendItems clears the field
// first (item 7 takes its node's default, the texts become empty). Answers the library's result,
// 0 without a connection, kJobCredentialMoreData for any other item number,
// ERROR_INVALID_PARAMETER when the context's dictionary lacks the field, ERROR_NOT_ENOUGH_MEMORY
// when memory is short (nothing sent). The buffers that carried a credential are wiped.
DWORD JobCredentialFieldToItem(SettingsContext* context, DWORD item, std::uint32_t mode);

// The read cycle (0x30040) of the masked items.
std::int32_t RunJobCredentialExchange(SettingsContext* context, JobCredentialItems mask);
// The write cycle (0x30080) of the masked items.
std::int32_t RunJobCredentialExchange2(SettingsContext* context, JobCredentialItems mask);

// Reads one item for a printer without a settings context: loads the library of the printer's
// driver folder, opens the printer, reads the item of the kind into the caller's buffer, whose
// size is fixed by the item (items 2 and 5: 34 bytes; 6: 130; 1, 3, 4, 7, 8: 18; any other: 2),
// cut and terminated; closes and unloads. 1 when a value was read; 0 on any failure or when the
// library has no value (the buffer is then unchanged). Holds nothing after it returns.
int ReadJobCredentialItem(HANDLE printer, DWORD item, DWORD kind, void* buffer);
// Reads one text item for a printer as ReadJobCredentialItem does, but whole: *text receives the
// library's text up to its first NUL, uncut. 1 when a value was read; 0 on any failure or when the
// library has no value (*text is then unchanged).
int ReadJobCredentialItemText(HANDLE printer, DWORD item, std::u16string* text);
// The bytes of the caller's buffer of ReadJobCredentialItem for an item.
DWORD JobCredentialItemBufferBytes(DWORD item);

// Control (2, 0), the flags word of query code 9 (0 when the query fails), Control (0, 2);
// answers the word. 0 for a null table or connection.
DWORD QueryJobCredentialFlags(JobCredentialInterface* table, JobCredentialConnection connection);
// Control with the two words; ERROR_INVALID_PARAMETER for a null table.
DWORD JobCredentialSetMode(JobCredentialInterface* table, JobCredentialConnection connection, DWORD first,
                           DWORD second);
// Query of a code into the 32-bit word; ERROR_INVALID_PARAMETER for a null table or word.
DWORD JobCredentialQuery(JobCredentialInterface* table, JobCredentialConnection connection, DWORD code,
                         DWORD* word);
// AllocPrinterInfo of the printer at the level (the caller frees it with FreeGlobal).
void* AllocPrinterInfoForPlugin(HANDLE printer, DWORD level);

// For a context destroyed for good: closes the connection and frees the library that its binding
// still holds (the steps of the close requests), leaving neither in the binding. Nothing for a null
// context, one without a work area or an empty binding. The context's destruction reaches it
// through the context steps (settings/core/context_steps.h).
void ReleaseJobCredentialBinding(SettingsContext* context);
