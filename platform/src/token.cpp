// Access tokens: the process's identity, impersonation by the calling thread and AccessCheck.
#include "platform/winbase.h"
#include "platform/winspool.h"

#include "handles.h"
#include "machine_state.h"
#include "security_internal.h"
#include "wide.h"

#include <atomic>
#include <memory>

using namespace gryn::platform;

namespace {

// The machine parts of every user SID (S-1-5-21-a-b-c-rid); fixed, so that each process of
// the machine derives the same SID for a user.
constexpr DWORD kMachinePart1 = 3045718423u;
constexpr DWORD kMachinePart2 = 1604711939u;
constexpr DWORD kMachinePart3 = 2860092077u;
constexpr DWORD kFirstUserRid = 1000;

const GENERIC_MAPPING kTokenMapping = {
    STANDARD_RIGHTS_READ | TOKEN_QUERY,
    STANDARD_RIGHTS_WRITE | TOKEN_ADJUST_PRIVILEGES | TOKEN_ADJUST_GROUPS | TOKEN_ADJUST_DEFAULT,
    STANDARD_RIGHTS_EXECUTE,
    TOKEN_ALL_ACCESS,
};

// What a token holds, taken when it is made.
struct TokenData {
    bool impersonation = false;
    SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
    Identity identity;
};

// A token handle: the token and the access the handle was opened with. A token that
// RevertToPrinterSelf answered also keeps the thread's impersonation it took away (null when the
// thread acted as the process), which ImpersonatePrinterClient puts back.
struct TokenObject : KernelObject {
    TokenObject(std::shared_ptr<const TokenData> d, ACCESS_MASK a)
        : KernelObject(ObjectKind::Token), data(std::move(d)), access(a) {}
    std::shared_ptr<const TokenData> data;
    ACCESS_MASK access;
    bool printerClient = false;
    std::shared_ptr<const TokenData> client;
};

// Impersonation is a thread's own: the token the calling thread acts under, if any.
thread_local std::shared_ptr<const TokenData> t_impersonation;

// The identity a printer driver's code runs under: the client's, unless RevertToPrinterSelf made
// the spooler's identity the one in force. Kept for the process, so that it can be asked at any
// moment (from inside any service the driver calls).
std::atomic<DWORD> g_printerIdentity{GRYN_IDENTITY_CLIENT};

BOOL OpenToken(std::shared_ptr<const TokenData> data, DWORD desiredAccess, HANDLE* tokenHandle) {
    ACCESS_MASK access = MapGenericRights(desiredAccess, kTokenMapping);
    if (access & MAXIMUM_ALLOWED) {
        access = TOKEN_ALL_ACCESS;
    }
    HANDLE h = InsertHandle(std::make_shared<TokenObject>(std::move(data), access));
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *tokenHandle = h;
    return TRUE;
}

// Checks the token handle AccessCheck was given; sets the last error when it is unfit.
std::shared_ptr<TokenObject> FitClientToken(HANDLE h) {
    auto token = LookupAs<TokenObject>(h, ObjectKind::Token);
    if (!token) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!token->data->impersonation) {
        SetLastError(ERROR_NO_IMPERSONATION_TOKEN);
        return nullptr;
    }
    if (token->data->level < SecurityIdentification) {
        SetLastError(ERROR_BAD_IMPERSONATION_LEVEL);
        return nullptr;
    }
    if (!(token->access & TOKEN_QUERY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return token;
}

} // namespace

namespace gryn::platform {

SidBytes UserSid(std::u16string_view userName) {
    // FNV-1a over the name folded to upper case gives the relative id.
    std::uint32_t h = 2166136261u;
    for (char16_t c : userName) {
        char16_t f = FoldCase(c);
        h = (h ^ (f & 0xFF)) * 16777619u;
        h = (h ^ (f >> 8)) * 16777619u;
    }
    DWORD rid = kFirstUserRid + h % (0x7FFFFFFFu - kFirstUserRid);
    return MakeSid(5, {SECURITY_NT_NON_UNIQUE, kMachinePart1, kMachinePart2, kMachinePart3, rid});
}

Identity ProcessIdentity() {
    Identity id;
    id.user = UserSid(UserName());
    id.groups.push_back(MakeSid(1, {SECURITY_WORLD_RID}));
    id.groups.push_back(MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}));
    id.groups.push_back(MakeSid(5, {SECURITY_AUTHENTICATED_USER_RID}));
    if (UserIsAdministrator()) {
        id.groups.push_back(MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
    }
    return id;
}

Identity EffectiveIdentity() {
    if (t_impersonation) {
        return t_impersonation->identity;
    }
    return ProcessIdentity();
}

} // namespace gryn::platform

