// Security identifiers, access-control lists and security descriptors in Windows binary layout.
#include "security_internal.h"

#include "platform/winbase.h"

#include <cstring>

using namespace gryn::platform;

namespace {

// Unaligned reads and writes: callers may hand us byte buffers at any address.
template <class T> T Load(const void* base, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const BYTE*>(base) + offset, sizeof v);
    return v;
}
template <class T> void Store(void* base, size_t offset, T v) {
    std::memcpy(static_cast<BYTE*>(base) + offset, &v, sizeof v);
}

// Revision, a reserved byte, the 16-bit size, the 16-bit ACE count and two reserved bytes.
constexpr size_t kAclHeader = 8;
constexpr size_t kAceHeader = 4;
constexpr size_t kAceFixed = 8; // header and mask, before the SID

// ACEs of other types are treated as opaque: they are stepped over by their size, and their
// contents are not interpreted.
bool HoldsSid(BYTE aceType) {
    return aceType == ACCESS_ALLOWED_ACE_TYPE || aceType == ACCESS_DENIED_ACE_TYPE;
}

// The offset of the first free byte after the ACEs of a valid ACL.
size_t AclUsedBytes(const void* acl) {
    // The ACL must have passed AclIsValid, because the ACE sizes are followed without bounds
    // checks. Two ACEs of 20 bytes give 8 + 20 + 20 = 48.
    size_t pos = kAclHeader;
    WORD count = Load<WORD>(acl, offsetof(ACL, AceCount));
    for (WORD i = 0; i < count; ++i) {
        pos += Load<WORD>(acl, pos + offsetof(ACE_HEADER, AceSize));
    }
    return pos;
}

BOOL AppendAce(PACL pAcl, DWORD aceRevision, BYTE type, DWORD mask, PSID pSid) {
    if (!pAcl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // This check has to come before AclUsedBytes, which follows the ACE sizes it finds. All checks
    // precede the first write, so a refused call leaves the ACL unchanged.
    if (!AclIsValid(pAcl)) {
        SetLastError(ERROR_INVALID_ACL);
        return FALSE;
    }
    size_t sidSize = SidSize(pSid);
    if (sidSize == 0) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    if (aceRevision < ACL_REVISION || aceRevision > ACL_REVISION_DS) {
        SetLastError(ERROR_REVISION_MISMATCH);
        return FALSE;
    }
    size_t used = AclUsedBytes(pAcl);
    size_t aceSize = kAceFixed + sidSize;
    // A SID with one sub-authority takes 12 bytes and its ACE 20, so an empty ACL needs an AclSize
    // of at least 28 to take it.
    if (used + aceSize > AclSizeOf(pAcl)) {
        SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
        return FALSE;
    }
    BYTE* ace = reinterpret_cast<BYTE*>(pAcl) + used;
    Store<BYTE>(ace, offsetof(ACE_HEADER, AceType), type);
    Store<BYTE>(ace, offsetof(ACE_HEADER, AceFlags), 0);
    // The largest SID is 8 + 4 * 15 = 68 bytes, so an ACE is at most 76 and fits the 16-bit field.
    Store<WORD>(ace, offsetof(ACE_HEADER, AceSize), static_cast<WORD>(aceSize));
    Store<DWORD>(ace, kAceHeader, mask);
    std::memcpy(ace + kAceFixed, pSid, sidSize);
    Store<WORD>(pAcl, offsetof(ACL, AceCount),
                static_cast<WORD>(Load<WORD>(pAcl, offsetof(ACL, AceCount)) + 1));
    // The ACL's revision is raised to that of its newest ACE when needed, but never lowered.
    if (aceRevision > Load<BYTE>(pAcl, offsetof(ACL, AclRevision))) {
        Store<BYTE>(pAcl, offsetof(ACL, AclRevision), static_cast<BYTE>(aceRevision));
    }
    return TRUE;
}

// Checks a descriptor the Set functions may change: absolute, revision 1.
bool WritableDescriptor(PSECURITY_DESCRIPTOR sd) {
    if (!sd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (Load<BYTE>(sd, offsetof(SECURITY_DESCRIPTOR, Revision)) != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return false;
    }
    // A self-relative descriptor keeps 32-bit offsets where the absolute form keeps pointers, so
    // the pointers the Set functions store would not fit its layout.
    if (Load<WORD>(sd, offsetof(SECURITY_DESCRIPTOR, Control)) & SE_SELF_RELATIVE) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return false;
    }
    return true;
}

void SetControlBit(PSECURITY_DESCRIPTOR sd, WORD bit, bool on) {
    // Reading the whole control word first preserves the other flags.
    WORD control = Load<WORD>(sd, offsetof(SECURITY_DESCRIPTOR, Control));
    control = on ? static_cast<WORD>(control | bit) : static_cast<WORD>(control & ~bit);
    Store<WORD>(sd, offsetof(SECURITY_DESCRIPTOR, Control), control);
}

// A part of a self-relative descriptor: an offset from its start, 0 for none.
const BYTE* RelativePart(const void* sd, size_t fieldOffset) {
    DWORD offset = Load<DWORD>(sd, fieldOffset);
    return offset ? static_cast<const BYTE*>(sd) + offset : nullptr;
}

} // namespace

