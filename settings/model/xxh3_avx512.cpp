// XXH3 compiled for AVX-512 (xxh3_variants.h); the build gives this file the instruction set.
#include "settings/model/xxh3_variants.h"

#if defined(__x86_64__)
GRYN_XXH3_VARIANT(kXxh3Avx512)
#endif
