// The mutex functions: creating and opening mutexes with their access checks, waiting, releasing.
#include "platform/winsync.h"

#include "platform/winbase.h"

#include "handles.h"
#include "mutex_store.h"
#include "process_wait.h"
#include "security_internal.h"
#include "wide.h"

#include <cerrno>

using namespace gryn::platform;

namespace {

// Puts the Win32 mutex calls on top of SharedMutex, whose lock lives in shared memory. Creating
// and opening a named mutex meet in OpenOrCreate, while an unnamed one comes straight from
// CreateUnnamedMutex; both paths wrap the object in a MutexObject that records the access granted
// to that handle. ReleaseMutex and WaitForSingleObject look the handle up again, test that
// recorded access and turn the pthread error number into a Windows result. The DACL is therefore
// consulted only when an existing mutex is opened, not at each use.
constexpr DWORD kErrorTooManyPosts = 298; // the owner's recursion count would overflow

// The order is read, write, execute, all. GENERIC_READ alone yields a handle that can release but
// lacks the SYNCHRONIZE that waiting demands; GENERIC_EXECUTE yields the reverse.
const GENERIC_MAPPING kMutexMapping = {
    STANDARD_RIGHTS_READ | MUTEX_MODIFY_STATE,
    STANDARD_RIGHTS_WRITE,
    STANDARD_RIGHTS_EXECUTE | SYNCHRONIZE,
    MUTEX_ALL_ACCESS,
};

// A mutex handle: the object and the access the handle was granted.
struct MutexObject : KernelObject {
    MutexObject(std::shared_ptr<SharedMutex> m, ACCESS_MASK a)
        : KernelObject(ObjectKind::Mutex), shared(std::move(m)), access(a) {}
    std::shared_ptr<SharedMutex> shared;
    // Belongs to the handle, not the mutex: two handles may share one SharedMutex and still differ
    // in what they may do.
    ACCESS_MASK access;
};

// The access a creator of a new object gets: what it asked for.
ACCESS_MASK CreatorAccess(DWORD desired) {
    // The request is not held against the new object's own DACL, so a creator can get rights that
    // the DACL would refuse to a later opener.
    ACCESS_MASK access = MapGenericRights(desired, kMutexMapping);
    return (access & MAXIMUM_ALLOWED) ? MUTEX_ALL_ACCESS : access;
}

// The security a named mutex gets from its creator's attributes: the descriptor's DACL, or the
// default DACL (the creator's user, Administrators and SYSTEM) when it names none.
bool SecurityFromAttributes(const SECURITY_ATTRIBUTES* sa, MutexSecurity& out) {
    if (!sa || !sa->lpSecurityDescriptor) {
        out.kind = DaclKind::List;
        out.acl = DefaultDacl(EffectiveIdentity(), MUTEX_ALL_ACCESS);
        return true;
    }
    DescriptorParts parts;
    if (!ReadDescriptor(sa->lpSecurityDescriptor, parts)) {
        return false;
    }
    switch (parts.dacl) {
    // Absent and Null must stay apart: a descriptor without a DACL falls back to the default list,
    // while a null DACL is stored as its own kind with no entries.
    case DaclKind::Absent:
        out.kind = DaclKind::List;
        out.acl = DefaultDacl(EffectiveIdentity(), MUTEX_ALL_ACCESS);
        return true;
    case DaclKind::Null:
        out.kind = DaclKind::Null;
        out.acl.clear();
        return true;
    case DaclKind::List:
        out.kind = DaclKind::List;
        out.acl.assign(parts.daclAcl, parts.daclAcl + AclSizeOf(parts.daclAcl));
        return true;
    }
    return false;
}

HANDLE InsertMutex(std::shared_ptr<SharedMutex> m, ACCESS_MASK access, bool ownedByUs) {
    SharedMutex* raw = m.get();
    HANDLE h = InsertHandle(std::make_shared<MutexObject>(std::move(m), access));
    if (!h) {
        if (ownedByUs) {
            raw->Release();
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return h;
}

// Opens an existing named mutex for the desired access, or creates it when security is given.
HANDLE OpenOrCreate(std::u16string_view name, const MutexSecurity* security, bool initialOwner,
                    DWORD desired) {
    DWORD error = ERROR_SUCCESS;
    std::string file = MutexFileOf(name, error);
    if (file.empty()) {
        SetLastError(error);
        return nullptr;
    }
    bool created = false;
    auto m = OpenNamedMutex(file, security, initialOwner, &created, error);
    if (!m) {
        SetLastError(error);
        return nullptr;
    }
    // Only the call that really made the object skips the DACL check and may start as owner. Last
    // error is cleared so that a stale ERROR_ALREADY_EXISTS cannot make the new mutex look like an
    // old one.
    if (created) {
        HANDLE h = InsertMutex(std::move(m), CreatorAccess(desired), initialOwner);
        if (h) {
            SetLastError(ERROR_SUCCESS);
        }
        return h;
    }
    // The security stored with the existing mutex decides here; the attributes passed by this
    // caller have no effect on it.
    const MutexSecurity& kept = m->Security();
    ACCESS_MASK granted = CheckDacl(kept.kind, kept.acl.empty() ? nullptr : kept.acl.data(),
                                    EffectiveIdentity(), desired, kMutexMapping);
    if (!granted) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The initial owner request is dropped for an existing mutex, so the caller has to wait for it
    // like anyone else.
    HANDLE h = InsertMutex(std::move(m), granted, false);
    // The handle is valid even though an error is set; a plain open passes no security and leaves
    // last error alone.
    if (h && security) {
        SetLastError(ERROR_ALREADY_EXISTS);
    }
    return h;
}

HANDLE CreateMutexCore(LPSECURITY_ATTRIBUTES sa, LPCWSTR name, bool initialOwner, DWORD desired) {
    MutexSecurity security;
    if (!SecurityFromAttributes(sa, security)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return nullptr;
    }
    // An unnamed mutex has its descriptor checked above but not stored, since no one can open it
    // by name.
    if (View(name).empty()) {
        auto m = CreateUnnamedMutex(initialOwner);
        if (!m) {
            return nullptr;
        }
        HANDLE h = InsertMutex(std::move(m), CreatorAccess(desired), initialOwner);
        if (h) {
            SetLastError(ERROR_SUCCESS);
        }
        return h;
    }
    return OpenOrCreate(View(name), &security, initialOwner, desired);
}

} // namespace

PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                 LPCWSTR lpName) {
    // Full access is requested, so an existing mutex whose DACL grants less is refused;
    // CreateMutexExW lets the caller ask for fewer rights.
    return CreateMutexCore(lpMutexAttributes, lpName, bInitialOwner != FALSE, MUTEX_ALL_ACCESS);
}

PLATFORM_API HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES lpMutexAttributes, LPCWSTR lpName, DWORD dwFlags,
                                   DWORD dwDesiredAccess) {
    if (dwFlags & ~CREATE_MUTEX_INITIAL_OWNER) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateMutexCore(lpMutexAttributes, lpName, (dwFlags & CREATE_MUTEX_INITIAL_OWNER) != 0,
                           dwDesiredAccess);
}