PLATFORM_API BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL ImpersonationLevel) {
    if (ImpersonationLevel < SecurityAnonymous || ImpersonationLevel > SecurityDelegation) {
        SetLastError(ERROR_BAD_IMPERSONATION_LEVEL);
        return FALSE;
    }
    auto data = std::make_shared<TokenData>();
    data->impersonation = true;
    data->level = ImpersonationLevel;
    data->identity = ProcessIdentity();
    t_impersonation = std::move(data);
    return TRUE;
}

PLATFORM_API BOOL RevertToSelf() {
    t_impersonation.reset();
    return TRUE;
}

PLATFORM_API BOOL OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL /*OpenAsSelf*/,
                                  HANDLE* TokenHandle) {
    if (!TokenHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (ThreadHandle != GetCurrentThread()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!t_impersonation) {
        SetLastError(ERROR_NO_TOKEN);
        return FALSE;
    }
    return OpenToken(t_impersonation, DesiredAccess, TokenHandle);
}

PLATFORM_API BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, HANDLE* TokenHandle) {
    if (!TokenHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (ProcessHandle != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto data = std::make_shared<TokenData>();
    data->identity = ProcessIdentity();
    return OpenToken(std::move(data), DesiredAccess, TokenHandle);
}

PLATFORM_API BOOL AccessCheck(PSECURITY_DESCRIPTOR pSecurityDescriptor, HANDLE ClientToken,
                              DWORD DesiredAccess, GENERIC_MAPPING* GenericMapping,
                              PRIVILEGE_SET* PrivilegeSet, LPDWORD PrivilegeSetLength, LPDWORD GrantedAccess,
                              BOOL* AccessStatus) {
    if (!GenericMapping || !PrivilegeSetLength || !GrantedAccess || !AccessStatus) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto token = FitClientToken(ClientToken);
    if (!token) {
        return FALSE;
    }
    DescriptorParts parts;
    if (!ReadDescriptor(pSecurityDescriptor, parts) || !parts.owner || !parts.group) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    // No privilege takes part in the check; the set the caller gets is empty.
    if (*PrivilegeSetLength < sizeof(PRIVILEGE_SET)) {
        *PrivilegeSetLength = sizeof(PRIVILEGE_SET);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (PrivilegeSet) {
        PrivilegeSet->PrivilegeCount = 0;
        PrivilegeSet->Control = 0;
    }
    ACCESS_MASK granted = CheckDacl(parts.dacl, parts.daclAcl, token->data->identity, DesiredAccess,
                                    *GenericMapping, parts.owner);
    *GrantedAccess = granted;
    *AccessStatus = granted != 0 ? TRUE : FALSE;
    if (!granted) {
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return TRUE;
}

PLATFORM_API HANDLE RevertToPrinterSelf() {
    if (g_printerIdentity.load() == GRYN_IDENTITY_SPOOLER) {
        SetLastError(ERROR_NO_TOKEN);
        return nullptr;
    }
    auto data = t_impersonation;
    if (!data) {
        auto own = std::make_shared<TokenData>();
        own->impersonation = true;
        own->level = SecurityImpersonation;
        own->identity = ProcessIdentity();
        data = std::move(own);
    }
    auto token = std::make_shared<TokenObject>(data, TOKEN_ALL_ACCESS);
    token->printerClient = true;
    token->client = t_impersonation;
    HANDLE h = InsertHandle(token);
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    t_impersonation.reset();
    g_printerIdentity.store(GRYN_IDENTITY_SPOOLER);
    return h;
}

PLATFORM_API BOOL ImpersonatePrinterClient(HANDLE hToken) {
    auto token = LookupAs<TokenObject>(hToken, ObjectKind::Token);
    if (!token || !token->printerClient) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RemoveHandleOfKind(hToken, ObjectKind::Token);
    t_impersonation = token->client;
    g_printerIdentity.store(GRYN_IDENTITY_CLIENT);
    return TRUE;
}

PLATFORM_API DWORD GrynPrinterIdentity() {
    return g_printerIdentity.load();
}

PLATFORM_API void GrynResetPrinterIdentity() {
    g_printerIdentity.store(GRYN_IDENTITY_CLIENT);
}
