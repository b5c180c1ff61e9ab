// File mapping: sections on open files and the views of them in memory.
#include "platform/winfile.h"

#include "platform/winbase.h"

#include "file_common.h"

#include <cerrno>
#include <iterator>
#include <map>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

using namespace gryn::platform;

namespace {

// Views must start at a multiple of this, as on Windows (a multiple of the host's page size).
constexpr std::uint64_t kAllocationGranularity = 65536;

std::mutex g_lock;

// Live sections per host file (device, inode), so the file is not truncated under a view.
std::map<std::pair<dev_t, ino_t>, int>& Sections() {
    static auto* sections = new std::map<std::pair<dev_t, ino_t>, int>();
    return *sections;
}

// A section: keeps the file open (the file's handle may be closed meanwhile) and fixes the
// size and protection every view is checked against.
struct MappingObject : KernelObject {
    MappingObject(std::shared_ptr<FileObject> f, std::uint64_t bytes, bool canWrite, const FileInfo& info)
        : KernelObject(ObjectKind::Mapping), file(std::move(f)), size(bytes), writable(canWrite),
          key(info.dev, info.ino) {
        std::lock_guard<std::mutex> guard(g_lock);
        ++Sections()[key];
    }
    ~MappingObject() override {
        std::lock_guard<std::mutex> guard(g_lock);
        if (--Sections()[key] == 0) {
            Sections().erase(key);
        }
    }
    MappingObject(const MappingObject&) = delete;
    MappingObject& operator=(const MappingObject&) = delete;

    const std::shared_ptr<FileObject> file;
    const std::uint64_t size;
    const bool writable;
    const std::pair<dev_t, ino_t> key;
};

// A mapped view: its length and the section it keeps alive until it is unmapped.
struct View {
    size_t length;
    std::shared_ptr<MappingObject> mapping;
};

std::map<std::uintptr_t, View>& Views() {
    static auto* views = new std::map<std::uintptr_t, View>();
    return *views;
}

HANDLE MappingFailed(DWORD error) {
    SetLastError(error);
    return nullptr;
}

void* ViewFailed(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// The size of a new section: the file's size for 0, else the size asked for. A read-write
// section larger than the file grows the file. Answers 0 or the error to report.
DWORD SectionSize(FileObject& file, bool writable, std::uint64_t asked, const FileInfo& info,
                  std::uint64_t& size) {
    size = asked == 0 ? info.size : asked;
    if (size == 0) {
        return ERROR_FILE_INVALID;
    }
    if (size <= info.size) {
        return 0;
    }
    if (!writable) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    std::lock_guard<std::mutex> guard(file.lock);
    return ::ftruncate(file.fd, static_cast<off_t>(size)) == 0 ? 0 : ErrorFromErrno(errno);
}

} // namespace

namespace gryn::platform {

bool FileHasMappedSection(dev_t dev, ino_t ino) {
    std::lock_guard<std::mutex> guard(g_lock);
    return Sections().count({dev, ino}) != 0;
}

} // namespace gryn::platform

// Only sections on open files are made: INVALID_HANDLE_VALUE (a section in the paging file) is
// refused with ERROR_INVALID_HANDLE. A name is accepted and not shared: each call makes a
// section of its own, which sees the same bytes as any other section on the file.
PLATFORM_API HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES /*lpFileMappingAttributes*/,
                                       DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                       LPCWSTR /*lpName*/) {
    auto file = LookupAs<FileObject>(hFile, ObjectKind::File);
    if (!file) {
        return MappingFailed(ERROR_INVALID_HANDLE);
    }
    if (flProtect != PAGE_READONLY && flProtect != PAGE_READWRITE) {
        return MappingFailed(ERROR_INVALID_PARAMETER);
    }
    bool writable = flProtect == PAGE_READWRITE;
    if (!file->canRead || (writable && !file->canWrite)) {
        return MappingFailed(ERROR_ACCESS_DENIED);
    }
    FileInfo info;
    if (!StatDescriptor(file->fd, info)) {
        return MappingFailed(ErrorFromErrno(errno));
    }
    std::uint64_t asked = (static_cast<std::uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    std::uint64_t size = 0;
    if (DWORD error = SectionSize(*file, writable, asked, info, size)) {
        return MappingFailed(error);
    }
    HANDLE h = InsertHandle(std::make_shared<MappingObject>(file, size, writable, info));
    if (!h) {
        return MappingFailed(ERROR_NOT_ENOUGH_MEMORY);
    }
    SetLastError(ERROR_SUCCESS);
    return h;
}

// FILE_MAP_READ views read; FILE_MAP_WRITE and FILE_MAP_ALL_ACCESS views also write and need a
// PAGE_READWRITE section (ERROR_ACCESS_DENIED otherwise); FILE_MAP_COPY views are private
// copies that may be written on any section. The offset must be a multiple of 64 KiB
// (ERROR_MAPPED_ALIGNMENT); a view past the section's end fails with ERROR_ACCESS_DENIED.
PLATFORM_API LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                  DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
    auto mapping = LookupAs<MappingObject>(hFileMappingObject, ObjectKind::Mapping);
    if (!mapping) {
        return ViewFailed(ERROR_INVALID_HANDLE);
    }
    bool copy = dwDesiredAccess == FILE_MAP_COPY;
    bool write = copy || (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    if (!copy && (dwDesiredAccess & (FILE_MAP_READ | FILE_MAP_WRITE)) == 0) {
        return ViewFailed(ERROR_INVALID_PARAMETER);
    }
    if (write && !copy && !mapping->writable) {
        return ViewFailed(ERROR_ACCESS_DENIED);
    }
    std::uint64_t offset = (static_cast<std::uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % kAllocationGranularity != 0) {
        return ViewFailed(ERROR_MAPPED_ALIGNMENT);
    }
    if (offset >= mapping->size || dwNumberOfBytesToMap > mapping->size - offset) {
        return ViewFailed(ERROR_ACCESS_DENIED);
    }
    size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : static_cast<size_t>(mapping->size - offset);
    int protection = PROT_READ | (write ? PROT_WRITE : 0);
    void* base = ::mmap(nullptr, length, protection, copy ? MAP_PRIVATE : MAP_SHARED, mapping->file->fd,
                        static_cast<off_t>(offset));
    if (base == MAP_FAILED) {
        return ViewFailed(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(errno));
    }
    std::lock_guard<std::mutex> guard(g_lock);
    Views()[reinterpret_cast<std::uintptr_t>(base)] = View{length, mapping};
    return base;
}

// Takes any address inside a view; ERROR_INVALID_ADDRESS for one that is in no view.
PLATFORM_API BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
    auto address = reinterpret_cast<std::uintptr_t>(lpBaseAddress);
    std::shared_ptr<MappingObject> released;
    std::unique_lock<std::mutex> guard(g_lock);
    auto it = Views().upper_bound(address);
    if (it == Views().begin() || address >= std::prev(it)->first + std::prev(it)->second.length) {
        guard.unlock();
        return Fail(ERROR_INVALID_ADDRESS);
    }
    --it;
    ::munmap(reinterpret_cast<void*>(it->first), it->second.length);
    released = std::move(it->second.mapping);
    Views().erase(it);
    guard.unlock();
    return TRUE;
}
