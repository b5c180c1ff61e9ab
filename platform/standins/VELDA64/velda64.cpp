// Stand-in of the job-credential library: serves the interface table of one version (517 unless
// the machine settings say otherwise) and the credential transform table (642), and keeps each user's job
// credentials in the memory of the process, never in a file.
#include "connections.h"
#include "operations.h"
#include "test_switches.h"
#include "transform.h"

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

// The transform tables handed out, by the pointer they were handed out as.
std::set<JobCredentialInterface*>& TransformTables() {
    static std::set<JobCredentialInterface*> tables;
    return tables;
}

// A new copy of the transform table through the out pointer of JCGetInterface.
DWORD HandOutTransformTable(JobCredentialInterface** table) {
    auto* copy = new (std::nothrow) CredentialTransformInterface(velda::TransformTable());
    if (!copy) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    auto* handed = reinterpret_cast<JobCredentialInterface*>(copy);
    std::lock_guard<std::mutex> hold(TablesLock());
    TransformTables().insert(handed);
    *table = handed;
    return 0;
}

} // namespace

// Answers 0 with *table set to a new copy of the interface table when the version is the one
// served, or to a new copy of the transform table (a CredentialTransformInterface) when it is the
// transform version served; ERROR_NOT_SUPPORTED (with *table null) for any other version,
// ERROR_INVALID_PARAMETER for a null table pointer, ERROR_NOT_ENOUGH_MEMORY when no copy can be
// made.
extern "C" __attribute__((visibility("default"))) DWORD JCGetInterface(std::uint16_t version,
                                                                       JobCredentialInterface** table) {
    if (!table) {
        return ERROR_INVALID_PARAMETER;
    }
    *table = nullptr;
    const std::uint16_t transformVersion = velda::ServedTransformVersion();
    if (version != velda::ServedVersion() && transformVersion != 0 && version == transformVersion) {
        return HandOutTransformTable(table);
    }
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
    if (TransformTables().erase(table) == 1) {
        delete reinterpret_cast<CredentialTransformInterface*>(table);
        return 0;
    }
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

// For tests: how many transforms are open, and how many tables of either kind are handed out and
// not given back, in the whole process.
extern "C" __attribute__((visibility("default"))) DWORD VeldaOpenTransformCount() {
    return velda::OpenTransformCount();
}
extern "C" __attribute__((visibility("default"))) DWORD VeldaHandedOutTableCount() {
    std::lock_guard<std::mutex> hold(TablesLock());
    return static_cast<DWORD>(Tables().size() + TransformTables().size());
}
