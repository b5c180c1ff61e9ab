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
// An allowed or denied ACE: header, mask, then the SID from SidStart on (8 + SID bytes).
struct ACCESS_ALLOWED_ACE {
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
};
struct ACCESS_DENIED_ACE {
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
};
static_assert(sizeof(ACE_HEADER) == 4);
static_assert(sizeof(ACCESS_ALLOWED_ACE) == 12);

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
constexpr DWORD ACL_REVISION_DS = 4;
constexpr BYTE SID_REVISION = 1;
constexpr BYTE SID_MAX_SUB_AUTHORITIES = 15;
constexpr BYTE ACCESS_ALLOWED_ACE_TYPE = 0;
constexpr BYTE ACCESS_DENIED_ACE_TYPE = 1;
constexpr BYTE OBJECT_INHERIT_ACE = 0x01;
constexpr BYTE CONTAINER_INHERIT_ACE = 0x02;
constexpr BYTE NO_PROPAGATE_INHERIT_ACE = 0x04;
constexpr BYTE INHERIT_ONLY_ACE = 0x08;
constexpr BYTE INHERITED_ACE = 0x10;
constexpr WORD SE_OWNER_DEFAULTED = 0x0001;
constexpr WORD SE_GROUP_DEFAULTED = 0x0002;
constexpr WORD SE_DACL_PRESENT = 0x0004;
constexpr WORD SE_DACL_DEFAULTED = 0x0008;
constexpr WORD SE_SACL_PRESENT = 0x0010;
constexpr WORD SE_SELF_RELATIVE = 0x8000;
constexpr ACCESS_MASK ACCESS_SYSTEM_SECURITY = 0x01000000;
constexpr DWORD MAXDWORD = 0xFFFFFFFF;
// Access rights of files and folders, and the mapping of the generic rights onto them.
constexpr ACCESS_MASK FILE_READ_DATA = 0x0001;   // folder: FILE_LIST_DIRECTORY
constexpr ACCESS_MASK FILE_WRITE_DATA = 0x0002;  // folder: FILE_ADD_FILE
constexpr ACCESS_MASK FILE_APPEND_DATA = 0x0004; // folder: FILE_ADD_SUBDIRECTORY
constexpr ACCESS_MASK FILE_LIST_DIRECTORY = 0x0001;
constexpr ACCESS_MASK FILE_ADD_FILE = 0x0002;
constexpr ACCESS_MASK FILE_ADD_SUBDIRECTORY = 0x0004;
constexpr ACCESS_MASK FILE_READ_EA = 0x0008;
constexpr ACCESS_MASK FILE_WRITE_EA = 0x0010;
constexpr ACCESS_MASK FILE_EXECUTE = 0x0020;
constexpr ACCESS_MASK FILE_DELETE_CHILD = 0x0040;
constexpr ACCESS_MASK FILE_READ_ATTRIBUTES = 0x0080;
constexpr ACCESS_MASK FILE_WRITE_ATTRIBUTES = 0x0100;
constexpr ACCESS_MASK FILE_ALL_ACCESS = 0x001F01FF;
constexpr ACCESS_MASK FILE_GENERIC_READ = 0x00120089;
constexpr ACCESS_MASK FILE_GENERIC_WRITE = 0x00120116;
constexpr ACCESS_MASK FILE_GENERIC_EXECUTE = 0x001200A0;
// Which parts of a descriptor a call reads or writes.
using SECURITY_INFORMATION = DWORD;
constexpr SECURITY_INFORMATION OWNER_SECURITY_INFORMATION = 0x1;
constexpr SECURITY_INFORMATION GROUP_SECURITY_INFORMATION = 0x2;
constexpr SECURITY_INFORMATION DACL_SECURITY_INFORMATION = 0x4;
constexpr DWORD TOKEN_ASSIGN_PRIMARY = 0x0001;
constexpr DWORD TOKEN_DUPLICATE = 0x0002;
constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_QUERY_SOURCE = 0x0010;
constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD TOKEN_ADJUST_GROUPS = 0x0040;
constexpr DWORD TOKEN_ADJUST_DEFAULT = 0x0080;
constexpr DWORD TOKEN_ADJUST_SESSIONID = 0x0100;
constexpr DWORD TOKEN_ALL_ACCESS = 0x000F01FF;
constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 32;
constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 544;
constexpr DWORD DOMAIN_ALIAS_RID_USERS = 545;
constexpr DWORD SECURITY_LOCAL_SYSTEM_RID = 18;
constexpr DWORD SECURITY_AUTHENTICATED_USER_RID = 11;
constexpr DWORD SECURITY_NT_NON_UNIQUE = 21;
constexpr DWORD SECURITY_WORLD_RID = 0;
constexpr DWORD ERROR_UNKNOWN_REVISION = 1305;
constexpr DWORD ERROR_REVISION_MISMATCH = 1306;
constexpr DWORD ERROR_BAD_IMPERSONATION_LEVEL = 1346;
// clang-format off
#define SECURITY_NT_AUTHORITY {{0, 0, 0, 0, 0, 5}}
#define SECURITY_WORLD_SID_AUTHORITY {{0, 0, 0, 0, 0, 1}}
// clang-format on