namespace gryn::platform {

size_t SidSize(const void* sid, size_t limit) {
    // The fixed 8 bytes must lie within the limit before the revision and the count are read.
    if (!sid || limit < 8) {
        return 0;
    }
    const BYTE* p = static_cast<const BYTE*>(sid);
    if (p[0] != SID_REVISION || p[1] > SID_MAX_SUB_AUTHORITIES) {
        return 0;
    }
    // The second byte counts the 4-byte sub-authorities: a count of 2 gives 16 bytes, which a
    // limit of 12 turns into 0.
    size_t size = 8 + 4 * static_cast<size_t>(p[1]);
    return size <= limit ? size : 0;
}

SidBytes MakeSid(BYTE authority, std::initializer_list<DWORD> subAuthorities) {
    SidBytes sid(8 + 4 * subAuthorities.size(), 0);
    sid[0] = SID_REVISION;
    sid[1] = static_cast<BYTE>(subAuthorities.size());
    // The identifier authority fills bytes 2 to 7 with the most significant first, so a one-byte
    // value goes into byte 7. MakeSid(5, {32, 544}) builds the 16 bytes of S-1-5-32-544, the
    // Administrators group.
    sid[7] = authority;
    size_t pos = 8;
    for (DWORD sub : subAuthorities) {
        Store<DWORD>(sid.data(), pos, sub);
        pos += 4;
    }
    return sid;
}

bool SameSid(const void* a, const void* b) {
    size_t n = SidSize(a);
    // Two invalid SIDs both have size 0 and must not compare as equal. Matching sizes also keep
    // memcmp within both SIDs.
    return n != 0 && n == SidSize(b) && std::memcmp(a, b, n) == 0;
}

bool AclIsValid(const void* acl, size_t limit) {
    if (!acl || limit < kAclHeader) {
        return false;
    }
    BYTE revision = Load<BYTE>(acl, offsetof(ACL, AclRevision));
    WORD size = Load<WORD>(acl, offsetof(ACL, AclSize));
    // The size comes from the ACL itself, so it is checked against the limit before it bounds the
    // walk below.
    if (revision < ACL_REVISION || revision > ACL_REVISION_DS || size < kAclHeader || size % 4 != 0 ||
        size > limit) {
        return false;
    }
    size_t pos = kAclHeader;
    WORD count = Load<WORD>(acl, offsetof(ACL, AceCount));
    for (WORD i = 0; i < count; ++i) {
        // The ACE's header must lie inside the ACL before its type and size are read.
        if (pos + kAceHeader > size) {
            return false;
        }
        BYTE type = Load<BYTE>(acl, pos + offsetof(ACE_HEADER, AceType));
        WORD aceSize = Load<WORD>(acl, pos + offsetof(ACE_HEADER, AceSize));
        // A size of at least 4 moves the walk forward each time, and the last test keeps pos from
        // passing the end. In a 28-byte ACL, one 20-byte ACE takes pos from 8 to exactly 28.
        if (aceSize < kAceHeader || aceSize % 4 != 0 || pos + aceSize > size) {
            return false;
        }
        // The smallest ACE with a SID is 8 + 8 = 16 bytes. Testing that first also keeps aceSize -
        // kAceFixed from wrapping below zero. The SID must then fit in what remains of its ACE.
        if (HoldsSid(type) &&
            (aceSize < kAceFixed + 8 ||
             SidSize(static_cast<const BYTE*>(acl) + pos + kAceFixed, aceSize - kAceFixed) == 0)) {
            return false;
        }
        pos += aceSize;
    }
    // Bytes left over after the last ACE are allowed; AppendAce and AddAce use them for new ones.
    return true;
}

// The views point into the ACL, so they are usable only while it exists and is not changed. An ACE
// of another type is listed too, with mask 0 and a null SID, so positions match those in the ACL.
std::vector<AceView> AcesOf(const void* acl) {
    std::vector<AceView> out;
    size_t pos = kAclHeader;
    WORD count = Load<WORD>(acl, offsetof(ACL, AceCount));
    for (WORD i = 0; i < count; ++i) {
        const BYTE* ace = static_cast<const BYTE*>(acl) + pos;
        AceView view{};
        view.type = ace[0];
        view.flags = ace[1];
        if (HoldsSid(view.type)) {
            view.mask = Load<DWORD>(ace, kAceHeader);
            view.sid = ace + kAceFixed;
        }
        out.push_back(view);
        pos += Load<WORD>(ace, offsetof(ACE_HEADER, AceSize));
    }
    return out;
}

WORD AclSizeOf(const void* acl) {
    return Load<WORD>(acl, offsetof(ACL, AclSize));
}

bool ReadDescriptor(const void* sd, DescriptorParts& out) {
    // The parts are reset first but filled in before they are checked, so after a false answer
    // they may be partly set and must not be used.
    out = DescriptorParts{};
    if (!sd || Load<BYTE>(sd, offsetof(SECURITY_DESCRIPTOR, Revision)) != SECURITY_DESCRIPTOR_REVISION) {
        return false;
    }
    WORD control = Load<WORD>(sd, offsetof(SECURITY_DESCRIPTOR, Control));
    const BYTE* sacl = nullptr;
    if (control & SE_SELF_RELATIVE) {
        // Self-relative: four 32-bit offsets follow the control word.
        out.owner = RelativePart(sd, 4);
        out.group = RelativePart(sd, 8);
        sacl = RelativePart(sd, 12);
        out.daclAcl = RelativePart(sd, 16);
    } else {
        // The absolute form holds native pointers, whose width and padding depend on the build, so
        // the offsets come from the structure rather than from fixed numbers.
        out.owner = Load<const BYTE*>(sd, offsetof(SECURITY_DESCRIPTOR, Owner));
        out.group = Load<const BYTE*>(sd, offsetof(SECURITY_DESCRIPTOR, Group));
        sacl = Load<const BYTE*>(sd, offsetof(SECURITY_DESCRIPTOR, Sacl));
        out.daclAcl = Load<const BYTE*>(sd, offsetof(SECURITY_DESCRIPTOR, Dacl));
    }
    // A missing owner or group is fine; one that is there must be a valid SID.
    if ((out.owner && SidSize(out.owner) == 0) || (out.group && SidSize(out.group) == 0)) {
        return false;
    }
    // The SACL takes part in the validity check but is not handed to the caller.
    if ((control & SE_SACL_PRESENT) && sacl && !AclIsValid(sacl)) {
        return false;
    }
    // The flag decides, not the pointer: without it, a stored DACL address is ignored and cleared
    // from the result.
    if (!(control & SE_DACL_PRESENT)) {
        out.dacl = DaclKind::Absent;
        out.daclAcl = nullptr;
        return true;
    }
    // A DACL that is present but null is kept apart from an empty list: CheckDacl grants
    // everything for the former, while a list without ACEs allows nothing by itself.
    if (!out.daclAcl) {
        out.dacl = DaclKind::Null;
        return true;
    }
    out.dacl = DaclKind::List;
    return AclIsValid(out.daclAcl);
}

} // namespace gryn::platform

