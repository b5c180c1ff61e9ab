// The walk of a DACL for an identity, generic-right mapping and the default DACL of new objects.
#include "security_internal.h"

#include <cstring>

namespace gryn::platform {

namespace {
// Decides which rights an identity gets from an ACL held as raw bytes, and builds such an ACL for
// new objects. Generic bits are first turned into an object kind's own rights, in the request and
// in each matching ACE alike, so both sides compare bit for bit. The ACEs are then walked in
// order, and the first one to settle a bit wins.
constexpr ACCESS_MASK kGenericBits = GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL;

// Appends one allowed ACE to an ACL under construction.
void AppendAllowed(std::vector<BYTE>& acl, ACCESS_MASK mask, const SidBytes& sid) {
    // Four bytes of type, flags and size plus four of mask precede the SID. The ACL header's size
    // and count are left for the caller to fill in.
    size_t aceSize = 8 + sid.size();
    size_t pos = acl.size();
    acl.resize(pos + aceSize);
    acl[pos] = ACCESS_ALLOWED_ACE_TYPE;
    acl[pos + 1] = 0;
    WORD size16 = static_cast<WORD>(aceSize);
    std::memcpy(&acl[pos + 2], &size16, 2);
    std::memcpy(&acl[pos + 4], &mask, 4);
    std::memcpy(&acl[pos + 8], sid.data(), sid.size());
}
} // namespace

// Serves both ACE SIDs and the owner, so an object owned by one of the identity's groups counts as
// its own.
bool Identity::Holds(const void* sid) const {
    if (SameSid(user.data(), sid)) {
        return true;
    }
    for (const SidBytes& g : groups) {
        if (SameSid(g.data(), sid)) {
            return true;
        }
    }
    return false;
}

// Other bits pass through: GENERIC_READ | DELETE (0x80010000) becomes DELETE plus
// mapping.GenericRead.
ACCESS_MASK MapGenericRights(ACCESS_MASK mask, const GENERIC_MAPPING& mapping) {
    ACCESS_MASK out = mask & ~kGenericBits;
    if (mask & GENERIC_READ) {
        out |= mapping.GenericRead;
    }
    if (mask & GENERIC_WRITE) {
        out |= mapping.GenericWrite;
    }
    if (mask & GENERIC_EXECUTE) {
        out |= mapping.GenericExecute;
    }
    if (mask & GENERIC_ALL) {
        out |= mapping.GenericAll;
    }
    return out;
}

// Returns the full request or 0, never a part of it, unless MAXIMUM_ALLOWED asks for whatever is
// granted.
ACCESS_MASK CheckDacl(DaclKind kind, const BYTE* acl, const Identity& identity, ACCESS_MASK desired,
                      const GENERIC_MAPPING& mapping, const BYTE* owner) {
    ACCESS_MASK want = MapGenericRights(desired, mapping);
    bool maximum = (want & MAXIMUM_ALLOWED) != 0;
    want &= ~MAXIMUM_ALLOWED;
    if (kind != DaclKind::List || !acl) {
        // No DACL to walk: everything is granted.
        ACCESS_MASK all = MapGenericRights(GENERIC_ALL, mapping) | want;
        return maximum ? all : want;
    }
    // Each ACE of the identity grants what no earlier ACE denied, or denies what no earlier
    // ACE granted; the owner holds the right to read and change the DACL.
    ACCESS_MASK granted = 0;
    // With write denied first and read and write allowed next, granted ends as read, so a request
    // for both gives 0; in the reverse order it succeeds.
    ACCESS_MASK denied = 0;
    if (owner && identity.Holds(owner)) {
        granted = READ_CONTROL | WRITE_DAC;
    }
    for (const AceView& ace : AcesOf(acl)) {
        if (!ace.sid || (ace.flags & INHERIT_ONLY_ACE) || !identity.Holds(ace.sid)) {
            continue;
        }
        ACCESS_MASK mask = MapGenericRights(ace.mask, mapping);
        if (ace.type == ACCESS_ALLOWED_ACE_TYPE) {
            granted |= mask & ~denied;
        } else {
            denied |= mask & ~granted;
        }
        // Granted bits are not withdrawn later, so stopping here cannot change the answer; a
        // maximum request must see the whole list.
        if (!maximum && want && (want & ~granted) == 0) {
            return want;
        }
    }
    if (maximum) {
        // Rights named beside MAXIMUM_ALLOWED remain mandatory: if one is missing, the result is
        // 0.
        return (want & ~granted) == 0 ? granted : 0;
    }
    return want && (want & ~granted) == 0 ? want : 0;
}

std::vector<BYTE> DefaultDacl(const Identity& creator, ACCESS_MASK all) {
    std::vector<BYTE> acl(8, 0);
    acl[0] = ACL_REVISION;
    AppendAllowed(acl, all, creator.user);
    AppendAllowed(acl, all, MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
    AppendAllowed(acl, all, MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID}));
    // Taken after the last append, when the total is final; count must match the number of
    // AppendAllowed calls.
    WORD size = static_cast<WORD>(acl.size());
    WORD count = 3;
    std::memcpy(&acl[2], &size, 2);
    std::memcpy(&acl[4], &count, 2);
    return acl;
}

} // namespace gryn::platform

PLATFORM_API void MapGenericMask(LPDWORD AccessMask, GENERIC_MAPPING* GenericMapping) {
    if (!AccessMask || !GenericMapping) {
        return;
    }
    *AccessMask = gryn::platform::MapGenericRights(*AccessMask, *GenericMapping);
}