// Allocates a SID of up to 8 sub-authorities (more: ERROR_INVALID_SID; null pointers:
// ERROR_INVALID_PARAMETER); the caller frees it with FreeSid.
PLATFORM_API BOOL AllocateAndInitializeSid(SID_IDENTIFIER_AUTHORITY* pIdentifierAuthority,
                                           BYTE nSubAuthorityCount, DWORD nSubAuthority0,
                                           DWORD nSubAuthority1, DWORD nSubAuthority2, DWORD nSubAuthority3,
                                           DWORD nSubAuthority4, DWORD nSubAuthority5, DWORD nSubAuthority6,
                                           DWORD nSubAuthority7, PSID* pSid);
// Frees a SID of AllocateAndInitializeSid; answers null, or the SID back when it was not ours.
PLATFORM_API PSID FreeSid(PSID pSid);
// 8 + 4 * sub-authority count; 0 with ERROR_INVALID_SID for an invalid SID.
PLATFORM_API DWORD GetLengthSid(PSID pSid);
// Revision 1 and at most 15 sub-authorities.
PLATFORM_API BOOL IsValidSid(PSID pSid);
// FALSE with ERROR_SUCCESS when both are valid and differ, with ERROR_INVALID_SID when either
// is invalid.
PLATFORM_API BOOL EqualSid(PSID pSid1, PSID pSid2);

// Writes an empty ACL header; the size is rounded down to a multiple of 4. Less than 8 bytes:
// ERROR_INSUFFICIENT_BUFFER; over 65535: ERROR_INVALID_PARAMETER; a revision other than
// ACL_REVISION..ACL_REVISION_DS: ERROR_REVISION_MISMATCH.
PLATFORM_API BOOL InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision);
// Appends an ACE (8 bytes + the SID) after the ACL's last ACE. Fails with
// ERROR_ALLOTTED_SPACE_EXCEEDED when it does not fit the ACL's size, ERROR_INVALID_ACL for a
// damaged ACL, ERROR_INVALID_SID for a bad SID, ERROR_REVISION_MISMATCH for a bad revision.
PLATFORM_API BOOL AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid);
PLATFORM_API BOOL AddAccessDeniedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid);
constexpr DWORD ERROR_ALLOTTED_SPACE_EXCEEDED = 1344;
// Inserts the ACEs of a list of nAceListLength bytes (whole ACEs, each of its header's size)
// before ACE dwStartingAceIndex of the ACL (MAXDWORD or any index past the last: after the
// last). Fails with ERROR_INVALID_PARAMETER for null pointers or a list that is not whole ACEs,
// ERROR_INVALID_ACL for a damaged ACL, ERROR_REVISION_MISMATCH for a bad revision and
// ERROR_ALLOTTED_SPACE_EXCEEDED when the list does not fit the ACL's size.
PLATFORM_API BOOL AddAce(PACL pAcl, DWORD dwAceRevision, DWORD dwStartingAceIndex, LPVOID pAceList,
                         DWORD nAceListLength);

// Clears the 40-byte descriptor (no owner, group or ACLs). A revision other than 1 fails with
// ERROR_UNKNOWN_REVISION. The Set functions keep the caller's pointers (absolute form); they
// refuse a self-relative descriptor with ERROR_INVALID_SECURITY_DESCR.
PLATFORM_API BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
// A present null DACL grants every access; a present empty DACL grants none.
PLATFORM_API BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                            PACL pDacl, BOOL bDaclDefaulted);
PLATFORM_API BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner,
                                             BOOL bOwnerDefaulted);
PLATFORM_API BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pGroup,
                                             BOOL bGroupDefaulted);
// The DACL and the owner a descriptor (absolute or self-relative) names, with their flags;
// ERROR_INVALID_SECURITY_DESCR for a descriptor that does not read, ERROR_INVALID_PARAMETER
// for null pointers.
PLATFORM_API BOOL GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL* lpbDaclPresent,
                                            PACL* pDacl, BOOL* lpbDaclDefaulted);