PLATFORM_API BOOL AllocateAndInitializeSid(SID_IDENTIFIER_AUTHORITY* pIdentifierAuthority,
                                           BYTE nSubAuthorityCount, DWORD nSubAuthority0,
                                           DWORD nSubAuthority1, DWORD nSubAuthority2, DWORD nSubAuthority3,
                                           DWORD nSubAuthority4, DWORD nSubAuthority5, DWORD nSubAuthority6,
                                           DWORD nSubAuthority7, PSID* pSid) {
    if (!pIdentifierAuthority || !pSid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A SID may hold 15 sub-authorities, but this call has parameters for 8.
    if (nSubAuthorityCount > 8) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    const DWORD subs[8] = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                           nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
    size_t size = 8 + 4 * static_cast<size_t>(nSubAuthorityCount);
    // The memory comes from LocalAlloc because FreeSid releases it with LocalFree; the two must
    // stay paired. The caller owns the SID.
    auto* sid = static_cast<BYTE*>(LocalAlloc(LPTR, size));
    if (!sid) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    sid[0] = SID_REVISION;
    sid[1] = nSubAuthorityCount;
    std::memcpy(sid + 2, pIdentifierAuthority->Value, 6);
    // Sub-authorities beyond the count are ignored: a count of 2 copies 8 bytes into a 16-byte
    // SID.
    std::memcpy(sid + 8, subs, 4 * static_cast<size_t>(nSubAuthorityCount));
    *pSid = sid;
    return TRUE;
}

PLATFORM_API PSID FreeSid(PSID pSid) {
    // This is for SIDs from AllocateAndInitializeSid; the bytes of MakeSid belong to their vector
    // and must not be passed here.
    return LocalFree(pSid);
}

PLATFORM_API DWORD GetLengthSid(PSID pSid) {
    size_t size = SidSize(pSid);
    if (size == 0) {
        SetLastError(ERROR_INVALID_SID);
    }
    return static_cast<DWORD>(size);
}

PLATFORM_API BOOL IsValidSid(PSID pSid) {
    return SidSize(pSid) != 0 ? TRUE : FALSE;
}

PLATFORM_API BOOL EqualSid(PSID pSid1, PSID pSid2) {
    // SameSid answers false for invalid SIDs as well, so they are sorted out first to report their
    // own error.
    if (SidSize(pSid1) == 0 || SidSize(pSid2) == 0) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    if (SameSid(pSid1, pSid2)) {
        return TRUE;
    }
    // Clearing the last error lets a caller tell two valid but different SIDs from an invalid one,
    // as both answer FALSE.
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

PLATFORM_API BOOL InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision) {
    // AclSize is a 16-bit field, so a longer buffer cannot be described.
    if (!pAcl || nAclLength > 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (nAclLength < kAclHeader) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (dwAclRevision < ACL_REVISION || dwAclRevision > ACL_REVISION_DS) {
        SetLastError(ERROR_REVISION_MISMATCH);
        return FALSE;
    }
    Store<BYTE>(pAcl, offsetof(ACL, AclRevision), static_cast<BYTE>(dwAclRevision));
    Store<BYTE>(pAcl, offsetof(ACL, Sbz1), 0);
    // The size is rounded down to a multiple of 4, as AclIsValid requires: a 30-byte buffer
    // becomes an ACL of 28 and its last 2 bytes go unused.
    Store<WORD>(pAcl, offsetof(ACL, AclSize), static_cast<WORD>(nAclLength & ~DWORD(3)));
    // With a count of 0, the bytes after the header are never read as ACEs, so they need no
    // clearing.
    Store<WORD>(pAcl, offsetof(ACL, AceCount), 0);
    Store<WORD>(pAcl, offsetof(ACL, Sbz2), 0);
    return TRUE;
}

PLATFORM_API BOOL AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid) {
    // The new ACE goes after the existing ones, so the order of calls becomes the order of the
    // list.
    return AppendAce(pAcl, dwAceRevision, ACCESS_ALLOWED_ACE_TYPE, AccessMask, pSid);
}

PLATFORM_API BOOL AddAccessDeniedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid) {
    return AppendAce(pAcl, dwAceRevision, ACCESS_DENIED_ACE_TYPE, AccessMask, pSid);
}

