// Stand-in of the job-credential library: serves the interface table of one version (517 unless
// the machine settings say otherwise) and keeps each user's job credentials in the memory of the
// process, never in a file.
#include "connections.h"
#include "operations.h"
#include "test_switches.h"

#include "contracts/job_credential_api.h"

#include <mutex>
#include <new>
#include <set>

namespace {

// The tables handed out and not yet given back.
std::mutex& TablesLock() {
    static std::mutex lock;
    return lock;
}

std::set<JobCredentialInterface*>& Tables() {
    static std::set<JobCredentialInterface*> tables;
    return tables;
}

} // namespace

// Answers 0 with *table set to a new copy of the interface table when the version is the one
// served; ERROR_NOT_SUPPORTED (with *table null) for any other version, ERROR_INVALID_PARAMETER
// for a null table pointer, ERROR_NOT_ENOUGH_MEMORY when no copy can be made.
extern "C" __attribute__((visibility("default"))) DWORD JCGetInterface(std::uint16_t version,
                                                                       JobCredentialInterface** table) {
    if (!table) {
        return ERROR_INVALID_PARAMETER;
    }
    *table = nullptr;
    if (version != velda::ServedVersion()) {
        return ERROR_NOT_SUPPORTED;
    }
    auto* copy = new (std::nothrow) JobCredentialInterface(velda::OperationTable());
    if (!copy) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    std::lock_guard<std::mutex> hold(TablesLock());
    Tables().insert(copy);
    *table = copy;
    return 0;
}

// Gives a table of JCGetInterface back: 0, or ERROR_INVALID_PARAMETER for a pointer that is not
// a table handed out (nothing is freed then).
extern "C" __attribute__((visibility("default"))) DWORD JCDisposeInterface(JobCredentialInterface* table) {
    std::lock_guard<std::mutex> hold(TablesLock());
    if (Tables().erase(table) != 1) {
        return ERROR_INVALID_PARAMETER;
    }
    delete table;
    return 0;
}

// For tests: how many connections Open made that Close has not ended yet, in the whole process.
extern "C" __attribute__((visibility("default"))) DWORD VeldaOpenConnectionCount() {
    return velda::OpenConnectionCount();
}
