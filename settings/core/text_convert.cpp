// ANSI and UTF-16 conversion of the settings engine through the system's ANSI code page.
#include "settings/core/paths.h"

#include "platform/wincodepage.h"

#include <cstring>
#include <string_view>

// Both converters pass the terminator along with the text and then look for it at the end of the
// output, because the system routines cut an overlong text short without failing. A text that does
// not fit leaves an empty string and gives -1, never a partial copy.
int AnsiToWide(LPWSTR destination, const char* source, int capacity) {
    if (!destination || !source || capacity <= 0) {
        return -1;
    }
    std::memset(destination, 0, static_cast<std::size_t>(capacity) * sizeof(WCHAR));
    ULONG sourceBytes = static_cast<ULONG>(std::strlen(source) + 1);
    ULONG written = 0;
    RtlMultiByteToUnicodeN(destination, static_cast<ULONG>(capacity) * sizeof(WCHAR), &written, source,
                           sourceBytes);
    // The routine reports bytes: "abc" with capacity 4 gives 8 bytes, 4 units and result 3; with
    // capacity 3 the last unit is 'c', so it fails.
    std::size_t units = written / sizeof(WCHAR);
    // The whole source with its terminator must have been converted.
    if (units == 0 || destination[units - 1] != 0) {
        destination[0] = 0;
        return -1;
    }
    return static_cast<int>(units - 1);
}

int WideToAnsi(char* destination, LPCWSTR source, int capacity) {
    if (!destination || !source || capacity <= 0) {
        return -1;
    }
    std::memset(destination, 0, static_cast<std::size_t>(capacity));
    ULONG sourceBytes = static_cast<ULONG>((std::char_traits<char16_t>::length(source) + 1) * sizeof(WCHAR));
    ULONG written = 0;
    RtlUnicodeToMultiByteN(destination, static_cast<ULONG>(capacity), &written, source, sourceBytes);
    if (written == 0 || destination[written - 1] != 0) {
        destination[0] = 0;
        return -1;
    }
    // Counts bytes, so a double-byte character adds two.
    return static_cast<int>(written - 1);
}
