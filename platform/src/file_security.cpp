// Security of files and folders: the owner and DACL kept with an entry, inheritance from the
// nearest folder with a DACL, the access checks of the file functions and Set/GetFileSecurityW.
#include "file_security.h"

#include "file_common.h"
#include "machine_state.h"

#include "platform/folder_security.h"
#include "platform/winbase.h"
#include "platform/winfile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace gryn::platform {

namespace {

GENERIC_MAPPING FileMapping() {
    return GENERIC_MAPPING{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
}

// The folder of a host path inside the machine; empty at the machine's root or outside it.
std::string ParentInMachine(const std::string& host) {
    const std::string& root = Machine()->root;
    const std::size_t slash = host.rfind('/');
    if (root.empty() || slash == std::string::npos || slash <= root.size() ||
        host.compare(0, root.size(), root) != 0) {
        return "";
    }
    return host.substr(0, slash);
}

// Appends one ACE to an ACL body under construction.
void AppendAce(std::vector<BYTE>& body, BYTE type, BYTE flags, ACCESS_MASK mask, const BYTE* sid) {
    const std::size_t sidSize = SidSize(sid);
    const WORD size = static_cast<WORD>(8 + sidSize);
    const std::size_t at = body.size();
    body.resize(at + size);
    body[at] = type;
    body[at + 1] = flags;
    std::memcpy(&body[at + 2], &size, 2);
    std::memcpy(&body[at + 4], &mask, 4);
    std::memcpy(&body[at + 8], sid, sidSize);
}

// An ACL of the ACE bodies given.
std::vector<BYTE> MakeAcl(const std::vector<BYTE>& aces, WORD count) {
    std::vector<BYTE> acl(8);
    acl[0] = ACL_REVISION;
    const WORD size = static_cast<WORD>(8 + aces.size());
    std::memcpy(&acl[2], &size, 2);
    std::memcpy(&acl[4], &count, 2);
    acl.insert(acl.end(), aces.begin(), aces.end());
    return acl;
}

// The ACEs a folder's DACL passes on to an entry `depth` levels below it.
std::vector<BYTE> InheritedAcl(const std::vector<BYTE>& folderAcl, bool isDir, int depth) {
    std::vector<BYTE> aces;
    WORD count = 0;
    for (const AceView& ace : AcesOf(folderAcl.data())) {
        if (!ace.sid) {
            continue;
        }
        const bool passes = isDir ? (ace.flags & CONTAINER_INHERIT_ACE) : (ace.flags & OBJECT_INHERIT_ACE);
        if (!passes || (depth > 1 && (ace.flags & NO_PROPAGATE_INHERIT_ACE))) {
            continue;
        }
        AppendAce(aces, ace.type, INHERITED_ACE, ace.mask, ace.sid);
        ++count;
    }
    return MakeAcl(aces, count);
}

DWORD Check(const EffectiveSecurity& security, ACCESS_MASK desired) {
    const GENERIC_MAPPING mapping = FileMapping();
    const BYTE* acl = security.acl.empty() ? nullptr : security.acl.data();
    // Without an ACL to walk the identity plays no part, and it is not built (its SIDs are
    // several blocks).
    const Identity identity = security.dacl == DaclKind::List && acl ? EffectiveIdentity() : Identity{};
    const ACCESS_MASK granted = CheckDacl(security.dacl, acl, identity, desired, mapping,
                                          security.owner.empty() ? nullptr : security.owner.data());
    return granted ? 0 : ERROR_ACCESS_DENIED;
}

bool IsDirHost(const std::string& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The calling thread's GrynBeginFolderSecurityOnce levels and the stored security of each folder
// read inside them (whether it has any, and what).
struct FolderSecurityKept {
    struct Folder {
        std::string host;
        bool stored = false;
        StoredSecurity security;
    };
    int depth = 0;
    std::vector<Folder> folders;
};
// A scope is opened and closed by one thread around its own reads, so the scopes are per thread.
thread_local FolderSecurityKept t_folderSecurity;

// The stored security of a folder: inside a scope, what its first read found.
bool ReadFolderSecurity(const char* host, StoredSecurity& out) {
    FolderSecurityKept& kept = t_folderSecurity;
    if (kept.depth == 0) {
        return ReadStoredSecurity(host, out);
    }
    for (const FolderSecurityKept::Folder& folder : kept.folders) {
        if (folder.host == host) {
            out = folder.security;
            return folder.stored;
        }
    }
    const bool stored = ReadStoredSecurity(host, out);
    kept.folders.push_back({host, stored, out});
    return stored;
}

} // namespace

void ForgetFolderSecurity() {
    t_folderSecurity.folders.clear();
}

EffectiveSecurity EffectiveSecurityOf(const std::string& host, bool isDir) {
    EffectiveSecurity out;
    StoredSecurity own;
    if (isDir ? ReadFolderSecurity(host.c_str(), own) : ReadStoredSecurity(host, own)) {
        out.owner = own.owner;
        if (own.hasDacl) {
            out.dacl = own.nullDacl ? DaclKind::Null : DaclKind::List;
            out.acl = own.dacl;
            return out;
        }
    }
    // The folders up to the machine's root (as ParentInMachine gives them, one after the other)
    // are read in one copy of the path, cut at each of its slashes from the end.
    const std::shared_ptr<const MachineSettings> machine = Machine();
    const std::string& root = machine->root;
    if (root.empty() || host.compare(0, root.size(), root) != 0) {
        return out;
    }
    std::string folder = host;
    int depth = 1;
    for (std::size_t end = folder.size(); end > 0; ++depth) {
        const std::size_t slash = folder.rfind('/', end - 1);
        if (slash == std::string::npos || slash <= root.size()) {
            break;
        }
        folder[slash] = '\0';
        end = slash;
        StoredSecurity stored;
        if (ReadFolderSecurity(folder.c_str(), stored) && stored.hasDacl) {
            if (stored.nullDacl) {
                return out; // a null DACL passes nothing on: everything granted
            }
            out.dacl = DaclKind::List;
            out.acl = InheritedAcl(stored.dacl, isDir, depth);
            return out;
        }
    }
    return out;
}

DWORD CheckEntryAccess(const std::string& host, bool isDir, ACCESS_MASK desired) {
    return Check(EffectiveSecurityOf(host, isDir), desired);
}

DWORD CheckCreateAccess(const std::string& host, bool isDir) {
    const std::string folder = ParentInMachine(host);
    if (folder.empty()) {
        return 0;
    }
    return CheckEntryAccess(folder, true, isDir ? FILE_ADD_SUBDIRECTORY : FILE_ADD_FILE);
}

DWORD CheckDeleteAccess(const std::string& host, bool isDir) {
    if (CheckEntryAccess(host, isDir, DELETE) == 0) {
        return 0;
    }
    const std::string folder = ParentInMachine(host);
    if (!folder.empty() && CheckEntryAccess(folder, true, FILE_DELETE_CHILD) == 0) {
        return 0;
    }
    return ERROR_ACCESS_DENIED;
}

DWORD CheckWriteOrCreateAccess(const std::string& host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) == 0) {
        return CheckEntryAccess(host, S_ISDIR(st.st_mode), FILE_GENERIC_WRITE);
    }
    return CheckCreateAccess(host, false);
}

} // namespace gryn::platform