PLATFORM_API BOOL GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pOwner,
                                             BOOL* lpbOwnerDefaulted);
// Checks the revision and every SID and ACL the descriptor names (absolute or self-relative);
// FALSE with ERROR_INVALID_SECURITY_DESCR.
PLATFORM_API BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor);

// Tokens hold the current user's SID (S-1-5-21-<machine>-<rid from the user name>) and groups
// (Everyone, Users, Authenticated Users, and Administrators when the user is one), taken when
// the token is made. A thread has a token only while it impersonates.
// ImpersonateSelf gives the calling thread an impersonation token of the process's identity
// (ERROR_BAD_IMPERSONATION_LEVEL for an unknown level); RevertToSelf drops it.
PLATFORM_API BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL ImpersonationLevel);
PLATFORM_API BOOL RevertToSelf();
// Opens the calling thread's token (GetCurrentThread() only, else ERROR_INVALID_HANDLE);
// ERROR_NO_TOKEN when the thread does not impersonate. The handle is closed with CloseHandle.
PLATFORM_API BOOL OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL OpenAsSelf,
                                  HANDLE* TokenHandle);
// Opens the primary token of the process (GetCurrentProcess() only, else ERROR_INVALID_HANDLE).
PLATFORM_API BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, HANDLE* TokenHandle);
// Needs an impersonation token (ERROR_NO_IMPERSONATION_TOKEN for a process token) opened with
// TOKEN_QUERY (else ERROR_ACCESS_DENIED), and a valid descriptor with owner and group (else
// ERROR_INVALID_SECURITY_DESCR). Generic rights in the desired access are mapped first; the
// DACL is walked in order (deny ACEs refuse, allow ACEs grant, for SIDs of the token; the owner
// holds READ_CONTROL and WRITE_DAC; a missing or null DACL grants everything). A
// *PrivilegeSetLength under 20 fails with ERROR_INSUFFICIENT_BUFFER and the size needed.
// Answers TRUE with *AccessStatus and *GrantedAccess (0 and ERROR_ACCESS_DENIED when refused).
PLATFORM_API BOOL AccessCheck(PSECURITY_DESCRIPTOR pSecurityDescriptor, HANDLE ClientToken,
                              DWORD DesiredAccess, GENERIC_MAPPING* GenericMapping,
                              PRIVILEGE_SET* PrivilegeSet, LPDWORD PrivilegeSetLength, LPDWORD GrantedAccess,
                              BOOL* AccessStatus);
// Replaces the generic rights of the mask by the mapping's rights; null arguments do nothing.
PLATFORM_API void MapGenericMask(LPDWORD AccessMask, GENERIC_MAPPING* GenericMapping);

// Security of files and folders. The owner and DACL set on an entry are kept with it (they follow
// it through renames and go when it is deleted); a link keeps none. An entry without a DACL of
// its own has the ACEs its nearest folder with a DACL passes on (object-inherit ACEs to files,
// container-inherit ACEs to folders, a no-propagate ACE only to the folder's own entries),
// marked INHERITED_ACE; an entry with neither has no DACL (everything granted). The file
// functions check the calling thread's identity against it: opening for reading or writing,
// creating in a folder (FILE_ADD_FILE, FILE_ADD_SUBDIRECTORY), deleting (DELETE on the entry or
// FILE_DELETE_CHILD on its folder), setting attributes (FILE_WRITE_ATTRIBUTES); a refusal is
// ERROR_ACCESS_DENIED. The owner holds READ_CONTROL and WRITE_DAC whatever the DACL says.
//
// Sets the owner (OWNER_SECURITY_INFORMATION) and the DACL (DACL_SECURITY_INFORMATION; the
// descriptor's DACL not present removes the entry's own DACL, so it inherits again) from an
// absolute or self-relative descriptor. The owner needs WRITE_OWNER, or an administrator (who
// may take ownership), and must be the caller's user or one of its groups (else
// ERROR_INVALID_OWNER); the DACL needs WRITE_DAC. ERROR_NOT_SUPPORTED for a link, or when the
// host cannot keep security (the entry is unchanged). Group information is accepted and not kept.
PLATFORM_API BOOL SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                                   PSECURITY_DESCRIPTOR pSecurityDescriptor);
// The entry's owner (none when none was set) and DACL (its own, else the inherited ACEs, else
// not present) as a self-relative descriptor. Needs READ_CONTROL. A buffer of fewer than the
// bytes needed fails with ERROR_INSUFFICIENT_BUFFER and *lpnLengthNeeded set.
PLATFORM_API BOOL GetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                                   PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength,
                                   LPDWORD lpnLengthNeeded);
