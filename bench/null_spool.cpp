// A spool library that takes every job and drops its bytes, for the benchmarks that play whole
// jobs: the job's time is the driver's and not a sink's. It counts the bytes it was given
// (GrynNullSpoolBytes), so that a benchmark can tell the size of its jobs.
#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<std::uint64_t> gBytes{0};
// The handle of every job: the library keeps no state for a job.
int gJob = 0;

} // namespace

extern "C" {

__attribute__((visibility("default"))) void* DrvSplStartDocEx(HANDLE, DWORD) {
    return &gJob;
}

__attribute__((visibility("default"))) void* DrvSplStartDoc(HANDLE, DWORD) {
    return &gJob;
}

__attribute__((visibility("default"))) BOOL DrvSplWritePrinter(void* handle, const void* bytes, DWORD count,
                                                               DWORD* written) {
    if (written) {
        *written = 0;
    }
    if (handle != &gJob || !written || (!bytes && count != 0)) {
        return FALSE;
    }
    gBytes += count;
    *written = count;
    return TRUE;
}

__attribute__((visibility("default"))) BOOL DrvSplStartPage(void* job) {
    return job == &gJob;
}

__attribute__((visibility("default"))) BOOL DrvSplEndPage(void* job) {
    return job == &gJob;
}

__attribute__((visibility("default"))) BOOL DrvSplEndDoc(void* job) {
    return job == &gJob;
}

__attribute__((visibility("default"))) BOOL DrvSplClose(void* job) {
    return job == &gJob;
}

__attribute__((visibility("default"))) std::uint64_t GrynNullSpoolBytes() {
    return gBytes.load();
}

} // extern "C"