PLATFORM_API BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
    if (!pSecurityDescriptor) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwRevision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    // The buffer must hold a full SECURITY_DESCRIPTOR. Zeroing the control word makes the
    // descriptor absolute and without a DACL. This call comes before the Set functions, which
    // refuse a descriptor without the right revision.
    std::memset(pSecurityDescriptor, 0, sizeof(SECURITY_DESCRIPTOR));
    Store<BYTE>(pSecurityDescriptor, offsetof(SECURITY_DESCRIPTOR, Revision), SECURITY_DESCRIPTOR_REVISION);
    return TRUE;
}

PLATFORM_API BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                            PACL pDacl, BOOL bDaclDefaulted) {
    if (!WritableDescriptor(pSecurityDescriptor)) {
        return FALSE;
    }
    SetControlBit(pSecurityDescriptor, SE_DACL_PRESENT, bDaclPresent != FALSE);
    // The defaulted flag has meaning only with a DACL, so it is cleared when there is none.
    SetControlBit(pSecurityDescriptor, SE_DACL_DEFAULTED, bDaclPresent && bDaclDefaulted);
    // Only the address is stored, so the ACL must outlive the descriptor. Present with a null
    // pDacl makes the DACL that ReadDescriptor reports as Null; not present drops any address
    // passed.
    Store<PACL>(pSecurityDescriptor, offsetof(SECURITY_DESCRIPTOR, Dacl), bDaclPresent ? pDacl : nullptr);
    return TRUE;
}