PLATFORM_API HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL /*bInheritHandle*/, LPCWSTR lpName) {
    if (!lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Null security keeps OpenOrCreate from creating anything: a name without an object ends in
    // ERROR_FILE_NOT_FOUND.
    return OpenOrCreate(View(lpName), nullptr, false, dwDesiredAccess);
}

PLATFORM_API BOOL ReleaseMutex(HANDLE hMutex) {
    auto mutex = LookupAs<MutexObject>(hMutex, ObjectKind::Mutex);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(mutex->access & MUTEX_MODIFY_STATE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Undoes one acquisition only. The lock is recursive, so a thread that waited successfully
    // three times must release three times before another can take it.
    if (mutex->shared->Release() != 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

PLATFORM_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    auto mutex = LookupAs<MutexObject>(hHandle, ObjectKind::Mutex);
    // A handle that is no mutex is offered to the child process wait first; only when that
    // declines it is the handle reported as invalid.
    if (DWORD ended = 0; !mutex && WaitForChildProcess(hHandle, dwMilliseconds, &ended)) {
        return ended;
    }
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    if (!(mutex->access & SYNCHRONIZE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return WAIT_FAILED;
    }
    switch (mutex->shared->Acquire(dwMilliseconds)) {
    case 0:
        return WAIT_OBJECT_0;
    // The previous owner ended while holding the lock. The caller owns it now, just as after
    // WAIT_OBJECT_0, and must release it.
    case EOWNERDEAD:
        return WAIT_ABANDONED;
    case ETIMEDOUT:
    // EBUSY comes from the try-lock used for a zero timeout, ETIMEDOUT from a wait whose deadline
    // passed.
    case EBUSY:
        return WAIT_TIMEOUT;
    case EAGAIN:
        SetLastError(kErrorTooManyPosts);
        return WAIT_FAILED;
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
}
