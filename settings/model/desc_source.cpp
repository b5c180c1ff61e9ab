// The bytes of a model description: the driver's data file, its read-only mapping, and the byte
// source that the statement reader takes its characters from.
#include "settings/model/desc_reader.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/core/environment.h"

#include <cstring>

LPWSTR GetDriverDataFile(HANDLE printer) {
    auto* info = static_cast<DRIVER_INFO_2W*>(AllocPrinterDriverInfo(printer, 2));
    if (!info) {
        return nullptr;
    }
    LPWSTR copy = nullptr;
    if (info->pDataFile) {
        std::size_t units = std::char_traits<char16_t>::length(info->pDataFile) + 1;
        if (units < 0x7FFFFFFF / sizeof(WCHAR)) {
            copy = static_cast<LPWSTR>(AllocZeroed(static_cast<std::uint32_t>(units * sizeof(WCHAR))));
        }
        if (copy) {
            std::memcpy(copy, info->pDataFile, units * sizeof(WCHAR));
        }
    }
    FreeGlobal(info);
    return copy;
}

int MapFileReadOnly(LPCWSTR path, const BYTE** view, const BYTE** position, std::size_t* size) {
    if (!path || !view || !position || !size) {
        return 0;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    // Files of 4 GiB or more are refused: their size does not fit the low word.
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE || high != 0 || low == 0) {
        CloseHandle(file);
        return 0;
    }
    HANDLE section = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (!section) {
        return 0;
    }
    void* mapped = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(section);
    if (!mapped) {
        return 0;
    }
    *view = static_cast<const BYTE*>(mapped);
    *position = *view;
    *size = low;
    return 1;
}

DescByteSource* DescOpenSource(LPCWSTR path) {
    const BYTE* view = nullptr;
    const BYTE* position = nullptr;
    std::size_t size = 0;
    if (!MapFileReadOnly(path, &view, &position, &size)) {
        return nullptr;
    }
    auto* source = static_cast<DescByteSource*>(AllocZeroed(sizeof(DescByteSource)));
    if (!source) {
        UnmapViewOfFile(view);
        return nullptr;
    }
    source->base = view;
    source->position = position;
    source->left = size;
    source->mapped = true;
    source->line = 1;
    return source;
}

DescByteSource* DescOpenBuffer(const void* bytes, std::size_t size) {
    if (!bytes && size != 0) {
        return nullptr;
    }
    auto* source = static_cast<DescByteSource*>(AllocZeroed(sizeof(DescByteSource)));
    if (!source) {
        return nullptr;
    }
    source->base = static_cast<const BYTE*>(bytes);
    source->position = source->base;
    source->left = size;
    source->mapped = false;
    source->line = 1;
    return source;
}

void DescCloseSource(DescByteSource* source) {
    if (!source) {
        return;
    }
    if (source->mapped && source->base) {
        UnmapViewOfFile(source->base);
    }
    FreeGlobal(source);
}

int DescReadByte(DescByteSource* source, BYTE* out) {
    if (!source || source->left == 0) {
        return 1;
    }
    BYTE c = *source->position++;
    --source->left;
    // Lines are counted at LF, and at a CR that no LF follows.
    if (c == '\n' || (c == '\r' && (source->left == 0 || *source->position != '\n'))) {
        ++source->line;
    }
    if (out) {
        *out = c;
    }
    return 0;
}