PLATFORM_API BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner,
                                             BOOL bOwnerDefaulted) {
    if (!WritableDescriptor(pSecurityDescriptor)) {
        return FALSE;
    }
    SetControlBit(pSecurityDescriptor, SE_OWNER_DEFAULTED, bOwnerDefaulted != FALSE);
    // The SID is neither copied nor checked here; ReadDescriptor validates it when the descriptor
    // is used. It must outlive the descriptor, and null removes the owner.
    Store<PSID>(pSecurityDescriptor, offsetof(SECURITY_DESCRIPTOR, Owner), pOwner);
    return TRUE;
}

PLATFORM_API BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pGroup,
                                             BOOL bGroupDefaulted) {
    if (!WritableDescriptor(pSecurityDescriptor)) {
        return FALSE;
    }
    SetControlBit(pSecurityDescriptor, SE_GROUP_DEFAULTED, bGroupDefaulted != FALSE);
    // As with the owner, just the address is kept, and null removes the group.
    Store<PSID>(pSecurityDescriptor, offsetof(SECURITY_DESCRIPTOR, Group), pGroup);
    return TRUE;
}

PLATFORM_API BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor) {
    DescriptorParts parts;
    if (!ReadDescriptor(pSecurityDescriptor, parts)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    return TRUE;
}

PLATFORM_API BOOL AddAce(PACL pAcl, DWORD dwAceRevision, DWORD dwStartingAceIndex, LPVOID pAceList,
                         DWORD nAceListLength) {
    if (!pAcl || !pAceList) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!AclIsValid(pAcl)) {
        SetLastError(ERROR_INVALID_ACL);
        return FALSE;
    }
    if (dwAceRevision < ACL_REVISION || dwAceRevision > ACL_REVISION_DS) {
        SetLastError(ERROR_REVISION_MISMATCH);
        return FALSE;
    }
    // The list must be whole ACEs, each holding a SID where its type needs one.
    WORD added = 0;
    // This pass only counts and checks, so a malformed list is refused before the ACL is touched.
    for (size_t pos = 0; pos < nAceListLength; ++added) {
        if (nAceListLength - pos < kAceHeader) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const WORD size = Load<WORD>(pAceList, pos + offsetof(ACE_HEADER, AceSize));
        const BYTE type = Load<BYTE>(pAceList, pos + offsetof(ACE_HEADER, AceType));
        // Comparing with the bytes left, rather than adding to pos, bounds the ACE by the list.
        // The test against kAceFixed comes before the subtraction so that it cannot wrap.
        if (size < kAceHeader || size > nAceListLength - pos ||
            (HoldsSid(type) && (size < kAceFixed || SidSize(static_cast<BYTE*>(pAceList) + pos + kAceFixed,
                                                            size - kAceFixed) == 0))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        pos += size;
    }
    const size_t used = AclUsedBytes(pAcl);
    if (used + nAceListLength > AclSizeOf(pAcl)) {
        SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
        return FALSE;
    }
    // The place of ACE n: after the ACEs before it.
    const WORD count = Load<WORD>(pAcl, offsetof(ACL, AceCount));
    size_t at = kAclHeader;
    // An index past the last ACE stops at the end, so a very large one, such as 0xFFFFFFFF,
    // appends.
    for (WORD i = 0; i < count && i < dwStartingAceIndex; ++i) {
        at += Load<WORD>(pAcl, at + offsetof(ACE_HEADER, AceSize));
    }
    BYTE* base = reinterpret_cast<BYTE*>(pAcl);
    // The ranges can overlap, hence memmove. Inserting 20 bytes at index 1 of an ACL with two
    // 20-byte ACEs has at = 28 and used = 48: bytes 28 to 47 move to 48, and the new ACE takes
    // their place.
    std::memmove(base + at + nAceListLength, base + at, used - at);
    // The list must not overlap the ACL: memcpy does not allow it, and the move above may already
    // have changed those bytes.
    std::memcpy(base + at, pAceList, nAceListLength);
    Store<WORD>(pAcl, offsetof(ACL, AceCount), static_cast<WORD>(count + added));
    if (dwAceRevision > Load<BYTE>(pAcl, offsetof(ACL, AclRevision))) {
        Store<BYTE>(pAcl, offsetof(ACL, AclRevision), static_cast<BYTE>(dwAceRevision));
    }
    return TRUE;
}

PLATFORM_API BOOL GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL* lpbDaclPresent,
                                            PACL* pDacl, BOOL* lpbDaclDefaulted) {
    if (!pSecurityDescriptor || !lpbDaclPresent || !pDacl || !lpbDaclDefaulted) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DescriptorParts parts;
    if (!ReadDescriptor(pSecurityDescriptor, parts)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    // DescriptorParts has no field for the defaulted flag, so it is read from the control word. A
    // null DACL answers present with a null pointer; an absent one answers not present, also with
    // null.
    const WORD control = Load<WORD>(pSecurityDescriptor, offsetof(SECURITY_DESCRIPTOR, Control));
    *lpbDaclPresent = parts.dacl != DaclKind::Absent;
    *pDacl = reinterpret_cast<PACL>(const_cast<BYTE*>(parts.daclAcl));
    *lpbDaclDefaulted = (control & SE_DACL_DEFAULTED) ? TRUE : FALSE;
    return TRUE;
}

PLATFORM_API BOOL GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pOwner,
                                             BOOL* lpbOwnerDefaulted) {
    if (!pSecurityDescriptor || !pOwner || !lpbOwnerDefaulted) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DescriptorParts parts;
    if (!ReadDescriptor(pSecurityDescriptor, parts)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    // The owner answered is a pointer into a self-relative descriptor, or the address stored in an
    // absolute one, so the caller must not free it through this result. A descriptor without an
    // owner still succeeds, with null.
    const WORD control = Load<WORD>(pSecurityDescriptor, offsetof(SECURITY_DESCRIPTOR, Control));
    *pOwner = const_cast<BYTE*>(parts.owner);
    *lpbOwnerDefaulted = (control & SE_OWNER_DEFAULTED) ? TRUE : FALSE;
    return TRUE;
}
