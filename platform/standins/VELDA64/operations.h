// The operations of the stand-in's interface table (version 517 of job_credential_api.h).
#pragma once

#include "contracts/job_credential_api.h"

namespace velda {

// The table with every operation filled; a constant of the library.
const JobCredentialInterface& OperationTable();

} // namespace velda
