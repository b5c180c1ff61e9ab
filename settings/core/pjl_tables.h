// Constant tables of the PJL SET engine of the driver API; public (settings/core/public/pjl_tables.h)
// because the settings library's PJL engine walks them.
#pragma once

#include "settings/core/public/pjl_tables.h"
