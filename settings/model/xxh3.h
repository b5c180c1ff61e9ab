// XXH3 of the system's xxHash library. Where the library has them (x86-64), its dispatch entry
// points are used: they pick the widest vector instructions of the processor at run time, which
// hashes a data file several times faster than the baseline code.
#pragma once

#include <xxhash.h>
#if defined(GRYN_XXH_DISPATCH)
#include <xxh_x86dispatch.h>
#endif
