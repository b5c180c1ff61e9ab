// The job-credential fields of a context as an installer leaves them in printer data.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include "settings/core/public/flag_words.h"

#include <cstdint>

struct SettingsContext;

// Request codes of the job-credential exchange (the engine's RunJobCredentialRequest); a number
// does not become a request by itself.
enum JobCredentialRequest : std::uint32_t {
    kJcReadItems = 0x100,         // read the masked items into their fields (printer open already)
    kJcSendItems = 0x200,         // send the masked items
    kJcClearAndSendItems = 0x400, // clear the masked items' fields, then send them
    kJcOpen = 0x10004,            // load the library, open the printer
    kJcOpenAndReadAll = 0x10010,  // load, open, read all items, reset the exchange work fields
    kJcClose = 0x20008,           // close the printer, unload the library
    kJcCloseOther = 0x20020,      // the same
    kJcResetWorkFields = 0x30001, // reset the exchange work fields only
    kJcReadCycle = 0x30040,       // load, open, read the masked items, close, unload, reset
    kJcWriteCycle = 0x30080,      // load, open, send the masked items, close, unload
};

// The items of the exchange, one bit each, combined into the mask of a request.
enum class JobCredentialItems : std::uint64_t {
    kNone = 0,
    kUserCode = 0x1,
    kOwnerName = 0x2,
    kJobPassword = 0x4,
    kUserId = 0x8,
    kDocumentName = 0x10,
    kTelNo = 0x20,
    kTelLine = 0x40,
    kStoredPassword = 0x80,
    kProduct = 0x100, // the product word (no settings field)
    kDriverVersion = 0x200,
    kLanguage = 0x400,
    kAuthUserName = 0x800,
    kAuthPassword = 0x1000,
    kAuthNetworkKey = 0x2000,
    kDriverInformation = 0x700, // the product word, the driver version and the language
    kJobItems = 0x389F,         // every item but the telephone number and line and the driver information
    kAll = 0x3FFF,
};
template <> inline constexpr bool kIsFlagWord<JobCredentialItems> = true;

// Reloads the fields of the masked items from printer data under the fields' own dictionary
// names (LoadFieldByAltName), as an installer leaves them there. The passwords and the
// authentication network key are never taken from printer data, which every user of the printer
// can read and the driver never stores them in: their fields are left alone. Answers 0.
std::int32_t LoadJobCredentialFields(SettingsContext* context, JobCredentialItems mask);

// The driver API's job-credential cycles of the masked items (read, then with the 2 write), run
// when the model switch is on (IsModelSwitchOn); else 0.
std::int32_t JobCredentialExchangeIfEnabled(SettingsContext* context, JobCredentialItems mask);
std::int32_t JobCredentialExchange2IfEnabled(SettingsContext* context, JobCredentialItems mask);

// Runs a request (JobCredentialRequest) on the context's binding for the items of the mask.
// Answers the error of a failed load (GetLastError of the load, or the library's refusal of every
// interface version), else the result of the library's Open for the requests that open
// (0x10004, 0x10010, 0x30040, 0x30080), else 0. The results of single reads and writes are not
// collected. A failed load changes no field; a failed Open skips the items, and the cycles
// 0x30040 and 0x30080 still close and unload. Unknown codes, a null context or one without a
// work area answer 0 and do nothing.
std::int32_t DispatchJobCredentialRequest(SettingsContext* context, JobCredentialRequest request,
                                          JobCredentialItems mask);
