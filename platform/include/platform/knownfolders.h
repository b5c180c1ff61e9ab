// The shell's known folders as the system library shell32 answers for them: a known-folder id in
// its binary layout, the ids the platform knows, and the type of SHGetKnownFolderPath, which
// callers find by name in the loaded library.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

struct KnownFolderId {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
static_assert(sizeof(KnownFolderId) == 16);

// FOLDERID_LocalAppDataLow {A520A1A4-1780-4FF6-BD18-167343C5AF16}: "AppData\LocalLow" in the
// user's profile folder.
inline constexpr KnownFolderId kFolderIdLocalAppDataLow = {
    0xA520A1A4, 0x1780, 0x4FF6, {0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16}};

// Flags of SHGetKnownFolderPath: do not check that the folder exists.
inline constexpr DWORD kKnownFolderDontVerify = 0x00004000;

// SHGetKnownFolderPath: an HRESULT (negative on failure); *path receives a block of the task
// allocator (ole32's CoTaskMemFree frees it).
using GetKnownFolderPathFn = std::int32_t (*)(const KnownFolderId* id, DWORD flags, HANDLE token,
                                              WCHAR** path);
