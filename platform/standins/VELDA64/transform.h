// The stand-in's credential transform interface (version 642 of job_credential_api.h): each open
// transform keeps its mode and, once set, the bytes of the user name and network key it is bound
// to.
//   modes 2 and 4: every byte is combined (exclusive or) with a byte stream drawn from the mode
//                  and, in mode 2, the bound names; the output is as long as the input. Mode 2
//                  refuses to transform before the names are set.
//   mode 1:        the bytes as upper-case hexadecimal digits, two per byte.
#pragma once

#include "contracts/job_credential_api.h"

namespace velda {

// The table with every operation filled; a constant of the library.
const CredentialTransformInterface& TransformTable();
// How many transforms are open in the process.
DWORD OpenTransformCount();

} // namespace velda
