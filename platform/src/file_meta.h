// What the platform keeps of a file or folder beside the host's own facts: the attribute bits
// the host has no place for (hidden, system) and the security descriptor set on the entry
// (owner, DACL). Both live in extended attributes of the host entry, so they follow the entry
// through renames and go with it when it is deleted; a link carries none of its own.
#pragma once

#include "security_internal.h"

#include "platform/wintypes.h"

#include <string>
#include <vector>

namespace gryn::platform {

// The attribute bits kept beside the host's mode.
constexpr DWORD kKeptAttributeBits = 0x2 | 0x4; // FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM

// The kept attribute bits of a host entry (0 when none are kept, and for a link).
DWORD KeptAttributes(const std::string& host);
// Keeps the bits of kKeptAttributeBits; false with errno set when the host cannot keep them.
bool SetKeptAttributes(const std::string& host, DWORD attributes);

// The security set on an entry: an owner and a DACL, each only when it was set.
struct StoredSecurity {
    SidBytes owner;         // empty: none set
    bool hasDacl = false;   // a DACL was set
    bool nullDacl = false;  // ... and it is a null DACL (everything granted)
    std::vector<BYTE> dacl; // its ACL bytes otherwise
};
// False when the entry has none (or is a link).
bool ReadStoredSecurity(const std::string& host, StoredSecurity& out);
bool ReadStoredSecurity(const char* host, StoredSecurity& out);
// False with errno set when the host cannot keep it.
bool WriteStoredSecurity(const std::string& host, const StoredSecurity& security);

// Copies what is kept of one host entry to another (the attributes only when securityToo is
// false), for copies and for atomic rewrites that put a new file in an old one's place.
void CopyKeptFacts(const std::string& from, const std::string& to, bool securityToo);

// True when the host entry itself is a symbolic link.
bool IsHostLink(const std::string& host);

} // namespace gryn::platform
