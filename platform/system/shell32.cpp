// The shell's known folders: the path of a known folder of the calling user, in a block of the
// task allocator (ole32's CoTaskMemFree frees it; both are the platform's local heap).
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/knownfolders.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT HresultFromWin32(DWORD error) {
    return static_cast<HRESULT>(0x80070000u | (error & 0xFFFF));
}

} // namespace

// Only FOLDERID_LocalAppDataLow is known here (others: ERROR_FILE_NOT_FOUND as an HRESULT). The
// token must be null (the calling user). Unless KF_FLAG_DONT_VERIFY is given the folder must
// exist. *ppszPath receives the block, or null on failure.
extern "C" __attribute__((visibility("default"))) HRESULT
SHGetKnownFolderPath(const KnownFolderId* rfid, DWORD dwFlags, HANDLE hToken, WCHAR** ppszPath) {
    if (!ppszPath) {
        return E_INVALIDARG;
    }
    *ppszPath = nullptr;
    if (!rfid || hToken) {
        return E_INVALIDARG;
    }
    if (std::memcmp(rfid, &kFolderIdLocalAppDataLow, sizeof kFolderIdLocalAppDataLow) != 0) {
        return HresultFromWin32(ERROR_FILE_NOT_FOUND);
    }
    WCHAR profile[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(u"USERPROFILE", profile, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        return HresultFromWin32(ERROR_FILE_NOT_FOUND);
    }
    const std::u16string path = std::u16string(profile, n) + u"\\AppData\\LocalLow";
    if (!(dwFlags & kKnownFolderDontVerify)) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return HresultFromWin32(ERROR_FILE_NOT_FOUND);
        }
    }
    auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (path.size() + 1) * sizeof(WCHAR)));
    if (!block) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(block, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    *ppszPath = block;
    return S_OK;
}
