// The attribute bits and security descriptors the platform keeps in extended attributes.
#include "file_meta.h"

#include "file_security.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace gryn::platform {

namespace {

// Stores the kept attribute bits and the security of a host entry as two extended attributes.
// Reads go through ReadValue, which answers an empty vector for a missing value as well as for a
// failed read, so readers treat both as nothing kept. The setters write through WriteValue, which
// refuses links. The calls used act on the entry itself and do not follow a link to its target.
constexpr const char* kAttributesName = "user.gryn.attributes";
constexpr const char* kSecurityName = "user.gryn.security";

// The stored security: a version byte, the owner's length and bytes, a DACL kind byte (0 none,
// 1 null, 2 list) and the ACL's bytes.
constexpr BYTE kSecurityVersion = 1;

std::vector<BYTE> ReadValue(const char* host, const char* name) {
    // Most entries keep nothing, and what they keep is short: the first read goes to the stack.
    BYTE first[256];
    const ssize_t got = ::lgetxattr(host, name, first, sizeof first);
    if (got >= 0) {
        return std::vector<BYTE>(first, first + got);
    }
    // ERANGE alone means the value is longer than the buffer; other errors end the read with
    // nothing.
    if (errno != ERANGE) {
        return {};
    }
    std::vector<BYTE> bytes(sizeof first);
    for (;;) {
        ssize_t n = ::lgetxattr(host, name, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.resize(static_cast<std::size_t>(n));
            return bytes;
        }
        if (errno != ERANGE) {
            return {};
        }
        // The value may grow between asking its size and reading it, hence the loop. A value of
        // 300 bytes gets a buffer of 301 and is then cut back to the 300 read.
        ssize_t size = ::lgetxattr(host, name, nullptr, 0);
        if (size < 0) {
            return {};
        }
        bytes.resize(static_cast<std::size_t>(size) + 1);
    }
}

bool WriteValue(const std::string& host, const char* name, const std::vector<BYTE>& bytes) {
    // Sets errno itself because no host call has failed here, and callers report the error from
    // errno.
    if (IsHostLink(host)) {
        errno = EPERM;
        return false;
    }
    return ::lsetxattr(host.c_str(), name, bytes.data(), bytes.size(), 0) == 0;
}

} // namespace

bool IsHostLink(const std::string& host) {
    struct stat st {};
    // Uses lstat, as stat would describe the target. An entry that cannot be examined counts as no
    // link.
    return ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

DWORD KeptAttributes(const std::string& host) {
    const std::vector<BYTE> bytes = ReadValue(host.c_str(), kAttributesName);
    // A value of any other length is ignored as a whole, and the mask below keeps stray stored
    // bits out of the reported attributes.
    if (bytes.size() != sizeof(DWORD)) {
        return 0;
    }
    DWORD value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value & kKeptAttributeBits;
}

bool SetKeptAttributes(const std::string& host, DWORD attributes) {
    const DWORD kept = attributes & kKeptAttributeBits;
    if (kept == 0) {
        // With no bits left the value is removed rather than stored as 0; ENODATA means there was
        // none, which is the wanted state.
        if (::lremovexattr(host.c_str(), kAttributesName) == 0 || errno == ENODATA) {
            return true;
        }
        return false;
    }
    std::vector<BYTE> bytes(sizeof kept);
    std::memcpy(bytes.data(), &kept, sizeof kept);
    return WriteValue(host, kAttributesName, bytes);
}

bool ReadStoredSecurity(const std::string& host, StoredSecurity& out) {
    return ReadStoredSecurity(host.c_str(), out);
}

bool ReadStoredSecurity(const char* host, StoredSecurity& out) {
    out = StoredSecurity{};
    const std::vector<BYTE> bytes = ReadValue(host, kSecurityName);
    // The shortest record is three bytes: version, an owner length of 0 and the DACL kind.
    if (bytes.size() < 3 || bytes[0] != kSecurityVersion) {
        return false;
    }
    std::size_t at = 1;
    const std::size_t ownerSize = bytes[at++];
    // The extra 1 is the kind byte behind the owner. With an owner of 12 bytes, at is 2 and the
    // record needs at least 15.
    if (at + ownerSize + 1 > bytes.size()) {
        return false;
    }
    if (ownerSize > 0) {
        if (SidSize(bytes.data() + at, ownerSize) != ownerSize) {
            return false;
        }
        out.owner.assign(bytes.begin() + static_cast<long>(at),
                         bytes.begin() + static_cast<long>(at + ownerSize));
    }
    at += ownerSize;
    const BYTE kind = bytes[at++];
    if (kind == 1) {
        out.hasDacl = true;
        out.nullDacl = true;
    } else if (kind == 2) {
        // The owner is already in out when a bad ACL is refused, so callers may use out only after
        // true.
        if (!AclIsValid(bytes.data() + at, bytes.size() - at)) {
            return false;
        }
        out.hasDacl = true;
        out.dacl.assign(bytes.begin() + static_cast<long>(at), bytes.end());
    }
    return true;
}

bool WriteStoredSecurity(const std::string& host, const StoredSecurity& security) {
    // The owner's length has to fit in one byte. An owner of 12 bytes with a null DACL is stored
    // as 1, 12, the owner and 1, 15 bytes in all.
    std::vector<BYTE> bytes{kSecurityVersion, static_cast<BYTE>(security.owner.size())};
    bytes.insert(bytes.end(), security.owner.begin(), security.owner.end());
    bytes.push_back(!security.hasDacl ? 0 : security.nullDacl ? 1 : 2);
    if (security.hasDacl && !security.nullDacl) {
        bytes.insert(bytes.end(), security.dacl.begin(), security.dacl.end());
    }
    ForgetFolderSecurity();
    return WriteValue(host, kSecurityName, bytes);
}

void CopyKeptFacts(const std::string& from, const std::string& to, bool securityToo) {
    if (securityToo) {
        ForgetFolderSecurity();
    }
    for (const char* name : {kAttributesName, kSecurityName}) {
        if (name == kSecurityName && !securityToo) {
            continue;
        }
        // Copies the raw bytes without parsing them. An empty result is skipped, so a value
        // already on the target stays, and a failed write is not reported.
        const std::vector<BYTE> bytes = ReadValue(from.c_str(), name);
        if (!bytes.empty()) {
            ::lsetxattr(to.c_str(), name, bytes.data(), bytes.size(), 0);
        }
    }
}

} // namespace gryn::platform
