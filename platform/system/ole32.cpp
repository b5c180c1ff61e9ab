// The task allocator of the system's component library: blocks that one library hands to another
// (the shell's folder paths) and the receiver frees. The blocks are the platform's local heap.
#include "platform/winbase.h"

#include <cstddef>

extern "C" __attribute__((visibility("default"))) void* CoTaskMemAlloc(std::size_t cb) {
    return LocalAlloc(LMEM_FIXED, cb);
}

// Null is ignored.
extern "C" __attribute__((visibility("default"))) void CoTaskMemFree(void* pv) {
    if (pv) {
        LocalFree(pv);
    }
}
