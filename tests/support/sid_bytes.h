// Security identifiers as bytes for the tests that compare recorded owners and access entries.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace gryn::test {

// The SID of revision 1 with the identifier authority's last byte and the sub-authorities.
inline std::vector<BYTE> SidBytes(BYTE authority, std::initializer_list<DWORD> subs) {
    std::vector<BYTE> sid(8 + 4 * subs.size());
    sid[0] = 1;
    sid[1] = static_cast<BYTE>(subs.size());
    sid[7] = authority;
    std::size_t at = 8;
    for (DWORD s : subs) {
        std::memcpy(&sid[at], &s, 4);
        at += 4;
    }
    return sid;
}

} // namespace gryn::test
