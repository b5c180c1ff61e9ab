// The job-credential fields of a context as an installer leaves them in printer data.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include <cstdint>

struct SettingsContext;

// Reloads the fields of the masked items from printer data under the fields' own dictionary
// names (LoadFieldByAltName), as an installer leaves them there. The passwords and the
// authentication network key are never taken from printer data, which every user of the printer
// can read and the driver never stores them in: their fields are left alone. Answers 0.
std::int32_t LoadJobCredentialFields(SettingsContext* context, std::uint64_t mask);

// The driver API's job-credential cycles of the masked items (read, then with the 2 write), run
// when the model switch is on (IsModelSwitchOn); else 0.
std::int32_t JobCredentialExchangeIfEnabled(SettingsContext* context, std::uint64_t mask);
std::int32_t JobCredentialExchange2IfEnabled(SettingsContext* context, std::uint64_t mask);

// Runs a request (JobCredentialRequest) on the context's binding for the items of the mask.
// Answers the error of a failed load (GetLastError of the load, or the library's refusal of every
// interface version), else the result of the library's Open for the requests that open
// (0x10004, 0x10010, 0x30040, 0x30080), else 0. The results of single reads and writes are not
// collected. A failed load changes no field; a failed Open skips the items, and the cycles
// 0x30040 and 0x30080 still close and unload. Unknown codes, a null context or one without a
// work area answer 0 and do nothing.
std::int32_t DispatchJobCredentialRequest(SettingsContext* context, std::uint32_t request,
                                          std::uint64_t mask);
