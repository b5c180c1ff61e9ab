// XXH3 compiled for the baseline instruction set of the build (xxh3_variants.h).
#include "settings/model/xxh3_variants.h"

GRYN_XXH3_VARIANT(kXxh3Baseline)
