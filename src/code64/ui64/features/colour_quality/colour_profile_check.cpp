// The check of a colour profile's header.
#include "features/colour_quality/colour_profile_check.h"

#include "platform/winbase.h"
#include "platform/winfile.h"

#include <algorithm>
#include <array>

namespace gryn::ui {
namespace {

// The checked places in the order they are compared: offset and the four bytes wanted.
struct HeaderField {
    std::size_t offset;
    std::array<char, 4> bytes;
};
// The last field ends at byte 48 + 4 = 52, which is kProfileCheckedBytes; a field placed further
// on would need that count raised, or its bytes would read as 0.
constexpr HeaderField kHeaderFields[] = {
    {4, {kProfileCmmSignature[0], kProfileCmmSignature[1], kProfileCmmSignature[2], kProfileCmmSignature[3]}},
    {12, {'p', 'r', 't', 'r'}},
    {16, {'R', 'G', 'B', ' '}},
    {36, {'a', 'c', 's', 'p'}},
    {48,
     {kProfileMakerSignature[0], kProfileMakerSignature[1], kProfileMakerSignature[2],
      kProfileMakerSignature[3]}},
};

} // namespace

int CheckColorProfileBytes(const std::uint8_t* data, std::size_t size) {
    if (!data) {
        return 0;
    }
    for (const HeaderField& field : kHeaderFields) {
        for (std::size_t i = 0; i < field.bytes.size(); ++i) {
            const std::size_t at = field.offset + i;
            // No wanted byte is 0, so data that ends before the last field fails here without a
            // read past the end.
            const std::uint8_t byte = at < size ? data[at] : 0;
            if (byte != static_cast<std::uint8_t>(field.bytes[i])) {
                return 0;
            }
        }
    }
    return 1;
}

int CheckColorProfileHeader(LPCWSTR path) {
    if (!path || !path[0]) {
        return 0;
    }
    // Sharing for reading alone makes the open fail while another program has the file open for
    // writing, and the answer is then 0.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    std::array<std::uint8_t, kProfileCheckedBytes> header{};
    DWORD read = 0;
    const BOOL ok = ReadFile(file, header.data(), static_cast<DWORD>(header.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok) {
        return 0;
    }
    // A short file reads successfully with a smaller count; passing that count on makes the
    // missing bytes fail the comparison.
    return CheckColorProfileBytes(header.data(), std::min<std::size_t>(read, header.size()));
}

} // namespace gryn::ui
