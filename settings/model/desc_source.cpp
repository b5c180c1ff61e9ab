// The bytes of a model description: the driver's data file, its read-only mapping, and the byte
// source that the statement reader takes its characters from (a file read in blocks, hashed as it
// is read when asked, or a caller's buffer).
#include "settings/model/desc_reader.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/model/xxh3.h"

#include <cstring>

LPWSTR GetDriverDataFile(HANDLE printer) {
    const ULONGLONG count = GrynSpoolerChangeCount();
    auto* info = static_cast<DRIVER_INFO_2W*>(AllocPrinterDriverInfo(printer, 2));
    if (!info) {
        return nullptr;
    }
    // The same block names the driver file, whose folder the context asks for next (the UI
    // resource library and the probes are looked for there): it is kept, not fetched again.
    KeepDriverFileFolder(printer, count, info->pDriverPath);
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

namespace {

DescByteSource* NewSource() {
    auto* source = static_cast<DescByteSource*>(AllocZeroed(sizeof(DescByteSource)));
    if (source) {
        source->file = INVALID_HANDLE_VALUE;
        source->line = 1;
    }
    return source;
}

std::uint64_t TimeValue(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

DescByteSource* DescOpenSource(LPCWSTR path, bool hashBytes) {
    if (!path) {
        return nullptr;
    }
    // The platform opens only regular files and never waits on what stands in a file's place.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    // Files of 4 GiB or more are refused, and so is an empty file (as a mapping would refuse it).
    FILETIME written{};
    LARGE_INTEGER size{};
    DescByteSource* source = nullptr;
    if (GetFileTime(file, nullptr, nullptr, &written) && GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
        size.QuadPart <= 0xFFFFFFFFLL) {
        source = NewSource();
    }
    if (source) {
        source->file = file;
        source->left = static_cast<std::uint64_t>(size.QuadPart);
        source->facts.size = source->left;
        source->facts.writeTime = TimeValue(written);
        source->block = static_cast<BYTE*>(AllocZeroed(kDescSourceBlock));
        source->hash = hashBytes && source->block ? Xxh3CreateState() : nullptr;
        if (!source->block || (hashBytes && !source->hash)) {
            DescCloseSource(source);
            return nullptr;
        }
        return source;
    }
    CloseHandle(file);
    return nullptr;
}

DescByteSource* DescOpenBuffer(const void* bytes, std::size_t size) {
    if (!bytes && size != 0) {
        return nullptr;
    }
    DescByteSource* source = NewSource();
    if (source) {
        source->position = static_cast<const BYTE*>(bytes);
        source->end = source->position + size;
    }
    return source;
}

void DescCloseSource(DescByteSource* source) {
    if (!source) {
        return;
    }
    if (source->file != INVALID_HANDLE_VALUE) {
        CloseHandle(source->file);
    }
    if (source->hash) {
        Xxh3FreeState(static_cast<Xxh3State*>(source->hash));
    }
    FreeGlobal(source->block);
    FreeGlobal(source);
}

bool DescFillBlock(DescByteSource* source) {
    if (!source || source->position != source->end || source->file == INVALID_HANDLE_VALUE ||
        source->left == 0 || source->failed) {
        return source && source->position != source->end;
    }
    auto want = static_cast<DWORD>(source->left < kDescSourceBlock ? source->left : kDescSourceBlock);
    DWORD got = 0;
    if (!ReadFile(source->file, source->block, want, &got, nullptr) || got == 0) {
        // A file that shrank or cannot be read: what was taken is not the file.
        source->failed = true;
        return false;
    }
    if (source->hash && !Xxh3Update(static_cast<Xxh3State*>(source->hash), source->block, got)) {
        source->failed = true;
        return false;
    }
    source->left -= got;
    source->position = source->block;
    source->end = source->block + got;
    return true;
}

bool DescSourceFacts(const DescByteSource* source, DescFileFacts* facts) {
    if (!source || !facts || !source->hash || source->failed || source->left != 0 ||
        source->position != source->end) {
        return false;
    }
    *facts = source->facts;
    facts->hash = Xxh3Digest(static_cast<const Xxh3State*>(source->hash));
    return true;
}