using namespace gryn::platform;

namespace {

// Maps the path of an existing entry; 0 or the error.
DWORD MapEntry(LPCWSTR path, MappedPath& mapped) {
    if (DWORD error = MapFilePath(path, mapped)) {
        return error;
    }
    return mapped.exists ? 0 : ERROR_FILE_NOT_FOUND;
}

} // namespace

PLATFORM_API BOOL SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                                   PSECURITY_DESCRIPTOR pSecurityDescriptor) {
    MappedPath mapped;
    if (DWORD error = MapEntry(lpFileName, mapped)) {
        return Fail(error);
    }
    DescriptorParts parts;
    if (!ReadDescriptor(pSecurityDescriptor, parts)) {
        return Fail(ERROR_INVALID_SECURITY_DESCR);
    }
    if (IsHostLink(mapped.host)) {
        return Fail(ERROR_NOT_SUPPORTED);
    }
    const bool isDir = IsDirHost(mapped.host);
    const EffectiveSecurity current = EffectiveSecurityOf(mapped.host, isDir);
    StoredSecurity stored;
    ReadStoredSecurity(mapped.host, stored);
    if (SecurityInformation & OWNER_SECURITY_INFORMATION) {
        if (!parts.owner) {
            return Fail(ERROR_INVALID_OWNER);
        }
        const Identity identity = EffectiveIdentity();
        const bool mayTakeOwnership = UserIsAdministrator() && identity.Holds(MakeSid(5, {32, 544}).data());
        if (!mayTakeOwnership && Check(current, WRITE_OWNER) != 0) {
            return Fail(ERROR_ACCESS_DENIED);
        }
        if (!identity.Holds(parts.owner)) {
            return Fail(ERROR_INVALID_OWNER);
        }
        stored.owner.assign(parts.owner, parts.owner + SidSize(parts.owner));
    }
    if (SecurityInformation & DACL_SECURITY_INFORMATION) {
        if (Check(current, WRITE_DAC) != 0) {
            return Fail(ERROR_ACCESS_DENIED);
        }
        stored.hasDacl = parts.dacl != DaclKind::Absent;
        stored.nullDacl = parts.dacl == DaclKind::Null;
        stored.dacl.clear();
        if (parts.dacl == DaclKind::List) {
            stored.dacl.assign(parts.daclAcl, parts.daclAcl + AclSizeOf(parts.daclAcl));
        }
    }
    if (!WriteStoredSecurity(mapped.host, stored)) {
        return Fail(errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ErrorFromErrno(errno));
    }
    return TRUE;
}

