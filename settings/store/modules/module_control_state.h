// The state of one page control as the user-interface library hands it to the feature modules in
// the records of its page events (control access, page refresh).
#pragma once

#include "settings/core/public/feature_rows.h"
