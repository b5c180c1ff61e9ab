// The user-profile library of the system: the profile folder of a token's user.
#include "platform/winbase.h"
#include "platform/winsec.h"

// Copies the profile folder of the token's user ("C:\Users\<user>", or the machine's
// [Identity] ProfileDir) into the buffer. A null token or size fails with
// ERROR_INVALID_PARAMETER; a buffer too small fails with ERROR_INSUFFICIENT_BUFFER and the
// size needed (terminator included) in *lpcchSize.
extern "C" __attribute__((visibility("default"))) BOOL
GetUserProfileDirectoryW(HANDLE hToken, LPWSTR lpProfileDir, LPDWORD lpcchSize) {
    if (!hToken || !lpcchSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WCHAR value[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(u"USERPROFILE", value, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!lpProfileDir || *lpcchSize < n + 1) {
        *lpcchSize = n + 1;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    lstrcpynW(lpProfileDir, value, static_cast<int>(n + 1));
    *lpcchSize = n + 1;
    return TRUE;
}