PLATFORM_API BOOL GetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                                   PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength,
                                   LPDWORD lpnLengthNeeded) {
    if (!lpnLengthNeeded) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    MappedPath mapped;
    if (DWORD error = MapEntry(lpFileName, mapped)) {
        return Fail(error);
    }
    const EffectiveSecurity security = EffectiveSecurityOf(mapped.host, IsDirHost(mapped.host));
    if (Check(security, READ_CONTROL) != 0) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    // Self-relative: revision, control, then the offsets of owner, group, SACL and DACL.
    constexpr std::size_t kHeader = 20;
    const bool withOwner = (RequestedInformation & OWNER_SECURITY_INFORMATION) && !security.owner.empty();
    const bool withDacl =
        (RequestedInformation & DACL_SECURITY_INFORMATION) && security.dacl != DaclKind::Absent;
    const std::size_t ownerBytes = withOwner ? security.owner.size() : 0;
    const std::size_t aclBytes = withDacl && security.dacl == DaclKind::List ? security.acl.size() : 0;
    const std::size_t needed = kHeader + ownerBytes + aclBytes;
    *lpnLengthNeeded = static_cast<DWORD>(needed);
    if (!pSecurityDescriptor || nLength < needed) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    auto* out = static_cast<BYTE*>(pSecurityDescriptor);
    std::memset(out, 0, needed);
    out[0] = SECURITY_DESCRIPTOR_REVISION;
    WORD control = SE_SELF_RELATIVE | (withDacl ? SE_DACL_PRESENT : 0);
    std::memcpy(out + 2, &control, 2);
    DWORD at = kHeader;
    if (withOwner) {
        std::memcpy(out + 4, &at, 4);
        std::memcpy(out + at, security.owner.data(), ownerBytes);
        at += static_cast<DWORD>(ownerBytes);
    }
    if (aclBytes) {
        std::memcpy(out + 16, &at, 4);
        std::memcpy(out + at, security.acl.data(), aclBytes);
    }
    return TRUE;
}

PLATFORM_API void GrynBeginFolderSecurityOnce() {
    ++gryn::platform::t_folderSecurity.depth;
}

PLATFORM_API void GrynEndFolderSecurityOnce() {
    gryn::platform::FolderSecurityKept& kept = gryn::platform::t_folderSecurity;
    if (kept.depth > 0 && --kept.depth == 0) {
        kept.folders.clear();
    }
}

namespace {
// The observer of file writes a test set, and its data.
std::atomic<void (*)(LPCWSTR, void*)> g_writeObserver{nullptr};
std::atomic<void*> g_writeObserverData{nullptr};
} // namespace

void gryn::platform::NoteFileWrite(LPCWSTR path) {
    if (auto observer = g_writeObserver.load()) {
        observer(path, g_writeObserverData.load());
    }
}

PLATFORM_API void GrynSetFileWriteObserver(void (*observer)(LPCWSTR path, void* data), void* data) {
    g_writeObserverData.store(data);
    g_writeObserver.store(observer);
}
