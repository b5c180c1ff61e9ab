// The cache file of a compiled model beside its data file: its path, reading it back with its
// checks against the data file, writing it atomically, and deleting it.
#include "settings/model/image_internal.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"

#include <cstring>

namespace {

constexpr WCHAR kCacheExtension[] = u"BCS";

std::uint64_t TimeValue(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::size_t Length(LPCWSTR text) {
    std::size_t n = 0;
    while (text[n]) {
        ++n;
    }
    return n;
}

// Appends the decimal digits of a number at buffer[*length].
void AppendNumber(WCHAR* buffer, std::size_t* length, std::uint32_t value) {
    WCHAR digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<WCHAR>(u'0' + value % 10);
        value /= 10;
    } while (value);
    while (n > 0) {
        buffer[(*length)++] = digits[--n];
    }
}

// Reads exactly size bytes from the file pointer; false on a short read.
bool ReadExactly(HANDLE file, void* buffer, std::uint64_t size) {
    auto* out = static_cast<BYTE*>(buffer);
    while (size > 0) {
        DWORD part = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD got = 0;
        if (!ReadFile(file, out, part, &got, nullptr) || got == 0) {
            return false;
        }
        out += got;
        size -= got;
    }
    return true;
}

// A file opened for reading with its size and last-write time.
struct OpenedFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::uint64_t size = 0;
    std::uint64_t writeTime = 0;
};

void CloseOpened(OpenedFile* opened) {
    if (opened->file != INVALID_HANDLE_VALUE) {
        CloseHandle(opened->file);
    }
    *opened = OpenedFile{};
}

bool OpenForReading(LPCWSTR path, OpenedFile* opened) {
    *opened = OpenedFile{};
    opened->file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened->file == INVALID_HANDLE_VALUE) {
        return false;
    }
    FILETIME written{};
    LARGE_INTEGER size{};
    if (!GetFileTime(opened->file, nullptr, nullptr, &written) || !GetFileSizeEx(opened->file, &size) ||
        size.QuadPart < 0) {
        CloseOpened(opened);
        return false;
    }
    opened->size = static_cast<std::uint64_t>(size.QuadPart);
    opened->writeTime = TimeValue(written);
    return true;
}

// The hash of an opened file's bytes, read in pieces from its start.
bool HashOpenedFile(const OpenedFile* opened, std::uint64_t* result) {
    constexpr std::uint32_t kPiece = 64 * 1024;
    if (SetFilePointer(opened->file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        return false;
    }
    auto* piece = static_cast<BYTE*>(AllocZeroed(kPiece));
    if (!piece) {
        return false;
    }
    DataHash hash;
    DataHashStart(&hash);
    bool ok = true;
    for (std::uint64_t left = opened->size; ok && left > 0;) {
        std::uint32_t part = left < kPiece ? static_cast<std::uint32_t>(left) : kPiece;
        ok = ReadExactly(opened->file, piece, part);
        DataHashAdd(&hash, piece, part);
        left -= part;
    }
    FreeGlobal(piece);
    *result = DataHashEnd(&hash);
    return ok;
}

// Whether the block's stamp names the opened data file as it is now.
bool StampMatches(ModelDescription* block, std::uint32_t size, const OpenedFile* data) {
    const ModelImageStamp* stamp = ImageStampOf(block, size);
    if (!stamp || stamp->magic != kModelImageMagic || stamp->format != kModelImageFormat ||
        stamp->dataFileSize != data->size || stamp->dataFileTime != data->writeTime) {
        return false;
    }
    std::uint64_t hash = 0;
    return HashOpenedFile(data, &hash) && stamp->dataFileHash == hash;
}

constexpr std::uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ULL;

} // namespace

int CacheFilePath(LPCWSTR dataPath, WCHAR* buffer) {
    if (!buffer) {
        return 0;
    }
    buffer[0] = 0;
    if (!dataPath) {
        return 0;
    }
    // The last '.' of the whole path, also when it lies in a folder name.
    std::size_t length = Length(dataPath);
    std::size_t stem = length;
    for (std::size_t i = length; i-- > 0;) {
        if (dataPath[i] == u'.') {
            stem = i;
            break;
        }
    }
    std::size_t needed = stem + 1 + 3 + 1;
    if (needed > kCachePathChars) {
        return 0;
    }
    std::memcpy(buffer, dataPath, stem * sizeof(WCHAR));
    buffer[stem] = u'.';
    std::memcpy(buffer + stem + 1, kCacheExtension, sizeof kCacheExtension);
    return 1;
}

