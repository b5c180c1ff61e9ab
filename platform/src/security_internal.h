// Security internals shared by the security functions, the tokens and the kernel objects:
// SIDs and ACLs in Windows layout, the current identity and the walk of a DACL.
#pragma once

#include "platform/winsec.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace gryn::platform {

using SidBytes = std::vector<BYTE>;

// The byte length of a valid SID that lies within limit bytes (8 + 4n); 0 when sid is null,
// the revision is not 1, it has more than 15 sub-authorities or it does not fit.
size_t SidSize(const void* sid, size_t limit = SIZE_MAX);
// A SID of an identifier authority (its last byte, e.g. 5 for NT) and sub-authorities.
SidBytes MakeSid(BYTE authority, std::initializer_list<DWORD> subAuthorities);
// Whether two valid SIDs are equal byte for byte.
bool SameSid(const void* a, const void* b);

// Whether an ACL is whole: revision 2..4, a size of at least 8 that is a multiple of 4 and
// within limit bytes, every ACE inside that size, and every allow or deny ACE holding a SID.
bool AclIsValid(const void* acl, size_t limit = SIZE_MAX);
// One ACE of a valid ACL.
struct AceView {
    BYTE type;
    BYTE flags;
    ACCESS_MASK mask;
    const BYTE* sid; // for allow and deny ACEs; null for other types
};
// The ACEs of a valid ACL in their order.
std::vector<AceView> AcesOf(const void* acl);
// The size of an ACL header (the AclSize field) of a valid ACL.
WORD AclSizeOf(const void* acl);

// The parts of a security descriptor, absolute or self-relative.
enum class DaclKind { Absent, Null, List };
struct DescriptorParts {
    const BYTE* owner = nullptr;
    const BYTE* group = nullptr;
    DaclKind dacl = DaclKind::Absent;
    const BYTE* daclAcl = nullptr; // the ACL when dacl is List
};
// Reads and checks a descriptor (revision, SIDs, ACLs); false when it is null or invalid.
bool ReadDescriptor(const void* sd, DescriptorParts& out);

// The identity an access is checked for: the user's SID and its groups' SIDs.
struct Identity {
    SidBytes user;
    std::vector<SidBytes> groups;
    // Whether the SID is the user's or one of the groups'.
    bool Holds(const void* sid) const;
};
// The user SID of a name: S-1-5-21 with fixed machine parts and a relative id from the name
// (compared without regard to case), so every process of the machine derives the same SID.
SidBytes UserSid(std::u16string_view userName);
// The identity of the process now: the machine's user (or the process's override), Everyone,
// Users, Authenticated Users, and Administrators when the user is one.
Identity ProcessIdentity();
// The identity of the calling thread: its impersonation token's while it impersonates, else
// ProcessIdentity().
Identity EffectiveIdentity();

// The mask with its generic rights replaced by the mapping's rights.
ACCESS_MASK MapGenericRights(ACCESS_MASK mask, const GENERIC_MAPPING& mapping);
// Walks a DACL for an identity and answers the access granted, 0 when the ask is refused (an
// ask of nothing is refused). Generic rights of the ask and of the ACEs are mapped first;
// MAXIMUM_ALLOWED asks for all the DACL allows. kind Absent or Null grants everything. The
// owner, when given and held by the identity, holds READ_CONTROL and WRITE_DAC.
ACCESS_MASK CheckDacl(DaclKind kind, const BYTE* acl, const Identity& identity, ACCESS_MASK desired,
                      const GENERIC_MAPPING& mapping, const BYTE* owner = nullptr);
// An ACL granting `all` to the identity's user, to Administrators and to SYSTEM: the DACL of
// an object whose creator gave no descriptor.
std::vector<BYTE> DefaultDacl(const Identity& creator, ACCESS_MASK all);

} // namespace gryn::platform
