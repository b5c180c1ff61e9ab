// The cache file of a compiled model beside its data file: its path, reading it back with its
// checks against the data file, writing it atomically, and deleting it.
#include "settings/model/image_internal.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"

#include <cstring>
#include "settings/model/xxh3.h"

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

// Opens a file with its facts. The platform opens only regular files and never waits on what
// stands in a file's place (a named pipe is refused at once), so no load holds the machine's
// mutex while it waits.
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

// The hash of an opened file's bytes (HashDataBytes), read in pieces from its start: the handle
// was just opened and nothing was read through it yet. Each piece is read whole before it is
// hashed, so the buffer needs no zero fill. The file is read rather than mapped: another process
// may cut the file short while it is hashed, which a read answers with a failure and a mapped
// view with a fault. The pieces are small enough that the buffer takes few fresh pages of memory
// and large enough that a data file of some hundred kilobytes takes a handful of reads.
bool HashOpenedFile(const OpenedFile* opened, std::uint64_t* result) {
    constexpr std::uint32_t kPiece = 32 * 1024;
    auto* piece = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, kPiece));
    Xxh3State* hash = piece ? Xxh3CreateState() : nullptr;
    bool ok = hash != nullptr;
    for (std::uint64_t left = opened->size; ok && left > 0;) {
        std::uint32_t part = left < kPiece ? static_cast<std::uint32_t>(left) : kPiece;
        ok = ReadExactly(opened->file, piece, part) && Xxh3Update(hash, piece, part);
        left -= part;
    }
    if (ok) {
        *result = Xxh3Digest(hash);
    }
    Xxh3FreeState(hash);
    FreeGlobal(piece);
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

// Whether the last word of the bytes is the checksum of all before it.
bool ChecksumMatches(const void* bytes, std::uint32_t size) {
    std::uint64_t stored = 0;
    if (size < sizeof stored) {
        return false;
    }
    std::memcpy(&stored, static_cast<const BYTE*>(bytes) + size - sizeof stored, sizeof stored);
    return ImageChecksum(bytes, size) == stored;
}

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
    // Not older than the data file and larger than a header: the file is read straight into the
    // new block, which is not zero-filled first (the read fills it whole or the block is
    // dropped). Its checksum is checked first, before any word of it is taken for a size or an
    // offset; then it must be the whole block its header announces, made from this data file.
    if (OpenForReading(cachePath, &cache) && cache.writeTime >= data.writeTime &&
        cache.size > kModelHeaderSize && cache.size <= kMaxModelImageSize) {
        auto size = static_cast<std::uint32_t>(cache.size);
        block = static_cast<ModelDescription*>(GlobalAlloc(GMEM_FIXED, size));
        if (block && (!ReadExactly(cache.file, block, size) || !ChecksumMatches(block, size) ||
                      block->header.totalSize != size || !StampMatches(block, size, &data))) {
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

std::uint64_t HashDataBytes(const void* bytes, std::size_t size) {
    return Xxh3Of(bytes, size);
}

std::uint64_t ImageChecksum(const void* block, std::size_t size) {
    if (!block || size < sizeof(std::uint64_t)) {
        return 0;
    }
    return Xxh3Of(block, size - sizeof(std::uint64_t));
}

int SealModelImage(ModelDescription* block) {
    ModelImageStamp* stamp = block ? ImageStampOf(block, block->header.totalSize) : nullptr;
    if (!stamp) {
        return 0;
    }
    stamp->imageChecksum = ImageChecksum(block, block->header.totalSize);
    return 1;
}
