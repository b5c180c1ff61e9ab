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