ModelDescription* LoadCacheFile(LPCWSTR dataPath) {
    WCHAR cachePath[kCachePathChars];
    OpenedFile data;
    OpenedFile cache;
    if (!CacheFilePath(dataPath, cachePath) || !OpenForReading(dataPath, &data)) {
        return nullptr;
    }
    ModelDescription* block = nullptr;
    // Not older than the data file, larger than a header, and the whole block its header
    // announces: the file is read straight into the new block.
    if (OpenForReading(cachePath, &cache) && cache.writeTime >= data.writeTime &&
        cache.size > kModelHeaderSize && cache.size <= kMaxModelImageSize) {
        auto size = static_cast<std::uint32_t>(cache.size);
        block = static_cast<ModelDescription*>(AllocZeroed(size));
        if (block && (!ReadExactly(cache.file, block, size) || block->header.totalSize != size ||
                      !StampMatches(block, size, &data))) {
            FreeGlobal(block);
            block = nullptr;
        }
    }
    CloseOpened(&cache);
    CloseOpened(&data);
    return block;
}

int WriteCacheFile(const ModelDescription* block, LPCWSTR dataPath) {
    WCHAR cachePath[kCachePathChars];
    if (!block || !CacheFilePath(dataPath, cachePath)) {
        return 0;
    }
    // A new file beside the cache, named for this process and thread, renamed over it whole.
    WCHAR temporary[kCachePathChars + 32];
    std::size_t length = Length(cachePath);
    std::memcpy(temporary, cachePath, length * sizeof(WCHAR));
    temporary[length++] = u'.';
    AppendNumber(temporary, &length, GetCurrentProcessId());
    temporary[length++] = u'-';
    AppendNumber(temporary, &length, GetCurrentThreadId());
    for (WCHAR c : u".tmp") {
        temporary[length++] = c;
    }
    HANDLE file =
        CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    DWORD total = block->header.totalSize;
    DWORD written = 0;
    bool ok = WriteFile(file, block, total, &written, nullptr) && written == total && FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok || !MoveFileExW(temporary, cachePath, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary);
        return 0;
    }
    return 1;
}

int DeleteCacheFile(LPCWSTR dataPath) {
    WCHAR cachePath[kCachePathChars];
    return CacheFilePath(dataPath, cachePath) && DeleteFileW(cachePath) ? 1 : 0;
}

int RemoveCacheTemporaries(LPCWSTR dataPath) {
    // The names WriteCacheFile gives its temporary files begin with the cache path and a '.'.
    WCHAR prefix[kCachePathChars + 1];
    if (!CacheFilePath(dataPath, prefix)) {
        return 0;
    }
    std::size_t length = Length(prefix);
    prefix[length++] = u'.';
    prefix[length] = 0;
    return RemoveEndedProcessTemporaries(prefix);
}

void DataHashStart(DataHash* hash) {
    *hash = DataHash{0x6A09E667F3BCC908ULL, 0, 0};
}

void DataHashAdd(DataHash* hash, const void* bytes, std::size_t size) {
    // Eight bytes at a time through a multiply-xorshift mix; a part word is kept for the end.
    const auto* p = static_cast<const BYTE*>(bytes);
    std::size_t i = 0;
    for (; p && i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, 8);
        hash->state = (hash->state ^ word) * kHashMultiplier;
        hash->state ^= hash->state >> 29;
    }
    if (p && i < size) {
        hash->tail = 0;
        std::memcpy(&hash->tail, p + i, size - i);
    }
    hash->length += size;
}

std::uint64_t DataHashEnd(const DataHash* hash) {
    std::uint64_t state = (hash->state ^ hash->tail) * kHashMultiplier;
    state = (state ^ hash->length) * kHashMultiplier;
    return state ^ (state >> 32);
}

std::uint64_t HashDataBytes(const void* bytes, std::size_t size) {
    DataHash hash;
    DataHashStart(&hash);
    DataHashAdd(&hash, bytes, size);
    return DataHashEnd(&hash);
}
