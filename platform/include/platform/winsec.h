// Security identifiers, access-control lists, security descriptors, tokens and access checks.
#pragma once

#include "platform/wintypes.h"

// A SID: revision, sub-authority count, 6-byte identifier authority, then 32-bit
// sub-authorities (8 + 4n bytes).
struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
struct SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
};
using PSID = void*;

struct ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
using PACL = ACL*;
static_assert(sizeof(ACL) == 8);

struct ACE_HEADER {
    BYTE AceType;
    BYTE AceFlags;
    WORD AceSize;
};
struct ACCESS_ALLOWED_ACE {
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
};

// The absolute form of a security descriptor, 40 bytes.
struct SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
};
using PSECURITY_DESCRIPTOR = void*;
static_assert(sizeof(SECURITY_DESCRIPTOR) == 40);

struct GENERIC_MAPPING {
    ACCESS_MASK GenericRead;
    ACCESS_MASK GenericWrite;
    ACCESS_MASK GenericExecute;
    ACCESS_MASK GenericAll;
};

struct LUID_AND_ATTRIBUTES {
    DWORD LowPart;
    LONG HighPart;
    DWORD Attributes;
};
struct PRIVILEGE_SET {
    DWORD PrivilegeCount;
    DWORD Control;
    LUID_AND_ATTRIBUTES Privilege[1];
};
static_assert(sizeof(PRIVILEGE_SET) == 20);

enum SECURITY_IMPERSONATION_LEVEL {
    SecurityAnonymous = 0,
    SecurityIdentification = 1,
    SecurityImpersonation = 2,
    SecurityDelegation = 3
};

constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;
constexpr DWORD ACL_REVISION = 2;
constexpr BYTE ACCESS_ALLOWED_ACE_TYPE = 0;
constexpr BYTE ACCESS_DENIED_ACE_TYPE = 1;
constexpr WORD SE_DACL_PRESENT = 0x0004;
constexpr WORD SE_DACL_DEFAULTED = 0x0008;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
constexpr DWORD TOKEN_DUPLICATE = 0x0002;
constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 32;
constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 544;
constexpr DWORD DOMAIN_ALIAS_RID_USERS = 545;
constexpr DWORD SECURITY_LOCAL_SYSTEM_RID = 18;
constexpr DWORD SECURITY_WORLD_RID = 0;
#define SECURITY_NT_AUTHORITY {{0, 0, 0, 0, 0, 5}}
#define SECURITY_WORLD_SID_AUTHORITY {{0, 0, 0, 0, 0, 1}}

PLATFORM_API BOOL AllocateAndInitializeSid(SID_IDENTIFIER_AUTHORITY* pIdentifierAuthority,
                                           BYTE nSubAuthorityCount, DWORD nSubAuthority0, DWORD nSubAuthority1,
                                           DWORD nSubAuthority2, DWORD nSubAuthority3, DWORD nSubAuthority4,
                                           DWORD nSubAuthority5, DWORD nSubAuthority6, DWORD nSubAuthority7,
                                           PSID* pSid);
PLATFORM_API PSID FreeSid(PSID pSid);
PLATFORM_API DWORD GetLengthSid(PSID pSid);
PLATFORM_API BOOL IsValidSid(PSID pSid);
PLATFORM_API BOOL EqualSid(PSID pSid1, PSID pSid2);

PLATFORM_API BOOL InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision);
// Fails with ERROR_ALLOTTED_SPACE_EXCEEDED when the ACE does not fit the ACL's size.
PLATFORM_API BOOL AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid);
PLATFORM_API BOOL AddAccessDeniedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid);
constexpr DWORD ERROR_ALLOTTED_SPACE_EXCEEDED = 1344;

PLATFORM_API BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
// A present null DACL grants every access; a present empty DACL grants none.
PLATFORM_API BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                            PACL pDacl, BOOL bDaclDefaulted);
PLATFORM_API BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner,
                                             BOOL bOwnerDefaulted);
PLATFORM_API BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pGroup,
                                             BOOL bGroupDefaulted);
PLATFORM_API BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor);

// Tokens hold the current user's SID and groups (Everyone, Users, and Administrators when the
// machine settings say the user is one). A thread has a token only while it impersonates.
PLATFORM_API BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL ImpersonationLevel);
PLATFORM_API BOOL RevertToSelf();
// ERROR_NO_TOKEN when the thread does not impersonate.
PLATFORM_API BOOL OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL OpenAsSelf, HANDLE* TokenHandle);
PLATFORM_API BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, HANDLE* TokenHandle);
// Needs an impersonation token (ERROR_NO_IMPERSONATION_TOKEN for a process token). Generic
// rights in the desired access are mapped first.
PLATFORM_API BOOL AccessCheck(PSECURITY_DESCRIPTOR pSecurityDescriptor, HANDLE ClientToken, DWORD DesiredAccess,
                              GENERIC_MAPPING* GenericMapping, PRIVILEGE_SET* PrivilegeSet,
                              LPDWORD PrivilegeSetLength, LPDWORD GrantedAccess, BOOL* AccessStatus);
PLATFORM_API void MapGenericMask(LPDWORD AccessMask, GENERIC_MAPPING* GenericMapping);
