// The test of a bitmap file with the common 40-byte information header.
#include "settings/core/resource_strings.h"

#include "platform/winbase.h"
#include "platform/winfile.h"

#include <cstring>

namespace {

// The file header is 14 bytes; the size word of the information header follows it.
constexpr DWORD kInfoHeaderSizeAt = 14;
constexpr DWORD kInfoHeaderSize = 40;

} // namespace

int BitmapFileCheck(LPCWSTR path, HANDLE* file) {
    if (!path || !file) {
        return 0;
    }
    HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return 0;
    }
    BYTE head[kInfoHeaderSizeAt + 4] = {};
    DWORD read = 0;
    std::uint32_t size = 0;
    if (ReadFile(handle, head, sizeof head, &read, nullptr) && read == sizeof head) {
        std::memcpy(&size, head + kInfoHeaderSizeAt, sizeof size);
    }
    if (size != kInfoHeaderSize ||
        SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        CloseHandle(handle);
        return 0;
    }
    *file = handle;
    return 1;
}
