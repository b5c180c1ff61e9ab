// One term of a static condition chain; the record is public (settings/core/public/cond_term.h)
// because the settings library's PJL engine reads the PJL tables' terms.
#pragma once

#include "settings/core/public/cond_term.h"
