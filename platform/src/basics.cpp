// Last error, global and local memory, UTF-16 string helpers, process identity and CloseHandle.
#include "platform/winbase.h"

#include "handles.h"
#include "wide.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>

using namespace gryn::platform;

namespace {
// The last error is a thread's own, as callers read it right after the call that set it.
thread_local DWORD t_lastError = 0;

// Every block carries a header with a magic word and its size, so that a free of a block that
// is not ours, or of one already freed, is told apart from a good one.
constexpr std::uint64_t kBlockMagic = 0x47524E4D454D3031ULL; // "GRNMEM01"
constexpr std::uint64_t kFreedMagic = 0x47524E4652454544ULL;
struct BlockHeader {
    std::uint64_t magic;
    std::uint64_t size;
};
static_assert(sizeof(BlockHeader) == 16);

void* AllocBlock(UINT flags, SIZE_T bytes) {
    if (bytes > (SIZE_T(1) << 40)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* raw = (flags & GMEM_ZEROINIT) ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                        : std::malloc(sizeof(BlockHeader) + bytes);
    if (!raw) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(raw);
    header->magic = kBlockMagic;
    header->size = bytes;
    return header + 1;
}

// GlobalAlloc calls left until the one that fails (0: none fails). Each call takes one step;
// the call that takes the count from 1 to 0 fails.
std::atomic<DWORD> g_globalAllocsToFailure{0};

bool GlobalAllocFailsNow() {
    DWORD left = g_globalAllocsToFailure.load();
    while (left != 0) {
        if (g_globalAllocsToFailure.compare_exchange_weak(left, left - 1)) {
            return left == 1;
        }
    }
    return false;
}

BlockHeader* HeaderOf(void* block) {
    return block ? static_cast<BlockHeader*>(block) - 1 : nullptr;
}

void* FreeBlock(void* block) {
    if (!block) {
        return nullptr;
    }
    BlockHeader* header = HeaderOf(block);
    if (header->magic != kBlockMagic) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    header->magic = kFreedMagic;
    std::free(header);
    return nullptr;
}
} // namespace

PLATFORM_API DWORD GetLastError() {
    return t_lastError;
}

PLATFORM_API void SetLastError(DWORD dwErrCode) {
    t_lastError = dwErrCode;
}

PLATFORM_API HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    if (GlobalAllocFailsNow()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return AllocBlock(uFlags, dwBytes);
}

PLATFORM_API void GrynFailGlobalAllocAt(DWORD n) {
    g_globalAllocsToFailure.store(n);
}

PLATFORM_API HGLOBAL GlobalFree(HGLOBAL hMem) {
    return FreeBlock(hMem);
}

PLATFORM_API SIZE_T GlobalSize(HGLOBAL hMem) {
    BlockHeader* header = HeaderOf(hMem);
    return header && header->magic == kBlockMagic ? header->size : 0;
}

PLATFORM_API HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    return AllocBlock(uFlags, uBytes);
}

PLATFORM_API HLOCAL LocalFree(HLOCAL hMem) {
    return FreeBlock(hMem);
}

PLATFORM_API int lstrlenW(LPCWSTR s) {
    return s ? static_cast<int>(std::char_traits<char16_t>::length(s)) : 0;
}

PLATFORM_API LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int iMaxLength) {
    if (!dst || iMaxLength <= 0) {
        return dst;
    }
    int i = 0;
    for (; src && i < iMaxLength - 1 && src[i]; ++i) {
        dst[i] = src[i];
    }
    dst[i] = 0;
    return dst;
}

PLATFORM_API int lstrcmpW(LPCWSTR a, LPCWSTR b) {
    std::u16string_view x = View(a);
    std::u16string_view y = View(b);
    int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

PLATFORM_API int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
    return CompareNoCase(View(a), View(b));
}

PLATFORM_API int GrynStrCmpNIW(LPCWSTR a, LPCWSTR b, int n) {
    if (n <= 0) {
        return 0;
    }
    std::u16string_view x = View(a);
    std::u16string_view y = View(b);
    size_t limit = static_cast<size_t>(n);
    return CompareNoCase(x.substr(0, limit), y.substr(0, limit));
}

PLATFORM_API WCHAR GrynCharUpperW(WCHAR c) {
    return FoldCase(c);
}

PLATFORM_API DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(::getpid());
}

PLATFORM_API DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

PLATFORM_API HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

PLATFORM_API HANDLE GetCurrentThread() {
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

namespace {
// An opened process: the id it was opened for.
struct ProcessObject : KernelObject {
    explicit ProcessObject(DWORD id) : KernelObject(ObjectKind::Process), pid(id) {}
    const DWORD pid;
};
} // namespace

PLATFORM_API HANDLE OpenProcess(DWORD /*dwDesiredAccess*/, BOOL /*bInheritHandle*/, DWORD dwProcessId) {
    const auto pid = static_cast<pid_t>(dwProcessId);
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE h = InsertHandle(std::make_shared<ProcessObject>(dwProcessId));
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return h;
}

PLATFORM_API BOOL CloseHandle(HANDLE hObject) {
    if (hObject == GetCurrentProcess() || hObject == GetCurrentThread()) {
        return TRUE;
    }
    if (!RemoveHandle(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
