// Windows-form paths mapped onto host paths inside the machine root.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <string_view>

namespace gryn::platform {

// The result of mapping a Windows path.
struct MappedPath {
    std::string host;    // host path; the last part keeps its spelling when it does not exist
    DWORD error = 0;     // 0, ERROR_PATH_NOT_FOUND (a folder on the way is missing) or
                         // ERROR_INVALID_NAME (empty path, no machine, bad form)
    bool exists = false; // the last part exists
    unsigned mode = 0;   // the host's file mode of the last part when the mapping read it (lstat),
                         // else 0
};

// Maps "C:\a\b", "c:/a/b", "\\SERVER\SHARE\a" and relative paths (against the system folder)
// to the host path, finding every existing part without regard to case. "." parts are
// dropped; ".." never climbs above the drive or share.
MappedPath MapPath(std::u16string_view windowsPath);
// The Windows path of a host path inside the machine (drive or share form); empty otherwise.
std::u16string WindowsPathOf(const std::string& hostPath);
// Splits off the last part of a Windows path: "C:\a\b.ini" -> "C:\a", "b.ini".
void SplitWindowsPath(std::u16string_view path, std::u16string& folder, std::u16string& name);

} // namespace gryn::platform
